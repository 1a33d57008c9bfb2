// The automatic tagger on the real main window against the metadata service stand-in: an album
// folder identified as one undo step with its changed cells selected and the hint shown, then saved
// and read back by mutagen; the hint's check box; internet access off, an unreachable service and a
// failed lookup; a fingerprint program missing or not starting, named once; and a cancel, which
// returns only once the worker has ended and applies nothing.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/Fixtures.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"

#include "app/identification/IdFingerprinter.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/FileActions.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/ServerApiCall.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileCommit.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/MessageType.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/DidYouKnowDialog.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/LogTableWidget.h"
#include "guiutil/ProgressDialog.h"
#include "metadataservice/AutomaticLookup.h"
#include "metadataservice/MetadataService.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>

namespace AutoTaggerTests {

using metadataservice::MetadataService;
using metadataservice::ServiceFault;
using TestSupport::Fixtures;
using TestSupport::Oracle;
namespace AutomaticLookup = metadataservice::AutomaticLookup;

namespace {

// Stands for the fingerprint program and waits until it is killed; each start leaves its process id.
constexpr char autoTaggerSlowScript[] = "#!/bin/sh\necho $$ >>\"$(dirname \"$0\")/started\"\nexec sleep 60\n";

// Watches the visible progress dialogs while a command waits in them.
class AutoTaggerDialogWatcher : public QObject
{
public:
    explicit AutoTaggerDialogWatcher(std::function<void(ProgressDialog *)> onVisible = {})
        : _onVisible(std::move(onVisible))
    {
        connect(&_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<ProgressDialog *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                if (!texts.contains(dialog->textLabel()->text()))
                    texts.append(dialog->textLabel()->text());
                if (_onVisible)
                    _onVisible(dialog);
            }
        });
        _timer.start(5);
    }

    QStringList texts;

private:
    QTimer _timer;
    std::function<void(ProgressDialog *)> _onVisible;
};

// Keeps a guard on the thread that starts the fingerprint program: the command's worker. The guard
// turns null when the thread object is deleted.
class AutoTaggerWorkerWatcher : public Logger
{
public:
    AutoTaggerWorkerWatcher() { setEnabled(true); }
    ~AutoTaggerWorkerWatcher() override { setEnabled(false); }

    void log(const LogEvent *event) override
    {
        if (event->id() == 0x9d582fcd_msg && !seen) {
            worker = QThread::currentThread();
            seen = true;
        }
    }

    QPointer<QThread> worker;
    std::atomic<bool> seen{false};
};

// The texts of the rows of a log dialog's table, first column to last, whatever shows them.
QStringList autoTaggerTableTexts(LogMessageDialog *dialog)
{
    const LogTableWidget *table = dialog->logMessageWidget()->table();
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const QTableWidgetItem *item = table->item(row, column))
                cells.append(item->text());
            if (const QWidget *widget = table->cellWidget(row, column)) {
                for (const QLabel *label : widget->findChildren<QLabel *>())
                    cells.append(label->text());
                if (const auto *label = qobject_cast<const QLabel *>(widget))
                    cells.append(label->text());
            }
        }
        rows.append(cells.join(QLatin1Char(' ')));
    }
    return rows;
}

// Answers the box that ends a run with a non-critical issue: its text and the rows of its details
// go to the strings; a screenshot of it is saved under the name, when one is given.
void answerEndBox(TestSupport::ModalAnswerer &answerer, QString *text, QStringList *details, const QString &screenshot)
{
    answerer.answerExec("LogMessageDialog", 0xb3b759a0_msg, [=](QDialog *dialog) {
        auto *box = static_cast<LogMessageDialog *>(dialog);
        *text = box->text();
        *details = autoTaggerTableTexts(box);
        if (!screenshot.isEmpty())
            TestSupport::saveScreenshot(box, screenshot);
        return int(QDialog::Accepted);
    });
}

} // namespace

class TestAutoTagger : public QObject
{
    Q_OBJECT

    MetadataService _service;
    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    QByteArray _path;
    QString _apiUrl;
    // A neighbour of the selected files that the test holds under a save's lock, and the handle
    // that holds it.
    QString _held;
    int _heldHandle = -1;
    int _folders = 0;

    OperationQueue *queue() const { return _window->operationQueue(); }
    QString binDir() const { return _files.filePath(QStringLiteral("bin")); }

