/*
 * Shows the values of one tag type as lines, each with a control and its buttons, and keeps line i
 * in step with tag item index i. setupEditor() matches the lines to the loaded items, and
 * subclasses create, fill and read the controls. User input marks a line as touched; Return, or
 * accepted details, emits editingFinished(). For saving, prepareUpdateData() must run first, since
 * the per-file empty check uses what it stored. _displaying separates the editor's own filling
 * from user input, and _details holds detail changes by index until the next setupEditor().
 */
#include "app/widgets/LineTagEditorWidget.h"

#include "app/dialogs/TagEditorDetailsDialog.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "coreutil/VariantUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/TagItem.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QToolTip>

namespace {

// Hides the editor while its lines change, so that it neither flickers nor moves the keyboard
// focus; a hidden editor stays hidden.
class LineTagEditorWidgetHiding
{
public:
    explicit LineTagEditorWidgetHiding(QWidget *editor) : _editor(editor) { LayoutUtil::setGuiLock(_editor, true); }
    ~LineTagEditorWidgetHiding()
    {
        if (_editor)
            LayoutUtil::setGuiLock(_editor, false);
    }
    LineTagEditorWidgetHiding(const LineTagEditorWidgetHiding &) = delete;
    LineTagEditorWidgetHiding &operator=(const LineTagEditorWidgetHiding &) = delete;

private:
    // Turns null if the editor is destroyed while locked, and the destructor then leaves it alone.
    QPointer<QWidget> _editor;
};

// Counts the editor's own filling of its controls.
class LineTagEditorWidgetDisplaying
{
public:
    explicit LineTagEditorWidgetDisplaying(int &depth) : _depth(depth) { ++_depth; }
    ~LineTagEditorWidgetDisplaying() { --_depth; }
    LineTagEditorWidgetDisplaying(const LineTagEditorWidgetDisplaying &) = delete;
    LineTagEditorWidgetDisplaying &operator=(const LineTagEditorWidgetDisplaying &) = delete;

private:
    // A counter rather than a flag, because the scopes nest: setupEditor() raises it to 1,
    // addEditorLine() inside it to 2 and back to 1, and only at 0 does onInputChanged() take a
    // change as the user's.
    int &_depth;
};

} // namespace

LineTagEditorWidget::LineTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent)
    : UniformTagEditorWidget(type, editorType, parent)
{
}

// Finds the widest set of buttons in column 1, skipping rows without a layout there, such as those
// of removed lines.
int LineTagEditorWidget::controlButtonWidth() const
{
    int width = 0;
    QGridLayout *grid = gridLayout();
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem *item = grid->itemAtPosition(row, 1);
        if (!item)
            continue;
        // Layouts cache their size hint, and buttons may have been shown or hidden since it was
        // computed.
        item->invalidate();
        width = qMax(width, item->sizeHint().width());
    }
    return width;
}

// Reserves the width for column 1. A line with no button to show gets its placeholder label
// instead; a width below 1 hides the placeholders.
void LineTagEditorWidget::setControlButtonWidth(int width)
{
    gridLayout()->setColumnMinimumWidth(1, width);
    for (const EditorLine &line : qAsConst(_editorLines)) {
        if (width < 1) {
            line.placeholderLabel->hide();
            continue;
        }
        bool buttonShown = false;
        for (int i = 0; i < line.controlLayout->count() && !buttonShown; ++i) {
            auto *button = qobject_cast<QToolButton *>(line.controlLayout->itemAt(i)->widget());
            // isHidden() tells whether the button itself was hidden, whereas isVisible() would be
            // false for all of them while the window is not shown yet.
            buttonShown = button && !button->isHidden();
        }
        line.placeholderLabel->setVisible(!buttonShown);
    }
}

// The flag is kept for lines added later; lines in a table cell have no such button and are
// skipped.
void LineTagEditorWidget::setShowDetailButton(bool show)
{
    _showDetailButton = show;
    for (const EditorLine &line : qAsConst(_editorLines)) {
        if (line.detailButton)
            line.detailButton->setVisible(_showDetailButton);
    }
}

