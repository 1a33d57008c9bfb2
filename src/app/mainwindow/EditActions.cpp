/*
 * Builds the tree of editing commands, keeps their enabled states in step with the main window,
 * and carries the commands out. The accessor functions hand out shared actions: the constructor
 * groups and connects them, and updateActions() later switches those same objects on or off. The
 * slots fetch the window's selection, table, search handler or operation queue at the moment they
 * run, so no copy of that state is held here. Paste and swap do not write to the files directly:
 * they fill a ModelUpdateOperation with changed tags and give it to the operation queue, which is
 * also what undo and redo work on. Copy and paste report refusal by throwing, and their slots turn
 * that into a message dialog.
 */
#include "app/mainwindow/EditActions.h"

#include "app/dialogs/FindReplaceDialog.h"
#include "app/dialogs/MultiTagEditorDialog.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/CommonActionCode.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ExtMimeData.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/MimeDataEntry.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/SearchHandler.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "guiutil/ActionUtil.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ItemSelectionUtil.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The action is made without a parent. A standard key given as the shortcut becomes just the
// platform's first binding for it, and where the platform has none the action has no shortcut.
QAction *editActionMake(const char *iconName, unsigned int textId, const QString &whatsThis,
                        const QKeySequence &shortcut = QKeySequence())
{
    auto *action = new QAction(IconProvider::icon(iconName), UiString(textId).toString(true));
    action->setWhatsThis(whatsThis);
    action->setShortcut(shortcut);
    return action;
}

// Looks up the what's-this text and passes it on to the overload above; the type of the third
// argument, text or message id, picks between the two.
QAction *editActionMake(const char *iconName, unsigned int textId, unsigned int whatsThisId,
                        const QKeySequence &shortcut = QKeySequence())
{
    return editActionMake(iconName, textId, UiString(whatsThisId).toString(true), shortcut);
}

// The group refers to actions that other trees may hold too, so it must not be taken as their
// owner.
ActionTree *editActionGroup(unsigned int titleId, bool toolBar, const QList<QAction *> &actions, QObject *parent)
{
    auto *group = new ActionTree(UiString(titleId).toString(true), parent);
    group->toolBar = toolBar;
    group->actions = actions;
    return group;
}

// Makes the action a menu button of its two sub-commands; a second tree finds the menu made.
void editActionMenuButton(QAction *action, const QList<QAction *> &subActions, QObject *parent)
{
    if (action->menu())
        return;
    // The cast gives null when the parent is no widget, and the menu then has no parent.
    // QAction::setMenu() does not take ownership, so the parent is what deletes the menu.
    auto *menu = new QMenu(qobject_cast<QWidget *>(parent));
    action->setMenu(menu);
    // The tool button opens the menu at once.
    action->setProperty("popupMode", 2);
    menu->addActions(subActions);
}

// The undo or redo what's-this: the operation taken next, or nothing.
void editActionStep(QAction *action, const Operation *operation, unsigned int textId)
{
    // A null operation means there is nothing to undo or redo: the action is disabled and its old
    // text cleared, so that it does not go on describing a step already taken.
    action->setEnabled(operation != nullptr);
    action->setWhatsThis(operation ? UiString(textId).arg(operation->description()).toString(true) : QString());
    // A tool bar made its tool tip from the what's-this text it found then.
    action->setToolTip(ActionUtil::richToolTipText(action));
}

// The handlers that call this do not read the exception they caught; the dialog is given the
// messages gathered in the logger instead.
void editActionShowProblems(const BufferedLogger &logger)
{
    LogMessageDialog::showDialog(&logger, AppMainWindow::instance());
}

// Gives the names in list order for use in one message, for example "Title, Artist"; an empty list
// gives an empty text.
QString editActionNames(const QList<ModelDataType> &dataTypes)
{
    QStringList names;
    for (const ModelDataType &dataType : dataTypes)
        names.append(UiString::capitalized(toUiString(dataType)));
    return names.join(QStringLiteral(", "));
}

} // namespace