    // Copies the fixture files into a folder of their own, named as the fixtures' folder (the
    // identification reads names from the folders, which must not be the temporary folder's random
    // one), adds them to the table and selects every cell. Returns the copies' paths in name order.
    QStringList loadFiles(const QString &fixtureFolder, const QStringList &names)
    {
        const QString folder =
            _files.filePath(QString::number(_folders++) + QLatin1Char('/') + QFileInfo(fixtureFolder).fileName());
        QDir().mkpath(folder);
        QStringList paths;
        for (const QString &entry : names) {
            // "fixture=>name" copies the fixture under another name.
            const QString name = entry.section(QStringLiteral("=>"), 0, 0);
            // A renamed copy is made aside first: it may be a copy of a file of the folder.
            const QString staging = _files.filePath(QStringLiteral("staging"));
            QDir().mkpath(staging);
            paths.append(Fixtures::copy(fixtureFolder + QLatin1Char('/') + name,
                                        entry.contains(QLatin1String("=>")) ? staging : folder));
            if (paths.last().isEmpty()) {
                QTest::qFail(qPrintable(Fixtures::lastError()), __FILE__, __LINE__);
                return {};
            }
            if (entry.contains(QLatin1String("=>"))) {
                const QString renamed = QDir(folder).filePath(entry.section(QStringLiteral("=>"), 1));
                if (!QFile::rename(paths.last(), renamed)) {
                    QTest::qFail(qPrintable(renamed), __FILE__, __LINE__);
                    return {};
                }
                paths.last() = renamed;
            }
        }
        AudioFileHandler::addAudioFiles(paths, QString());
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        return paths;
    }

    QStringList loadTones() { return loadFiles(QStringLiteral("fingerprint/album-a"), {"01 - tone.mp3", "02 - tone.flac", "03 - tone.ogg"}); }
    // Three tracks of the album folder, which the identification and the service match in any
    // folder: the copies go into numbered folders, and a tone whose track number is the number of
    // the folder above its own loses it.
    QStringList loadAlbumStart()
    {
        return loadFiles(QStringLiteral("albums/The Lanterns/2004 - Harbour Lights"),
                         {"01 - Lantern Light.mp3", "02 - Harbour Wall.mp3", "03 - Salt and Signal.mp3"});
    }

    QList<const AudioFile *> tableFiles() const
    {
        const QSet<AudioFile *> &files = _window->audioFileModel()->dataSource()->modelAudioFiles();
        return QList<const AudioFile *>(files.cbegin(), files.cend());
    }

    const AudioFile *tableFile(const QString &path) const
    {
        for (const AudioFile *file : tableFiles()) {
            if (file->stream()->name() == path)
                return file;
        }
        return nullptr;
    }

    // "file name:data type" of each cell in one of the columns, sorted.
    static QStringList cellsOf(const AudioFileSelection &selection, const QList<ModelDataType> &columns)
    {
        QStringList cells;
        AudioFileSelection::Iterator it(selection);
        while (it.hasNextAudioFile()) {
            const QString name = QFileInfo(it.nextAudioFile()->stream()->name()).fileName();
            while (it.hasNextDataType()) {
                const ModelDataType type = it.nextDataType();
                if (columns.contains(type))
                    cells.append(QStringLiteral("%1:%2.%3").arg(name).arg(int(type.category())).arg(type.type()));
            }
        }
        cells.sort();
        return cells;
    }

    static QString titleOf(const AudioFile *file)
    {
        const AudioTag *tag = file->tag(AudioTagType::All);
        return tag ? tag->tagStrings(TagItemType::Title).join(QLatin1Char('/')) : QString();
    }

