#pragma once

#include "coreutil/LogEvent.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>

class AppMainWindow;
class QDate;
class QLocale;
class QPalette;
class QStyle;
class QVersionNumber;

// The application object: brings the program up in a fixed order (command line, log file,
// resources, settings, message catalogue, Qt's translation, the editing event filter, the style
// sheet, the main window, the weekly version check), runs the event loop and logs the exit. It owns
// the settings keys that concern the program as a whole. GUI thread only.
class QuaveroApp : public QApplication
{
    Q_OBJECT

public:
    inline static const QString appName = QStringLiteral("Quavero");
    // The organisation domain, shown wherever the user is sent to the program's web site.
    inline static const QString appWebsite = QStringLiteral("www.quavero.invalid");
    inline static const QString appVersion = QStringLiteral("3.4.8");

    // Switches are compared whole and case-sensitively.
    inline static const QString versionArg = QStringLiteral("--version");
    inline static const QString stdoutLoggingArg = QStringLiteral("--stdout-logging");
    inline static const QString useTestserverArg = QStringLiteral("--use-testserver");

    // The calendar year (UTC) of the build.
    static const int compileTimeYear;

    // The next start is a user's first: the start-up wizard instead of the version check.
    inline static const QString firstStartSetting = QStringLiteral("firstStart");
    // Master switch for every request to the metadata service.
    inline static const QString internetAccessSetting = QStringLiteral("internetAccess");
    inline static const QString versionCheckSetting = QStringLiteral("versionCheck");
    // Whole days since 1970-01-01 UTC of the last version check, as decimal text.
    inline static const QString lastVersionCheckSetting = QStringLiteral("lastVersionCheck");
    inline static const QString lastBrowsingPathSetting = QStringLiteral("lastBrowsingPath");
    // The user-interface language (ISO 639-1); empty for the system language. Read at start-up.
    inline static const QString guiLocaleSetting = QStringLiteral("locale");
    // The preferred language and country of metadata (a locale name); empty for the system locale.
    inline static const QString preferredLocaleSetting = QStringLiteral("preferredLocale");
    inline static const QString showAutoTaggerHintSetting = QStringLiteral("showHints/showAutoTaggerHint");
    inline static const QString showAddToLibraryHintSetting = QStringLiteral("showHints/showAddToLibraryHint");
    // The key prefix of the tagging options that every tag reader and writer receives.
    inline static const QString audioTaggingSetting = QStringLiteral("tagging");
    // Suffixes (without dot) of the non-audio files that travel with the audio files of a folder.
    inline static const QString relatedFileSuffixesSetting = QStringLiteral("relatedFiles/suffix");
    // Colour names of the table's backgrounds: the cells that match the current search, and the
    // cells changed since they were last saved; and of deleted data in the previews.
    inline static const QString searchResultColorSetting = QStringLiteral("colors/searchResult");
    inline static const QString modifiedColorSetting = QStringLiteral("colors/modified");
    inline static const QString deletedColorSetting = QStringLiteral("colors/deleted");
    // Trim needless white space and punctuation from the names that naming patterns produce.
    inline static const QString trimSeparatorsSetting = QStringLiteral("fileNaming/trimSeparators");

    // A check for a newer version runs at most once in this many days.
    static constexpr int versionCheckInterval = 7;

    QuaveroApp(int &argc, char **argv);
    ~QuaveroApp() override;

    // The start-up sequence, the event loop and the logged exit; returns the exit code.
    int run_E();

    // "log/<start time>.txt" in the application data folder; fixed on the first call.
    static const QString &logFile();
    // The user's settings file; fixed on the first call.
    static const QString &configFile();

    // The locale named by the setting "locale"; the system locale when it is empty.
    static QLocale guiLocale();
    // The locale named by the setting "preferredLocale"; the default locale when it is empty.
    static QLocale preferredLocale();
    static QStringList relatedFileSuffixes();
    // The folder last used by the add dialogs when it still exists, else the music folder.
    static QString lastBrowsingPath();
    // Stores the folder and saves the settings file; a failure has logged itself and is not shown.
    static void storeLastBrowsingPath(const QString &path);

    // The steps of start-up, in their order; run_E calls them, tests call them one by one.
    // The run's log file and, with the switch, the console.
    void openLogs_E();
    // The defaults, then the user's settings file when it exists; a file that cannot be read is
    // logged and shown with its reason, and start-up goes on with the defaults. Until the user's
    // language is known, messages are in English. Returns the warnings and errors of the reading,
    // for the program log once the window shows it.
    static QList<LogEvent> loadSettings_E();
    // The values read that no settings page would show as they stand are replaced by their
    // defaults (SettingValueCheck), told in the interface's language: the language setting is
    // checked first and its translations installed (installTranslations_E, those of the default
    // when it is replaced), as the pages that know what they offer are made in it. Returns the
    // warnings, for the program log.
    QList<LogEvent> checkSettings_E();
    // Puts the events into the window's program log, where they show in the interface's language,
    // and brings the log to the front when there are any.
    static void showInProgramLog(AppMainWindow *window, const QList<LogEvent> &events);
    // The message catalogue of the user-interface locale and Qt's own translation for it; the
    // locale becomes the default locale (applyGuiLocale).
    void installTranslations_E();
    // Makes the locale of the interface language the default locale of the program, so that
    // numbers, sizes, dates and sorting follow the language and not only the texts; the system
    // locale when the setting is empty.
    static void applyGuiLocale();
    // The application's style sheet for the palette and the style.
    static QString styleSheet(const QPalette &palette, const QStyle *style);
    // On a first start the start-up wizard over the window, which marks the first start as done;
    // otherwise the version check.
    static void runStartupWizardOrVersionCheck(QWidget *window);
    // The version check when internet access and the check are on and it is due; tells the user
    // over the window when a newer version exists.
    static void checkForNewVersion(QWidget *window);

    // Whole days since 1970-01-01 UTC.
    static int today();
    static bool isVersionCheckDue(int today);
    // The latest version is newer than the own version text (major, minor, patch in that order).
    static bool isNewerVersion(const QVersionNumber &latest, const QString &ownVersion);
    // A release date as the update notice names it, in the interface language.
    static QString releaseDateText(const QDate &date);

    // The command line holds "--use-testserver".
    bool useTestserver = false;
};
