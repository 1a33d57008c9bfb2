/*
 * Carries out tagging, deleting and reverting on a copy of the main window's selection. Each
 * command collects its new tags in a ModelUpdateOperation and hands it to the window's operation
 * queue, so the files' tags are not edited directly. Automatic tagging gets its operation from a
 * worker thread, after an internet check and a ping of the server; deleting and reverting fill
 * theirs here, file by file, from the selected tag types.
 */
#include "app/mainwindow/CommonActionCode.h"

#include "app/identification/IdMainHandlerThread.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/FileActions.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/PingApiCall.h"
#include "app/settings/InternetAccessSettingsPage.h"
#include "app/settings/SettingsDialog.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/LogEvent.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/MessageType.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/DidYouKnowDialog.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ImageDownloader.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// The tag item types among the file's selected data types.
QList<TagItemType> commonActionCodeTagTypes(AudioFileSelection::Iterator &it)
{
    QList<TagItemType> types;
    // Moves the iterator past the data types of the file that nextAudioFile() returned last, so it
    // can be called once per file and only after that call.
    while (it.hasNextDataType()) {
        const ModelDataType dataType = it.nextDataType();
        if (dataType.category() == ModelDataTypeCategory::TagField)
            types.append(static_cast<TagItemType>(dataType.type()));
    }
    return types;
}

void commonActionCodeAppendClones(AudioTag *tag, const QList<TagItem *> &items)
{
    // The items may belong to the tracker's saved tag. Appending clones leaves that tag whole for
    // a later revert.
    for (const TagItem *item : items)
        tag->appendTagItem(item->clone(tag));
}

// After a successful run: where to go on with the tagged files.
void commonActionCodeShowHint(AppMainWindow *window)
{
    if (!Settings::boolValue(QuaveroApp::showAddToLibraryHintSetting))
        return;
    auto *dialog = new DidYouKnowDialog(window);
    // The two command names are read from the actions themselves, so the hint shows the same words
    // as the menus. The arg() call with several strings fills %1 to %5 in one pass, so a percent
    // sign inside a text is not taken for a placeholder.
    dialog->setText(QStringLiteral("<p style='margin-bottom: 30px;'>%1</p>"
                                   "<p style='margin-bottom: 15px;' align='center'><img src='%2'/> <b>%3</b></p>"
                                   "<p style='margin-bottom: 30px;' align='center'><img src='%4'/> <b>%5</b></p>")
                        .arg(UiString(0xeabfb97d_msg).toString(true), IconProvider::iconUrl("moveToFolder", 32),
                             FileActions::moveToLibraryAction()->text(), IconProvider::iconUrl("copyToFolder", 32),
                             FileActions::copyToLibraryAction()->text()));
    ModalUtil::exec(dialog, 0xeabfb97d_msg);
    if (!dialog->showThisAgain()) {
        // The hint is off for the running program even if the file cannot be written; a failed
        // save is only logged.
        Settings::setBoolValue(QuaveroApp::showAddToLibraryHintSetting, false);
        try {
            Settings::save_E(QuaveroApp::configFile());
        } catch (const Exception &) {
            Logger::error(0xf74961df_msg, {});
        }
    }
    delete dialog;
}

} // namespace

void CommonActionCode::autoTagSelectedFiles()
{
    AppMainWindow *window = AppMainWindow::instance();
    // A value still being typed is part of the tags the identification reads.
    window->finishEditing();
    // Parent of the ping call and the worker thread, which are thereby destroyed on each way out
    // of this method.
    QObject owner;
    // A new logger for each run, so the test for warnings at the end does not see those of an
    // earlier run.
    BufferedLogger logger;
    // A copy, because window->selection() is a reference to a member that can change while the
    // dialogs below run their event loops. It is taken after finishEditing().
    const AudioFileSelection selection = window->selection();
    if (!checkInternetAccess())
        return;
    Logger::info(UiString::countedId(selection.audioFiles().size(), 0x608ab9a3_msg, 0x1089c226_msg),
                 {selection.audioFiles().size()});

    window->setCursor(Qt::WaitCursor);
    try {
        // The ping comes before the worker starts, so an unreachable server ends the command here
        // with a message and no thread to wait for.
        auto *ping = new PingApiCall(&owner);
        ping->execute_E(nullptr);
        window->unsetCursor();
    } catch (const Exception &) {
        // The wait cursor is taken back on both paths, here before the dialog opens.
        window->unsetCursor();
        Logger::error(0x83e8d6ee_msg, {QCoreApplication::organizationDomain()});
        LogMessageDialog::showDialog(&logger, window);
        return;
    }

    auto *thread = new IdMainHandlerThread(selection, &owner);
    thread->start(QThread::InheritPriority);
    ProgressDialog::displayProgress(thread->progressObject(), true, window);
    // The worker reads the selected files and their tags until it ends: a cancel must not hand the
    // window back before, or the files could be removed, saved or destroyed under it.
    if (thread->progressObject()->isCanceled())
        ProgressDialog::waitForThreadEnd(thread, UiString(0x49b710f2_msg).toString(true), window);
    // Needed on the normal path too: destroying a QThread that still runs aborts the program, and
    // owner destroys this one on return. The state read next is therefore the final one.
    thread->wait();
    const ProgressObject::State state = thread->progressObject()->state();
    ImageDownloader::purgeStaticCache();
    // Anything but Finished ends the run without a change to the tags.
    if (state != ProgressObject::Finished) {
        Logger::info(0x37efbad2_msg, {});
        return;
    }

    // The cast also gives null when there is no result at all; the user then sees the logged
    // messages and nothing is applied.
    auto *operation = qobject_cast<ModelUpdateOperation *>(thread->takeTaggingResult(&owner));
    if (!operation) {
        LogMessageDialog::showDialog(&logger, window);
        return;
    }
    window->setCursor(Qt::WaitCursor);
    window->operationQueue()->apply(operation);
    window->unsetCursor();
    // A file the service found nothing for, or that was kept off a track or a release, is told by
    // a warning: the end of the run is shown with them, not only written to the program log.
    if (logger.lastErrorOrWarning().type() == MessageType::None) {
        Logger::info(0x5d810696_msg, {});
    } else {
        Logger::warning(0xb3b759a0_msg, {});
        LogMessageDialog::showDialog(&logger, window);
    }
    // Reached after a run with warnings as well, but not after a canceled or failed one.
    commonActionCodeShowHint(window);
}

