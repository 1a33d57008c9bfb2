/*
 * Starts the application, runs its event loop and offers helpers for locales, browsing folder,
 * style sheet and version check. run_E fixes the order of the start: logs, resources, settings and
 * translations, the main window, then the wizard or the version check. The settings are the state
 * that nearly all of it shares, so the helpers that read them need loadSettings_E to have run.
 * Warnings from loading and checking the settings are carried along as lists until there is a
 * window whose program log can show them.
 */
#include "app/main/QuaveroApp.h"

#include "app/AppResources.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/LogDockWidget.h"
#include "app/serverapi/GetAppVersionApiCall.h"
#include "app/settings/SettingValueCheck.h"
#include "app/settings/SettingsDialog.h"
#include "app/settings/UserInterfaceLanguageSettingsPage.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "app/wizards/StartupWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/ConsoleLogger.h"
#include "coreutil/CoreUtilResources.h"
#include "coreutil/Exception.h"
#include "coreutil/FileLogger.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/SaveRecovery.h"
#include "coreutil/Settings.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "guiutil/GuiUtilResources.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/TagUtilResources.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QTextStream>
#include <QTranslator>
#include <QVersionNumber>

#ifndef QUAVERO_BUILD_YEAR
#error "QUAVERO_BUILD_YEAR comes from the build (the UTC year of the configure run)"
#endif

const int QuaveroApp::compileTimeYear = QUAVERO_BUILD_YEAR;

// QApplication keeps a reference to argc, so argc and argv must outlive this object.
QuaveroApp::QuaveroApp(int &argc, char **argv) : QApplication(argc, argv)
{
    // Must be set before the first call of logFile(), because Qt builds the application data
    // folder from the application name.
    setApplicationName(appName);
    setApplicationVersion(appVersion);
    setOrganizationDomain(appWebsite);
    useTestserver = arguments().contains(useTestserverArg);
}

QuaveroApp::~QuaveroApp() = default;

// Returns the exit code of the process. What opening the logs, loading the settings or checking
// them throws is not caught here and goes to the caller.
int QuaveroApp::run_E()
{
    const QStringList args = arguments();
    // Answered before the logs are opened, so asking for the version leaves no log file behind.
    if (args.contains(versionArg)) {
        QTextStream out(stdout);
        out << QStringLiteral("%1 %2").arg(applicationName(), applicationVersion()) << Qt::endl;
        return 0;
    }

    // Comes before the other steps so that what they log reaches the file.
    openLogs_E();

    // The default settings and the Qt translations are read from ":/" paths, so the resources must
    // be registered before the settings are loaded.
    CoreUtilResources::registerResources();
    GuiUtilResources::registerResources();
    TagUtilResources::registerResources();
    AppResources::registerResources();

    // The icon root has to be known before the first icon is asked for; the test keeps it from
    // being listed twice.
    if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    setWindowIcon(IconProvider::icon("appIcon"));

    // The window does not exist yet, so the events of both steps are collected here and shown once
    // it does.
    QList<LogEvent> settingsEvents = loadSettings_E();
    settingsEvents += checkSettings_E();
    // A save in place that an earlier run left half done is finished before anything else: other
    // programs may read the file before this one ever looks at its folder.
    SaveRecovery::finishStateFolder();
    TagEditorWidgetEventFilter::instance()->setEnabled(true);
    setStyleSheet(styleSheet(palette(), style()));

    AppMainWindow *window = AppMainWindow::instance();
    window->showMaximized();
    showInProgramLog(window, settingsEvents);
    Logger::info(0xa2e82d24_msg, {applicationName(), applicationVersion()});
    // exec() has not started yet; this one round of events lets the window appear before the
    // wizard or the version check takes over.
    processEvents(QEventLoop::AllEvents);

    runStartupWizardOrVersionCheck(window);

    const int exitCode = exec();
    if (exitCode == 0)
        Logger::info(0x2fe52668_msg, {applicationName(), applicationVersion()});
    else
        Logger::error(0x7ff5536d_msg, {applicationName(), applicationVersion(), exitCode});
    return exitCode;
}

// The name holds the time of the first call, down to the second. It has to stay constant, because
// openLogs_E asks once for the folder and again for the file. The time is written with hyphens, as
// Windows allows no colons in file names.
const QString &QuaveroApp::logFile()
{
    return Static::constant([] {
        return FileSystem::joinPath(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStringLiteral("log/%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"))));
    });
}

