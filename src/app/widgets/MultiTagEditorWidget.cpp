/*
 * Builds a tabbed form of tag editors for each category and passes the load, query and write calls
 * on to them. addCategory asks the registered factories for editors, sorts them into own tabs or a
 * shared grid, and stores both the editors and the scroll areas under the category. setSelection,
 * hasPendingChanges and accept then work from those stored lists, so for a category that was not
 * added they find an empty list and do nothing. Column widths depend on what the fields show,
 * which is why the tabs are fitted again after each load.
 */
#include "app/widgets/MultiTagEditorWidget.h"

#include "app/model/ModelUpdateOperation.h"
#include "app/widgets/LineTagEditorWidget.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemCategory.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

MultiTagEditorWidget::MultiTagEditorWidget(QWidget *parent) : QWidget(parent), _tabWidget(new QTabWidget)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tabWidget);
}

// The key is the count type, the value its number type. A count shares the row only if addCategory
// has already placed the number; otherwise it gets a labelled row of its own.
const QMap<TagItemType, TagItemType> &MultiTagEditorWidget::buddyTagItemTypes()
{
    return Static::constant([] {
        return QMap<TagItemType, TagItemType>{
            {TagItemType::DiscCount, TagItemType::DiscNumber},
            {TagItemType::MovementCount, TagItemType::MovementNumber},
            {TagItemType::TrackCount, TagItemType::TrackNumber},
        };
    });
}

// addCategory tests this list before it looks at the grid, so a type listed here gets neither a
// grid label nor a shared row.
const QList<TagItemType> &MultiTagEditorWidget::dedicatedTagItemTypes()
{
    return Static::constant([] {
        return QList<TagItemType>{TagItemType(16), TagItemType(32), TagItemType(33), TagItemType(39),
                                  TagItemType(51), TagItemType(58), TagItemType(82), TagItemType(102),
                                  TagItemType(120), TagItemType(121)};
    });
}

QWidget *MultiTagEditorWidget::addTab(QLayout *layout, const QString &title)
{
    auto *area = new QScrollArea(this);
    _tabWidget->addTab(area, title);
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameStyle(0);
    auto *inner = new QWidget;
    // The layout may still be empty here, as the grid is. Widgets added to it later become
    // children of this inner widget through the layout.
    inner->setLayout(layout);
    area->setWidget(inner);
    return area;
}

void MultiTagEditorWidget::addCategory(TagItemCategory category)
{
    QList<TagEditorWidget *> editors;
    const QList<TagItemType> types = TagItem::byCategory(category);
    for (TagItemType type : types) {
        const TagEditorWidget::AbstractFactory *factory = TagEditorWidget::findFactory(type);
        if (!factory)
            continue;
        // A type that can hold several values gets one editor for all its items, any other type an
        // editor for a single item.
        const TagEditorType editorType = TagEditorWidget::isMultiValueTagItemType(type) ? TagEditorType::AllItems
                                                                                         : TagEditorType::SingleItem;
        TagEditorWidget *editor = factory->create(type, editorType, this);
        if (!editor)
            continue;
        // Setup runs before the signals are connected, so nothing an editor might emit during it
        // reaches the owner.
        editor->setupEditor();
        connect(editor, &TagEditorWidget::editingFinished, this, &MultiTagEditorWidget::editingFinished);
        connect(editor, &TagEditorWidget::editingCanceled, this, &MultiTagEditorWidget::editingCanceled);
        editors.append(editor);
    }

    QList<QScrollArea *> areas;
    QGridLayout *grid = nullptr;
    QMap<TagItemType, QHBoxLayout *> rowLayouts;
    int row = 1;
    const int labelPointSize = QApplication::font().pointSize() - 1;
    // Tabs appear in the order in which the types come up: the form's tab is placed where the
    // first type without a tab of its own occurs.
    for (TagEditorWidget *editor : qAsConst(editors)) {
        const TagItemType type = editor->tagItemType();
        if (dedicatedTagItemTypes().contains(type)) {
            const QString title = type == TagItemType::InvolvedPeopleList
                                      ? UiString(0x832a1fc7_msg).toString(true)
                                      : UiString::capitalized(toUiString(type));
            auto *layout = new QVBoxLayout;
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setAlignment(Qt::AlignTop);
            layout->addWidget(editor);
            // The cast holds because addTab returns the scroll area it has just made.
            areas.append(static_cast<QScrollArea *>(addTab(layout, title)));
            continue;
        }
        // Made on demand, so a category whose types all have tabs of their own gets no empty form
        // tab.
        if (!grid) {
            grid = new QGridLayout;
            areas.append(static_cast<QScrollArea *>(addTab(grid, UiString::capitalized(toUiString(category)))));
            grid->setAlignment(Qt::AlignTop);
            // Row 0 stays empty: the form starts a little way down.
            grid->setRowMinimumHeight(0, 20);
        }
        const auto buddy = buddyTagItemTypes().constFind(type);
        // Both conditions matter: the type must be a count, and its number must already have a
        // row. With TrackNumber placed first, TrackCount is appended to that row and the row
        // counter stays as it is.
        if (buddy != buddyTagItemTypes().cend() && rowLayouts.contains(buddy.value())) {
            QHBoxLayout *rowLayout = rowLayouts.value(buddy.value());
            rowLayout->addWidget(new QLabel(UiString(0xc9893a22_msg).toString(false), this));
            rowLayout->addWidget(editor);
            continue;
        }
        auto *label = new QLabel(UiString::capitalized(toUiString(type)), this);
        label->setStyleSheet(QStringLiteral("QLabel { margin: 1px; font-size: %1pt; }").arg(labelPointSize));
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
        auto *rowLayout = new QHBoxLayout;
        grid->addLayout(rowLayout, row, 1, Qt::AlignTop);
        rowLayout->addWidget(editor);
        // Every type with a row of its own is recorded, though only number types are ever looked
        // up as a buddy.
        rowLayouts.insert(type, rowLayout);
        ++row;
    }

    // The areas must be stored before the call below, because fitTabWidths reads them from
    // _scrollAreas.
    _scrollAreas.insert(category, areas);
    fitTabWidths(category);
    _tagEditorWidgets.insert(category, editors);
}