// The base class loads the items first, as the number of lines and their uniform states come from
// it. Existing lines are reused, and only the difference is added or removed at the end.
void LineTagEditorWidget::setupEditor()
{
    UniformTagEditorWidget::setupEditor();
    LineTagEditorWidgetDisplaying displaying(_displaying);
    // A line editor always shows at least one line.
    if (tagItemCount() == 0)
        UniformTagEditorWidget::insertTagItemIndex(nullptr, 0);
    while (_editorLines.size() < tagItemCount())
        addEditorLine();
    while (_editorLines.size() > tagItemCount())
        removeEditorLine(_editorLines.size() - 1);

    for (int i = 0; i < _editorLines.size(); ++i) {
        const EditorLine &line = _editorLines.at(i);
        // Where the files differ, the line offers the edit button instead of a value, and its
        // custom buttons stay disabled until the user chooses to overwrite.
        const bool uniform = isUniform(i);
        line.editButton->setVisible(!uniform);
        line.undoButton->setVisible(false);
        for (QWidget *button : line.customButtons)
            button->setEnabled(uniform);
        line.placeholderLabel->setVisible(false);
        TagEditorWidget::setWidgetUniformState(line.editorWidget, uniform);
        if (uniform)
            displayData(line.editorWidget, tagItems(i), true);
    }
    // Details belong to the items of the earlier selection and must not reach the files loaded
    // now.
    _details.clear();
}

void LineTagEditorWidget::insertTagItemIndex(const TagItem *item, int index)
{
    // Lines can only be appended; an insertion anywhere else is ignored.
    if (index != tagItemCount())
        return;
    {
        // The inner scope ends the hiding before the new line is filled.
        LineTagEditorWidgetHiding hiding(this);
        UniformTagEditorWidget::insertTagItemIndex(item, index);
        addEditorLine();
    }
    LineTagEditorWidgetDisplaying displaying(_displaying);
    displayData(_editorLines.at(index).editorWidget, tagItems(index), true);
}

void LineTagEditorWidget::removeTagItemIndex(int index)
{
    UniformTagEditorWidget::removeTagItemIndex(index);
    const int count = tagItemCount();
    if (index >= 0 && index <= count) {
        for (int k = index; k <= count; ++k) {
            if (_details.contains(k + 1))
                _details.insert(k, _details.value(k + 1));
            else
                _details.remove(k);
        }
    }
    LineTagEditorWidgetHiding hiding(this);
    removeEditorLine(index);
}

// Reads each control once, before the files are gone through. isEmptyData() for a file returns
// this stored result, so a change made after this call is not seen there.
void LineTagEditorWidget::prepareUpdateData()
{
    for (EditorLine &line : _editorLines)
        line.isEmpty = isEmptyData(static_cast<const QWidget *>(line.editorWidget));
}

bool LineTagEditorWidget::mustBeUpdated(const AudioFile *file, int index) const
{
    // Changed details need a write even if the value itself was left alone.
    return UniformTagEditorWidget::mustBeUpdated(file, index) || !_details.value(index).isEmpty();
}

bool LineTagEditorWidget::isEmptyData(const AudioFile *file, int index) const
{
    // With a new value, the control decides. With details alone, a file counts as empty when it
    // has no item at this index, so details do not bring an item into a file that had none.
    if (UniformTagEditorWidget::mustBeUpdated(file, index) && index < _editorLines.size())
        return _editorLines.at(index).isEmpty;
    return !tagItem(file, index);
}

void LineTagEditorWidget::updateTagItem(TagItem *item, const AudioFile *file, int index)
{
    // Only a value the user gave replaces the items; details alone change each file's own item.
    if (UniformTagEditorWidget::mustBeUpdated(file, index) && index < _editorLines.size())
        updateTagItem(item, static_cast<const QWidget *>(_editorLines.at(index).editorWidget));
    const QMap<TagEditorDetail, QVariant> details = _details.value(index);
    // Details are applied after the value, to the item that already carries it.
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        updateDetail(item, it.key(), it.value());
}