// Groups the commands, adds the sub-menus and then connects the slots. All three steps go through
// the accessors, so they depend on an accessor giving the same action at each call.
EditActions::EditActions(QObject *parent) : ActionTree(UiString(0x0559d66d_msg).toString(true), parent)
{
    subTrees = {
        editActionGroup(0x3c20e83d_msg, true, {undoAction(), redoAction()}, parent),
        editActionGroup(0x647e9aa3_msg, true, {cutAction(), copyAction(), pasteAction()}, parent),
        editActionGroup(0xdae9e64c_msg, false, {selectAllAction(), invertSelectionAction(), clearSelectionAction()},
                        parent),
        editActionGroup(0xa02daac9_msg, false,
                        {findAction(), replaceAction(), previousMatchAction(), nextMatchAction()}, parent),
        editActionGroup(0x0559d66d_msg, true, {editAction(), swapAction(), revertAction(), deleteAction()}, parent),
    };
    toolBar = true;

    // Edit, revert and delete are menu buttons: each opens a menu with one command for the
    // selected cells and one for the tags as a whole. They get no slot of their own below; their
    // sub-commands do the work.
    editActionMenuButton(editAction(), {editSelectionAction(), editTagAction()}, parent);
    // Set here and not in the accessor, next to the event filter that has to know the same action.
    // Qt reports the Enter key of the number pad as another key, which this shortcut does not
    // cover.
    editSelectionAction()->setShortcut(QKeySequence(Qt::Key_Return));
    // In a tag editor the key stays with the editor; elsewhere it runs the command.
    TagEditorWidgetEventFilter::instance()->setEditSelectionAction(editSelectionAction());
    editActionMenuButton(revertAction(), {revertSelectionAction(), revertTagAction()}, parent);
    editActionMenuButton(deleteAction(), {deleteSelectionAction(), deleteTagAction()}, parent);

    connect(undoAction(), &QAction::triggered, this, &EditActions::onUndo);
    connect(redoAction(), &QAction::triggered, this, &EditActions::onRedo);
    connect(copyAction(), &QAction::triggered, this, &EditActions::onCopy);
    connect(pasteAction(), &QAction::triggered, this, &EditActions::onPaste);
    connect(selectAllAction(), &QAction::triggered, this, &EditActions::onSelectAll);
    connect(invertSelectionAction(), &QAction::triggered, this, &EditActions::onInvertSelection);
    connect(clearSelectionAction(), &QAction::triggered, this, &EditActions::onClearSelection);
    connect(findAction(), &QAction::triggered, this, &EditActions::onFind);
    connect(replaceAction(), &QAction::triggered, this, &EditActions::onReplace);
    connect(previousMatchAction(), &QAction::triggered, this, &EditActions::onPreviousMatch);
    connect(nextMatchAction(), &QAction::triggered, this, &EditActions::onNextMatch);
    connect(editSelectionAction(), &QAction::triggered, this, &EditActions::onEditSelection);
    connect(swapAction(), &QAction::triggered, this, &EditActions::onSwap);
    connect(editTagAction(), &QAction::triggered, this, &EditActions::onEditTag);
    connect(cutAction(), &QAction::triggered, this, &EditActions::onCut);
    connect(revertSelectionAction(), &QAction::triggered, this, &EditActions::onRevertSelection);
    connect(revertTagAction(), &QAction::triggered, this, &EditActions::onRevertTag);
    connect(deleteSelectionAction(), &QAction::triggered, this, &EditActions::onDeleteSelection);
    connect(deleteTagAction(), &QAction::triggered, this, &EditActions::onDeleteTag);
}

EditActions::~EditActions() = default;

