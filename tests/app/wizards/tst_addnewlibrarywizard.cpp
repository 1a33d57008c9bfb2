// The new-library wizard: its routes with default or own settings, which pages it writes on OK,
// the question on closing, and its own three pages.
#include "support/LibraryFiles.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/dialogs/LibraryAlbumRenamingSettingsPage.h"
#include "app/dialogs/LibraryDuplicateActionSettingsPage.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/library/FsMusicLibrary.h"
#include "app/wizards/AddNewLibraryConfigPage.h"
#include "app/wizards/AddNewLibraryFinishPage.h"
#include "app/wizards/AddNewLibraryStartPage.h"
#include "app/wizards/AddNewLibraryWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace AddNewLibraryWizardTests {

namespace {

// The wizard's pages visited by pressing the buttons named: "n" next, "b" back, "c" choose to
// configure now, "d" choose the defaults.
QList<CommonDialogPage *> walk(AddNewLibraryWizard &wizard, const QString &steps)
{
    QList<CommonDialogPage *> pages{wizard.currentPage()};
    for (const QChar step : steps) {
        if (step == QLatin1Char('n'))
            wizard.nextButton()->click();
        else if (step == QLatin1Char('b'))
            wizard.backButton()->click();
        else if (step == QLatin1Char('c'))
            wizard.configPage()->configureButton()->click();
        else if (step == QLatin1Char('d'))
            wizard.configPage()->defaultSettingsButton()->click();
        if (step == QLatin1Char('n') || step == QLatin1Char('b'))
            pages << wizard.currentPage();
    }
    return pages;
}

} // namespace

class TestAddNewLibraryWizard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;

