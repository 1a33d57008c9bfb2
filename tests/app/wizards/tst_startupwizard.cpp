// The start-up wizard over the real main window: its routes with and without a new destination
// folder, that the success page comes only once the choices are stored and saved, what OK and a
// confirmed cancel store and save, a settings file that cannot be saved, a root folder that cannot
// be made, an existing destination folder of the proposed name and root, its own pages with the
// legal link, the application menu's command, and that start-up runs it on the first start only.
#include "support/AppTestMain.h"
#include "support/LibraryFiles.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"

#include "app/dialogs/LegalInfoDialog.h"
#include "app/dialogs/LibraryAlbumRenamingSettingsPage.h"
#include "app/dialogs/LibraryDuplicateActionSettingsPage.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/library/FsMusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/AppMenuActions.h"
#include "app/mainwindow/FileActions.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ImageHandler.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/ServerApiCall.h"
#include "app/widgets/ImageSizeSettingEditorWidget.h"
#include "app/wizards/AddNewLibraryConfigPage.h"
#include "app/wizards/AddNewLibraryStartPage.h"
#include "app/wizards/StartupWizard.h"
#include "app/wizards/StartupWizardArtworkPage.h"
#include "app/wizards/StartupWizardQuickStartPage.h"
#include "app/wizards/StartupWizardStartPage.h"
#include "app/wizards/StartupWizardSuccessPage.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/ExtCheckBox.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

namespace StartupWizardTests {

namespace {

// The wizard's pages visited by pressing the buttons named: "n" next, "b" back, "s" skip the new
// destination folder, "a" add one, "c" configure it now, "d" keep its defaults.
QList<CommonDialogPage *> walk(StartupWizard &wizard, const QString &steps)
{
    QList<CommonDialogPage *> pages{wizard.currentPage()};
    for (const QChar step : steps) {
        if (step == QLatin1Char('n'))
            wizard.nextButton()->click();
        else if (step == QLatin1Char('b'))
            wizard.backButton()->click();
        else if (step == QLatin1Char('s'))
            wizard.addLibraryPage()->skipButton()->click();
        else if (step == QLatin1Char('a'))
            wizard.addLibraryPage()->createButton()->click();
        else if (step == QLatin1Char('c'))
            wizard.configPage()->configureButton()->click();
        else if (step == QLatin1Char('d'))
            wizard.configPage()->defaultSettingsButton()->click();
        if (step == QLatin1Char('n') || step == QLatin1Char('b'))
            pages << wizard.currentPage();
    }
    return pages;
}

int eventsWithId(const BufferedLogger &logger, unsigned int id)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == id ? 1 : 0;
    return count;
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestStartupWizard : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _dir;
    AppMainWindow *_window = nullptr;
    int _rootCounter = 0;

    // A folder below the temporary one that does not exist yet.
    QString newRoot()
    {
        return _dir.filePath(QStringLiteral("root%1").arg(++_rootCounter));
    }

    // The page of the general settings shown and given the root.
    static void enterLibrary(StartupWizard &wizard, const QString &root, const QString &name)
    {
        wizard.generalPage()->load();
        wizard.generalPage()->rootPathEdit()->setText(root);
        wizard.generalPage()->nameEdit()->setText(name);
    }

    // The user's settings as the file holds them: the document in memory is replaced by the file's.
    static void reloadSettingsFile()
    {
        Settings::load_E(QuaveroApp::configFile());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        QVERIFY(_dir.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QApplication::setWindowIcon(IconProvider::icon("appIcon"));
        QVERIFY(_window);
        QVERIFY2(QuaveroApp::configFile().startsWith(_home.path()), qPrintable(QuaveroApp::configFile()));
    }

    // Every case starts as a first start: no user settings, no settings file, no libraries.
    void init()
    {
        QObject bin;
        for (MusicLibrary *library : MusicLibrary::libraryMap().values())
            library->removeFromSettings(&bin);
        QDir(QuaveroApp::configFile()).removeRecursively();
        QFile::remove(QuaveroApp::configFile());
        QFile file(QuaveroApp::configFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<settings version=\"1\"/>");
        file.close();
        reloadSettingsFile();
        QVERIFY(file.remove());
        QVERIFY(Settings::boolValue(QuaveroApp::firstStartSetting));
        QVERIFY(MusicLibrary::libraryMap().isEmpty());
    }

    // Steps -> the pages passed, by their place: 0 welcome, 1 album covers, 2 add a destination
    // folder, 3 general, 4 defaults or not, 5-7 patterns, 8 duplicates, 9 success, 10 quick start.
    // OK is offered on the quick start page only; from the success page on the choices are in
    // place, and neither Back nor Cancel is offered (nor does Back lead anywhere).
    void routes_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("skip") << "nnsnn" << QList<int>{0, 1, 2, 9, 10};
        QTest::newRow("skip, back from success") << "nnsnb" << QList<int>{0, 1, 2, 9, 9};
        QTest::newRow("defaults") << "nnnnnn" << QList<int>{0, 1, 2, 3, 4, 9, 10};
        QTest::newRow("defaults, back from success") << "nnnnnb" << QList<int>{0, 1, 2, 3, 4, 9, 9};
        QTest::newRow("configure") << "nnnncnnnnnn" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("configure, back from success") << "nnnncnnnnnb" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9};
        QTest::newRow("back from quick start") << "nnsnnb" << QList<int>{0, 1, 2, 9, 10, 10};
        QTest::newRow("skip chosen, then added") << "nnsann" << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("back to the start") << "nnnbbb" << QList<int>{0, 1, 2, 3, 2, 1, 0};
        QTest::newRow("next on the last page") << "nnsnnn" << QList<int>{0, 1, 2, 9, 10, 10};
    }

