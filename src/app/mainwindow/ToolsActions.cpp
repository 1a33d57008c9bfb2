/*
 * Defines the tools commands, arranges them in three groups and carries them out. The actions are
 * shared by the whole process and come from static getters, while a ToolsActions object arranges
 * them and connects them to its slots. The slots work on AppMainWindow::instance(): most open a
 * modal dialog and delete it afterwards, whereas capitalizing builds an update operation directly
 * and applies it through the window's queue. updateActions() enables the commands according to
 * what is selected.
 */
#include "app/mainwindow/ToolsActions.h"

#include "app/dialogs/CopyMoveDialog.h"
#include "app/dialogs/FileTaggerDialog.h"
#include "app/dialogs/RenameDialog.h"
#include "app/dialogs/TextProcessingDialog.h"
#include "app/identification/IdCapsAndTypoHandler.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/CommonActionCode.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/script/CapitalizationStyle.h"
#include "app/script/TextCapitalizer.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemDataType.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QMenu>

namespace {

// The action gets no parent, so no QObject tree deletes it; this suits the getters below, whose
// actions are shared between trees.
QAction *toolsActionMake(const char *iconName, unsigned int textId, const QString &whatsThis)
{
    auto *action = new QAction(IconProvider::icon(iconName), UiString(textId).toString(true));
    action->setWhatsThis(whatsThis);
    action->setShortcut(QKeySequence());
    return action;
}

// Resolves the help text by id; commands whose help text has to be composed first call the QString
// version directly.
QAction *toolsActionMake(const char *iconName, unsigned int textId, unsigned int whatsThisId)
{
    return toolsActionMake(iconName, textId, UiString(whatsThisId).toString(true));
}

// "Move (copy) the currently selected audio files to a user-defined folder ..." naming the file
// menu's command that does more.
QString toolsActionFolderWhatsThis(unsigned int verbId, unsigned int libraryCommandId)
{
    // The verb is passed twice because each arg() call fills one place, and the text names the
    // verb in two of them before the command.
    return UiString(0xdd515238_msg)
        .arg(UiString(verbId))
        .arg(UiString(verbId))
        .arg(UiString(libraryCommandId))
        .toString(true);
}

// The group is a child of the given parent, but the actions in it are only referenced, because
// they are shared.
ActionTree *toolsActionGroup(unsigned int titleId, bool toolBar, const QList<QAction *> &actions, QObject *parent)
{
    auto *group = new ActionTree(UiString(titleId).toString(true), parent);
    group->toolBar = toolBar;
    group->actions = actions;
    return group;
}

// Serves the three text tools; the dialog applies its own operation.
void toolsActionProcessText(TextProcessingDialog::Mode mode, unsigned int titleId)
{
    AppMainWindow *window = AppMainWindow::instance();
    // The selection is read when the dialog is created, so the tool works on what was selected at
    // that moment. Being modal, the dialog is finished when exec returns and can be deleted right
    // there.
    auto *dialog = new TextProcessingDialog(mode, window->selection(), window->operationQueue(), window);
    ModalUtil::exec(dialog, titleId);
    delete dialog;
}

} // namespace

ToolsActions::ToolsActions(QObject *parent) : ActionTree(UiString(0x73e899df_msg).toString(true), parent)
{
    // The getters create their actions if needed, so this list also fixes the order in which the
    // commands appear. The three groups are children of this tree.
    subTrees = {
        toolsActionGroup(0x7b159068_msg, true, {autoTaggerAction(), databaseTaggerAction(), filenameTaggerAction()},
                         this),
        toolsActionGroup(0x3e6f23cb_msg, false,
                         {capitalizeAction(), insertTextAction(), overwriteTextAction(), removeTextAction()}, this),
        toolsActionGroup(0x2b477925_msg, false, {moveToFolderAction(), copyToFolderAction(), renameAction()}, this),
    };
    toolBar = true;
    connect(autoTaggerAction(), &QAction::triggered, this, &ToolsActions::onAutoTagger);
    connect(databaseTaggerAction(), &QAction::triggered, this, &ToolsActions::onDatabaseTagger);
    connect(filenameTaggerAction(), &QAction::triggered, this, &ToolsActions::onFilenameTagger);
    connect(insertTextAction(), &QAction::triggered, this, &ToolsActions::onInsertText);
    connect(overwriteTextAction(), &QAction::triggered, this, &ToolsActions::onOverwriteText);
    connect(removeTextAction(), &QAction::triggered, this, &ToolsActions::onRemoveText);
    connect(moveToFolderAction(), &QAction::triggered, this, &ToolsActions::onMoveToFolder);
    connect(copyToFolderAction(), &QAction::triggered, this, &ToolsActions::onCopyToFolder);
    connect(renameAction(), &QAction::triggered, this, &ToolsActions::onRename);

    // A second tree (another window's) finds the menu made and its entries connected to the first.
    QAction *capitalize = capitalizeAction();
    if (!capitalize->menu()) {
        // With a parent that is not a widget the cast gives null and the menu has no parent.
        // QAction::setMenu() does not take ownership either way.
        auto *menu = new QMenu(qobject_cast<QWidget *>(parent));
        capitalize->setMenu(menu);
        // The tool button opens the menu at once.
        capitalize->setProperty("popupMode", 2);
        const QList<QPair<CapitalizationStyle, unsigned int>> entries = {
            {CapitalizationStyle::EnglishSongTitle, 0xf2f0e411_msg},
            {CapitalizationStyle::AllLowerCase, 0x97c4fe14_msg},
            {CapitalizationStyle::FirstLetter, 0x469c459b_msg},
            {CapitalizationStyle::FirstLetterOfEachWord, 0xe8fb1727_msg},
            {CapitalizationStyle::AllUpperCase, 0xe198d24b_msg},
        };
        for (const auto &entry : entries) {
            auto *action = new QAction(UiString(entry.second).toString(true), menu);
            // The style travels as an int in the action's data; onCapitalize() reads it back, so
            // one slot serves all five entries. A new style needs only another row in the list.
            action->setData(static_cast<int>(entry.first));
            connect(action, &QAction::triggered, this, &ToolsActions::onCapitalize);
            menu->addAction(action);
        }
    }
}