void LineTagEditorWidget::editingFinishedEvent(QEvent *event)
{
    for (int i = tagItemCount() - 1; i >= 1; --i) {
        if (i < _editorLines.size() && _editorLines.at(i).undoButton->isHidden() && isBlankLine(i))
            removeTagItemIndex(i);
    }
    UniformTagEditorWidget::editingFinishedEvent(event);
}

void LineTagEditorWidget::flipIsUniform(int index)
{
    if (index < 0 || index >= _editorLines.size())
        return;
    LineTagEditorWidgetHiding hiding(this);
    UniformTagEditorWidget::flipIsUniform(index);
    // Read again after the base class has flipped it: true now means overwriting has begun, false
    // that it was undone.
    const bool uniform = isUniform(index);
    const EditorLine &line = _editorLines.at(index);
    LineTagEditorWidgetDisplaying displaying(_displaying);
    TagEditorWidget::setWidgetUniformState(line.editorWidget, uniform);
    line.undoButton->setVisible(uniform);
    line.editButton->setVisible(!uniform);
    for (QWidget *button : line.customButtons)
        button->setEnabled(uniform);
    // Overwriting starts empty: what the user enters replaces the differing values of all files.
    if (uniform)
        displayData(line.editorWidget, tagItems(index), false);
}

// Subclasses return extra buttons for a line here; they are enabled only while the line is
// uniform.
QList<QWidget *> LineTagEditorWidget::createCustomEditorButtons(QWidget *, QWidget *)
{
    return {};
}

// A subclass with details overrides this together with obtainDetail() and updateDetail(). With
// this empty list, the details button opens no dialog unless details were set from outside.
QList<TagEditorDetail> LineTagEditorWidget::supportedDetails() const
{
    return {};
}

QVariant LineTagEditorWidget::obtainDetail(const TagItem *, TagEditorDetail) const
{
    return QVariant();
}

void LineTagEditorWidget::updateDetail(TagItem *, TagEditorDetail, const QVariant &)
{
}

QToolButton *LineTagEditorWidget::makeButton(const char *icon, quint32 toolTipId, bool visible)
{
    auto *button = new QToolButton(this);
    button->setIcon(IconProvider::icon(icon));
    button->setToolTip(UiString(toolTipId).arg(toUiString(tagItemType())).toString(true));
    button->setAutoRaise(true);
    button->setVisible(visible);
    return button;
}