// Works out the enabled states afresh from the current selection, the operation queue and the
// search handler, so it has to be called again after any of them changes. Select all, invert and
// clear are not touched here and stay enabled as they were made.
void EditActions::updateActions()
{
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    const bool notEmpty = !selection.isEmpty();

    editActionStep(undoAction(), window->operationQueue()->nextUndoOperation(), 0x72fc5e72_msg);
    editActionStep(redoAction(), window->operationQueue()->nextRedoOperation(), 0x74af4aec_msg);
    copyAction()->setEnabled(notEmpty);
    pasteAction()->setEnabled(notEmpty);
    // A query is enough to enable the match commands, whether or not it matches anything.
    const bool hasQuery = window->searchHandler()->query() != nullptr;
    previousMatchAction()->setEnabled(hasQuery);
    nextMatchAction()->setEnabled(hasQuery);
    editAction()->setEnabled(notEmpty);
    editSelectionAction()->setEnabled(notEmpty);
    editTagAction()->setEnabled(notEmpty);
    // Find and replace can always start; a search over nothing simply finds nothing.
    findAction()->setEnabled(true);
    replaceAction()->setEnabled(true);
    // Cut, revert and delete: whole files for the "all tags" commands, tag cells for the others.
    bool hasTagCells = false;
    // Stops at the first tag field found. With one tag column and one other column selected,
    // hasTagCells is true, so the commands for selected cells are enabled, while swap stays off
    // because two data types are selected.
    AudioFileSelection::Iterator it(selection);
    while (!hasTagCells && it.hasNextDataType())
        hasTagCells = it.nextDataType().category() == ModelDataTypeCategory::TagField;
    // With a single data type selected, hasTagCells also says that this one type is the tag field,
    // which is what swapSelection() demands.
    swapAction()->setEnabled(hasTagCells && selection.dataTypeIndex().size() == 1);
    // The revert and delete buttons follow the whole selection, not the tag cells, because their
    // menus hold an "all tags" command that works without any tag cell selected.
    for (QAction *action : {cutAction(), revertAction(), revertTagAction(), deleteAction(), deleteTagAction()})
        action->setEnabled(notEmpty);
    revertSelectionAction()->setEnabled(hasTagCells);
    deleteSelectionAction()->setEnabled(hasTagCells);
}

// The lambda makes the action, and the rest of the code counts on getting that same object back
// each time. The what's-this text starts empty because updateActions() fills it with the
// description of the next operation; redo works the same way.
QAction *EditActions::undoAction()
{
    return Static::constant([] { return editActionMake("undo", 0xef623054_msg, QString(), QKeySequence::Undo); });
}

QAction *EditActions::redoAction()
{
    return Static::constant([] { return editActionMake("redo", 0x5eecce8d_msg, QString(), QKeySequence::Redo); });
}

// Starts disabled, like the other commands below that need a selection and switch themselves off
// here, until updateActions() has seen one.
QAction *EditActions::cutAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("cut", 0x49e68653_msg, 0xf428c049_msg, QKeySequence::Cut);
        action->setEnabled(false);
        return action;
    });
}

QAction *EditActions::copyAction()
{
    return Static::constant([] { return editActionMake("copy", 0x07c07c33_msg, 0x8e4439ae_msg, QKeySequence::Copy); });
}

QAction *EditActions::pasteAction()
{
    return Static::constant(
        [] { return editActionMake("paste", 0x4367151f_msg, 0x10c935e9_msg, QKeySequence::Paste); });
}

QAction *EditActions::selectAllAction()
{
    return Static::constant(
        [] { return editActionMake("selectAll", 0xb0461f71_msg, 0xacc5d181_msg, QKeySequence::SelectAll); });
}

QAction *EditActions::invertSelectionAction()
{
    return Static::constant([] { return editActionMake("invertSelection", 0x9c41fa60_msg, 0x576110aa_msg); });
}

QAction *EditActions::clearSelectionAction()
{
    return Static::constant([] { return editActionMake("clearSelection", 0x808a4c68_msg, 0x0bb00e3f_msg); });
}

QAction *EditActions::findAction()
{
    return Static::constant([] {
        return editActionMake("find", 0xbdbcf250_msg, 0xe51cd146_msg, QKeySequence::Find);
    });
}

QAction *EditActions::replaceAction()
{
    return Static::constant([] {
        return editActionMake("replace", 0x03f5cb4e_msg, 0x68aef640_msg, QKeySequence::Replace);
    });
}