    void routes()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, pages);
        StartupWizard wizard(_window);
        enterLibrary(wizard, newRoot(), QStringLiteral("Routes"));
        QList<int> visited{wizard.topLevelPages().indexOf(wizard.currentPage())};
        for (const QChar step : steps) {
            const QList<CommonDialogPage *> passed = walk(wizard, QString(step));
            if (passed.size() > 1)
                visited << wizard.topLevelPages().indexOf(passed.last());
            const int index = wizard.topLevelPages().indexOf(wizard.currentPage());
            QCOMPARE(wizard.okButton()->isVisibleTo(&wizard), index == 10);
            QCOMPARE(wizard.nextButton()->isVisibleTo(&wizard), index != 10);
            QCOMPARE(wizard.backButton()->isVisibleTo(&wizard), index > 0 && index < 9);
            QCOMPARE(wizard.cancelButton()->isVisibleTo(&wizard), index < 9);
        }
        QCOMPARE(visited, pages);
    }

    // OK stores the album cover settings, marks the first start as done and saves the file; with a
    // new destination folder its root folder is made and the library stored as the default, with
    // the defaults only the general page is taken, configured every page shown.
    void accept_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("ownSettings");
        QTest::newRow("skip") << "nnsnn" << false << false;
        QTest::newRow("defaults") << "nnnnnn" << true << false;
        QTest::newRow("configured, then defaults") << "nnnncnnnnbbbbdnn" << true << false;
        QTest::newRow("configured") << "nnnncnnnnnn" << true << true;
        QTest::newRow("added, then skipped") << "nnnnbbsnn" << false << false;
    }

    void accept()
    {
        QFETCH(QString, steps);
        QFETCH(bool, library);
        QFETCH(bool, ownSettings);
        StartupWizard wizard(_window);
        QCOMPARE(wizard.parentWidget(), _window);
        MusicLibrary *created = wizard.library();
        QVERIFY(qobject_cast<FsMusicLibrary *>(created));
        QCOMPARE(created->parent(), &wizard);
        QCOMPARE(created->duplicateResolutionStrategy(), 1);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));

        const QString root = newRoot();
        enterLibrary(wizard, root, QStringLiteral("Mine"));
        wizard.artworkPage()->downloadEditor()->checkBox()->click();
        wizard.artworkPage()->sizeEditor()->largeButton()->click();
        // Changed as soon as they are shown.
        connect(&wizard, &CommonDialog::currentPageChanged, this, [&wizard](CommonDialogPage *page) {
            if (page == wizard.albumPage())
                wizard.albumPage()->subfolderEdit()->setText(QStringLiteral("Own albums"));
            if (page == wizard.duplicateActionPage())
                wizard.duplicateActionPage()->strategyButtons().at(0)->click();
        });
        walk(wizard, steps);
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.quickStartPage()));
        wizard.okButton()->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QVERIFY(!wizard.isVisible());

        reloadSettingsFile();
        QVERIFY(!Settings::boolValue(QuaveroApp::firstStartSetting));
        QVERIFY(Settings::boolValue(ImageHandler::downloadArtworkSetting));
        QCOMPARE(Settings::intValue(ImageHandler::preferredArtworkSizeSetting), 1000);
        QCOMPARE(QFileInfo(root).isDir(), library);
        if (!library) {
            QVERIFY(MusicLibrary::libraryMap().isEmpty());
            QCOMPARE(Settings::count(MusicLibrary::librariesSetting), 0);
            QCOMPARE(created->parent(), &wizard);
            return;
        }
        QCOMPARE(MusicLibrary::libraryMap().keys(), QList<int>{1});
        QCOMPARE(MusicLibrary::libraryMap().value(1), created);
        QCOMPARE(created->parent(), nullptr);
        QCOMPARE(MusicLibrary::defaultLibrary(), created);
        QCOMPARE(created->name(), QStringLiteral("Mine"));
        QCOMPARE(created->rootPath(), root);
        QCOMPARE(created->singleArtistAlbumsPattern().subfolderPath,
                 ownSettings ? QStringLiteral("Own albums") : QStringLiteral("Artists"));
        QCOMPARE(created->duplicateResolutionStrategy(), ownSettings ? 0 : 1);
        // As the file holds it.
        const QString key = MusicLibrary::settingsKey(1);
        QVERIFY(!key.isEmpty());
        QCOMPARE(Settings::stringValue(key + QLatin1Char('/') + MusicLibrary::nameSetting), QStringLiteral("Mine"));
        QCOMPARE(Settings::stringValue(key + QLatin1Char('/') + MusicLibrary::rootPathSetting), root);
        QCOMPARE(Settings::intValue(MusicLibrary::librariesDefaultLibrarySetting), 1);
        // The registry took the library over: it outlives the wizard.
        QObject bin;
        created->removeFromSettings(&bin);
    }

    // Closing asks; No keeps the wizard where it was, Yes saves the first start as done and
    // nothing of the pages.
    void cancel()
    {
        StartupWizard wizard(_window);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        const QString root = newRoot();
        enterLibrary(wizard, root, QStringLiteral("Dropped"));
        wizard.artworkPage()->downloadEditor()->checkBox()->click();
        wizard.artworkPage()->sizeEditor()->largeButton()->click();
        walk(wizard, QStringLiteral("nnnn"));
        TestSupport::ModalAnswerer answerer;
        answerer.answerQuestion(0xc1c64054_msg, QMessageBox::No);
        answerer.answerQuestion(0xc1c64054_msg, QMessageBox::Yes);
        wizard.close();
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.configPage()));
        QVERIFY(!QFile::exists(QuaveroApp::configFile()));
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(answerer.isDone());
        QCOMPARE(answerer.calls().first().title, wizard.windowTitle());
        QCOMPARE(answerer.calls().first().text, UiString(0xc1c64054_msg).toString(true));
        QVERIFY(!wizard.isVisible());
        QCOMPARE(wizard.result(), int(QDialog::Rejected));

        reloadSettingsFile();
        QVERIFY(!Settings::boolValue(QuaveroApp::firstStartSetting));
        QVERIFY(!Settings::boolValue(ImageHandler::downloadArtworkSetting));
        QCOMPARE(Settings::intValue(ImageHandler::preferredArtworkSizeSetting), 500);
        QVERIFY(!fileText(QuaveroApp::configFile()).contains(QLatin1String("artwork")));
        QVERIFY(MusicLibrary::libraryMap().isEmpty());
        QVERIFY(!QFileInfo::exists(root));
    }

    // A folder where the settings file goes: the failure is shown over the wizard. On the way to
    // the success page the wizard stays where it was, the choices in memory, and Next tries the
    // save again; a confirmed cancel closes all the same. The first start stays done in memory.
    void failedSave_data()
    {
        QTest::addColumn<bool>("accepting");
        QTest::newRow("next to the success page") << true;
        QTest::newRow("confirmed cancel") << false;
    }

    void failedSave()
    {
        QFETCH(bool, accepting);
        QVERIFY(QDir().mkpath(QuaveroApp::configFile()));
        StartupWizard wizard(_window);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        TestSupport::ModalAnswerer answerer;
        if (!accepting)
            answerer.answerQuestion(0xc1c64054_msg, QMessageBox::Yes);
        QWidget *shownOver = nullptr;
        answerer.answerExec("LogMessageDialog", 0x7099f226_msg, [&shownOver](QDialog *dialog) {
            shownOver = dialog->parentWidget();
            return int(QDialog::Accepted);
        });
        BufferedLogger logger;
        if (accepting)
            walk(wizard, QStringLiteral("nnsn"));
        else
            wizard.close();
        QVERIFY(answerer.isDone());
        QCOMPARE(shownOver, &wizard);
        QCOMPARE(eventsWithId(logger, 0x7099f226_msg), 1);
        QVERIFY(!Settings::boolValue(QuaveroApp::firstStartSetting));
        QVERIFY(QFileInfo(QuaveroApp::configFile()).isDir());
        if (!accepting) {
            QVERIFY(!wizard.isVisible());
            QCOMPARE(wizard.result(), int(QDialog::Rejected));
            return;
        }
        // Not saved is not configured.
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.addLibraryPage()));
        QVERIFY(wizard.isVisible());
        QVERIFY(QDir(QuaveroApp::configFile()).removeRecursively());
        walk(wizard, QStringLiteral("n"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.successPage()));
        QVERIFY(fileText(QuaveroApp::configFile()).contains(QLatin1String("<firstStart>false</firstStart>")));
        walk(wizard, QStringLiteral("n"));
        wizard.okButton()->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(eventsWithId(logger, 0x7099f226_msg), 1);
    }

    // The success page comes once the choices are in place: the library stored, its root folder
    // made, the file saved. Nothing is left to cancel there; closing the wizard asks nothing and
    // keeps them.
    void successOnlyWhenDone_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("library");
        QTest::newRow("skip") << "nnsn" << false;
        QTest::newRow("defaults") << "nnnnn" << true;
        QTest::newRow("configured") << "nnnncnnnnn" << true;
    }

    void successOnlyWhenDone()
    {
        QFETCH(QString, steps);
        QFETCH(bool, library);
        StartupWizard wizard(_window);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        const QString root = newRoot();
        enterLibrary(wizard, root, QStringLiteral("Done"));
        wizard.artworkPage()->downloadEditor()->checkBox()->click();
        bool doneBeforeSuccess = false;
        connect(&wizard, &CommonDialog::currentPageChanged, this, [&](CommonDialogPage *page) {
            if (page == wizard.successPage())
                doneBeforeSuccess = QFile::exists(QuaveroApp::configFile()) && QFileInfo(root).isDir() == library
                                    && MusicLibrary::libraryMap().size() == (library ? 1 : 0);
        });
        walk(wizard, steps);
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.successPage()));
        QVERIFY(doneBeforeSuccess);
        QVERIFY(!wizard.cancelButton()->isVisible());
        QVERIFY(!wizard.backButton()->isVisible());
        TestSupport::saveScreenshot(&wizard, QStringLiteral("startupwizard-success-") + QTest::currentDataTag());
        const QString saved = fileText(QuaveroApp::configFile());
        QVERIFY(saved.contains(QLatin1String("<firstStart>false</firstStart>")));
        QCOMPARE(saved.contains(QLatin1String("Done")), library);
        // No question comes (the test environment fails every modal call nobody answers).
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(!wizard.isVisible());
        QCOMPARE(fileText(QuaveroApp::configFile()), saved);
        reloadSettingsFile();
        QVERIFY(Settings::boolValue(ImageHandler::downloadArtworkSetting));
        if (library) {
            QObject bin;
            wizard.library()->removeFromSettings(&bin);
        }
    }

    // A root folder that cannot be made when the wizard makes it (a file came in its way after the
    // general page took the path, which refuses a path below a file): the general page shows why,
    // the wizard stays on it and stores and saves nothing.
    void rootFolderNotMade()
    {
        const QString blocker = _dir.filePath(QStringLiteral("plain-file"));
        StartupWizard wizard(_window);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        const QString root = blocker + QStringLiteral("/Library");
        enterLibrary(wizard, root, QStringLiteral("Blocked"));
        walk(wizard, QStringLiteral("nnnn"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.configPage()));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("LogMessageDialog", 0xbcd351a7_msg, int(QDialog::Accepted));
        // The success page never shows before the folder exists.
        const QList<CommonDialogPage *> passed = walk(wizard, QStringLiteral("n"));
        QVERIFY(answerer.isDone());
        QVERIFY(!passed.contains(wizard.successPage()));
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.generalPage()));
        QVERIFY(!wizard.isInputValid());
        QVERIFY(MusicLibrary::libraryMap().isEmpty());
        QVERIFY(Settings::boolValue(QuaveroApp::firstStartSetting));
        QVERIFY(!QFile::exists(QuaveroApp::configFile()));

        // Another root: made and the library stored there on the way to the success page.
        const QString usable = newRoot();
        wizard.generalPage()->rootPathEdit()->setText(usable);
        walk(wizard, QStringLiteral("nn"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.successPage()));
        QVERIFY(QFileInfo(usable).isDir());
        QCOMPARE(MusicLibrary::libraryMap().size(), 1);
        walk(wizard, QStringLiteral("n"));
        wizard.okButton()->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(MusicLibrary::libraryMap().size(), 1);
        QCOMPARE(wizard.library()->rootPath(), usable);
        QObject bin;
        wizard.library()->removeFromSettings(&bin);
    }

    // Run again, the wizard proposes the name and root folder of the first run: the general page
    // warns of the destination folder of that name and refuses its root folder, whatever the new
    // one is called; another root folder is taken.
    void existingDestinationFolder()
    {
        auto *first = new FsMusicLibrary();
        first->restoreDefaultSettings();
        first->writeToSettings();
        StartupWizard wizard(_window);
        walk(wizard, QStringLiteral("nnn"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.generalPage()));
        QCOMPARE(wizard.generalPage()->nameEdit()->text(), first->name());
        const auto notes = [&wizard](MessageType type) {
            QStringList texts;
            for (const UserNotification &notification : wizard.userNotifications()) {
                if (notification.type == type)
                    texts.append(notification.text);
            }
            return texts;
        };
        const QString name = first->name().toHtmlEscaped();
        const QStringList refusal{
            QStringLiteral("The destination folder \"%1\" already uses this folder. Please choose another folder.").arg(name)};
        QCOMPARE(notes(MessageType::Warning),
                 QStringList{QStringLiteral("There is already a destination folder named \"%1\".").arg(name)});
        QCOMPARE(notes(MessageType::Error), refusal);
        QVERIFY(!wizard.isInputValid());
        QVERIFY(!wizard.nextButton()->isEnabled());
        wizard.generalPage()->nameEdit()->setText(QStringLiteral("Mein sortierter Musikordner"));
        QVERIFY(notes(MessageType::Warning).isEmpty());
        QCOMPARE(notes(MessageType::Error), refusal);
        QVERIFY(!wizard.isInputValid());
        wizard.generalPage()->rootPathEdit()->setText(newRoot());
        QVERIFY(notes(MessageType::Warning).isEmpty());
        QVERIFY(notes(MessageType::Error).isEmpty());
        QVERIFY(wizard.isInputValid());
        QObject bin;
        first->removeFromSettings(&bin);
    }

    // The wizard run twice with what it proposes, the second time in German (another proposed
    // name, the same root folder typed): the second run cannot get past the general page with
    // that root, so the settings file keeps one destination folder per root folder.
    void runTwice()
    {
        StartupWizard firstRun(_window);
        const QString root = firstRun.library()->rootPath();
        walk(firstRun, QStringLiteral("nnnnnn"));
        QCOMPARE(firstRun.currentPage(), static_cast<CommonDialogPage *>(firstRun.quickStartPage()));
        firstRun.okButton()->click();
        QCOMPARE(firstRun.result(), int(QDialog::Accepted));
        QCOMPARE(MusicLibrary::libraryMap().size(), 1);

        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
        {
            StartupWizard secondRun(_window);
            QCOMPARE(secondRun.library()->name(), QStringLiteral("Mein sortierter Musikordner"));
            walk(secondRun, QStringLiteral("nnn"));
            QCOMPARE(secondRun.currentPage(), static_cast<CommonDialogPage *>(secondRun.generalPage()));
            secondRun.generalPage()->rootPathEdit()->setText(root);
            walk(secondRun, QStringLiteral("nnn"));
            QCOMPARE(secondRun.currentPage(), static_cast<CommonDialogPage *>(secondRun.generalPage()));
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(0xc1c64054_msg, QMessageBox::Yes);
            secondRun.reject();
            QVERIFY(answerer.isDone());
        }
        UiString::createTranslations_E(english, english);

        reloadSettingsFile();
        QCOMPARE(MusicLibrary::libraryMap().size(), 1);
        QCOMPARE(Settings::count(MusicLibrary::librariesSetting), 1);
        QSet<QString> roots;
        for (const MusicLibrary *library : MusicLibrary::libraryMap())
            roots.insert(LibraryGeneralSettingsPage::resolvedRootPath(library->rootPath()));
        QCOMPARE(roots.size(), MusicLibrary::libraryMap().size());
        QCOMPARE(MusicLibrary::libraryMap().first()->rootPath(), root);
    }

    // A root folder inside or above another destination folder's is refused as the same one is,
    // however it is written, with a message in the interface's language that names the other
    // destination folder and its folder: Next stays off on the general page and nothing is stored.
    // "<root>" is the root of the stored destination folder, "<link>" a symbolic link to it.
    void nestedRoot_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString inside = QStringLiteral(
            "This folder lies inside \"<root>\", the storage location of the destination folder \"Library 1\": one "
            "destination folder would organize the files of the other. Please choose another folder.");
        const QString above = QStringLiteral(
            "The storage location of the destination folder \"Library 1\", \"<root>\", lies inside this folder: one "
            "destination folder would organize the files of the other. Please choose another folder.");
        const QString insideGerman = QStringLiteral(
            "Dieser Ordner liegt in „<root>“, dem Speicherort des Zielordners „Library 1“: Ein Zielordner würde die "
            "Dateien des anderen organisieren. Bitte wählen Sie einen anderen Ordner.");
        const QString aboveGerman = QStringLiteral(
            "Der Speicherort des Zielordners „Library 1“, „<root>“, liegt in diesem Ordner: Ein Zielordner würde die "
            "Dateien des anderen organisieren. Bitte wählen Sie einen anderen Ordner.");
        QTest::newRow("inside") << false << "<root>/Artists" << inside;
        QTest::newRow("inside, double slashes") << false << "<root>//Artists//" << inside;
        QTest::newRow("inside, through a link") << false << "<link>/Artists" << inside;
        QTest::newRow("above, trailing slash") << false << "<root>/../" << above;
        QTest::newRow("inside, German") << true << "<link>//Artists/" << insideGerman;
        QTest::newRow("above, German") << true << "<root>/.." << aboveGerman;
    }

    void nestedRoot()
    {
        QFETCH(bool, german);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString link = _dir.filePath(QStringLiteral("link to Library 1"));
        FsMusicLibrary *first = TestSupport::storedLibraryWithLink(
            QStringLiteral("Library 1"), _dir.filePath(QStringLiteral("nested/Library 1")), link);
        QVERIFY(first);
        path.replace(QStringLiteral("<root>"), first->rootPath()).replace(QStringLiteral("<link>"), link);
        expected.replace(QStringLiteral("<root>"), first->rootPath());

        const QLocale english(QLocale::English, QLocale::UnitedStates);
        if (german)
            UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
        const auto restoreEnglish = qScopeGuard([&english] { UiString::createTranslations_E(english, english); });
        StartupWizard wizard(_window);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        walk(wizard, QStringLiteral("nnn"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.generalPage()));
        wizard.generalPage()->nameEdit()->setText(QStringLiteral("Library 2"));
        wizard.generalPage()->rootPathEdit()->setText(path);
        QCOMPARE(TestSupport::errorTexts(wizard.userNotifications()), QStringList{expected});
        QVERIFY(!wizard.isInputValid());
        QVERIFY(!wizard.nextButton()->isEnabled());
        TestSupport::saveScreenshot(&wizard, QStringLiteral("startupwizard-nestedroot-%1")
                                                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',')));
        walk(wizard, QStringLiteral("nnn"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.generalPage()));
        QCOMPARE(MusicLibrary::libraryMap().size(), 1);
        QObject bin;
        first->removeFromSettings(&bin);
    }

    // The welcome speaks of a first start only on one; run again it offers to change the settings.
    void welcomeText_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<unsigned int>("shown");
        QTest::addColumn<unsigned int>("notShown");
        QTest::newRow("first start") << true << 0x4bb7225f_msg << 0x927e7eb4_msg;
        QTest::newRow("from the menu") << false << 0x927e7eb4_msg << 0x4bb7225f_msg;
    }

    void welcomeText()
    {
        QFETCH(bool, firstStart);
        QFETCH(unsigned int, shown);
        QFETCH(unsigned int, notShown);
        Settings::setBoolValue(QuaveroApp::firstStartSetting, firstStart);
        StartupWizard wizard(_window);
        QString text;
        for (const QLabel *label : wizard.startPage()->findChildren<QLabel *>())
            text += label->text();
        QVERIFY2(text.contains(UiString(shown).toString(true)), qPrintable(text));
        QVERIFY(!text.contains(UiString(notShown).toString(true)));
    }

    // The notification follows the download check box at once.
    void downloadNotification()
    {
        StartupWizard wizard(_window);
        walk(wizard, QStringLiteral("n"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.artworkPage()));
        const auto only = [&wizard](MessageType type, unsigned int id) {
            return wizard.userNotifications().size() == 1 && wizard.userNotifications().first().type == type
                   && wizard.userNotifications().first().text == UiString(id).toString(true);
        };
        QVERIFY(!wizard.artworkPage()->downloadEditor()->checkBox()->isChecked());
        QVERIFY(only(MessageType::Warning, 0x1f7a8e55_msg));
        QVERIFY(wizard.isInputValid());
        wizard.artworkPage()->downloadEditor()->checkBox()->click();
        QVERIFY(only(MessageType::Info, 0x065dc614_msg));
        wizard.artworkPage()->downloadEditor()->checkBox()->click();
        QVERIFY(only(MessageType::Warning, 0x1f7a8e55_msg));
        QVERIFY(wizard.isInputValid());
        // The editors show the stored values.
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, true);
        Settings::setIntValue(ImageHandler::preferredArtworkSizeSetting, 250);
        StartupWizard again(_window);
        QVERIFY(again.artworkPage()->downloadEditor()->checkBox()->isChecked());
        QVERIFY(again.artworkPage()->sizeEditor()->smallButton()->isChecked());
    }

    // The third-party link of the download description opens the legal dialog over the page;
    // another link opens nothing.
    void legalLink()
    {
        StartupWizard wizard(_window);
        QLabel *description = wizard.artworkPage()->downloadDescriptionLabel();
        QVERIFY(description->text().contains(QStringLiteral("href='%1'").arg(LegalInfoDialog::linkId)));
        TestSupport::ModalAnswerer answerer;
        QWidget *shownOver = nullptr;
        answerer.answerExec("LegalInfoDialog", 0xd43d8a58_msg, [&shownOver](QDialog *dialog) {
            shownOver = dialog->parentWidget();
            return int(QDialog::Accepted);
        });
        emit description->linkActivated(LegalInfoDialog::linkId);
        emit description->linkActivated(QStringLiteral("dialogs://somethingElse"));
        QVERIFY(answerer.isDone());
        QCOMPARE(answerer.calls().size(), 1);
        QCOMPARE(shownOver, wizard.artworkPage());
    }

    // The pattern and duplicate pages show the root typed on the general page.
    void rootReachesLaterPages()
    {
        StartupWizard wizard(_window);
        walk(wizard, QStringLiteral("nnn"));
        const QString root = newRoot();
        wizard.generalPage()->rootPathEdit()->setText(root);
        walk(wizard, QStringLiteral("ncnnnn"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.duplicateActionPage()));
        QCOMPARE(wizard.duplicateActionPage()->rootPathLabel()->text(), QDir::toNativeSeparators(root));
        QCOMPARE(wizard.albumPage()->rootPath(), root);
    }

    void ownPages()
    {
        StartupWizard wizard(_window);
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Startup wizard"));
        QVERIFY(wizard.minimumSize().width() >= 1000 && wizard.minimumSize().height() >= 700);
        QCOMPARE(wizard.topLevelPages().size(), 11);
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.startPage()));
        QVERIFY(wizard.startPage()->title().isEmpty());
        QCOMPARE(wizard.artworkPage()->title(), QStringLiteral("Album cover settings"));
        QCOMPARE(wizard.successPage()->title(), QStringLiteral("Configuration finished"));
        QCOMPARE(wizard.quickStartPage()->title(), QStringLiteral("Quick start"));
        // The skip choice is offered and not taken.
        QVERIFY(wizard.addLibraryPage()->skipButton());
        QVERIFY(!wizard.addLibraryPage()->skipAddLibrary());
        QVERIFY(!QPixmap(StartupWizardArtworkPage::artworkImageFile).isNull());
        QVERIFY(!QPixmap(StartupWizardSuccessPage::checkImageFile).isNull());
        // The three add commands with their pictures and what's-this texts.
        const QString quickStart = wizard.quickStartPage()->textLabel()->text();
        QVERIFY(quickStart.startsWith(QStringLiteral("<p style='margin-bottom: 40px;'>%1</p><table")
                                          .arg(UiString(0x93d93e18_msg).toString(true))));
        for (const QAction *action :
             {FileActions::addFileAction(), FileActions::addFolderAction(), FileActions::addSubfolderAction()}) {
            QVERIFY(!action->whatsThis().isEmpty());
            QVERIFY2(quickStart.contains(QStringLiteral("'/></td><td valign='middle'>") + action->whatsThis()
                                         + QStringLiteral("</td>")),
                     qPrintable(action->whatsThis()));
        }
        QVERIFY(quickStart.contains(IconProvider::iconUrl("addSubfolder", 32)));
        QCOMPARE(quickStart.count(QStringLiteral("<tr>")), 3);
    }

    // The application menu runs the wizard over the window at any time: one more library, the
    // others and the loaded files as they were.
    void fromTheMenu()
    {
        QVERIFY(AppMenuActions::startupWizardAction()->isEnabled());
        Settings::setBoolValue(QuaveroApp::firstStartSetting, false);
        const QString firstRoot = newRoot();
        QVERIFY(QDir().mkpath(firstRoot));
        auto *first = new FsMusicLibrary();
        first->restoreDefaultSettings();
        first->setName(QStringLiteral("First"));
        first->setRootPath(firstRoot);
        first->writeToSettings();
        QVERIFY(MusicLibrary::setDefaultLibrary(first));
        const int rows = _window->audioFileModel()->rows().size();
        const Operation *lastOperation = _window->operationQueue()->nextUndoOperation();

        const QString root = newRoot();
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("StartupWizard", 0xf250016d_msg, [this, &root](QDialog *dialog) {
            auto *wizard = static_cast<StartupWizard *>(dialog);
            if (wizard->parentWidget() != _window)
                return int(QDialog::Rejected);
            enterLibrary(*wizard, root, QStringLiteral("Second"));
            walk(*wizard, QStringLiteral("nnnnnn"));
            wizard->okButton()->click();
            return wizard->result();
        });
        AppMenuActions::startupWizardAction()->trigger();
        QVERIFY(answerer.isDone());

        reloadSettingsFile();
        QCOMPARE(MusicLibrary::libraryMap().keys(), (QList<int>{1, 2}));
        QCOMPARE(MusicLibrary::libraryMap().value(1), first);
        QCOMPARE(MusicLibrary::libraryMap().value(2)->name(), QStringLiteral("Second"));
        QCOMPARE(MusicLibrary::libraryMap().value(2)->rootPath(), root);
        const QString firstKey = MusicLibrary::settingsKey(1);
        QCOMPARE(Settings::stringValue(firstKey + QLatin1Char('/') + MusicLibrary::nameSetting), QStringLiteral("First"));
        QCOMPARE(Settings::stringValue(firstKey + QLatin1Char('/') + MusicLibrary::rootPathSetting), firstRoot);
        QCOMPARE(MusicLibrary::defaultLibrary(), first);
        QVERIFY(!Settings::boolValue(QuaveroApp::firstStartSetting));
        QCOMPARE(_window->audioFileModel()->rows().size(), rows);
        QCOMPARE(_window->operationQueue()->nextUndoOperation(), lastOperation);
    }

    // Start-up runs the wizard over the window on the first start and, once it is done, the
    // version check instead.
    void firstStartOnly()
    {
        TestSupport::ModalAnswerer answerer;
        QWidget *shownOver = nullptr;
        answerer.answerExec("StartupWizard", 0xf250016d_msg, [&shownOver](QDialog *dialog) {
            auto *wizard = static_cast<StartupWizard *>(dialog);
            shownOver = wizard->parentWidget();
            walk(*wizard, QStringLiteral("nnsnn"));
            wizard->okButton()->click();
            return wizard->result();
        });
        BufferedLogger logger;
        QuaveroApp::runStartupWizardOrVersionCheck(_window);
        QVERIFY(answerer.isDone());
        QCOMPARE(shownOver, _window);
        QCOMPARE(eventsWithId(logger, 0xb97cd368_msg), 0);
        QVERIFY(!Settings::boolValue(QuaveroApp::firstStartSetting));
        QVERIFY(fileText(QuaveroApp::configFile()).contains(QLatin1String("<firstStart>false</firstStart>")));

        // Nothing listens there: the check only logs its failure; no wizard comes (the test
        // environment fails every modal call nobody answers).
        const QString url = ServerApiCall::testApiUrl;
        ServerApiCall::testApiUrl = QStringLiteral("http://127.0.0.1:9/");
        QuaveroApp::runStartupWizardOrVersionCheck(_window);
        ServerApiCall::testApiUrl = url;
        QCOMPARE(eventsWithId(logger, 0xb97cd368_msg), 1);
        QCOMPARE(eventsWithId(logger, 0x2ea1bf92_msg), 1);
    }

    void screenshots()
    {
        StartupWizard wizard(_window);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        enterLibrary(wizard, newRoot(), QStringLiteral("Music library"));
        const QStringList names = {"welcome", "artwork",     "addlibrary", "general", "config",    "album",
                                   "compilation", "tracks", "duplicates", "success", "quickstart"};
        walk(wizard, QStringLiteral("nnnnc"));
        walk(wizard, QStringLiteral("bbbb"));
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(wizard.currentPage(), wizard.topLevelPages().at(i));
            TestSupport::saveScreenshot(&wizard, QStringLiteral("startupwizard-") + names.at(i));
            walk(wizard, QStringLiteral("n"));
        }
    }
};

} // namespace StartupWizardTests

QUAVERO_TEST_APP_MAIN(StartupWizardTests::TestStartupWizard)
#include "tst_startupwizard.moc"