// Builds a line and its grid row. The line joins _editorLines only at the very end, so the
// isEmpty() tests in here ask whether this is the first line, and lineOf() does not find its
// controls before they are complete.
void LineTagEditorWidget::addEditorLine()
{
    LineTagEditorWidgetDisplaying displaying(_displaying);
    EditorLine line;
    line.editorWidget = createEditorWidget(this);
    line.editorWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Return and Enter end the edit of a one-line control (in a table cell the delegate sees them).
    if (editorType() != TagEditorType::TableCell
        && (qobject_cast<QLineEdit *>(line.editorWidget) || qobject_cast<QComboBox *>(line.editorWidget)
            || qobject_cast<QAbstractSpinBox *>(line.editorWidget)))
        line.editorWidget->installEventFilter(this);
    if (_editorLines.isEmpty())
        setFocusProxy(line.editorWidget);

    QGridLayout *grid = gridLayout();
    // An empty QGridLayout already reports one row, hence the test of count(). Rows are not given
    // back on removal: after lines in rows 0, 1 and 2 lose the middle one, the next line goes to
    // row 3. A grid row is therefore not a line index.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(line.editorWidget, row, 0);
    // A multi-line text is tall enough to stack its buttons; other controls have them side by
    // side.
    if (qobject_cast<QPlainTextEdit *>(line.editorWidget))
        line.controlLayout = new QVBoxLayout;
    else
        line.controlLayout = new QHBoxLayout;
    grid->addLayout(line.controlLayout, row, 1, Qt::AlignLeft | Qt::AlignVCenter);

    line.editButton = makeButton("edit", 0x0f0ac303_msg, false);
    connect(line.editButton, &QToolButton::clicked, this, &LineTagEditorWidget::onEditOrUndoButtonClicked);
    line.controlLayout->addWidget(line.editButton, 0, Qt::AlignLeft);
    line.undoButton = makeButton("undo", 0x6bf67822_msg, false);
    connect(line.undoButton, &QToolButton::clicked, this, &LineTagEditorWidget::onEditOrUndoButtonClicked);
    line.controlLayout->addWidget(line.undoButton, 0, Qt::AlignLeft);

    const TagEditorType type = editorType();
    if (type == TagEditorType::AllItems || type == TagEditorType::DockPanel) {
        if (_editorLines.isEmpty()) {
            _addButton = makeButton("add", 0xb75bc2b4_msg, true);
            connect(_addButton, &QToolButton::clicked, this, &LineTagEditorWidget::onAddButtonClicked);
            line.controlLayout->addWidget(_addButton, 0, Qt::AlignLeft);
        } else {
            line.removeButton = makeButton("remove", 0xb873b8db_msg, true);
            // Queued: the button removes its own line.
            connect(line.removeButton, &QToolButton::clicked, this, &LineTagEditorWidget::onRemoveButtonClicked,
                    Qt::QueuedConnection);
            line.controlLayout->addWidget(line.removeButton, 0, Qt::AlignLeft);
        }
    }
    if (type != TagEditorType::TableCell) {
        line.detailButton = makeButton("list", 0x197abeeb_msg, _showDetailButton);
        connect(line.detailButton, &QToolButton::clicked, this, &LineTagEditorWidget::onDetailButtonClicked);
        line.controlLayout->addWidget(line.detailButton, 0, Qt::AlignLeft);
        line.customButtons = createCustomEditorButtons(line.editorWidget, this);
        for (QWidget *button : qAsConst(line.customButtons))
            line.controlLayout->addWidget(button, 0, Qt::AlignLeft);
    }

    line.placeholderLabel = new QLabel(this);
    line.controlLayout->addWidget(line.placeholderLabel, 0);
    line.placeholderLabel->hide();

    // The row keeps the height of a button even while its buttons are hidden, so showing one does
    // not make the line jump.
    grid->setRowMinimumHeight(row, line.editButton->sizeHint().height());
    line.isEmpty = true;
    _editorLines.append(line);
}

void LineTagEditorWidget::removeEditorLine(int index)
{
    if (index < 0 || index >= _editorLines.size())
        return;
    const EditorLine line = _editorLines.takeAt(index);
    QGridLayout *grid = gridLayout();
    int row = -1, column = 0, rowSpan = 0, columnSpan = 0;
    // The row is asked from the grid, since it can differ from the index after earlier removals.
    const int position = grid->indexOf(line.editorWidget);
    if (position >= 0)
        grid->getItemPosition(position, &row, &column, &rowSpan, &columnSpan);

    // The line's widgets may be running a signal right now (Return in its control finishes the
    // edit, the edit is applied, the files reload, and the reload comes here): they leave the
    // layout and the screen at once, and go when control returns to the event loop.
    QList<QWidget *> widgets{line.editorWidget};
    // Collected before the grid row is taken apart, because the buttons are reached through the
    // line's layout.
    for (int i = 0; i < line.controlLayout->count(); ++i) {
        if (QWidget *widget = line.controlLayout->itemAt(i)->widget())
            widgets.append(widget);
    }
    if (row >= 0) {
        LayoutUtil::remove(grid, row, -1, false);
        grid->setRowMinimumHeight(row, 0);
        grid->setRowStretch(row, 0);
    }
    // The line has already left _editorLines, so the first entry is one that stays.
    if (focusProxy() == line.editorWidget)
        setFocusProxy(_editorLines.isEmpty() ? nullptr : _editorLines.constFirst().editorWidget);
    for (QWidget *widget : qAsConst(widgets)) {
        // The pointer must not outlive the button, which is about to be deleted.
        if (widget == _addButton)
            _addButton = nullptr;
        widget->hide();
        widget->deleteLater();
    }
}