QAction *EditActions::previousMatchAction()
{
    return Static::constant(
        [] { return editActionMake("up", 0x7b947f45_msg, 0x370ab101_msg, QKeySequence::FindPrevious); });
}

QAction *EditActions::nextMatchAction()
{
    return Static::constant(
        [] { return editActionMake("down", 0x358b0581_msg, 0x4a701cb5_msg, QKeySequence::FindNext); });
}

// The button that opens the menu of the two edit commands; triggering it runs no slot of this
// class.
QAction *EditActions::editAction()
{
    return Static::constant([] { return editActionMake("edit", 0x0559d66d_msg, 0x53ab8301_msg); });
}

// Has no shortcut here, since the constructor gives it the Return key.
QAction *EditActions::editSelectionAction()
{
    return Static::constant([] { return editActionMake("edit", 0x82f159ed_msg, 0x8f6fee2d_msg); });
}

QAction *EditActions::editTagAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("editTag", 0xc2fb79f6_msg, 0xc9057935_msg);
        action->setEnabled(false);
        return action;
    });
}

// onSwap() takes the icon and title of its dialog from this action, so a change here shows there
// too.
QAction *EditActions::swapAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("refresh", 0x7d26303c_msg, 0xb5414a3e_msg);
        action->setEnabled(false);
        return action;
    });
}

QAction *EditActions::revertAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("revert", 0xc5ae0132_msg, 0xd373a26c_msg);
        action->setEnabled(false);
        return action;
    });
}

QAction *EditActions::revertSelectionAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("revert", 0x4f92f7f5_msg, 0x51e88b1e_msg);
        action->setEnabled(false);
        return action;
    });
}

QAction *EditActions::revertTagAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("revertTag", 0x3ccd0984_msg, 0xe63ca442_msg);
        action->setEnabled(false);
        return action;
    });
}

QAction *EditActions::deleteAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("remove", 0xc9678175_msg, 0x914608a6_msg);
        action->setEnabled(false);
        return action;
    });
}

// The Delete key belongs to this command, so pressing it affects the selected cells and not the
// whole tags; neither the delete button nor the "all tags" command has a key.
QAction *EditActions::deleteSelectionAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("remove", 0xd01467e3_msg, 0x56440609_msg, QKeySequence::Delete);
        action->setEnabled(false);
        return action;
    });
}

QAction *EditActions::deleteTagAction()
{
    return Static::constant([] {
        QAction *action = editActionMake("removeTag", 0xfd93b849_msg, 0xbcb6cb79_msg);
        action->setEnabled(false);
        return action;
    });
}

// Puts the selected block on the clipboard as a grid of entries. It throws before the clipboard is
// touched when the cells do not form a full rectangle, as a grid could not keep their places.
void EditActions::copySelection_E()
{
    AppMainWindow *window = AppMainWindow::instance();
    IAudioFileModel *model = window->audioFileModel();
    const QItemSelection selection = window->tableView()->itemSelection();
    if (!ItemSelectionUtil::isRectangular(selection))
        throw Exception(0x63673ad2_msg);
    // Rows are the vertical and columns the horizontal coordinate. The bottom and right of a QRect
    // lie inside it, hence the <= in the loops.
    const QRect rect = ItemSelectionUtil::boundingRect(selection);
    const int columns = rect.width();
    auto *root = new MimeDataEntry(rect.height(), columns);
    const QAbstractItemModel *itemModel = model->itemModel();
    // Children are numbered row by row from the block's corner. For rows 4 to 5 and columns 2 to
    // 4, the cell at row 5, column 3 becomes child (5 - 4) * 3 + (3 - 2) = 4.
    for (int row = rect.top(); row <= rect.bottom(); ++row) {
        for (int column = rect.left(); column <= rect.right(); ++column)
            root->setChild((row - rect.top()) * columns + (column - rect.left()),
                           model->mimeData(itemModel->index(row, column), root));
    }
    // The clipboard owns the data from here on.
    QGuiApplication::clipboard()->setMimeData(new ExtMimeData(root), QClipboard::Clipboard);
}