void MultiTagEditorWidget::fitTabWidths(TagItemCategory category)
{
    for (QScrollArea *area : _scrollAreas.value(category)) {
        QWidget *inner = area->widget();
        // The form's own need, not the width fixed before, which a wider field has outgrown.
        inner->layout()->activate();
        // The earlier minimum takes part in the maximum, so a tab only grows: after a selection
        // that needed 400 pixels, one that needs 300 leaves it at 400.
        const int width = qMax(inner->minimumWidth(), inner->minimumSizeHint().width());
        inner->setMinimumWidth(width);
        // Room for the vertical scroll bar is added, so that its appearance does not take width
        // from the form. A form of 400 pixels and a bar of 16 give 416.
        area->setMinimumWidth(width + area->verticalScrollBar()->sizeHint().width());
    }
}

// Works in two passes, because the widest button column is known only after every editor has been
// loaded and measured. Columns of 24 and 48 pixels both end up at 48.
void MultiTagEditorWidget::setSelection(TagItemCategory category, const AudioFileSelection &selection)
{
    const QList<TagEditorWidget *> editors = _tagEditorWidgets.value(category);
    int widest = 0;
    TagEditorWidget::loadSelection(editors, selection);
    for (TagEditorWidget *editor : editors) {
        if (auto *lineEditor = qobject_cast<LineTagEditorWidget *>(editor))
            widest = qMax(widest, lineEditor->controlButtonWidth());
    }
    const QList<TagItemType> numberTypes = buddyTagItemTypes().values();
    for (TagEditorWidget *editor : editors) {
        auto *lineEditor = qobject_cast<LineTagEditorWidget *>(editor);
        // Number editors count towards the widest column but keep their own width, since a count
        // may follow them on the same row and would be pushed away.
        if (lineEditor && !numberTypes.contains(editor->tagItemType()))
            lineEditor->setControlButtonWidth(widest);
    }
    fitTabWidths(category);
}

bool MultiTagEditorWidget::hasPendingChanges(TagItemCategory category)
{
    const QList<TagEditorWidget *> editors = _tagEditorWidgets.value(category);
    for (TagEditorWidget *editor : editors) {
        if (editor->hasPendingChanges())
            return true;
    }
    return false;
}

// Calls every editor of the category, without asking hasPendingChanges first, so all of them add
// to the one operation in the order of the form.
void MultiTagEditorWidget::accept(TagItemCategory category, ModelUpdateOperation *operation)
{
    const QList<TagEditorWidget *> editors = _tagEditorWidgets.value(category);
    for (TagEditorWidget *editor : editors)
        editor->accept(operation);
}