private slots:
    void initTestCase() { TestSupport::prepareLibraryTests(); }

    // Steps -> the pages passed, by their place: 0 start, 1 general, 2 config, 3-5 patterns,
    // 6 duplicate action, 7 finish.
    void routes_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("defaults") << "nnn" << QList<int>{0, 1, 2, 7};
        QTest::newRow("defaults, back from finish") << "nnnb" << QList<int>{0, 1, 2, 7, 2};
        QTest::newRow("configure") << "nncnnnnn" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("configure, back from finish") << "nncnnnnnb" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 6};
        QTest::newRow("back to the start") << "nnbb" << QList<int>{0, 1, 2, 1, 0};
    }

    void routes()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, pages);
        AddNewLibraryWizard wizard;
        wizard.generalPage()->load();
        wizard.generalPage()->rootPathEdit()->setText(_dir.filePath(QStringLiteral("Sorted")));
        QList<int> visited;
        for (CommonDialogPage *page : walk(wizard, steps))
            visited << wizard.topLevelPages().indexOf(page);
        QCOMPARE(visited, pages);
    }

    // The library comes with the defaults; with them chosen, OK writes only the general page,
    // even after pattern and duplicate pages were changed; with configure-now every page shown.
    void accept_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("ownSettings");
        QTest::newRow("defaults") << "nnn" << false;
        QTest::newRow("configured, then defaults") << "nncnnnnnbbbbbdn" << false;
        QTest::newRow("configured") << "nncnnnnn" << true;
    }

    void accept()
    {
        QFETCH(QString, steps);
        QFETCH(bool, ownSettings);
        AddNewLibraryWizard wizard;
        MusicLibrary *library = wizard.library();
        QCOMPARE(library->id(), -1);
        QCOMPARE(library->parent(), &wizard);
        QVERIFY(qobject_cast<FsMusicLibrary *>(library));
        const QString defaultName = library->name();
        QCOMPARE(library->duplicateResolutionStrategy(), 1);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));

        const QString root = _dir.filePath(QStringLiteral("Own"));
        wizard.generalPage()->load();
        wizard.generalPage()->rootPathEdit()->setText(root);
        wizard.generalPage()->nameEdit()->setText(QStringLiteral("Mine"));
        // Changed as soon as they are shown.
        connect(&wizard, &CommonDialog::currentPageChanged, this, [&wizard](CommonDialogPage *page) {
            if (page == wizard.albumPage())
                wizard.albumPage()->subfolderEdit()->setText(QStringLiteral("Own albums"));
            if (page == wizard.duplicateActionPage())
                wizard.duplicateActionPage()->strategyButtons().at(0)->click();
        });
        walk(wizard, steps);
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.finishPage()));
        QVERIFY(wizard.okButton()->isVisible());
        wizard.okButton()->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(library->name(), QStringLiteral("Mine"));
        QVERIFY(library->name() != defaultName);
        QCOMPARE(library->rootPath(), root);
        QVERIFY(QFileInfo(root).isDir());
        QCOMPARE(library->singleArtistAlbumsPattern().subfolderPath,
                 ownSettings ? QStringLiteral("Own albums") : QStringLiteral("Artists"));
        QCOMPARE(library->duplicateResolutionStrategy(), ownSettings ? 0 : 1);
        QCOMPARE(library->id(), -1);
    }

    // A root folder that cannot be made (a file came in its way after the general page, which
    // refuses a path below a file, took the path) leaves the library at its old folder: OK then
    // stays on the general page instead of handing the caller a library at a folder nobody entered.
    void rootFolderNotMade()
    {
        const QString blocker = _dir.filePath(QStringLiteral("plain-file"));
        AddNewLibraryWizard wizard;
        const QString templateRoot = wizard.library()->rootPath();
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        walk(wizard, QStringLiteral("n"));
        wizard.generalPage()->rootPathEdit()->setText(blocker + QStringLiteral("/Library"));
        walk(wizard, QStringLiteral("nn"));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.finishPage()));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("LogMessageDialog", 0xbcd351a7_msg, int(QDialog::Accepted));
        wizard.okButton()->click();
        QVERIFY(answerer.isDone());
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.generalPage()));
        QVERIFY(!wizard.isInputValid());
        QCOMPARE(wizard.library()->rootPath(), templateRoot);

        // Another folder, and OK takes it.
        const QString usable = _dir.filePath(QStringLiteral("Usable"));
        wizard.generalPage()->rootPathEdit()->setText(usable);
        walk(wizard, QStringLiteral("nn"));
        wizard.okButton()->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(wizard.library()->rootPath(), usable);
        QVERIFY(QFileInfo(usable).isDir());
    }

    // The root folder of another destination folder, one inside it or one above it, however it is
    // written, keeps the wizard on the general page with the message of that relation; another
    // folder goes on. "<root>" is the root of the stored library "Stored", "<link>" a link to it.
    void rootOfAnotherLibrary_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<unsigned int>("refusal");
        QTest::newRow("same, trailing slash") << "<root>/" << unsigned(0xd39c1c30_msg);
        QTest::newRow("inside, double slashes") << "<root>//Artists" << unsigned(0xa1edcd2a_msg);
        QTest::newRow("inside, through a link") << "<link>/Artists" << unsigned(0xa1edcd2a_msg);
        QTest::newRow("above, through a link") << "<link>/../" << unsigned(0x43543e78_msg);
    }

    void rootOfAnotherLibrary()
    {
        QFETCH(QString, path);
        QFETCH(unsigned int, refusal);
        const QString link = _dir.filePath(QStringLiteral("link to Stored"));
        FsMusicLibrary *stored = TestSupport::storedLibraryWithLink(
            QStringLiteral("Stored"), _dir.filePath(QStringLiteral("libraries/Stored")), link);
        QVERIFY(stored);
        path.replace(QStringLiteral("<root>"), stored->rootPath()).replace(QStringLiteral("<link>"), link);
        {
            AddNewLibraryWizard wizard;
            wizard.show();
            QVERIFY(QTest::qWaitForWindowExposed(&wizard));
            walk(wizard, QStringLiteral("n"));
            wizard.generalPage()->rootPathEdit()->setText(path);
            const QString expected =
                refusal == 0xd39c1c30_msg
                    ? UiString(refusal).arg(QStringLiteral("Stored")).toString(true)
                    : UiString(refusal).toString(true).arg(QStringLiteral("Stored"), stored->rootPath());
            QCOMPARE(TestSupport::errorTexts(wizard.userNotifications()), QStringList{expected});
            QVERIFY(!wizard.nextButton()->isEnabled());
            walk(wizard, QStringLiteral("nn"));
            QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.generalPage()));
            wizard.generalPage()->rootPathEdit()->setText(_dir.filePath(QStringLiteral("libraries/Beside")));
            walk(wizard, QStringLiteral("n"));
            QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.configPage()));
        }
        QObject bin;
        stored->removeFromSettings(&bin);
    }

    // The pattern and duplicate pages show the root typed on the general page.
    void rootReachesLaterPages()
    {
        AddNewLibraryWizard wizard;
        walk(wizard, QStringLiteral("n"));
        const QString root = _dir.filePath(QStringLiteral("Typed"));
        wizard.generalPage()->rootPathEdit()->setText(root);
        walk(wizard, QStringLiteral("ncnnnn"));
        QCOMPARE(wizard.duplicateActionPage()->rootPathLabel()->text(), QDir::toNativeSeparators(root));
        QCOMPARE(wizard.albumPage()->rootPath(), root);
    }

    // Closing asks; No keeps the wizard open where it was, Yes closes it.
    void closeAsks()
    {
        AddNewLibraryWizard wizard;
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        walk(wizard, QStringLiteral("n"));
        wizard.generalPage()->nameEdit()->setText(QStringLiteral("Kept"));
        TestSupport::ModalAnswerer answerer;
        answerer.answerQuestion(0x89660c53_msg, QMessageBox::No);
        answerer.answerQuestion(0x89660c53_msg, QMessageBox::Yes);
        wizard.close();
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.generalPage()));
        QCOMPARE(wizard.generalPage()->nameEdit()->text(), QStringLiteral("Kept"));
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(answerer.isDone());
        QVERIFY(!wizard.isVisible());
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
        QCOMPARE(answerer.calls().first().title, wizard.windowTitle());
    }

    void startPage()
    {
        AddNewLibraryStartPage plain(false, nullptr);
        QCOMPARE(plain.createButton(), nullptr);
        QVERIFY(!plain.skipAddLibrary());
        bool hint = false;
        for (const QLabel *label : plain.findChildren<QLabel *>())
            hint = hint || label->text() == UiString(0xbac1fc29_msg).toString(true);
        QVERIFY(hint);
        AddNewLibraryStartPage offering(true, nullptr);
        QVERIFY(offering.createButton()->isChecked());
        QVERIFY(!offering.skipAddLibrary());
        offering.skipButton()->click();
        QVERIFY(offering.skipAddLibrary());
        // The pictures are in the resources.
        QVERIFY(!QPixmap(AddNewLibraryStartPage::folderImageTemplateFile.arg(QStringLiteral("mac"))).isNull());
        QVERIFY(!QPixmap(AddNewLibraryStartPage::folderImageTemplateFile.arg(QStringLiteral("win"))).isNull());
        QVERIFY(!QPixmap(AddNewLibraryFinishPage::checkImageFile).isNull());
    }

    void screenshots()
    {
        AddNewLibraryWizard wizard;
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        wizard.generalPage()->load();
        wizard.generalPage()->rootPathEdit()->setText(_dir.filePath(QStringLiteral("Shot")));
        const QStringList names = {"start", "general", "config", "album", "compilation", "tracks", "duplicates",
                                   "finish"};
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(wizard.currentPage(), wizard.topLevelPages().at(i));
            TestSupport::saveScreenshot(&wizard, QStringLiteral("addnewlibrarywizard-%1").arg(names.at(i)));
            if (wizard.currentPage() == wizard.configPage())
                wizard.configPage()->configureButton()->click();
            if (i + 1 < names.size())
                wizard.nextButton()->click();
        }
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.finishPage()));
    }
};

} // namespace AddNewLibraryWizardTests

QUAVERO_TEST_MAIN(AddNewLibraryWizardTests::TestAddNewLibraryWizard)
#include "tst_addnewlibrarywizard.moc"
