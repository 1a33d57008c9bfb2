/*
 * Puts the settings pages into one tree dialog and carries their values to and from the settings
 * store and its file. OK writes the loaded pages into the store, saves the file and then tells the
 * main window. Cancel reads the file again, or brings back the snapshot taken at construction if
 * that fails. The internet access page also decides whether the artwork download page is enabled.
 * Construction has to work without the dialog ever being shown, because SettingValueCheck makes
 * one just to reach the editors.
 */
#include "app/settings/SettingsDialog.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/settings/ArtworkDownloadSettingsPage.h"
#include "app/settings/ArtworkFormattingSettingsPage.h"
#include "app/settings/ArtworkImageFormatSettingsPage.h"
#include "app/settings/ArtworkResizingSettingsPage.h"
#include "app/settings/ArtworkSizeSettingsPage.h"
#include "app/settings/AudioFileSettingsPage.h"
#include "app/settings/AutoTaggerAlbumSettingsPage.h"
#include "app/settings/AutoTaggerArtistNameSettingsPage.h"
#include "app/settings/AutoTaggerCapitalizationSettingsPage.h"
#include "app/settings/AutoTaggerChangedTagsSettingsPage.h"
#include "app/settings/AutoTaggerLocalizationSettingsPage.h"
#include "app/settings/InternetAccessSettingsPage.h"
#include "app/settings/SettingValueCheck.h"
#include "app/settings/TaggingAiffSettingsPage.h"
#include "app/settings/TaggingAsfSettingsPage.h"
#include "app/settings/TaggingFlacSettingsPage.h"
#include "app/settings/TaggingFormatsSettingsPage.h"
#include "app/settings/TaggingGeneralSettingsPage.h"
#include "app/settings/TaggingId3v1SettingsPage.h"
#include "app/settings/TaggingId3v2SettingsPage.h"
#include "app/settings/TaggingMp4SettingsPage.h"
#include "app/settings/TaggingRiffSettingsPage.h"
#include "app/settings/TaggingSpeexSettingsPage.h"
#include "app/settings/TaggingVorbisSettingsPage.h"
#include "app/settings/UserInterfaceColorsSettingsPage.h"
#include "app/settings/UserInterfaceColumnsSettingsPage.h"
#include "app/settings/UserInterfaceLanguageSettingsPage.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LogEvent.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialogNavigationPage.h"
#include "guiutil/CommonDialogSettingsPage.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/SettingEditorWidget.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStringList>

namespace {

CommonDialogPage *settingsNavigationPage(const QString &title, const char *iconName,
                                         const QList<CommonDialogPage *> &children)
{
    auto *page = new CommonDialogNavigationPage();
    page->setTitle(title);
    page->setIcon(IconProvider::icon(iconName));
    page->childPages() = children;
    return page;
}

QString settingsFormatPrefix(const QString &format)
{
    // Gives the first two parts of the keys that taggingKey() builds in SettingRangeTable, so a
    // change to this path has to be made in both places.
    return QuaveroApp::audioTaggingSetting + QLatin1Char('/') + format;
}

} // namespace

