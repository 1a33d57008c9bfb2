/*
 * Shows the audio files as a table, lets the user edit cells in place or in a dialog, and keeps
 * its selection in step with the model. Selection changes made in the view are announced by
 * selectionChanged; those the model asks for are applied under _changingSelectionFromModel, so
 * they are not announced back. edit() is the gate for editing: a single editable cell goes to the
 * delegate's editor, other selections to editInDialog. A model reset runs in two halves,
 * onModelAboutToBeReset and onModelReset, which share a GUI lock. Column widths are remembered by
 * data type, not by position.
 */
#include "app/widgets/AudioFileTableView.h"

#include "app/dialogs/MultiTagEditorDialog.h"
#include "app/dialogs/SingleTagEditorDialog.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/FileActions.h"
#include "app/mainwindow/ViewActions.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ExtMimeData.h"
#include "app/model/IAudioFileModel.h"
#include "app/widgets/AudioFileTableDelegate.h"
#include "app/widgets/TagEditorWidget.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ItemSelectionUtil.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemDataType.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

namespace {

// The width of a new column in average characters.
int audioFileTableViewColumnCharacters(const ModelDataType &type)
{
    switch (type.category()) {
    case ModelDataTypeCategory::TagField: {
        switch (type.type()) {
        case 42:
            return 40;
        case 1:
        case 2:
        case 11:
        case 104:
            return 25;
        case 16:
        case 87:
            return 10;
        default:
            break;
        }
        // Tag fields not listed above get a width by the kind of value they hold; text and other
        // kinds fall to 20.
        switch (TagItem::dataType(static_cast<TagItemType>(type.type()))) {
        case TagItemDataType::Boolean:
        case TagItemDataType::FloatingPoint:
        case TagItemDataType::Integer:
            return 10;
        case TagItemDataType::DateTime:
            return 15;
        default:
            return 20;
        }
    }
    case ModelDataTypeCategory::FileAttribute:
        switch (type.type()) {
        case 0:
        case 4:
        case 6:
            return 45;
        case 1:
        case 2:
        case 5:
        case 7:
            return 40;
        default:
            return 20;
        }
    default:
        return 20;
    }
}

} // namespace

AudioFileTableView::AudioFileTableView(OperationQueue *queue, IAudioFileModel *model, QWidget *parent)
    : QTableView(parent), _audioFileModel(model), _operationQueue(queue)
{
    // Comes first because setModel gives the view a new selection model, and the connections below
    // must be made to that one.
    setModel(model->itemModel());

    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A header wider than its column shows that it goes on, rather than ending mid-word (a header
    // view does not elide by default).
    header->setTextElideMode(Qt::ElideRight);
    // Must precede setSortingEnabled(true) below, which sorts at once by the column and order of
    // the indicator; the table therefore starts sorted by column 0, ascending.
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize() + 2);

    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    // edit() tests its trigger against this set, so a trigger left out here, such as
    // SelectedClicked, is refused there.
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSortingEnabled(true);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("QTableView { font-size: %1pt; }").arg(QApplication::font().pointSize() - 1));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    _selectColumnAction = new QAction(IconProvider::icon("selectAll"), UiString(0xb05738a7_msg).toString(true), this);
    _sortAscendingAction = new QAction(IconProvider::icon("sortAscending"), UiString(0xd82bd28d_msg).toString(true), this);
    _sortDescendingAction =
        new QAction(IconProvider::icon("sortDescending"), UiString(0x98223b16_msg).toString(true), this);
    connect(_selectColumnAction, &QAction::triggered, this, &AudioFileTableView::onSelectColumn);
    connect(_sortAscendingAction, &QAction::triggered, this, &AudioFileTableView::onSortColumnAscending);
    connect(_sortDescendingAction, &QAction::triggered, this, &AudioFileTableView::onSortColumnDescending);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AudioFileTableView::onSelectionChangedByUser);
    QAbstractItemModel *itemModel = model->itemModel();
    // The item model may be the table model itself or a proxy, and each class declares its own
    // selectionChanged signal, so the cast decides which one to connect.
    if (auto *tableModel = qobject_cast<AudioFileModel *>(itemModel))
        connect(tableModel, &AudioFileModel::selectionChanged, this, &AudioFileTableView::onSelectionChangedByModel);
    else if (auto *proxyModel = qobject_cast<AudioFileProxyModel *>(itemModel))
        connect(proxyModel, &AudioFileProxyModel::selectionChanged, this, &AudioFileTableView::onSelectionChangedByModel);
    connect(itemModel, &QAbstractItemModel::modelAboutToBeReset, this, &AudioFileTableView::onModelAboutToBeReset);
    connect(itemModel, &QAbstractItemModel::modelReset, this, &AudioFileTableView::onModelReset);
    connect(header, &QHeaderView::customContextMenuRequested, this, &AudioFileTableView::onColumnContextMenu);
    // Fires for setColumnWidth as well as for a drag by the user, so widths set in onModelReset
    // also pass through onSectionResized.
    connect(header, &QHeaderView::sectionResized, this, &AudioFileTableView::onSectionResized);

    // A view does not take ownership of its delegate; the parent given here deletes it.
    setItemDelegate(new AudioFileTableDelegate(queue, model, this));
}