// Fits the target to the clipboard's block, writes each cell's value into a tag of a new
// operation, and queues that operation if enough cells took their value. Its own refusals are
// thrown before the operation is queued, so they leave the files as they were.
void EditActions::pasteSelection_E()
{
    AppMainWindow *window = AppMainWindow::instance();
    IAudioFileModel *model = window->audioFileModel();
    QAbstractItemModel *itemModel = model->itemModel();
    // Owns what this call makes; what survives is handed on (items to their tags, the operation
    // to the queue).
    QObject scratch;
    // Text of another application becomes no more rows and columns than fit from the selection's
    // corner to the table's end; a scattered selection takes single values, so any more than one
    // cell is refused below.
    QItemSelection target = window->tableView()->itemSelection();
    // Decides between two modes: a rectangle can grow and take a block of values, while scattered
    // cells can only take one value each. The rectangle and its parent index are left at their
    // defaults for scattered cells and not used then.
    const bool rectangular = ItemSelectionUtil::isRectangular(target);
    const QRect rect = rectangular ? ItemSelectionUtil::boundingRect(target) : QRect();
    const QModelIndex tableParent = rectangular ? target.first().topLeft().parent() : QModelIndex();
    int maxRows = ExtMimeData::maxTextCells;
    int maxColumns = ExtMimeData::maxTextCells;
    if (rectangular) {
        // In a table of 100 rows, a selection whose top row is 97 leaves room for 100 - 97 = 3
        // rows.
        maxRows = qMax(itemModel->rowCount(tableParent) - rect.top(), 1);
        maxColumns = qMax(itemModel->columnCount(tableParent) - rect.left(), 1);
    }
    const ExtMimeData *source = ExtMimeData::fromClipboard(&scratch, maxRows, maxColumns);
    if (!source)
        throw Exception(0x669594d1_msg);
    const MimeDataEntry *root = source->rootEntry();
    const int rows = root->rows();
    const int columns = root->columns();
    // At least 1, so that a source without a grid counts as a single cell and the remainders taken
    // below never divide by zero.
    const int tileRows = qMax(rows, 1);
    const int tileColumns = qMax(columns, 1);

    if (rectangular) {
        // The target grows to the size of the source but does not shrink to it, and ends at the
        // table's edge. Two rows of three columns pasted on the single cell at row 5, column 1
        // cover rows 5 to 6 and columns 1 to 3; one value pasted on four selected rows still
        // covers all four.
        const int bottom = qMin(qMax(rect.bottom(), rect.top() + tileRows - 1), itemModel->rowCount(tableParent) - 1);
        const int right =
            qMin(qMax(rect.right(), rect.left() + tileColumns - 1), itemModel->columnCount(tableParent) - 1);
        target = QItemSelection(itemModel->index(rect.top(), rect.left(), tableParent),
                                itemModel->index(bottom, right, tableParent));
    } else if (rows > 1 || columns > 1) {
        // There is no corner from which a block could be laid over scattered cells.
        throw Exception(0xaed23169_msg);
    }

    // Taken after the target has grown, so that the operation and the count of columns further
    // down cover the added cells too.
    const AudioFileSelection targetCells = model->audioFileSelection(target);
    auto *operation = new ModelUpdateOperation(targetCells, &scratch);
    QList<ModelDataType> failed;
    // Collects columns, not cells: one refused cell is enough to list its data type, and further
    // ones add nothing.
    const auto fail = [&failed](const ModelDataType &dataType) {
        if (!failed.contains(dataType))
            failed.append(dataType);
    };
    // Why cells refused what they were given, each reason once, in the order met.
    QList<Exception> reasons;
    // A rectangle is a single range by now. Scattered cells may give several, but their source is
    // one cell, so counting from each range's own corner finds the same value.
    for (const QItemSelectionRange &range : qAsConst(target)) {
        const QModelIndex parent = range.parent();
        for (int row = range.top(); row <= range.bottom(); ++row) {
            for (int column = range.left(); column <= range.right(); ++column) {
                const QModelIndex index = itemModel->index(row, column, parent);
                const ModelDataType dataType = model->dataType(index);
                // This has to come before the cast below, because the type number stands for a
                // TagItemType only in the tag field category.
                if (dataType.category() != ModelDataTypeCategory::TagField) {
                    fail(dataType);
                    continue;
                }
                const auto type = static_cast<TagItemType>(dataType.type());
                // Asked for once per cell, so a file with several target columns gathers all its
                // new values in one tag, provided the operation returns the same tag for the same
                // file.
                AudioTag *tag = operation->newAudioTag(model->audioFile(index));
                // A source without children is itself the value, and each target cell takes it.
                const MimeDataEntry *entry = root;
                if (root->childCount() > 0) {
                    // The remainders repeat the source over a larger target. With a source of 2
                    // rows and 3 columns, the cell 3 rows down and 2 columns right of the corner
                    // takes child (3 % 2) * 3 + 2 % 3 = 5, the last of the six.
                    const int k = ((row - range.top()) % tileRows) * columns + (column - range.left()) % tileColumns;
                    entry = root->child(k);
                    if (!entry) {
                        // An empty copied cell empties the field.
                        tag->removeTagItems(type);
                        continue;
                    }
                }
                QList<TagItem *> items;
                try {
                    // Items made before an exception stay with the scratch object, which deletes
                    // them when the paste ends.
                    entry->toTagItemsHelper_E(items, type, &scratch);
                } catch (const Exception &exception) {
                    fail(dataType);
                    // Two refusals count as the same when both the message and its arguments
                    // match; the same message about another value is told separately.
                    const bool told = std::any_of(reasons.cbegin(), reasons.cend(), [&](const Exception &reason) {
                        return reason.id() == exception.id() && reason.arguments() == exception.arguments();
                    });
                    // An exception with id 0 carries no message to show, but its column has been
                    // listed as failed all the same.
                    if (exception.id() != 0 && !told)
                        reasons.append(exception);
                    // The field keeps the value it had, and the paste goes on with the next cell.
                    continue;
                }
                tag->setTagItems(type, items);
            }
        }
    }

    // A cell that said why it refused is told by its reason: the column was the right one.
    if (failed.size() == targetCells.dataTypeIndex().size()) {
        // Each target column had a refused cell. Without a stated reason a general message has to
        // do; either way the throw leaves the operation to be deleted with the scratch object.
        if (reasons.isEmpty())
            throw Exception(0x42a381ce_msg);
        // Logs all reasons but the last, which is thrown. Of three reasons, numbers 0 and 1 are
        // logged here and number 2 goes with the exception, so none is told twice.
        for (int i = 0; i + 1 < reasons.size(); ++i)
            Logger::error(reasons.at(i).id(), reasons.at(i).arguments());
        throw Exception(reasons.last().id(), reasons.last().arguments());
    }
    // A cover that reached its column is what the user wanted; the names the other cells in the
    // block would only be noise then.
    if (!failed.isEmpty()
        && !operation->modifiedSelection().dataTypeIndex().contains(ModelDataType(TagItemType::Artwork)))
        Logger::warning(0xbe02c946_msg, {editActionNames(failed)});
    // The paste goes ahead in part, so the reasons are warnings here and not errors.
    for (const Exception &reason : qAsConst(reasons))
        Logger::warning(reason.id(), reason.arguments());

    // Set before the operation is queued, as updateActions() shows the description in the undo and
    // redo texts.
    operation->setDescription(UiString(0xc6c7e335_msg).toString(false));
    operation->setSelectModifiedSelection(true);
    // This has to happen while the scratch object still lives, because the operation is its child
    // until the queue takes it over.
    window->operationQueue()->apply(operation);
}

