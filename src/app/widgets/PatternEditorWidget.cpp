/*
 * Manages the rows of a pattern editor as a list of line records beside a grid layout.
 * createEditorLine makes the frame of a row, the subclass fills it in onRowAdded, and the record
 * joins _rows only afterwards. Adding and removing rows happens between two setGuiLock calls, and
 * patternChanged follows once the lock is off, so listeners read a finished state. Indexes into
 * _rows include widget rows, while the subclass is given indexes that leave them out, and grid
 * rows are a third numbering that can have gaps.
 */
#include "app/widgets/PatternEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>

PatternEditorWidget::PatternEditorWidget(bool multiRow, QWidget *parent)
    : QWidget(parent), _layout(new QGridLayout(this)), _multiRow(multiRow)
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setColumnStretch(0, 1);
}

// Only the records are deleted here. The labels, buttons and layouts belong to this widget as Qt
// children and go with it.
PatternEditorWidget::~PatternEditorWidget()
{
    qDeleteAll(_rows);
}

int PatternEditorWidget::editorRowCount() const
{
    int count = 0;
    for (const EditorLine *line : _rows)
        count += line->isWidgetRow ? 0 : 1;
    return count;
}

// Builds the frame without adding it to _rows; the caller appends it. While this runs,
// editorRowCount() therefore counts only the earlier editor rows.
PatternEditorWidget::EditorLine *PatternEditorWidget::createEditorLine(bool widgetRow)
{
    auto *line = new EditorLine;
    line->isWidgetRow = widgetRow;
    // Always below every grid row used so far: removed rows leave their grid rows empty.
    line->gridRow = _layout->count() == 0 ? 0 : _layout->rowCount();
    // An empty QGridLayout already reports one row, so without the test for zero items the first
    // line would land in grid row 1.
    _layout->setRowMinimumHeight(line->gridRow, IconProvider::defaultIconExtent());

    line->contentLayout = new QHBoxLayout;
    line->indentationSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    line->contentLayout->addSpacerItem(line->indentationSpacer);
    line->iconLabel = new QLabel(this);
    line->contentLayout->addWidget(line->iconLabel);
    _layout->addLayout(line->contentLayout, line->gridRow, 0, Qt::AlignLeft);
    line->buttonLayout = new QHBoxLayout;
    _layout->addLayout(line->buttonLayout, line->gridRow, 1, Qt::AlignLeft);

    if (widgetRow || !_multiRow)
        return line;
    auto *button = new QToolButton(this);
    // Zero earlier editor rows means this is the first one, which gets the add button. Widget rows
    // above it do not change that.
    if (editorRowCount() == 0) {
        button->setIcon(IconProvider::icon("add"));
        button->setToolTip(UiString(0x9d99cae4_msg).toString(true));
        connect(button, &QToolButton::clicked, this, &PatternEditorWidget::onAddButtonClicked);
    } else {
        button->setIcon(IconProvider::icon("remove"));
        button->setToolTip(UiString(0x176e1fa1_msg).toString(true));
        connect(button, &QToolButton::clicked, this, &PatternEditorWidget::onRemoveButtonClicked);
    }
    line->buttonLayout->addWidget(button);
    return line;
}

// In a single-row editor a widget row also takes up the only place, so the call then returns null
// and emits nothing.
QWidget *PatternEditorWidget::addRow()
{
    if (!_multiRow && !_rows.isEmpty())
        return nullptr;
    LayoutUtil::setGuiLock(this, true);
    EditorLine *line = createEditorLine(false);
    QWidget *focusWidget = onRowAdded(line->contentLayout, line->buttonLayout);
    _rows.append(line);
    updateGui();
    LayoutUtil::setGuiLock(this, false);
    emit patternChanged();
    return focusWidget;
}

// Emits no patternChanged, as such a row adds nothing to the pattern. If the row is refused, the
// widget and buttons are not taken over and stay with the caller.
void PatternEditorWidget::addWidgetRow(QWidget *widget, const QList<QToolButton *> &buttons)
{
    if (!_multiRow && !_rows.isEmpty())
        return;
    LayoutUtil::setGuiLock(this, true);
    EditorLine *line = createEditorLine(true);
    line->contentLayout->addWidget(widget);
    for (QToolButton *button : buttons)
        line->buttonLayout->addWidget(button);
    _rows.append(line);
    updateGui();
    LayoutUtil::setGuiLock(this, false);
}