AudioFileTableView::~AudioFileTableView() = default;

QItemSelection AudioFileTableView::itemSelection() const
{
    return ItemSelectionUtil::simplified(selectionModel()->selection());
}

// Widens each selected range to whole rows and hands them to the model as a highlight. Cells in
// rows 2 to 4 and columns 3 to 5 of a table with 10 columns become rows 2 to 4, columns 0 to 9.
// Several ranges in the same rows give the same cells repeatedly, hence the simplification.
// Without columns, lastColumn is -1 and the highlight is set empty.
void AudioFileTableView::updateSelectionHighlighting()
{
    const QAbstractItemModel *itemModel = model();
    const int lastColumn = itemModel->columnCount() - 1;
    QItemSelection rows;
    if (lastColumn >= 0) {
        for (const QItemSelectionRange &range : selectionModel()->selection())
            rows.append(QItemSelectionRange(itemModel->index(range.top(), 0), itemModel->index(range.bottom(), lastColumn)));
    }
    _audioFileModel->setHighlight(AudioFileHighlightType::SelectedRow, ItemSelectionUtil::simplified(rows));
}

// Finds the editor through the current index, so an editor at another cell is not reached. The
// commit must come before the close, because closing gives up the editor and the value in it.
// NoHint keeps the view from opening the editor of the next cell.
void AudioFileTableView::commitOpenEditor()
{
    if (state() != EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// With an average character width of 7 pixels, a type of 25 characters gets 175 pixels.
int AudioFileTableView::defaultColumnWidth(const ModelDataType &type, const QFontMetrics &metrics)
{
    return audioFileTableViewColumnCharacters(type) * metrics.averageCharWidth();
}

// Decides how a request to edit is served and returns whether something was opened. The selection
// counts more than the index given: the first selected range supplies the cell, and the index is
// used only when nothing is selected. The triggering event is kept from the base class and passed
// to the editor at the end, after the cursor or the text selection has been set.
bool AudioFileTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const QItemSelection selection = itemSelection();
    const AudioFileSelection cells = _audioFileModel->audioFileSelection(selection);
    // AllEditTriggers is what Qt passes when code asks for an edit, so it skips these tests.
    // NoEditTriggers has no bits and would pass the first test, so the second refuses it while the
    // view has any trigger enabled. A double click must also land inside the selection.
    if (trigger != AllEditTriggers) {
        if ((trigger & ~editTriggers()) != 0)
            return false;
        if (trigger == NoEditTriggers && editTriggers() != NoEditTriggers)
            return false;
        if ((trigger == DoubleClicked || trigger == SelectedClicked) && !selection.contains(index))
            return false;
    }
    QModelIndex cell = index;
    if (!selection.isEmpty())
        cell = selection.first().topLeft();

    // One file and one data type make one cell. Three files in one column, or one file in two
    // columns, go to a dialog.
    const bool oneCell = cells.audioFiles().size() == 1 && cells.dataTypes().size() == 1;
    if (!oneCell || !_audioFileModel->isInPlaceEditable(cell))
        return editInDialog(cells, trigger);

    // The null event keeps the base class from forwarding it to the editor itself; the code below
    // chooses what the editor receives.
    if (!QAbstractItemView::edit(cell, trigger, nullptr))
        return false;
    QWidget *widget = indexWidget(cell);
    if (!widget)
        return false;
    // An editor made of several widgets names the one that takes the input as its focus proxy; the
    // chain is followed to its end so that the type checks and the events reach that widget.
    while (widget->focusProxy())
        widget = widget->focusProxy();

    // Set only for a line edit without an input mask, where the click that opened the editor
    // should also place the cursor. With a mask the cursor goes to the start. An editable combo
    // box has its text selected, so that typing replaces it; one that is not editable shows its
    // list at once.
    bool replayClick = false;
    if (auto *comboBox = qobject_cast<ExtComboBox *>(widget)) {
        if (comboBox->isEditable())
            comboBox->lineEdit()->selectAll();
        else
            comboBox->showPopupInstantly();
    } else if (auto *lineEdit = qobject_cast<ExtLineEdit *>(widget)) {
        if (!lineEdit->inputMask().isEmpty())
            lineEdit->setCursorPosition(0);
        else
            replayClick = true;
    }

    if (event) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick
            || event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove) {
            auto *mouseEvent = static_cast<QMouseEvent *>(event);
            if (replayClick && (trigger == DoubleClicked || trigger == SelectedClicked)) {
                // The event's own position is relative to the view, so the press is rebuilt from
                // the screen position in the editor's coordinates. Other mouse events are not
                // passed on.
                const QPoint screenPos = mouseEvent->screenPos().toPoint();
                QMouseEvent press(QEvent::MouseButtonPress, widget->mapFromGlobal(screenPos), screenPos,
                                  mouseEvent->button(), mouseEvent->buttons(), mouseEvent->modifiers());
                QCoreApplication::sendEvent(widget, &press);
            }
        } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            // Return finishes the input in a line edit, so the key press that opened the editor
            // must not reach it. Other keys are forwarded, so the first character typed over a
            // cell is not lost.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                QCoreApplication::sendEvent(widget, event);
        } else {
            QCoreApplication::sendEvent(widget, event);
        }
    }
    return true;
}