// Gives the dialog its starting values. Details already set but not yet written win over those in
// the files; the others are combined over the files that have an item at this index.
QMap<TagEditorDetail, QVariant> LineTagEditorWidget::detailValues(int index) const
{
    QMap<TagEditorDetail, QVariant> values = _details.value(index);
    const QList<TagEditorDetail> supported = supportedDetails();
    const QList<const AudioFile *> files = selection().audioFiles();
    for (TagEditorDetail detail : supported) {
        if (values.contains(detail))
            continue;
        VariantUtil::UniformData data;
        for (const AudioFile *file : files) {
            const TagItem *item = tagItem(file, index);
            if (item && data.addData(obtainDetail(item, detail)))
                break;
        }
        values.insert(detail, data.data);
    }
    return values;
}

// A uniform line counts all selected files, a differing one only those with an item: of five files
// where three have an item, that is 5 or 3.
int LineTagEditorWidget::detailFileCount(int index) const
{
    const QList<const AudioFile *> files = selection().audioFiles();
    if (isUniform(index))
        return files.size();
    int count = 0;
    for (const AudioFile *file : files) {
        if (tagItem(file, index))
            ++count;
    }
    return count;
}

void LineTagEditorWidget::setDetails(int index, const QMap<TagEditorDetail, QVariant> &details)
{
    if (index < 0 || index >= tagItemCount())
        return;
    // Stored before the signal, because a save started by it asks mustBeUpdated(), which looks at
    // the stored details.
    _details.insert(index, details);
    emit editingFinished(this);
}

void LineTagEditorWidget::onInputChanged()
{
    // Relies on sender(), so this has to run from a signal of the line's control; a call without a
    // sender does nothing.
    const int i = lineOf(sender());
    if (i < 0)
        return;
    // Values the editor fills in itself also arrive here, and must not mark the line as changed.
    if (!_displaying)
        setTouched(i);
    const EditorLine &line = _editorLines.at(i);
    // A uniform line without a value has nothing to attach details to. Where the files differ, the
    // button stays enabled.
    if (line.detailButton)
        line.detailButton->setEnabled(!isUniform(i) || !isEmptyData(static_cast<const QWidget *>(line.editorWidget)));
}

bool LineTagEditorWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter end the edit in every kind of control, as they do in a text line: on the
    // key's release, when the control has taken the press (a spin box reads its text then, a date
    // field closes its tip, a list picks its entry).
    // A text line that ended the edit on the press itself is not ended twice.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        if ((keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) && !keyEvent->isAutoRepeat()
            && lineOf(watched) >= 0) {
            if (event->type() == QEvent::KeyPress) {
                // The filter sees the press before the control does. In a text line
                // returnPressed() then sets the flag and the release does nothing more; in a spin
                // box the flag stays false and the release ends the edit.
                _finishedByReturnPress = false;
            } else {
                if (!_finishedByReturnPress)
                    onReturnPressed();
                // onReturnPressed() sets the flag again when called from here, so it is cleared
                // for the next key.
                _finishedByReturnPress = false;
            }
        }
    }
    return TagEditorWidget::eventFilter(watched, event);
}

void LineTagEditorWidget::onReturnPressed()
{
    _finishedByReturnPress = true;
    emit editingFinished(this);
}