ToolsActions::~ToolsActions() = default;

// Sets the enabled state of all ten commands from the current selection. Text tools need at least
// one tag field among the selected columns, whereas the taggers and file commands need only a
// non-empty selection. Selecting nothing but a column of another category, for example, enables
// rename but leaves insert text disabled.
void ToolsActions::updateActions()
{
    const AudioFileSelection selection = AppMainWindow::instance()->selection();
    bool hasTagCells = false;
    AudioFileSelection::Iterator it(selection);
    // The flag is tested first, so the walk stops at the first tag field found.
    while (!hasTagCells && it.hasNextDataType())
        hasTagCells = it.nextDataType().category() == ModelDataTypeCategory::TagField;
    for (QAction *action : {capitalizeAction(), insertTextAction(), overwriteTextAction(), removeTextAction()})
        action->setEnabled(hasTagCells);
    for (QAction *action : {autoTaggerAction(), databaseTaggerAction(), filenameTaggerAction(),
                            moveToFolderAction(), copyToFolderAction(), renameAction()})
        action->setEnabled(!selection.isEmpty());
}

// Each call gives the same action, which is what lets the constructor and updateActions() call the
// getter again instead of keeping a pointer. The other getters work alike.
QAction *ToolsActions::autoTaggerAction()
{
    return Static::constant([] { return toolsActionMake("autoTag", 0xcf939b97_msg, 0x724f6ddf_msg); });
}

QAction *ToolsActions::databaseTaggerAction()
{
    return Static::constant([] { return toolsActionMake("onlineTag", 0xba89e3bc_msg, 0xac5fa38f_msg); });
}

QAction *ToolsActions::filenameTaggerAction()
{
    return Static::constant([] { return toolsActionMake("fileTag", 0x6d4285df_msg, 0xe577875f_msg); });
}

QAction *ToolsActions::capitalizeAction()
{
    return Static::constant([] { return toolsActionMake("capitalize", 0x4d38d594_msg, 0x46492027_msg); });
}

QAction *ToolsActions::insertTextAction()
{
    return Static::constant([] { return toolsActionMake("addText", 0xbfcf430b_msg, 0xef1d457c_msg); });
}

QAction *ToolsActions::overwriteTextAction()
{
    return Static::constant([] { return toolsActionMake("overwriteText", 0xfe1288a4_msg, 0xc2e4b098_msg); });
}

QAction *ToolsActions::removeTextAction()
{
    return Static::constant([] { return toolsActionMake("removeText", 0xdf930411_msg, 0x5292a5e8_msg); });
}

QAction *ToolsActions::moveToFolderAction()
{
    return Static::constant([] {
        // The first id is the verb, the second the command named at the end of the help text.
        // copyToFolderAction() fills the same sentence with its own pair.
        return toolsActionMake("moveToFolder", 0x612ee2b8_msg, toolsActionFolderWhatsThis(0xba0bca83_msg, 0x6ccf6779_msg));
    });
}

QAction *ToolsActions::copyToFolderAction()
{
    return Static::constant([] {
        return toolsActionMake("copyToFolder", 0xd32e8e54_msg, toolsActionFolderWhatsThis(0x2e8d735f_msg, 0x872b697d_msg));
    });
}

QAction *ToolsActions::renameAction()
{
    return Static::constant([] { return toolsActionMake("rename", 0x292f761d_msg, 0x7ce1a87d_msg); });
}

void ToolsActions::onAutoTagger()
{
    CommonActionCode::autoTagSelectedFiles();
}