// Opens the single tag dialog when the cells share one tag field that has an editor factory, else
// the dialog for several tags. It blocks until the dialog closes. True means that a dialog was
// shown, not that anything was changed.
bool AudioFileTableView::editInDialog(const AudioFileSelection &cells, EditTrigger trigger)
{
    if (cells.audioFiles().isEmpty())
        return false;
    const QList<ModelDataType> types = cells.dataTypes();
    const bool oneTagType = types.size() == 1 && types.first().category() == ModelDataTypeCategory::TagField;
    // The 0 is only a filler: the factory lookup is skipped unless there is exactly one tag field
    // type.
    const auto itemType = static_cast<TagItemType>(oneTagType ? types.first().type() : 0);
    const bool single = oneTagType && TagEditorWidget::findFactory(itemType);
    // Typing over several data types, or over a column that is no tag field, does nothing.
    if (!single && trigger == AnyKeyPressed)
        return false;
    // A value still being typed, here or in a tag editor, is applied before the dialog reads the files.
    TagEditorWidgetEventFilter::instance()->finishEditing();
    commitOpenEditor();
    QDialog *dialog = nullptr;
    unsigned int titleId = 0;
    if (single) {
        const TagEditorType editorType = TagEditorWidget::isMultiValueTagItemType(itemType)
                                             ? TagEditorType::AllItems
                                             : TagEditorType::SingleItem;
        dialog = new SingleTagEditorDialog(itemType, editorType, cells, _operationQueue, this);
        titleId = 0x0f0ac303_msg;
    } else {
        dialog = new MultiTagEditorDialog(cells, _operationQueue, this);
        titleId = 0xc2fb79f6_msg;
    }
    ModalUtil::exec(dialog, titleId);
    delete dialog;
    return true;
}

// Return, Enter and F2 go straight to edit() with the event, which the editor may need. When
// nothing can be edited the event is ignored, so that a parent widget may handle it. Other keys
// skip QTableView and go to the QAbstractItemView handler.
void AudioFileTableView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
        if (!edit(currentIndex(), EditKeyPressed, event))
            event->ignore();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

// The menu lives only for this call. The actions are shared ones from the main window's action
// classes, and adding them does not make the menu their owner.
void AudioFileTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu;
    menu.addAction(FileActions::autoTaggerAction());
    menu.addAction(FileActions::moveToLibraryAction());
    menu.addAction(FileActions::copyToLibraryAction());
    menu.addSeparator();
    menu.addAction(EditActions::cutAction());
    menu.addAction(EditActions::copyAction());
    menu.addAction(EditActions::pasteAction());
    menu.addSeparator();
    menu.addAction(EditActions::editAction());
    menu.addAction(EditActions::swapAction());
    menu.addAction(EditActions::revertAction());
    menu.addAction(EditActions::deleteAction());
    menu.addSeparator();
    menu.addAction(FileActions::showPropertiesAction());
    menu.exec(event->globalPos());
}