const QString &QuaveroApp::configFile()
{
    return Static::constant([] { return Settings::filePath(QSettings::UserScope); });
}

// Without a stored name this is Qt's default locale, which is the one that applyGuiLocale set
// last.
QLocale QuaveroApp::guiLocale()
{
    const QString name = Settings::stringValue(guiLocaleSetting);
    return name.isEmpty() ? QLocale() : QLocale(name);
}

// Falls back to the default locale too, so without a stored name it follows the interface
// language: with "de" set there, this also gives German.
QLocale QuaveroApp::preferredLocale()
{
    const QString name = Settings::stringValue(preferredLocaleSetting);
    return name.isEmpty() ? QLocale() : QLocale(name);
}

// The suffixes in their stored order. An empty list means that the library plan takes no related
// files along.
QStringList QuaveroApp::relatedFileSuffixes()
{
    QStringList suffixes;
    const int count = Settings::count(relatedFileSuffixesSetting);
    for (int i = 0; i < count; ++i)
        suffixes.append(Settings::stringValue(relatedFileSuffixesSetting, i));
    return suffixes;
}

QString QuaveroApp::lastBrowsingPath()
{
    // The stored folder may be gone or on a drive that is not connected. The setting is left
    // alone, so the folder is offered again as soon as it exists.
    const QString path = Settings::stringValue(lastBrowsingPathSetting);
    if (!path.isEmpty() && FileSystem::exists(path))
        return path;
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

// Writes the settings file at once, so the folder is remembered even if the program does not end
// normally.
void QuaveroApp::storeLastBrowsingPath(const QString &path)
{
    Settings::setValue(lastBrowsingPathSetting, path);
    try {
        Settings::save_E(configFile());
    } catch (const Exception &) {
        // It has logged itself; the folder is only a convenience.
    }
}

void QuaveroApp::openLogs_E()
{
    const QString logFolder = FileSystem::parentPath(logFile());
    // The folder must exist before the logger is given a file in it.
    if (!FileSystem::exists(logFolder))
        FileSystem::createDir_E(logFolder);
    new FileLogger(logFile(), this);
    if (arguments().contains(stdoutLoggingArg))
        new ConsoleLogger(this);
}

// Sets up English texts, then the defaults, then the user's file. A file that cannot be read does
// not stop the start: the failure is logged and handed back with the other warnings and errors for
// the program log.
QList<LogEvent> QuaveroApp::loadSettings_E()
{
    // The language is itself a setting: what loading reports must not show as bare message ids.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    UiString::createTranslations_E(english, english);
    // Loaded before the user's file; when there is no such file, the defaults are all there is.
    Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
    const QString configFolder = FileSystem::parentPath(configFile());
    // Created even when there is no settings file yet, because later saves write into this folder.
    if (!FileSystem::exists(configFolder))
        FileSystem::createDir_E(configFolder);
    if (!FileSystem::exists(configFile()))
        return {};
    BufferedLogger logger;
    try {
        Settings::load_E(configFile());
    } catch (const Exception &exception) {
        // Logged before the buffer is handed over below, so the buffer already holds this warning.
        Logger::warning(0x20f41137_msg, {QDir::toNativeSeparators(configFile())});
        SettingsDialog::showReadFailure(&logger, exception.id(), 0x20f41137_msg, nullptr);
    }
    // The log file has them in English; the user reads them again in the window's program log.
    QList<LogEvent> events;
    for (const LogEvent &event : logger.events()) {
        if (event.type() == MessageType::Warning || event.type() == MessageType::Error)
            events.append(event);
    }
    return events;
}

// Returns the warnings of the check. Like loadSettings_E, it buffers them because they arise
// before the window exists.
QList<LogEvent> QuaveroApp::checkSettings_E()
{
    BufferedLogger logger;
    // The language first, so that the pages that check the rest are made in the one that stays,
    // and its own warning is told in it too. Its translations are installed only once it is
    // known to stay: installing a language that is then set aside would log in that one (the
    // log's first line in English on a German system).
    bool installed = false;
    SettingValueCheck::checkPage(UserInterfaceLanguageSettingsPage::id, [this, &installed] {
        installTranslations_E();
        installed = true;
    });
    // If the check of the language page did not call back, the translations are installed here, so
    // they are in place before the other pages are checked.
    if (!installed)
        installTranslations_E();
    SettingValueCheck::checkSettings();
    QList<LogEvent> events;
    for (const LogEvent &event : logger.events()) {
        if (event.type() == MessageType::Warning)
            events.append(event);
    }
    return events;
}

// Hands the events straight to the window's own logger and not to Logger, so they do not go
// through the general log a second time. Without events the dock is left as it is.
void QuaveroApp::showInProgramLog(AppMainWindow *window, const QList<LogEvent> &events)
{
    if (events.isEmpty())
        return;
    for (const LogEvent &event : events)
        window->logger()->log(&event);
    window->logDockWidget()->show();
    window->logDockWidget()->raise();
}

void QuaveroApp::applyGuiLocale()
{
    const QString name = Settings::stringValue(guiLocaleSetting);
    // An empty name needs QLocale::system() here. QLocale() would return the default set earlier,
    // and going back from a chosen language to that of the system would change nothing.
    QLocale::setDefault(name.isEmpty() ? QLocale::system() : QLocale(name));
}

void QuaveroApp::installTranslations_E()
{
    // Comes first because guiLocale() falls back to the default locale that is set here.
    applyGuiLocale();
    const QLocale locale = guiLocale();
    UiString::createTranslations_E(locale, QLocale(QLocale::English, QLocale::UnitedStates));
    // Qt's own texts are English in its source, so English needs no Qt translation.
    if (locale.language() == QLocale::English)
        return;
    // An installed translator must stay alive as long as it is in use, so the application owns it.
    // One that did not load is deleted at once, and Qt's own texts then stay in English.
    auto *translator = new QTranslator(this);
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QStringLiteral(":/translations"))) {
        installTranslator(translator);
    } else {
        delete translator;
        Logger::info(0xca3f1081_msg, {locale.name()});
    }
}