void LineTagEditorWidget::onAddButtonClicked()
{
    // If a blank line is already there, it gets the focus and a tip instead of a second blank line
    // being added.
    for (int i = 0; i < _editorLines.size(); ++i) {
        if (!isUniform(i) || !isBlankLine(i))
            continue;
        QWidget *control = _editorLines.at(i).editorWidget;
        control->setFocus(Qt::OtherFocusReason);
        scrollIntoView(control);
        QToolTip::showText(control->mapToGlobal(QPoint(0, 0)),
                           UiString(0x1cad954f_msg).arg(toUiString(tagItemType())).toString(true), control);
        return;
    }
    insertTagItemIndex(nullptr, tagItemCount());
    if (_editorLines.isEmpty())
        return;
    QWidget *control = _editorLines.constLast().editorWidget;
    control->setFocus(Qt::OtherFocusReason);
    scrollIntoView(control);
}

void LineTagEditorWidget::onEditOrUndoButtonClicked()
{
    const int i = lineOf(sender());
    if (i < 0)
        return;
    // One slot serves both buttons, as each press simply flips the state. Only the start of an
    // overwrite moves the focus into the control; an undo does not.
    flipIsUniform(i);
    QWidget *control = _editorLines.at(i).editorWidget;
    if (isUniform(i))
        control->setFocus(Qt::OtherFocusReason);
    scrollIntoView(control);
}

void LineTagEditorWidget::onDetailButtonClicked()
{
    // Finishing the edit can reload the files and remove lines, even the one with this button. The
    // guarded pointer turns null if the button is deleted, and the line is looked up again
    // afterwards because its index may have changed.
    QPointer<QObject> button = sender();
    if (lineOf(button) < 0)
        return;
    // A value still being typed is applied first, as a save does; the lines may change with it.
    TagEditorWidgetEventFilter::instance()->finishEditing();
    const int i = lineOf(button);
    if (i < 0 || i >= tagItemCount())
        return;
    const QMap<TagEditorDetail, QVariant> values = detailValues(i);
    if (values.isEmpty())
        return;
    auto *dialog = new TagEditorDetailsDialog(values, tagItemType(), detailFileCount(i),
                                              selection().audioFiles().size(), this);
    const bool accepted = ModalUtil::exec(dialog, 0x197abeeb_msg) == QDialog::Accepted;
    // Fetched before the dialog is deleted, and used only if it was accepted.
    const QMap<TagEditorDetail, QVariant> details = dialog->details();
    delete dialog;
    if (accepted)
        setDetails(i, details);
}

void LineTagEditorWidget::onRemoveButtonClicked()
{
    const int i = lineOf(sender());
    if (i < 1)
        return;
    removeTagItemIndex(i);
    if (i - 1 < _editorLines.size())
        scrollIntoView(_editorLines.at(i - 1).editorWidget);
}

// Finds a line by its control or by any widget in its button layout. Widgets of a removed line
// that still await deletion give -1, so their late signals are ignored.
int LineTagEditorWidget::lineOf(const QObject *sender) const
{
    if (!sender)
        return -1;
    for (int i = 0; i < _editorLines.size(); ++i) {
        const EditorLine &line = _editorLines.at(i);
        if (line.editorWidget == sender)
            return i;
        for (int k = 0; k < line.controlLayout->count(); ++k) {
            if (line.controlLayout->itemAt(k)->widget() == sender)
                return i;
        }
    }
    return -1;
}

// The index must be that of an existing line. A line with differing values is never blank. An
// empty control counts as blank if the user emptied it or if no file has an item there.
bool LineTagEditorWidget::isBlankLine(int index) const
{
    if (!isUniform(index) || !isEmptyData(static_cast<const QWidget *>(_editorLines.at(index).editorWidget)))
        return false;
    if (isTouched(index))
        return true;
    for (const TagItem *item : tagItems(index)) {
        if (item)
            return false; // a value the control cannot show
    }
    return true;
}

void LineTagEditorWidget::scrollIntoView(QWidget *control)
{
    // Looks upwards for the nearest scroll area; outside of one, or for a null control, nothing
    // happens.
    for (QWidget *parent = control ? control->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent)) {
            LayoutUtil::ensureWidgetVisible(area, control, 10, 10);
            return;
        }
    }
}