void ToolsActions::onDatabaseTagger()
{
    AppMainWindow *window = AppMainWindow::instance();
    // A value still being typed is part of the tags the input page starts from.
    window->finishEditing();
    // Without internet access the slot ends before a wizard is created; the edit finished above
    // stays finished.
    if (!CommonActionCode::checkInternetAccess())
        return;
    auto *wizard = new DbTaggerWizard(DbTaggerWizard::TagLookup, window);
    ModalUtil::exec(wizard, 0xba89e3bc_msg);
    delete wizard;
}

void ToolsActions::onFilenameTagger()
{
    AppMainWindow *window = AppMainWindow::instance();
    // The dialog splits and shows every name at once; more would take too long.
    if (window->selection().fileIndex().size() > 500) {
        ModalUtil::information(window, window->windowTitle(), 0xd17bf661_msg, UiString(0xd17bf661_msg).toString(true));
        return;
    }
    auto *dialog = new FileTaggerDialog(window);
    ModalUtil::exec(dialog, 0x6d4285df_msg);
    delete dialog;
}

// Applies the style of the clicked menu entry to the text tags in the selection, as a single
// operation. The changed values are collected in the operation's own tags first and take effect
// when the queue applies it.
void ToolsActions::onCapitalize()
{
    // sender() is set only while a signal is being delivered, so calling this slot directly does
    // nothing.
    const auto *action = qobject_cast<const QAction *>(sender());
    if (!action)
        return;
    bool ok = false;
    const int styleNumber = action->data().toInt(&ok);
    // An action without a number in its data is ignored; otherwise toInt() would yield 0 and that
    // would be taken for a style.
    if (!ok)
        return;
    const auto style = static_cast<CapitalizationStyle>(styleNumber);
    const TextCapitalizer::OptionFlags flags(TextCapitalizer::AllowLowering | TextCapitalizer::AllowRaising);

    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    // The operation is given a local owner, so if it is not applied it is deleted on return. This
    // covers a selection without any text values.
    QObject owner;
    auto *operation = new ModelUpdateOperation(selection, &owner);
    bool processed = false;
    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        // One tag per selected file; the items changed below belong to it. The inner loop then
        // goes through the selected columns for this file.
        AudioTag *tag = operation->newAudioTag(it.nextAudioFile());
        while (it.hasNextDataType()) {
            const ModelDataType dataType = it.nextDataType();
            // File properties and other columns that are not tag fields may be selected as well;
            // they are passed over instead of ending the command.
            if (dataType.category() != ModelDataTypeCategory::TagField)
                continue;
            const auto type = static_cast<TagItemType>(dataType.type());
            // The style only makes sense for text, so tag fields with another data type are
            // skipped.
            if (TagItem::dataType(type) != TagItemDataType::String)
                continue;
            // A field can hold several values, and each is capitalized separately. A field without
            // values adds nothing and does not count as processed.
            for (TagItem *item : tag->tagItems(type)) {
                // The stored text, so that coded values (languages, countries) keep being codes.
                const QString text = item->toString(TagItem::dataFormat);
                const QString capitalized = IdCapsAndTypoHandler::capitalize(text, style, flags);
                // Only a value that differs is written back, so text already in the chosen style
                // is left untouched.
                if (capitalized != text)
                    item->setValue(capitalized);
                // Set for every text value seen, changed or not. The operation is therefore
                // applied even if all values already had the style, and skipped only if there was
                // no text value at all.
                processed = true;
            }
        }
    }
    if (processed)
        window->operationQueue()->apply(operation);
}

// The three text tools differ only in the mode and the message id, which is the same id that
// labels the action.
void ToolsActions::onInsertText()
{
    toolsActionProcessText(TextProcessingDialog::InsertText, 0xbfcf430b_msg);
}

void ToolsActions::onOverwriteText()
{
    toolsActionProcessText(TextProcessingDialog::OverwriteText, 0xfe1288a4_msg);
}

void ToolsActions::onRemoveText()
{
    toolsActionProcessText(TextProcessingDialog::RemoveText, 0xdf930411_msg);
}

void ToolsActions::onMoveToFolder()
{
    // The flag selects the dialog's direction: false moves the files, true in onCopyToFolder()
    // copies them.
    auto *dialog = new CopyMoveDialog(false, AppMainWindow::instance());
    ModalUtil::exec(dialog, 0xa3f607ca_msg);
    delete dialog;
}

void ToolsActions::onCopyToFolder()
{
    auto *dialog = new CopyMoveDialog(true, AppMainWindow::instance());
    ModalUtil::exec(dialog, 0xb33c9778_msg);
    delete dialog;
}

void ToolsActions::onRename()
{
    // No selection is passed along; the dialog receives just the main window.
    auto *dialog = new RenameDialog(AppMainWindow::instance());
    ModalUtil::exec(dialog, 0xe87de5bc_msg);
    delete dialog;
}