// Returns at once if the setting is on. Otherwise it asks the user, opens the settings dialog at
// the internet page on Yes, and then reads the setting again. Saying No, or leaving the dialog
// without switching access on, gives false.
bool CommonActionCode::checkInternetAccess()
{
    if (Settings::boolValue(QuaveroApp::internetAccessSetting))
        return true;
    AppMainWindow *window = AppMainWindow::instance();
    if (ModalUtil::question(window, QCoreApplication::applicationName(), 0x76559428_msg,
                            UiString(0x76559428_msg).toString(true), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes)
        == QMessageBox::Yes) {
        auto *dialog = new SettingsDialog(window);
        dialog->setCurrentPageId(InternetAccessSettingsPage::id);
        ModalUtil::exec(dialog, 0x70a00605_msg);
        delete dialog;
    }
    // The command goes on only with what the user stored in the dialog.
    return Settings::boolValue(QuaveroApp::internetAccessSetting);
}

// Cutting and deleting a selection remove the same items and differ only in the name of the step;
// nothing is copied to the clipboard here.
void CommonActionCode::deleteTags(Context context)
{
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    // Without files there must be no operation, or the user would get an undo step that does
    // nothing.
    if (selection.audioFiles().isEmpty())
        return;
    QObject owner;
    auto *operation = new ModelUpdateOperation(selection, &owner);
    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        // Changes go to the operation's own tag for the file and take effect only with apply().
        AudioTag *tag = operation->newAudioTag(it.nextAudioFile());
        // Read before the branch on the context, so the iterator passes this file's data types in
        // every case.
        const QList<TagItemType> types = commonActionCodeTagTypes(it);
        if (context == AllTagsContext) {
            tag->clear();
            continue;
        }
        for (TagItemType type : types)
            tag->removeTagItems(type);
    }
    const unsigned int descriptionId =
        context == CutContext ? 0x1e6ca4db_msg : context == SelectionContext ? 0xd01467e3_msg : 0xfd93b849_msg;
    operation->setDescription(UiString(descriptionId).toString(false));
    window->operationQueue()->apply(operation);
}

// Builds the reverted tags from the tracker's saved ones and applies them as a new step, so a
// revert can itself be undone.
void CommonActionCode::revertTags(Context context)
{
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    if (selection.audioFiles().isEmpty())
        return;
    const ModifiedSelectionTracker *tracker = window->modifiedSelectionTracker();
    QObject owner;
    auto *operation = new ModelUpdateOperation(selection, &owner);
    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        const AudioFile *file = it.nextAudioFile();
        AudioTag *tag = operation->newAudioTag(file);
        // May be null. The file then counts as saved without items, and the reverted fields end up
        // empty.
        const AudioTag *saved = tracker->savedTag(file);
        const QList<TagItemType> types = commonActionCodeTagTypes(it);
        if (context == AllTagsContext) {
            tag->clear();
            if (saved)
                commonActionCodeAppendClones(tag, saved->tagItems());
            continue;
        }
        for (TagItemType type : types) {
            // Removing first keeps the present values from standing beside the saved ones. With a
            // title and artist C now, and artists A and B saved, reverting the artist leaves the
            // title, then A, then B. A type listed twice gives the same result, as the second
            // round removes what the first one added.
            tag->removeTagItems(type);
            if (saved)
                commonActionCodeAppendClones(tag, saved->tagItems(type));
        }
    }
    operation->setDescription(UiString(context == AllTagsContext ? 0x777b5c40_msg : 0x4a7a3e86_msg).toString(false));
    window->operationQueue()->apply(operation);
}