// Exchanges the values of two tag fields in each selected file, as one operation that is undone in
// one step. It returns true when at least one file was swapped, and false with nothing queued when
// the types do not suit or no file could take the swap.
bool EditActions::swapSelection(const AudioFileSelection &selection, const ModelDataType &otherType)
{
    const QList<ModelDataType> dataTypes = selection.dataTypes();
    // The size test comes first because first() may not be called on an empty list. A field cannot
    // be swapped with itself.
    if (dataTypes.size() != 1 || dataTypes.first().category() != ModelDataTypeCategory::TagField
        || otherType.category() != ModelDataTypeCategory::TagField || otherType == dataTypes.first())
        return false;
    const auto selectedType = static_cast<TagItemType>(dataTypes.first().type());
    const auto other = static_cast<TagItemType>(otherType.type());
    const QString selectedName = toUiString(selectedType);
    const QString otherName = toUiString(other);

    // Deletes the operation if the function returns before the queue has taken it over.
    QObject owner;
    auto *operation = new ModelUpdateOperation(selection, &owner);
    int swapped = 0;
    const QList<const AudioFile *> files = selection.audioFiles();
    for (const AudioFile *file : files) {
        AudioTag *tag = operation->newAudioTag(file);
        // Both sides are read before either is written. With "A" in one field and "B" in the
        // other, reading the second after writing the first would give "B" twice and lose "A".
        const QList<QVariant> selectedValues = tag->tagValues(selectedType);
        const QList<QVariant> otherValues = tag->tagValues(other);
        // Both directions are tried on a scratch tag first: a field that cannot take the other's
        // values must not leave the file with one side overwritten and the other side lost.
        AudioTag probe;
        if (!probe.setTagValues(selectedType, otherValues, false) || !probe.setTagValues(other, selectedValues, false)) {
            Logger::warning(0x65fc0eb2_msg,
                            {selectedName, otherName, QDir::toNativeSeparators(file->stream()->name())});
            // This file keeps both fields as they are; the remaining files are still tried.
            continue;
        }
        tag->setTagValues(selectedType, otherValues, false);
        tag->setTagValues(other, selectedValues, false);
        ++swapped;
    }
    if (swapped == 0)
        return false;
    operation->setDescription(UiString(UiString::countedId(files.size(), 0x90a1ab33_msg, 0x9de131e0_msg))
                                  .arg(selectedName)
                                  .arg(otherName)
                                  .arg(files.size())
                                  .toString(false));
    operation->setSelectModifiedSelection(true);
    AppMainWindow::instance()->operationQueue()->apply(operation);
    return true;
}