// Takes only a drag that carries URLs and whose source allows copying. Setting the copy action
// tells the source that its files are not being moved away.
void AudioFileTableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Accepts at every position, because dragEnterEvent has already judged the data and the drop does
// not depend on the cell under the cursor. The base class is not called, as it would ask the model
// whether that cell takes the drop.
void AudioFileTableView::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AudioFileTableView::dropEvent(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The paths are read now, since the mime data belongs to the drag and may be gone when the
    // timer fires. The lambda keeps its own copy of the list.
    const QStringList paths = ExtMimeData::localFilePaths(event->mimeData());
    if (paths.isEmpty())
        return;
    // After the drop has returned, so that the source of the drag is not kept waiting.
    QTimer::singleShot(1, this, [this, paths] { emit dragAndDrop(paths); });
}

// Splits the changed range into single cells, because the base class repaints just the cell when
// given one, but the whole viewport when given a larger range. A change over 3 rows and 4 columns
// makes 12 calls.
void AudioFileTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                     const QVector<int> &roles)
{
    const QAbstractItemModel *itemModel = model();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            const QModelIndex cell = itemModel->index(row, column, topLeft.parent());
            QAbstractItemView::dataChanged(cell, cell, roles);
        }
    }
}

// Walks row by row from the current cell and wraps at the ends. With 2 rows and 3 columns, forward
// from row 1, column 2 leads to row 0, column 0. The walk ends when it is back at the start, which
// is not tested itself; the result is then invalid, as it is for an empty table or no current
// cell.
QModelIndex AudioFileTableView::nextEditableCell(bool forward) const
{
    const QModelIndex start = currentIndex();
    const QAbstractItemModel *itemModel = model();
    const int rows = itemModel->rowCount();
    const int columns = itemModel->columnCount();
    if (!start.isValid() || rows <= 0 || columns <= 0)
        return QModelIndex();
    int row = start.row();
    int column = start.column();
    for (;;) {
        if (forward) {
            if (++column >= columns) {
                column = 0;
                if (++row >= rows)
                    row = 0;
            }
        } else {
            if (--column < 0) {
                column = columns - 1;
                if (--row < 0)
                    row = rows - 1;
            }
        }
        if (row == start.row() && column == start.column())
            return QModelIndex();
        const QModelIndex cell = itemModel->index(row, column);
        const Qt::ItemFlags flags = itemModel->flags(cell);
        // Skips hidden, disabled and unselectable cells as well as those that cannot be edited in
        // place, so that moving on from an editor does not lead to a dialog.
        if (isIndexHidden(cell) || isRowHidden(row) || isColumnHidden(column) || !(flags & Qt::ItemIsSelectable)
            || !(flags & Qt::ItemIsEnabled) || !_audioFileModel->isInPlaceEditable(cell))
            continue;
        return cell;
    }
}

// While an editor closes, the next and previous moves jump to the nearest cell that can be edited
// in place. At other times, or when there is no such cell, the normal table movement applies.
QModelIndex AudioFileTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (_closingEditor && (cursorAction == MoveNext || cursorAction == MovePrevious)) {
        const QModelIndex cell = nextEditableCell(cursorAction == MoveNext);
        if (cell.isValid())
            return cell;
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

QItemSelectionModel::SelectionFlags AudioFileTableView::selectionCommand(const QModelIndex &index,
                                                                       const QEvent *event) const
{
    // Qt leaves the selection alone on every move with Ctrl; with Shift as well, the jump to the
    // first or last cell extends it, as it does in every spreadsheet.
    if (event && event->type() == QEvent::KeyPress && selectionMode() == ExtendedSelection) {
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        // Only Ctrl and Shift are compared, so an extra modifier, such as the one Qt sets for
        // keypad keys, does not spoil the match.
        const Qt::KeyboardModifiers modifiers = keyEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)
            && (keyEvent->key() == Qt::Key_Home || keyEvent->key() == Qt::Key_End))
            return QItemSelectionModel::SelectCurrent;
    }
    return QTableView::selectionCommand(index, event);
}

// The base class calls moveCursor from inside closeEditor when the hint asks for the next or
// previous item. The flag is up just for that call, which is how moveCursor tells it from a Tab
// pressed without an editor.
void AudioFileTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    _closingEditor = true;
    QTableView::closeEditor(editor, hint);
    _closingEditor = false;
}