// Fills a template with two colours and two gradients. The gradients run from the base colour to
// the grid colour, so the header lines fade in from the background.
QString QuaveroApp::styleSheet(const QPalette &palette, const QStyle *style)
{
    // Carries the given palette to the style, so that the grid colour is derived from it.
    QStyleOption option;
    option.palette = palette;
    const QString baseColor = palette.color(QPalette::Base).name();
    // styleHint returns an int that holds colour bits; the cast reads them as an unsigned ARGB
    // value, and name() gives the "#rrggbb" form that style sheets take.
    const QString gridColor =
        QColor::fromRgba(static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, nullptr))).name();
    const QString hGradient =
        QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 %1, stop: 1 %2)").arg(baseColor, gridColor);
    const QString vGradient =
        QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1, stop: 1 %2)").arg(baseColor, gridColor);
    QString sheet = QStringLiteral(
        "QGroupBox {font-weight: bold;}"
        "QTableView QTableCornerButton::section {background-color: $baseColor;border: none;"
        "border-bottom: 1px solid $hGradient;border-right: 1px solid $vGradient;}"
        "QHeaderView {background-color: $baseColor;}"
        "QHeaderView::section {background-color: $baseColor;padding: 4px;border: none;}"
        "QHeaderView::section:hover {background-color: #d9ebf9;}"
        "QHeaderView::section:horizontal {border-bottom: 1px solid $gridColor;border-right: 1px solid $vGradient;}"
        "QHeaderView::section:vertical {border-bottom: 1px solid $hGradient;border-right: 1px solid $gridColor;}"
        "QRadioButton {padding: 4px;}");
    // The gradients already contain their colours and no token is the beginning of another, so the
    // order of these replacements does not matter.
    sheet.replace(QLatin1String("$baseColor"), baseColor);
    sheet.replace(QLatin1String("$gridColor"), gridColor);
    sheet.replace(QLatin1String("$hGradient"), hGradient);
    sheet.replace(QLatin1String("$vGradient"), vGradient);
    return sheet;
}

// Whole days since the start of 1970 in UTC: 172800000 milliseconds give 2. The day therefore
// changes at midnight UTC and not at local midnight.
int QuaveroApp::today()
{
    return static_cast<qint32>(QDateTime::currentMSecsSinceEpoch() / 86400000);
}