// Lets the user choose the field to swap with the selected one. The selection is taken before the
// dialog opens, so the swap applies to the cells that were selected when the command started.
void EditActions::onSwap()
{
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    const QList<ModelDataType> selected = selection.dataTypes();
    if (selected.size() != 1 || selected.first().category() != ModelDataTypeCategory::TagField)
        return;
    auto *dialog = new CommonDialog(window);
    dialog->setWindowIcon(swapAction()->icon());
    dialog->setWindowTitle(swapAction()->text());
    auto *layout = new QVBoxLayout;
    layout->addWidget(new QLabel(
        UiString(0x27764991_msg).arg(toUiString(static_cast<TagItemType>(selected.first().type()))).toString(true)));
    auto *view = new ModelDataTypeTreeView(ModelDataTypeTreeViewFlags(), DataTypeModelFlags());
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);
    view->setMinimumSize(500, 500);
    QList<ModelDataType> others = ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField});
    // swapSelection() refuses the selected field as its own partner, so it is not offered.
    others.removeAll(selected.first());
    view->setDataTypes(others);
    layout->addWidget(view);
    dialog->setDialogLayout(layout);
    if (ModalUtil::exec(dialog, 0x27764991_msg) == QDialog::Accepted) {
        const QList<ModelDataType> other = view->selectedDataTypes();
        // Accepting the dialog without exactly one chosen field changes nothing.
        if (other.size() == 1)
            swapSelection(selection, other.first());
    }
    // The dialog was made for the main window and would otherwise stay in memory as long as the
    // window does. The choice has been read from its view by now.
    delete dialog;
}

// The wait cursor is set on the main window for the length of the call, and unsetCursor() then
// drops it again; onRedo() does the same.
void EditActions::onUndo()
{
    AppMainWindow *window = AppMainWindow::instance();
    window->setCursor(Qt::WaitCursor);
    window->operationQueue()->undo();
    window->unsetCursor();
}