// Runs for every change of the selection model, including those made by onSelectionChangedByModel.
// The row highlight must follow both, but only a change that did not come from the model is
// announced.
void AudioFileTableView::onSelectionChangedByUser()
{
    updateSelectionHighlighting();
    if (!_changingSelectionFromModel)
        emit selectionChanged();
}

void AudioFileTableView::onSelectionChangedByModel(const QItemSelection &selection)
{
    LayoutUtil::setGuiLock(this, true);
    // select() emits its signal before it returns, so the flag has to be set before the call and
    // cleared after it.
    _changingSelectionFromModel = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty()) {
        const QRect bounds = ItemSelectionUtil::boundingRect(selection);
        const QAbstractItemModel *itemModel = model();
        // The bottom right corner is scrolled to first and the top left last, so when the
        // selection is larger than the view, its beginning is what stays visible.
        scrollTo(itemModel->index(bounds.bottom(), bounds.right()), EnsureVisible);
        scrollTo(itemModel->index(bounds.top(), bounds.left()), EnsureVisible);
    }
    _changingSelectionFromModel = false;
    LayoutUtil::setGuiLock(this, false);
}

// Takes the GUI lock that onModelReset releases, so the two must run as a pair.
void AudioFileTableView::onModelAboutToBeReset()
{
    LayoutUtil::setGuiLock(this, true);
    // The mirrored rows are dropped while their cells still exist; they are set anew after the
    // reset, over the new columns.
    _audioFileModel->setHighlight(AudioFileHighlightType::SelectedRow, QItemSelection());
}

// Gives each column the width remembered for its data type, or the default on first sight, which
// is then remembered too. A type that is removed and later shown again, perhaps at another
// position, therefore gets its old width back.
void AudioFileTableView::onModelReset()
{
    const QList<ModelDataType> columns = _audioFileModel->columns();
    for (int i = 0; i < columns.size(); ++i) {
        const ModelDataType &type = columns.at(i);
        auto width = _columnWidths.constFind(type);
        if (width == _columnWidths.constEnd())
            width = _columnWidths.insert(type, defaultColumnWidth(type, fontMetrics()));
        setColumnWidth(i, width.value());
    }
    LayoutUtil::setGuiLock(this, false);
    updateSelectionHighlighting();
    // Qt clears the selection on a model reset without emitting a signal, so listeners are told
    // here.
    emit selectionChanged();
}

void AudioFileTableView::onColumnContextMenu(const QPoint &pos)
{
    // Kept in a member because the slots of the three actions take no column; they run while the
    // menu is open. It is -1 when the click was beside the columns, and the slots then do nothing.
    _contextMenuColumn = horizontalHeader()->logicalIndexAt(pos.x());
    // Selecting and sorting need a column and at least one row; the action that changes the
    // columns stays available in an empty table.
    const bool enabled = _contextMenuColumn != -1 && model()->rowCount() > 0;
    _selectColumnAction->setEnabled(enabled);
    _sortAscendingAction->setEnabled(enabled);
    _sortDescendingAction->setEnabled(enabled);
    QMenu menu;
    menu.addAction(_selectColumnAction);
    menu.addAction(_sortAscendingAction);
    menu.addAction(_sortDescendingAction);
    menu.addSeparator();
    menu.addAction(ViewActions::changeColumnsAction());
    menu.exec(horizontalHeader()->mapToGlobal(pos));
}

// Stores the new width under the column's data type for the next model reset. The range check
// covers a section the model's column list does not have.
void AudioFileTableView::onSectionResized(int logicalIndex, int, int newSize)
{
    const QList<ModelDataType> columns = _audioFileModel->columns();
    if (logicalIndex >= 0 && logicalIndex < columns.size())
        _columnWidths.insert(columns.at(logicalIndex), newSize);
}

void AudioFileTableView::onSelectColumn()
{
    if (_contextMenuColumn != -1)
        selectColumn(_contextMenuColumn);
}

// With sorting enabled, sortByColumn also moves the header's sort indicator, so the arrow shows
// the order chosen from the menu.
void AudioFileTableView::onSortColumnAscending()
{
    if (_contextMenuColumn != -1)
        sortByColumn(_contextMenuColumn, Qt::AscendingOrder);
}

void AudioFileTableView::onSortColumnDescending()
{
    if (_contextMenuColumn != -1)
        sortByColumn(_contextMenuColumn, Qt::DescendingOrder);
}