void PatternEditorWidget::removeRow(int index)
{
    if (index < 0 || index >= _rows.size())
        return;
    LayoutUtil::setGuiLock(this, true);
    EditorLine *line = _rows.at(index);
    if (!line->isWidgetRow) {
        // Translates the index for the subclass. With the rows widget, editor, editor, removing
        // index 2 reports editor row 1. The call comes before the row's contents are removed.
        int editorIndex = 0;
        for (int i = 0; i < index; ++i)
            editorIndex += _rows.at(i)->isWidgetRow ? 0 : 1;
        onRowRemoved(editorIndex);
    }
    LayoutUtil::remove(_layout, line->gridRow, -1, true);
    // The emptied grid row must take no room.
    _layout->setRowMinimumHeight(line->gridRow, 0);
    _layout->setRowStretch(line->gridRow, 0);
    delete line;
    // Must happen before updateGui, which follows every pointer in _rows and would otherwise use
    // the deleted record.
    _rows.removeAt(index);
    updateGui();
    LayoutUtil::setGuiLock(this, false);
    emit patternChanged();
}

// Widget rows stay, and the new editor rows go below them. Each step emits patternChanged by
// itself, so going from three rows to two gives five signals, and listeners can meet a moment with
// no editor row at all.
void PatternEditorWidget::setRowCount(int count)
{
    // Runs backwards, so a removal does not shift the rows still to be visited.
    for (int i = _rows.size() - 1; i >= 0; --i) {
        if (!_rows.at(i)->isWidgetRow)
            removeRow(i);
    }
    for (int i = 0; i < qMax(count, 1); ++i)
        addRow();
}

void PatternEditorWidget::setIndentation(int pixels)
{
    _indentation = pixels;
    updateGui();
}

void PatternEditorWidget::setLineIcon(const QIcon &icon)
{
    _lineIcon = icon;
    updateGui();
}

void PatternEditorWidget::updateGui()
{
    for (int i = 0; i < _rows.size(); ++i) {
        EditorLine *line = _rows.at(i);
        // The depth is the position in _rows, widget rows included: an indentation of 20 gives 0,
        // 20 and 40 pixels. Qt applies a changed spacer size only after the layout is invalidated,
        // hence the calls below.
        line->indentationSpacer->changeSize(_indentation * i, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        line->iconLabel->setVisible(!_lineIcon.isNull());
        if (!_lineIcon.isNull())
            line->iconLabel->setPixmap(_lineIcon.pixmap(16, 16));
        line->contentLayout->invalidate();
    }
    _layout->invalidate();
}

void PatternEditorWidget::onAddButtonClicked()
{
    if (!canAddRow())
        return;
    QWidget *widget = addRow();
    if (!widget)
        return;
    // Looks for the nearest enclosing scroll area and brings the new row into view before a popup
    // opens, so that the popup appears at the control's final place.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent)) {
            LayoutUtil::ensureWidgetVisible(area, widget, 10, 10);
            break;
        }
    }
    if (auto *comboBox = qobject_cast<QComboBox *>(widget))
        comboBox->showPopup();
    widget->setFocus(Qt::OtherFocusReason);
}

// Finds the row by the button that sent the signal, because a stored index would be wrong after an
// earlier removal. Works only as a slot, since it relies on sender().
void PatternEditorWidget::onRemoveButtonClicked()
{
    const QObject *button = sender();
    for (int i = 0; i < _rows.size(); ++i) {
        QHBoxLayout *buttons = _rows.at(i)->buttonLayout;
        for (int k = 0; k < buttons->count(); ++k) {
            if (buttons->itemAt(k)->widget() == button) {
                removeRow(i);
                // Leaves at once, because removeRow has changed the list this loop walks over.
                return;
            }
        }
    }
}
