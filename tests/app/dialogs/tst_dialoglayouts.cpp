// The dialogs a new user meets first, in the interface language of the settings: every label,
// button, header and list entry shows its text whole, and each wizard offers Cancel. The window is
// made once per process, so CTest runs the program in German (the default) and again with
// QUAVERO_TEST_GUI_LANGUAGE=en. Each dialog's picture goes into QUAVERO_TEST_ARTIFACTS.
#include "support/AppTestMain.h"
#include "support/Fixtures.h"
#include "support/LookupService.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "app/dialogs/FileInfoDialog.h"
#include "app/dialogs/FileTaggerDialog.h"
#include "app/dialogs/TagEditorDetailsDialog.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/ManualLookupApiCall.h"
#include "app/serverapi/ServerApiCall.h"
#include "app/settings/SettingsDialog.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/ModelDataTypeComboBox.h"
#include "app/widgets/TagEditorDetail.h"
#include "app/wizards/AddNewLibraryWizard.h"
#include "app/wizards/AddToLibraryWizard.h"
#include "app/wizards/DbTaggerInputPage.h"
#include "app/wizards/DbTaggerSelectionPage.h"
#include "app/wizards/DbTaggerWizard.h"
#include "app/wizards/StartupWizard.h"
#include "app/wizards/StartupWizardQuickStartPage.h"
#include "app/wizards/StartupWizardStartPage.h"
#include "app/wizards/StartupWizardSuccessPage.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/CommonDialogPage.h"
#include "guiutil/WizardDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"
#include "metadataservice/MetadataService.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>

namespace DialogLayoutsTests {

namespace {

// What the large dialogs get on a common laptop screen of 1366 by 768 pixels, less the task bar
// and the title bar; the test platform's own screen is smaller.
const QSize dialogLayoutsLargeSize(1300, 700);

// "de" or "en", the value of the interface language setting of this run.
QString dialogLayoutsLanguage()
{
    return qEnvironmentVariable("QUAVERO_TEST_GUI_LANGUAGE", QStringLiteral("de"));
}

} // namespace

class TestDialogLayouts : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    metadataservice::MetadataService _service;
    int _loaded = 0;

    // Shows the widget, at the size given or else its own, saves its picture and returns the texts
    // it cuts.
    static QStringList shownCuts(QWidget *widget, const QString &name, const QSize &size = QSize())
    {
        if (size.isValid())
            widget->resize(size);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            return {QStringLiteral("not shown")};
        QCoreApplication::processEvents();
        TestSupport::saveScreenshot(widget, QStringLiteral("dialoglayouts-%1-%2").arg(dialogLayoutsLanguage(), name));
        return TestSupport::cutTexts(widget);
    }