void EditActions::onRedo()
{
    AppMainWindow *window = AppMainWindow::instance();
    window->setCursor(Qt::WaitCursor);
    window->operationQueue()->redo();
    window->unsetCursor();
}

void EditActions::onCopy()
{
    // Declared outside the try block so that it still exists in the handler that shows its
    // messages.
    BufferedLogger logger;
    try {
        copySelection_E();
    } catch (const Exception &) {
        editActionShowProblems(logger);
    }
}

void EditActions::onPaste()
{
    BufferedLogger logger;
    try {
        pasteSelection_E();
    } catch (const Exception &) {
        editActionShowProblems(logger);
    }
}

void EditActions::onSelectAll()
{
    AppMainWindow::instance()->tableView()->selectAll();
}

void EditActions::onInvertSelection()
{
    AudioFileTableView *view = AppMainWindow::instance()->tableView();
    const QAbstractItemModel *model = view->model();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // An empty table has no last cell, so the index for the range's far corner would be invalid.
    if (rows == 0 || columns == 0)
        return;
    // Toggling one range over the whole table flips each cell in it. With 10 rows and 4 columns
    // the range runs from (0, 0) to (9, 3), and the cells selected before are the ones left out
    // afterwards.
    view->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(rows - 1, columns - 1)),
                                   QItemSelectionModel::Toggle);
}

void EditActions::onClearSelection()
{
    AppMainWindow::instance()->tableView()->clearSelection();
}

void EditActions::onFind()
{
    FindReplaceDialog *dialog = AppMainWindow::instance()->findReplaceDialog();
    // Find and replace use the same kind of dialog, so the mode is set before it is shown;
    // onReplace() differs just in this value.
    dialog->setIsFind(true);
    dialog->show();
}

void EditActions::onReplace()
{
    FindReplaceDialog *dialog = AppMainWindow::instance()->findReplaceDialog();
    dialog->setIsFind(false);
    dialog->show();
}

void EditActions::onPreviousMatch()
{
    // The argument gives the direction: false searches backwards, true forwards.
    AppMainWindow::instance()->searchHandler()->findPreviousOrNext(false);
}

void EditActions::onNextMatch()
{
    AppMainWindow::instance()->searchHandler()->findPreviousOrNext(true);
}

void EditActions::onEditSelection()
{
    QAbstractItemView *view = AppMainWindow::instance()->tableView();
    // Opens the editor of the current cell alone, however many cells are selected.
    view->edit(view->currentIndex());
}

void EditActions::onEditTag()
{
    AppMainWindow *window = AppMainWindow::instance();
    // A value still being typed is applied before the dialog reads the files.
    window->finishEditing();
    // The selection is read after finishEditing(), and the dialog gets the operation queue to work
    // with.
    auto *dialog = new MultiTagEditorDialog(window->selection(), window->operationQueue(), window);
    ModalUtil::exec(dialog, 0xc2fb79f6_msg);
    delete dialog;
}

void EditActions::onCut()
{
    BufferedLogger logger;
    try {
        // The copy comes first: if it throws, the deletion is skipped, so nothing is removed that
        // did not reach the clipboard.
        copySelection_E();
        CommonActionCode::deleteTags(CommonActionCode::CutContext);
    } catch (const Exception &) {
        editActionShowProblems(logger);
    }
}

void EditActions::onRevertSelection()
{
    // The revert and delete commands share their code in CommonActionCode; the context passed
    // tells whether the selected cells or all tags of the files are meant.
    CommonActionCode::revertTags(CommonActionCode::SelectionContext);
}

void EditActions::onRevertTag()
{
    CommonActionCode::revertTags(CommonActionCode::AllTagsContext);
}

void EditActions::onDeleteSelection()
{
    CommonActionCode::deleteTags(CommonActionCode::SelectionContext);
}

void EditActions::onDeleteTag()
{
    CommonActionCode::deleteTags(CommonActionCode::AllTagsContext);
}