// The snapshot is taken before any page exists, so it holds the settings as the dialog found them;
// reject() falls back on it.
SettingsDialog::SettingsDialog(QWidget *parent, Qt::WindowFlags flags)
    : TreeViewDialog(parent, flags), _openedSettings(Settings::snapshot())
{
    setWindowIcon(IconProvider::icon("settings"));
    setWindowTitle(UiString(0x70a00605_msg).toString(true));

    auto *restoreButton = new QPushButton(UiString(0xb712214a_msg).toString(true));
    auto *menu = new QMenu(restoreButton);
    // setMenu() does not take ownership, so the menu is deleted through the button it was given as
    // parent.
    restoreButton->setMenu(menu);
    buttonRow()->insertWidget(1, restoreButton);
    _restorePageDefaultsAction = new QAction(UiString(0x74d497da_msg).toString(true), menu);
    menu->addAction(_restorePageDefaultsAction);
    connect(_restorePageDefaultsAction, &QAction::triggered, this, &SettingsDialog::onRestorePageDefaults);
    _restoreAllDefaultsAction = new QAction(UiString(0x92b50ce9_msg).toString(true), menu);
    menu->addAction(_restoreAllDefaultsAction);
    connect(_restoreAllDefaultsAction, &QAction::triggered, this, &SettingsDialog::onRestoreAllDefaults);

    const QString tagging = QuaveroApp::audioTaggingSetting;
    _internetAccessPage = new InternetAccessSettingsPage();
    auto *formattingPage = new ArtworkFormattingSettingsPage();
    formattingPage->childPages() = {new ArtworkImageFormatSettingsPage(), new ArtworkResizingSettingsPage()};
    const QList<CommonDialogPage *> pages = {
        _internetAccessPage,
        settingsNavigationPage(UiString(0xcf939b97_msg).toString(true), "autoTag",
                               {new AutoTaggerArtistNameSettingsPage(), new AutoTaggerAlbumSettingsPage(),
                                new AutoTaggerCapitalizationSettingsPage(), new AutoTaggerChangedTagsSettingsPage(),
                                new AutoTaggerLocalizationSettingsPage()}),
        settingsNavigationPage(UiString::capitalized(toUiString(TagItemType::Artwork)), "image",
                               {new ArtworkDownloadSettingsPage(), new ArtworkSizeSettingsPage(),
                                formattingPage}),
        settingsNavigationPage(UiString(0x8fbcd59e_msg).toString(true), "find",
                               {new UserInterfaceLanguageSettingsPage(), new UserInterfaceColumnsSettingsPage(),
                                new UserInterfaceColorsSettingsPage()}),
        new AudioFileSettingsPage(),
        settingsNavigationPage(
            UiString(0x1c190ed1_msg).toString(true), "tag",
            {new TaggingGeneralSettingsPage(tagging), new TaggingFormatsSettingsPage(tagging),
             new TaggingId3v1SettingsPage(settingsFormatPrefix(AudioTaggingOptions::id3v1Setting)),
             new TaggingId3v2SettingsPage(settingsFormatPrefix(AudioTaggingOptions::id3v2Setting)),
             new TaggingVorbisSettingsPage(settingsFormatPrefix(AudioTaggingOptions::vorbisSetting)),
             new TaggingFlacSettingsPage(settingsFormatPrefix(AudioTaggingOptions::flacSetting)),
             new TaggingSpeexSettingsPage(settingsFormatPrefix(AudioTaggingOptions::speexSetting)),
             new TaggingAsfSettingsPage(settingsFormatPrefix(AudioTaggingOptions::asfSetting)),
             new TaggingMp4SettingsPage(settingsFormatPrefix(AudioTaggingOptions::mp4Setting)),
             new TaggingRiffSettingsPage(settingsFormatPrefix(AudioTaggingOptions::riffSetting)),
             new TaggingAiffSettingsPage(settingsFormatPrefix(AudioTaggingOptions::aiffSetting))}),
    };
    setTopLevelPages(pages);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::showPage(CommonDialogPage *page, CommonDialogPage::UpdateReason reason)
{
    TreeViewDialog::showPage(page, reason);
    if (!page)
        return;
    if (page->identifier() == ArtworkDownloadSettingsPage::id) {
        // The box as shown, so that checking it and coming back enables the page before OK.
        _internetAccessPage->load();
        // internetAccessSetting() answers false until the page's editor exists, so without the
        // load just above, this page would be disabled even with internet access on.
        page->setEnabled(_internetAccessPage->internetAccessSetting());
    }
    // The command is off for a page that is not a settings page, where onRestorePageDefaults()
    // would do nothing.
    _restorePageDefaultsAction->setEnabled(qobject_cast<CommonDialogSettingsPage *>(page) != nullptr);
}

CommonDialogPage::InputStatus SettingsDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status = TreeViewDialog::inputStatus();
    const CommonDialogPage *page = currentPage();
    if (page && page->identifier() == ArtworkDownloadSettingsPage::id) {
        // Loading comes first for the same reason as in showPage(): an unloaded page would bring
        // up the warning even with access switched on.
        _internetAccessPage->load();
        if (!_internetAccessPage->internetAccessSetting()) {
            status.notifications.append(UserNotification(
                MessageType::Warning, UiString(0x3f24e93d_msg).arg(InternetAccessSettingsPage::id).toString(true)));
        }
    }
    return status;
}

void SettingsDialog::onRestorePageDefaults()
{
    if (auto *page = qobject_cast<CommonDialogSettingsPage *>(currentPage()))
        page->restoreDefaults();
}