// Needs both internet access and the version check to be switched on. A last day that is missing
// or not a number counts as day 0, which makes the check due.
bool QuaveroApp::isVersionCheckDue(int today)
{
    if (!Settings::boolValue(internetAccessSetting) || !Settings::boolValue(versionCheckSetting))
        return false;
    bool ok = false;
    int last = Settings::stringValue(lastVersionCheckSetting).trimmed().toInt(&ok);
    if (!ok)
        last = 0;
    // Widened to 64 bits because the stored number can be any int: 20000 minus -2147483648 is
    // 2147503648, more than 32 bits hold.
    return static_cast<qint64>(today) - last >= versionCheckInterval;
}

// Compares three parts as numbers from left to right, and the first difference decides: 1.10.0 is
// newer than "1.9.3" because 10 is greater than 9. Missing parts of the own version count as 0, so
// "1.4" equals 1.4.0. A part that is not a plain number is 0 as well, and parts after the third
// are ignored. Equal versions give false.
bool QuaveroApp::isNewerVersion(const QVersionNumber &latest, const QString &ownVersion)
{
    const QStringList parts = ownVersion.split(QLatin1Char('.'));
    int own[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok, 10);
        own[i] = ok ? value : 0;
    }
    const int theirs[3] = {latest.majorVersion(), latest.minorVersion(), latest.microVersion()};
    for (int i = 0; i < 3; ++i) {
        if (theirs[i] != own[i])
            return theirs[i] > own[i];
    }
    return false;
}

// On a first start the wizard takes the place of the version check, which then does not run at
// this start.
void QuaveroApp::runStartupWizardOrVersionCheck(QWidget *window)
{
    if (!Settings::boolValue(firstStartSetting)) {
        checkForNewVersion(window);
        return;
    }
    auto *wizard = new StartupWizard(window);
    ModalUtil::exec(wizard, 0xf250016d_msg);
    delete wizard;
}

QString QuaveroApp::releaseDateText(const QDate &date)
{
    // The long form of the interface language without the weekday: "March 9, 2026", "9. März 2026".
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Needs four d's in a row, so the day of the month survives: "dddd, MMMM d, yyyy" becomes
    // "MMMM d, yyyy". The blanks after the weekday go with it.
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    // Trimmed because a format that ends with the weekday would keep the blank before it.
    return locale.toString(date, format.trimmed());
}

// Asks for the latest release and tells the user only about a newer one. A failure is logged and
// the start goes on.
void QuaveroApp::checkForNewVersion(QWidget *window)
{
    // Read once, so the day that is tested and the day that is stored are the same even if
    // midnight passes while the dialog is open.
    const int day = today();
    if (!isVersionCheckDue(day))
        return;
    try {
        Logger::info(0xb97cd368_msg);
        GetAppVersionApiCall call;
        call.execute_E(nullptr);
        const QVersionNumber latest = call.latestReleaseVersion();
        if (!isNewerVersion(latest, QCoreApplication::applicationVersion())) {
            Logger::info(0x2e70a30a_msg, {QCoreApplication::applicationVersion()});
        } else {
            // Writes three parts in each case: a latest version of 2.1 shows as "2.1.0".
            const QString version = QStringLiteral("%1.%2.%3")
                                        .arg(latest.majorVersion())
                                        .arg(latest.minorVersion())
                                        .arg(latest.microVersion());
            const QString date = releaseDateText(call.latestReleaseDate());
            Logger::info(0x73a30086_msg, {version, date});
            const QString text = UiString(0xc31ce124_msg)
                                     .arg(QCoreApplication::applicationName())
                                     .arg(version)
                                     .arg(date)
                                     .arg(QCoreApplication::organizationDomain())
                                     .toString(true);
            auto *box = new QMessageBox(QMessageBox::Information, window ? window->windowTitle() : QString(), text,
                                        QMessageBox::Ok, window);
            ModalUtil::exec(box, 0xc31ce124_msg);
            delete box;
        }
    } catch (const Exception &) {
        Logger::error(0x2ea1bf92_msg, {QCoreApplication::organizationDomain()});
    }
    // Stored after a failed check too, so an unreachable server is asked again only when the
    // interval has passed and not at the next start.
    Settings::setValue(lastVersionCheckSetting, QString::number(day));
    try {
        Settings::save_E(configFile());
    } catch (const Exception &) {
        Logger::error(0xf2a57aa8_msg);
    }
}