    void installSlowProgram()
    {
        QDir().mkpath(binDir());
        QFile file(QDir(binDir()).filePath(IdFingerprinter::fingerprintProgram));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(autoTaggerSlowScript);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(binDir()) + ':' + _path);
    }

    // Puts a copy of the file beside it under the name given and takes a save's lock of the copy,
    // as another program saving it would: a reader of it waits until the lock goes.
    bool holdNeighbour(const QString &original, const QString &name)
    {
        _held = QFileInfo(original).dir().filePath(name);
        if (!QFile::copy(original, _held))
            return false;
        _heldHandle = ::open(QFile::encodeName(_held).constData(), O_RDWR | O_CLOEXEC);
        return _heldHandle >= 0 && FileCommit::lockFile(_heldHandle, 0) == 0;
    }

    // How many of this process's handles are open on the held file: the test's own, and the
    // reader's once it waits there.
    int heldOpenCount() const
    {
        const QString held = QFileInfo(_held).canonicalFilePath();
        int count = 0;
        const QDir handles(QStringLiteral("/proc/self/fd"));
        for (const QString &entry : handles.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            count += QFileInfo(handles.filePath(entry)).symLinkTarget() == held ? 1 : 0;
        return count;
    }

    // Lets the reader that waits for the held file go on (unless force, false while none waits).
    bool releaseHeld(bool force = false)
    {
        if (_heldHandle < 0)
            return true;
        if (!force && heldOpenCount() < 2)
            return false;
        ::close(_heldHandle);
        _heldHandle = -1;
        return true;
    }

    static bool processGone(const QByteArray &pid)
    {
        return ::kill(pid.trimmed().toInt(), 0) != 0 && errno == ESRCH;
    }

    static bool requireFingerprintProgram()
    {
        return !QStandardPaths::findExecutable(IdFingerprinter::fingerprintProgram).isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _path = qgetenv("PATH");
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        _apiUrl = _service.apiUrl();
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    void init()
    {
        ServerApiCall::testApiUrl = _apiUrl;
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        _service.faults().clear();
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, true);
        Settings::setBoolValue(QuaveroApp::showAddToLibraryHintSetting, true);
        // Adding files would show its own hint, on the automatic tagger.
        Settings::setBoolValue(QuaveroApp::showAutoTaggerHintSetting, false);
    }

    void cleanup()
    {
        // A worker left waiting for the held file would otherwise wait out the lock's time.
        releaseHeld(true);
        _held.clear();
        qputenv("PATH", _path);
        QDir(binDir()).removeRecursively();
        // Removing the files and clearing the history deletes them: nothing may still read them.
        TestSupport::removeAllFiles(_window);
    }

    void enabledBySelection()
    {
        loadTones();
        QVERIFY(FileActions::autoTaggerAction()->isEnabled());
        QVERIFY(ToolsActions::autoTaggerAction()->isEnabled());
        _window->tableView()->clearSelection();
        QCoreApplication::processEvents();
        QVERIFY(!FileActions::autoTaggerAction()->isEnabled());
        QVERIFY(!ToolsActions::autoTaggerAction()->isEnabled());
    }

    // The album folder, one track too short for a fingerprint: one undo step over the ten files,
    // its changed cells selected, the hint; then saved. The short track is identified by its tags
    // and name: its fingerprint is a note of the program log, and the run ends without an issue.
    void albumFolder()
    {
        if (!requireFingerprintProgram())
            QSKIP("the fingerprint program is not installed");
        const QString folder = QStringLiteral("albums/The Lanterns/2004 - Harbour Lights");
        const QStringList names =
            QDir(Fixtures::dir() + QLatin1Char('/') + folder).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 10);
        const QStringList paths = loadFiles(folder, names);
        QCOMPARE(tableFiles().size(), 10);
        QStringList md5s;
        for (const QString &path : paths)
            md5s.append(Oracle::audioMd5(path));
        const Operation *loaded = queue()->nextUndoOperation();

        bool progressShot = false;
        AutoTaggerDialogWatcher watcher([&](ProgressDialog *dialog) {
            if (!progressShot && dialog->textLabel()->text().startsWith(QLatin1String("Automatically identifying"))) {
                TestSupport::saveScreenshot(dialog, QStringLiteral("autotagger-progress"));
                progressShot = true;
            }
        });
        QString hintText;
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("DidYouKnowDialog", 0xeabfb97d_msg, [&](QDialog *dialog) {
            auto *hint = static_cast<DidYouKnowDialog *>(dialog);
            hintText = hint->textLabel()->text();
            TestSupport::saveScreenshot(hint, QStringLiteral("autotagger-hint"));
            return int(QDialog::Accepted);
        });
        BufferedLogger logger;
        FileActions::autoTaggerAction()->trigger();
        QVERIFY(answerer.isDone());

        const QString header = QStringLiteral("Automatically identifying 10 audio files...\nEstimated time left is");
        QVERIFY2(!watcher.texts.isEmpty() && watcher.texts.first().startsWith(header), qPrintable(watcher.texts.join('|')));
        QVERIFY(hintText.contains(FileActions::moveToLibraryAction()->text()));
        QVERIFY(hintText.contains(FileActions::copyToLibraryAction()->text()));
        QVERIFY(logger.containsId(0x1089c226_msg));
        QVERIFY(logger.containsId(0x5d810696_msg));
        QVERIFY(!logger.containsId(0xb3b759a0_msg));
        QVERIFY(!logger.containsId(0xfabdf752_msg));
        QStringList notes;
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0xdda20a3d_msg && event.type() == MessageType::Info)
                notes.append(event.message());
        }
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().endsWith(QStringLiteral("04 - Northbound.mp3 was identified by its tags and file name, without "
                                                       "an acoustic fingerprint. Details: The audio file is too short or "
                                                       "too quiet to be fingerprinted.")),
                 qPrintable(notes.first()));

        const auto *operation = qobject_cast<const ModelUpdateOperation *>(queue()->nextUndoOperation());
        QVERIFY(operation && operation != loaded);
        QCOMPARE(operation->description(), QStringLiteral("automatically identify 10 files"));
        QCoreApplication::processEvents();
        // The changed cells that the table shows are the selected ones.
        const QList<ModelDataType> columns = _window->audioFileModel()->columns();
        const QStringList changed = cellsOf(operation->modifiedSelection(), columns);
        QVERIFY(changed.size() > 10);
        QCOMPARE(cellsOf(_window->selection(), columns), changed);

        QVERIFY(AudioFileHandler::saveAudioFiles(tableFiles(), false));
        for (int i = 0; i < paths.size(); ++i) {
            QCOMPARE(Oracle::audioMd5(paths.at(i)), md5s.at(i));
            const QJsonObject frames = Oracle::mutagen(paths.at(i)).value("id3").toObject().value("frames").toObject();
            QVERIFY2(!frames.isEmpty(), qPrintable(Oracle::lastError()));
            const QString title = names.at(i).mid(5).chopped(4);
            QCOMPARE(frames.value("TIT2").toArray(), QJsonArray{title});
            QCOMPARE(frames.value("TALB").toArray(), QJsonArray{"Harbour Lights"});
            QCOMPARE(frames.value("TPE2").toArray(), QJsonArray{"The Lanterns"});
            QCOMPARE(frames.value("TRCK").toArray(), QJsonArray{QStringLiteral("%1/10").arg(names.at(i).left(2).toInt())});
        }
    }

    // An album folder with a file the service cannot identify and a copy of one of its tracks.
    // Without countries the copy is matched to its original's track of the same release and left
    // unchanged. With the album's files tagged as a German release and the copy as a British one,
    // the copy forms no album with the others (its name sorts after its original's), is looked up
    // on its own and lands on the other release: it is named. Either way the result is applied and
    // the end of the run is a box in the interface's language whose details name both files, each
    // with why.
    void leftOutFiles_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<bool>("countries");
        QTest::addColumn<QString>("endLine");
        QTest::addColumn<QString>("notIdentified"); // "<folder>" stands for the files' folder
        // "<named>" stands for the track named, "<release>" for its release, "<other>" for that of
        // the other files.
        QTest::addColumn<QString>("trackReason");
        QTest::newRow("same release")
            << false << false
            << "Successfully finished automatic identification, but there was at least one non-critical issue."
            << "<folder>/rehearsal tape.ogg was not identified: the online database found no track for it on the "
               "album \"Harbour Lights\". Its tags are left unchanged."
            << "<named> was left unchanged: the online database matched it to track 5 (\"The Keeper's Daughter\"), "
               "which already belongs to <other>.";
        QTest::newRow("another release, German")
            << true << true
            << "Die automatische Identifizierung wurde erfolgreich abgeschlossen, es trat jedoch mindestens ein nicht "
               "kritisches Problem auf."
            << "<folder>/rehearsal tape.ogg wurde nicht identifiziert: Die Online-Datenbank fand auf dem Album „Harbour "
               "Lights“ keinen Titel dazu. Die Tags der Datei bleiben unverändert."
            << "Die Tags von <named> stammen aus einer anderen Veröffentlichungsversion des Albums „Harbour Lights“ "
               "(<release>) als die der übrigen Dateien des Albums im selben Ordner (<other>).";
    }

    void leftOutFiles()
    {
        QFETCH(bool, german);
        QFETCH(bool, countries);
        QFETCH(QString, endLine);
        QFETCH(QString, notIdentified);
        QFETCH(QString, trackReason);
        if (!requireFingerprintProgram())
            QSKIP("the fingerprint program is not installed");
        const QString folder = QStringLiteral("albums/The Lanterns/2004 - Harbour Lights");
        QStringList names =
            QDir(Fixtures::dir() + QLatin1Char('/') + folder).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 10);
        names.append(QStringLiteral("05 - The Keeper's Daughter.mp3=>05 - The Keeper's Daughter (1).mp3"));
        names.append(QStringLiteral("../../../fingerprint/album-a/03 - tone.ogg=>rehearsal tape.ogg"));
        const QStringList paths = loadFiles(folder, names);
        QCOMPARE(tableFiles().size(), 12);
        const QString original = paths.at(4);
        const QString copy = paths.at(10);
        const QString tape = paths.at(11);
        notIdentified.replace(QStringLiteral("<folder>"), QFileInfo(tape).path());
        if (countries) {
            // The files as the user tagged them before: the album a German release, the copy a
            // British one.
            auto *edit = new ModelUpdateOperation(_window->selection());
            for (int i = 0; i < 11; ++i) {
                edit->newAudioTag(tableFile(paths.at(i)))
                    ->setTagValue(TagItemType::ReleaseCountry, i < 10 ? QStringLiteral("DE") : QStringLiteral("GB"), 0);
            }
            queue()->apply(edit);
            _window->tableView()->selectAll();
            QCoreApplication::processEvents();
        }
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        if (german)
            UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
        const auto restoreEnglish = qScopeGuard([&english] { UiString::createTranslations_E(english, english); });

        QString endText;
        QStringList details;
        TestSupport::ModalAnswerer answerer;
        answerEndBox(answerer, &endText, &details, QStringLiteral("autotagger-leftout-%1").arg(german ? "de" : "en"));
        answerer.answerExec("DidYouKnowDialog", 0xeabfb97d_msg, int(QDialog::Accepted));
        const Operation *before = queue()->nextUndoOperation();
        FileActions::autoTaggerAction()->trigger();
        QVERIFY(answerer.isDone());
        QVERIFY(queue()->nextUndoOperation() != before);
        QVERIFY2(endText.contains(endLine), qPrintable(endText));
        QVERIFY2(details.filter(notIdentified).size() == 1, qPrintable(details.join('\n')));
        QCOMPARE(titleOf(tableFile(tape)), QString());

        const auto tagOf = [this](const QString &path) { return tableFile(path)->tag(AudioTagType::All); };
        const auto releaseOf = [&tagOf](const QString &path) { return tagOf(path)->tagString(TagItemType::AlbumMbid, 0); };
        const auto releaseText = [&tagOf](const QString &path) {
            const AudioTag *tag = tagOf(path);
            return QStringList{tag->tagString(TagItemType::AlbumArtist, 0), tag->tagString(TagItemType::ReleaseCountry, 0),
                               tag->tagString(TagItemType::ReleaseDate, 0)}
                .join(QStringLiteral(", "));
        };
        const QString album = releaseOf(paths.first());
        QVERIFY(!album.isEmpty());
        for (int i = 1; i < 10; ++i) {
            if (i != 4)
                QCOMPARE(releaseOf(paths.at(i)), album);
        }
        // The original is on the album's release; the copy is left as it was or on another one.
        QCOMPARE(releaseOf(original), album);
        if (!countries) {
            QCOMPARE(releaseOf(copy), QString());
        } else {
            QVERIFY(!releaseOf(copy).isEmpty());
            QVERIFY(releaseOf(copy) != album);
            trackReason.replace(QStringLiteral("<release>"), releaseText(copy))
                .replace(QStringLiteral("<other>"), releaseText(paths.first()));
        }
        trackReason.replace(QStringLiteral("<named>"), copy).replace(QStringLiteral("<other>"), original);
        QVERIFY2(details.filter(trackReason).size() == 1, qPrintable(trackReason + QStringLiteral("\n\n") + details.join('\n')));
    }

    // A copy made of a track the tagger has identified and saved: the original and the copy hold
    // one track of one release, and the service gives it to both again. The original keeps it,
    // the copy is left unchanged and named in the end box, with the file that has the track.
    void copyOfAnIdentifiedTrack()
    {
        if (!requireFingerprintProgram())
            QSKIP("the fingerprint program is not installed");
        Settings::setBoolValue(QuaveroApp::showAddToLibraryHintSetting, false);
        const QString folder = QStringLiteral("albums/The Lanterns/2004 - Harbour Lights");
        const QStringList names =
            QDir(Fixtures::dir() + QLatin1Char('/') + folder).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
        const QStringList paths = loadFiles(folder, names);
        QCOMPARE(tableFiles().size(), 10);
        FileActions::autoTaggerAction()->trigger();
        QVERIFY(AudioFileHandler::saveAudioFiles(tableFiles(), false));
        const QString original = paths.at(4);
        const auto releaseOf = [this](const QString &path) {
            return tableFile(path)->tag(AudioTagType::All)->tagString(TagItemType::AlbumMbid, 0);
        };
        const QString release = releaseOf(original);
        QVERIFY(!release.isEmpty());

        const QString copy = QFileInfo(original).dir().filePath(QStringLiteral("05 - The Keeper's Daughter (1).mp3"));
        QVERIFY(QFile::copy(original, copy));
        AudioFileHandler::addAudioFiles({copy}, QString());
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        QCOMPARE(tableFiles().size(), 11);
        QCOMPARE(releaseOf(copy), release);

        QString endText;
        QStringList details;
        TestSupport::ModalAnswerer answerer;
        answerEndBox(answerer, &endText, &details, QStringLiteral("autotagger-copy"));
        const Operation *before = queue()->nextUndoOperation();
        FileActions::autoTaggerAction()->trigger();
        QVERIFY(answerer.isDone());
        QVERIFY(queue()->nextUndoOperation() != before);
        const QString reason = QStringLiteral("%1 was left unchanged: the online database matched it to track 5 "
                                              "(\"The Keeper's Daughter\"), which already belongs to %2.")
                                   .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(original));
        QVERIFY2(details.filter(reason).size() == 1, qPrintable(reason + QStringLiteral("\n\n") + details.join('\n')));
        QCOMPARE(releaseOf(original), release);
    }

    // The fingerprint program missing, or one that does not start here: the run names it and says
    // which, once, however many files went without a fingerprint, and says nothing of it per file.
    // Where every such file was identified all the same (a copy of a track among them, which is
    // left unchanged with a warning of its own), that is a note; where one was not, an error.
    void fingerprintProgramFails_data()
    {
        QTest::addColumn<QString>("program"); // "missing" or "not a program"
        QTest::addColumn<bool>("german");
        QTest::addColumn<QStringList>("names"); // of the album folder's files; "=>" as in loadFiles
        QTest::addColumn<bool>("allIdentified");
        QTest::addColumn<QString>("told"); // "<program>" stands for its path
        const QString copy = QStringLiteral("05 - The Keeper's Daughter.mp3=>05 - The Keeper's Daughter (1).mp3");
        const QString tape = QStringLiteral("../../../fingerprint/album-a/03 - tone.ogg=>rehearsal tape.ogg");
        const QStringList start{QStringLiteral("01 - Lantern Light.mp3"), QStringLiteral("02 - Harbour Wall.mp3"),
                                QStringLiteral("03 - Salt and Signal.mp3")};
        QTest::newRow("missing, a copy of a track")
            << "missing" << false << (QStringList(start) << QStringLiteral("05 - The Keeper's Daughter.mp3") << copy)
            << true
            << "The fingerprint program <program> is missing. The audio files were identified by their tags and file "
               "names, without acoustic fingerprints.";
        QTest::newRow("not a program, German")
            << "not a program" << true << start << true
            << "Das Programm für akustische Fingerabdrücke <program> konnte nicht gestartet werden (Kein Programm, das "
               "auf diesem System ausgeführt werden kann). Die Audiodateien wurden ohne akustische Fingerabdrücke "
               "anhand ihrer Tags und Dateinamen identifiziert.";
        QTest::newRow("missing, a file not identified")
            << "missing" << false << (QStringList(start) << tape) << false
            << "The fingerprint program <program> is missing. No acoustic fingerprints were taken, and not every audio "
               "file was identified.";
    }

    void fingerprintProgramFails()
    {
        QFETCH(QString, program);
        QFETCH(bool, german);
        QFETCH(QStringList, names);
        QFETCH(bool, allIdentified);
        QFETCH(QString, told);
        Settings::setBoolValue(QuaveroApp::showAddToLibraryHintSetting, false);
        // Nothing beside the executable, and on PATH nothing or a file that is no program.
        QDir().mkpath(binDir());
        QString programPath = QDir(QCoreApplication::applicationDirPath()).filePath(IdFingerprinter::fingerprintProgram);
        QVERIFY(!QFileInfo::exists(programPath));
        if (program == QLatin1String("not a program")) {
            programPath = QDir(binDir()).filePath(IdFingerprinter::fingerprintProgram);
            QFile file(programPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no program of this machine\n");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        told.replace(QStringLiteral("<program>"), QDir::toNativeSeparators(programPath));
        const QStringList paths = loadFiles(QStringLiteral("albums/The Lanterns/2004 - Harbour Lights"), names);
        // Only now: the fixtures are made by programs found on PATH.
        qputenv("PATH", QFile::encodeName(binDir()));
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        if (german)
            UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
        const auto restoreEnglish = qScopeGuard([&english] { UiString::createTranslations_E(english, english); });

        // A left out or unidentified file ends the run with the box of non-critical issues.
        const bool endBox = names.size() > 3;
        QString endText;
        QStringList details;
        TestSupport::ModalAnswerer answerer;
        if (endBox)
            answerEndBox(answerer, &endText, &details, QString());
        BufferedLogger logger;
        const Operation *before = queue()->nextUndoOperation();
        FileActions::autoTaggerAction()->trigger();
        QVERIFY(answerer.isDone());
        QVERIFY(queue()->nextUndoOperation() != before);

        QStringList programLines;
        for (const LogEvent &event : logger.events()) {
            if (event.message().contains(programPath))
                programLines.append(event.message());
        }
        QCOMPARE(programLines.size(), 1);
        QCOMPARE(programLines.first(), told);
        QCOMPARE(logger.containsId(0x23af2933_msg), allIdentified);
        QCOMPARE(logger.containsId(0xada69dd8_msg), !allIdentified);
        QVERIFY(!logger.containsId(0xfabdf752_msg));
        QVERIFY(!logger.containsId(0xdda20a3d_msg));
        QCOMPARE(logger.lastErrorOrWarning().type() == MessageType::None, !endBox);
        if (endBox) {
            QVERIFY2(details.filter(QStringLiteral("Failed processing")).isEmpty(), qPrintable(details.join('\n')));
            if (!allIdentified)
                QVERIFY2(details.filter(told).size() == 1, qPrintable(details.join('\n')));
        }
        // Identified by their tags and names: the album's tracks have their titles.
        QCOMPARE(titleOf(tableFile(paths.first())), QStringLiteral("Lantern Light"));
    }

    // A title still being typed in the table goes in first, as a step of its own, before the
    // command turns to the service (here an unreachable one) and the identification reads the tags.
    void typedTitleGoesFirst()
    {
        const QStringList paths = loadTones();
        const AudioFile *first = tableFile(paths.first());
        QVERIFY(first);
        IAudioFileModel *model = _window->audioFileModel();
        const QModelIndex titleCell = model->itemModel()->index(
            model->rows().indexOf(const_cast<AudioFile *>(first)), model->columns().indexOf(ModelDataType(TagItemType::Title)));
        _window->tableView()->selectionModel()->setCurrentIndex(titleCell, QItemSelectionModel::ClearAndSelect);
        QCoreApplication::processEvents();
        QVERIFY(_window->tableView()->edit(titleCell, QAbstractItemView::EditKeyPressed, nullptr));
        auto *editor = qobject_cast<TagEditorWidget *>(_window->tableView()->indexWidget(titleCell));
        QVERIFY(editor);
        editor->findChild<QLineEdit *>()->setText(QStringLiteral("Typed"));
        const Operation *before = queue()->nextUndoOperation();

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        ServerApiCall::testApiUrl = QStringLiteral("http://127.0.0.1:%1/api.php").arg(closed.serverPort());
        closed.close();
        QString titleThen;
        const Operation *stepThen = nullptr;
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("LogMessageDialog", 0x83e8d6ee_msg, [&](QDialog *) {
            titleThen = titleOf(first);
            stepThen = queue()->nextUndoOperation();
            return int(QDialog::Accepted);
        });
        FileActions::autoTaggerAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(titleThen, QStringLiteral("Typed"));
        QVERIFY(stepThen && stepThen != before);
    }

    // The hint after a successful run: left unchecked it comes again, checked it is switched off and
    // the settings file saved; switched off it does not come.
    void hint_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("check");
        QTest::newRow("left unchecked") << true << false;
        QTest::newRow("checked") << true << true;
        QTest::newRow("switched off") << false << false;
    }

    void hint()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, check);
        if (!requireFingerprintProgram())
            QSKIP("the fingerprint program is not installed");
        Settings::setBoolValue(QuaveroApp::showAddToLibraryHintSetting, enabled);
        QFile::remove(QuaveroApp::configFile());
        loadAlbumStart();
        TestSupport::ModalAnswerer answerer;
        if (enabled) {
            answerer.answerExec("DidYouKnowDialog", 0xeabfb97d_msg, [check](QDialog *dialog) {
                static_cast<DidYouKnowDialog *>(dialog)->checkBox()->setChecked(check);
                return int(QDialog::Accepted);
            });
        }
        BufferedLogger logger;
        ToolsActions::autoTaggerAction()->trigger();
        QVERIFY(answerer.isDone());
        QVERIFY(logger.containsId(0x5d810696_msg));
        QVERIFY(!logger.containsId(0xb3b759a0_msg));
        QCOMPARE(queue()->nextUndoOperation()->description(), QStringLiteral("automatically identify 3 files"));
        QCOMPARE(Settings::boolValue(QuaveroApp::showAddToLibraryHintSetting), enabled && !check);
        QFile saved(QuaveroApp::configFile());
        QCOMPARE(saved.exists(), check);
        if (check) {
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QVERIFY(saved.readAll().contains("<showAddToLibraryHint>false</showAddToLibraryHint>"));
        }
    }

    // Failures before and during the run: each ends the command with nothing applied.
    void failures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<unsigned int>("dialogId"); // the log dialog's message, 0 for none
        QTest::addColumn<bool>("pinged");
        QTest::newRow("internet access off") << "internet" << 0u << false;
        QTest::newRow("service unreachable") << "unreachable" << 0x83e8d6eeu << false;
        QTest::newRow("lookup fails") << "lookup" << 0xecdfd7a0u << true;
    }

    void failures()
    {
        QFETCH(QString, failure);
        QFETCH(unsigned int, dialogId);
        QFETCH(bool, pinged);
        if (failure == QLatin1String("lookup") && !requireFingerprintProgram())
            QSKIP("the fingerprint program is not installed");
        loadTones();
        const Operation *before = queue()->nextUndoOperation();
        if (failure == QLatin1String("internet")) {
            Settings::setBoolValue(QuaveroApp::internetAccessSetting, false);
        } else if (failure == QLatin1String("unreachable")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            ServerApiCall::testApiUrl = QStringLiteral("http://127.0.0.1:%1/api.php").arg(closed.serverPort());
        } else {
            // Every attempt of the lookup meets a server error.
            _service.faults().add(AutomaticLookup::apiId(), ServiceFault::httpStatus(500), 10);
        }
        QString shown;
        TestSupport::ModalAnswerer answerer;
        // Declining to open the settings ends the command.
        if (failure == QLatin1String("internet"))
            answerer.answerQuestion(0x76559428_msg, QMessageBox::No);
        if (dialogId) {
            answerer.answerExec("LogMessageDialog", dialogId, [&shown](QDialog *dialog) {
                shown = static_cast<QMessageBox *>(dialog)->text();
                return int(QDialog::Accepted);
            });
        }
        AutoTaggerDialogWatcher watcher;
        BufferedLogger logger;
        ToolsActions::autoTaggerAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(queue()->nextUndoOperation(), before);
        QCOMPARE(logger.containsId(0x1089c226_msg), failure != QLatin1String("internet"));
        QCOMPARE(TestSupport::settledLog(_service).entriesOf(MetadataService::pingApiId()).size(), pinged ? 1 : 0);
        if (failure != QLatin1String("lookup"))
            QVERIFY2(watcher.texts.isEmpty(), qPrintable(watcher.texts.join('|')));
        if (failure == QLatin1String("unreachable"))
            QVERIFY2(shown.contains(QCoreApplication::organizationDomain()), qPrintable(shown));
    }

    // A cancel while the worker fingerprints, or while it is held reading a file of the folder:
    // the command waits for the worker behind a dialog that offers no way out, then applies nothing.
    void cancel_data()
    {
        QTest::addColumn<bool>("heldOnFile");
        QTest::newRow("during fingerprinting") << false;
        QTest::newRow("held reading a neighbour file") << true;
    }

    void cancel()
    {
        QFETCH(bool, heldOnFile);
        installSlowProgram();
        const QStringList paths = loadTones();
        if (heldOnFile) {
            // An audio file beside them that another program saves: reading it waits for the save.
            QVERIFY(holdNeighbour(paths.first(), QStringLiteral("04 - held.mp3")));
        }
        const QString started = QDir(binDir()).filePath(QStringLiteral("started"));
        const Operation *before = queue()->nextUndoOperation();

        bool canceled = false;
        bool waitShown = false;
        bool waitClosable = true;
        bool released = false;
        AutoTaggerDialogWatcher watcher([&](ProgressDialog *dialog) {
            const QString text = dialog->textLabel()->text();
            if (!canceled && text.startsWith(QLatin1String("Automatically identifying"))
                && (heldOnFile || QFile::exists(started))) {
                if (!heldOnFile)
                    TestSupport::saveScreenshot(dialog, QStringLiteral("autotagger-cancel-progress"));
                dialog->cancelButton()->click();
                canceled = true;
            } else if (canceled && text == QLatin1String("Canceling the automatic identification. Please wait...")) {
                waitShown = true;
                QTest::keyClick(dialog, Qt::Key_Escape);
                waitClosable = !dialog->isVisible() || dialog->cancelButton()->isVisible();
                if (heldOnFile && !released)
                    released = releaseHeld();
            }
        });
        BufferedLogger logger;
        AutoTaggerWorkerWatcher workerWatcher;
        FileActions::autoTaggerAction()->trigger();
        // Back here only after the worker has ended: when it was held, only after it was let go;
        // when it fingerprinted, its thread has ended and is gone with the command.
        QVERIFY(canceled);
        QCOMPARE(released, heldOnFile);
        if (heldOnFile) {
            QVERIFY(waitShown);
            QVERIFY(!waitClosable);
        } else {
            QVERIFY(workerWatcher.seen);
            QVERIFY2(workerWatcher.worker.isNull(), "the worker's thread outlived the command");
            QFile pids(started);
            QVERIFY(pids.open(QIODevice::ReadOnly));
            for (const QByteArray &pid : pids.readAll().split('\n')) {
                if (!pid.trimmed().isEmpty())
                    QVERIFY2(processGone(pid), pid.constData());
            }
        }
        QVERIFY(logger.containsId(0x37efbad2_msg));
        QVERIFY(!logger.containsId(0x5d810696_msg));
        QCOMPARE(queue()->nextUndoOperation(), before);
        _held.clear();
    }
};

} // namespace AutoTaggerTests

QUAVERO_TEST_APP_MAIN(AutoTaggerTests::TestAutoTagger)

#include "tst_autotagger.moc"