void SettingsDialog::onRestoreAllDefaults()
{
    if (ModalUtil::question(this, windowTitle(), 0x4c63b81e_msg, UiString(0x4c63b81e_msg).toString(true),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    setCursor(Qt::WaitCursor);
    for (CommonDialogPage *page : registeredPages()) {
        if (auto *settingsPage = qobject_cast<CommonDialogSettingsPage *>(page)) {
            // Pages that were never opened are loaded as well, so that there are editors to
            // restore and so that accept(), which skips unloaded pages, writes them too.
            settingsPage->load();
            settingsPage->restoreDefaults();
        }
    }
    unsetCursor();
}

void SettingsDialog::accept()
{
    // Read before the pages write, so that the comparison after the save sees whether this OK
    // changed the language.
    const QString language = Settings::stringValue(QuaveroApp::guiLocaleSetting);
    // The pages show a value that was set aside by its default, shown or not: OK keeps that, or
    // the file would keep the value and every start tell it again.
    Settings::settleSetAside();
    // A page that was never loaded has no editors the user could have changed, so this loop leaves
    // its stored values alone.
    for (CommonDialogPage *page : registeredPages()) {
        auto *settingsPage = qobject_cast<CommonDialogSettingsPage *>(page);
        if (settingsPage && settingsPage->isLoaded())
            settingsPage->writeSettings();
    }
    // Made before the save so that it holds the messages logged during it for the dialog in the
    // catch block.
    BufferedLogger logger;
    try {
        Settings::save_E(QuaveroApp::configFile());
    } catch (const Exception &) {
        Logger::error(0x8b2f14fc_msg, {});
        LogMessageDialog::showDialog(&logger, this);
        // The dialog stays open for another try, but the store already holds the pages' values.
        // That is why reject() has to replace the store and not merely close.
        return;
    }
    // The texts change at the next start; numbers and sorting follow the language at once.
    if (Settings::stringValue(QuaveroApp::guiLocaleSetting) != language)
        QuaveroApp::applyGuiLocale();
    // Reached only after a successful save, so the main window is not told of values that failed
    // to reach the file.
    AppMainWindow::instance()->onSettingsChanged();
    QDialog::accept();
}

// Cancel discards changes by replacing the store, not by resetting the editors. A failed read is
// reported but does not return early, so both paths arrive at the canBeCanceled() test at the end.
void SettingsDialog::reject()
{
    BufferedLogger logger;
    const QString path = QuaveroApp::configFile();
    try {
        // Without a file only the defaults apply, as at start-up. Reading the missing file would
        // fail and keep the changed store, restored defaults and all, for the next save to write.
        // Read as start-up reads it: a value that no page offers must not come back unchecked, and
        // the values replaced by their defaults are told.
        if (SettingValueCheck::load_E(FileSystem::exists(path) ? path : QStringLiteral(":/settings/empty.xml")) > 0)
            LogMessageDialog::showDialog(&logger, this);
    } catch (const Exception &exception) {
        // The store still holds what this dialog changed (restored defaults, or the values of an OK
        // whose save failed); the next save would write them. What the dialog found comes back.
        Settings::restore(_openedSettings);
        // Logged while the buffer is still collecting, so it is among the events that
        // showReadFailure() gets. Its id is passed as shownId to keep it out of the listed
        // reasons, as the exception's id does for the exception's own event.
        Logger::warning(0x65924331_msg, {QDir::toNativeSeparators(path)});
        showReadFailure(&logger, exception.id(), 0x65924331_msg, this);
    }
    if (canBeCanceled())
        QDialog::reject();
}

void SettingsDialog::showReadFailure(const BufferedLogger *logger, quint32 exceptionId, quint32 shownId,
                                     QWidget *parent)
{
    // The box says why, not only that: the reasons were logged before the file's own failure.
    QStringList reasons;
    // Leaves out the two messages that only repeat the failure: if the log holds A, B, the
    // exception's event and the shown one, the box lists A and B on a line each. The texts are
    // escaped because they go into markup, where a less-than sign in a file name could be read as
    // the start of a tag.
    for (const LogEvent &event : logger->events()) {
        if (event.id() != exceptionId && event.id() != shownId)
            reasons.append(event.message().toHtmlEscaped());
    }
    auto *dialog = new LogMessageDialog(logger, parent);
    dialog->setText(dialog->text() + QStringLiteral("<p>%1</p>").arg(reasons.join(QStringLiteral("<br>"))));
    ModalUtil::exec(dialog, shownId);
    // exec() returns once the box is closed, so it can be deleted here; left to its parent, it
    // would stay in memory as long as that does.
    delete dialog;
}