    // Three album files, named as a file name tagger splits them, selected in the table.
    QList<AudioFile *> loadAlbum()
    {
        const QString folder = _files.filePath(QStringLiteral("album%1").arg(++_loaded));
        if (!QDir().mkpath(folder))
            return {};
        QList<AudioFile *> files;
        for (const QString &name : {QStringLiteral("01 - Harbour Lights.mp3"), QStringLiteral("02 - Lanterns.mp3"),
                                    QStringLiteral("03 - Low Tide.mp3")}) {
            const QString copied = TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), folder);
            const QString path = QDir(folder).filePath(name);
            if (copied.isEmpty() || !QFile::rename(copied, path))
                return {};
            auto *file = new AudioFile(new FileStream(path));
            file->readTag_E(AudioTagType::All, true);
            files.append(file);
        }
        auto *insert = new ModelInsertOperation(AudioFileSelection(_window->audioFileModel()));
        insert->setAudioFiles(files);
        _window->operationQueue()->apply(insert);
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        return files;
    }

    static void checkWizardPages(WizardDialog *wizard, const QString &name,
                                 const QList<CommonDialogPage *> &pages)
    {
        for (int i = 0; i < pages.size(); ++i) {
            wizard->showPage(pages.at(i), CommonDialogPage::DirectUpdate);
            const QStringList cut = shownCuts(wizard, QStringLiteral("%1-%2").arg(name).arg(i), dialogLayoutsLargeSize);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            QVERIFY2(wizard->cancelButton()->isVisible(), qPrintable(name));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindowInLanguage(_home.path(), dialogLayoutsLanguage());
        QVERIFY(_window);
    }

    void cleanup()
    {
        TestSupport::removeAllFiles(_window);
    }

    // Every page name of the settings tree shows whole, the longest included.
    void settingsDialog()
    {
        SettingsDialog dialog(_window);
        const QStringList cut = shownCuts(&dialog, QStringLiteral("settings"), dialogLayoutsLargeSize);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The welcome, success and quick start pages, run from the menu as well as on a first start.
    void startupWizard_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::newRow("first start") << true;
        QTest::newRow("from the menu") << false;
    }

    void startupWizard()
    {
        QFETCH(bool, firstStart);
        Settings::setBoolValue(QuaveroApp::firstStartSetting, firstStart);
        StartupWizard wizard(_window);
        checkWizardPages(&wizard, firstStart ? QStringLiteral("startup-first") : QStringLiteral("startup-again"),
                         {wizard.startPage(), wizard.successPage(), wizard.quickStartPage()});
    }

    // The library wizards open with Cancel beside Next.
    void libraryWizards()
    {
        AddNewLibraryWizard newLibrary(_window);
        checkWizardPages(&newLibrary, QStringLiteral("newlibrary"), {newLibrary.currentPage()});
        QCOMPARE(loadAlbum().size(), 3);
        AddToLibraryWizard addToLibrary(false, _window);
        checkWizardPages(&addToLibrary, QStringLiteral("addtolibrary"), {addToLibrary.currentPage()});
    }

    // The database tagger's input labels: capitalised names of the fields, whole.
    void dbTaggerInput()
    {
        QCOMPARE(loadAlbum().size(), 3);
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        checkWizardPages(&wizard, QStringLiteral("dbtagger-input"), {wizard.inputPage()});
        for (const QLabel *label : wizard.inputPage()->findChildren<QLabel *>()) {
            const QString text = label->text();
            QVERIFY2(text.isEmpty() || !text.at(0).isLower(), qPrintable(text));
        }
    }

    // A column given the track number in its interpretation box shows the bold field name over
    // parts much shorter than the name.
    void fileTaggerPreview()
    {
        const QList<AudioFile *> files = loadAlbum();
        QCOMPARE(files.size(), 3);
        QList<const AudioFile *> constFiles;
        for (const AudioFile *file : files)
            constFiles.append(file);
        FileTaggerDialog dialog(constFiles, _window);
        dialog.splitRadioButton(FileTaggerDialog::SplitByRegularExpressionPattern)->click();
        dialog.splitLineEdit(FileTaggerDialog::SplitByRegularExpressionPattern)->setText(QStringLiteral("(\\d+) - (.*)"));
        QCOMPARE(dialog.columnCount(), 2);
        ModelDataTypeComboBox *comboBox = dialog.columnInterpretations().at(0).comboBox;
        comboBox->setCurrentDataType(ModelDataType(TagItemType::TrackNumber));
        emit comboBox->activated(comboBox->currentIndex());
        QCOMPARE(dialog.columnInterpretations().at(0).type, int(TagItemType::TrackNumber));
        const QStringList cut = shownCuts(&dialog, QStringLiteral("filetagger"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The properties of a file with its tags.
    void fileInfo()
    {
        const QList<AudioFile *> files = loadAlbum();
        QVERIFY(!files.isEmpty());
        AudioFileSelection selection(_window->audioFileModel());
        selection.unite(files.first(), ModelDataType(TagItemType::Title));
        FileInfoDialog dialog(selection, _window);
        const QStringList cut = shownCuts(&dialog, QStringLiteral("fileinfo"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The release versions of a group, whose countries are the widest cells.
    void releaseVersions()
    {
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        ServerApiCall::testApiUrl = _service.apiUrl();
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, true);
        QCOMPARE(loadAlbum().size(), 3);
        DbTaggerWizard wizard(DbTaggerWizard::TagLookup, _window);
        wizard.show();
        ManualLookupApiCall call({QStringLiteral("ada quill"), QStringLiteral("lowland"), QString(), &wizard}, nullptr);
        call.execute_E(nullptr);
        DbTaggerSelectionPage *page = wizard.selectionPage();
        wizard.showPage(page, CommonDialogPage::DirectUpdate);
        page->setLookupResult(call.result());
        QStringList cut{QStringLiteral("not shown")};
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("CommonDialog", 0xc94e1962_msg, [&cut](QDialog *dialog) {
            cut = shownCuts(dialog, QStringLiteral("dbtagger-versions"));
            return int(QDialog::Rejected);
        });
        page->selectAlbumVersion();
        QVERIFY(answerer.isDone());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
    }

    // The lyrics properties of one file.
    void lyricsDetails()
    {
        TagEditorDetailsDialog dialog({{TagEditorDetail::Description, QStringLiteral("sung")},
                                       {TagEditorDetail::Language, QStringLiteral("eng")}},
                                      TagItemType::Lyrics, 1, 1, _window);
        const QStringList cut = shownCuts(&dialog, QStringLiteral("lyricsdetails"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

} // namespace DialogLayoutsTests

QUAVERO_TEST_APP_MAIN(DialogLayoutsTests::TestDialogLayouts)
#include "tst_dialoglayouts.moc"
