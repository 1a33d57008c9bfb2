// The file handler with the real main window: adding folders, paths and drops into the table as one
// undoable insertion (links and other spellings of loaded files add nothing), the questions and
// boxes of large and empty loads, the hint after a load, and saving with its reports, the record
// of unsaved cells and the table's values after the save.
#include "support/ExternalTool.h"
#include "support/Fixtures.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/IoStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/DidYouKnowDialog.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>

namespace AudioFileHandlerTests {

using TestSupport::Fixtures;
using TestSupport::ModalAnswerer;
using TestSupport::Oracle;

namespace {

// Four formats, taken in turn by index modulo four. The tests name their copies after this order,
// such as 0-id3v2-ape-id3v1.mp3 and 1-tagged.flac, so moving an entry breaks those names.
const QStringList handlerFixtures{QStringLiteral("mpeg/id3v2-ape-id3v1.mp3"), QStringLiteral("flac/tagged.flac"),
                                  QStringLiteral("ogg/vorbis.ogg"), QStringLiteral("opus/tagged.opus")};

// Every event logged while it lives (a buffered logger registers itself).
class EventLog
{
public:
    // The ids come in the order of logging and repeats stay in the list, so a test can count how
    // often an event was logged as well as ask whether it was.
    QList<unsigned int> ids() const
    {
        QList<unsigned int> result;
        for (const LogEvent &event : _logger.events())
            result.append(event.id());
        return result;
    }
    // Takes the first event with this id. An event that was not logged gives an empty list, so a
    // comparison with the expected numbers fails instead of reading past the end.
    QVariantList argumentsOf(unsigned int id) const
    {
        for (const LogEvent &event : _logger.events()) {
            if (event.id() == id)
                return event.arguments();
        }
        return {};
    }
    // Looks up the first event in the same way as argumentsOf, but gives the finished text. The
    // texts are compared in English, which initTestCase sets.
    QString messageOf(unsigned int id) const
    {
        for (const LogEvent &event : _logger.events()) {
            if (event.id() == id)
                return event.message();
        }
        return {};
    }

private:
    // Collecting starts when this member is constructed. The tests therefore create the EventLog
    // just before the call they look at, or after the setup whose events must not count.
    BufferedLogger _logger;
};

} // namespace

// The tests share one main window with its table, history and trackers. Each test, and each row of
// a data-driven one, must therefore start from the empty table that cleanup leaves; only the
// folder is new each time.
class TestAudioFileHandler : public QObject
{
    Q_OBJECT

private:
    // Set once in initTestCase from the window's own instance() and not deleted here.
    AppMainWindow *_window = nullptr;
    // Created anew by init. The loaded files lie in this folder, so it is removed only after
    // unloadAll has let go of them.
    std::unique_ptr<QTemporaryDir> _dir;

    AudioFileModelData *store() const { return _window->audioFileModel()->dataSource(); }
    // Counts the files in the model. Files that were taken out but are still held for undo are not
    // in this number; unloadAll checks those through loadedAudioFiles().
    int modelFileCount() const { return store()->modelAudioFiles().size(); }

    // Eight fixtures in a folder and its subfolders.
    QString makeFolder()
    {
        // Indexes 0 to 3 go into the root, 4 and 5 into "disc 1" and 6 and 7 into "disc 2", so a
        // search without subfolders finds four files and a recursive one eight.
        const QString root = _dir->filePath(QStringLiteral("music"));
        for (int i = 0; i < 8; ++i) {
            // The integer division picks the disc: 4 / 6 + 1 and 5 / 6 + 1 are 1, while 6 / 6 + 1
            // and 7 / 6 + 1 are 2. An empty name makes filePath return the root itself.
            const QString folder = QDir(root).filePath(i < 4 ? QString() : QStringLiteral("disc %1").arg(i / 6 + 1));
            QDir().mkpath(folder);
            const QString path = Fixtures::copy(handlerFixtures.at(i % 4), folder);
            // The helper returns a string, so QVERIFY, which leaves the function with a plain
            // return, cannot be used here. A missing fixture ends the whole run instead.
            if (path.isEmpty())
                qFatal("%s", qPrintable(Fixtures::lastError()));
            // The index in front gives each of the eight files its own name and makes the order by
            // name equal the order of creation, which addTextsCountFiles uses when it takes the
            // first few.
            QFile::rename(path, QDir(folder).filePath(QStringLiteral("%1-%2").arg(i).arg(QFileInfo(path).fileName())));
        }
        return root;
    }

    // Goes through the operation queue as an edit by the user does, so the change gets an undo
    // step and the tracker of modified cells hears of it. Writing to the file's tag directly would
    // leave nothing marked as unsaved.
    void setTitle(const AudioFile *file, const QString &title)
    {
        auto *operation = new ModelUpdateOperation(AudioFileSelection(_window->audioFileModel()));
        // The edit is prepared in a tag that belongs to the operation; the file itself changes
        // when the queue applies it.
        AudioTag *tag = operation->newAudioTag(file);
        // Fixtures may already carry titles. Removing them first leaves exactly one, at index 0.
        tag->removeTagItems(TagItemType::Title);
        tag->setTagValue(TagItemType::Title, title, 0);
        _window->operationQueue()->apply(operation);
    }

    // An empty table and history; the files are released with the history.
    void unloadAll()
    {
        // The order matters. The history is emptied first so that no operation still needs the
        // files, then the files leave the model, and only then can garbageCollect, which is given
        // the queue, release them.
        _window->operationQueue()->clear();
        const QSet<AudioFile *> files = store()->modelAudioFiles();
        // The set is copied into a list before the call, so the removal does not walk the
        // container it changes.
        store()->remove(QList<AudioFile *>(files.cbegin(), files.cend()));
        store()->garbageCollect(_window->operationQueue());
        // Inside a helper a failed comparison marks the test as failed but returns only from this
        // function; the caller goes on with its next line.
        QCOMPARE(store()->loadedAudioFiles().size(), 0);
    }

private slots:
    void initTestCase()
    {
        // The tests compare whole English sentences, so the language is fixed here and does not
        // depend on the machine. Translations, default settings and icon paths are in place before
        // the window is built.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons")); // as the application does
        _window = AppMainWindow::instance();
    }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        // The hint is a modal dialog. Left on, it could open after a load in a test that has no
        // answer ready for it; hintAfterALoad turns it on again for itself.
        Settings::setBoolValue(QuaveroApp::showAutoTaggerHintSetting, false);
    }

    void cleanup()
    {
        // Qt Test calls cleanup after a failed test too, so files left by a test that stopped
        // halfway do not reach the next one. They are released before their folder is deleted.
        unloadAll();
        _dir.reset();
    }

    // A file counts as loaded by what it is on disk and not by the text of its path. Adding it
    // again by other routes must neither add a row nor leave an empty step in the history.
    void addFolderOnceWhateverItsSpelling()
    {
        const QString root = makeFolder();
        EventLog log;
        // With subfolders searched, all eight files arrive in one insertion and so in one undo
        // step, whose description gives the number and the folder.
        AudioFileHandler::addAudioFilesInFolders({root}, true);
        QCOMPARE(modelFileCount(), 8);
        QCOMPARE(_window->operationQueue()->undoStack().size(), 1);
        QCOMPARE(_window->operationQueue()->undoStack().last()->description(),
                 QStringLiteral("add 8 files from folder %1").arg(QDir::toNativeSeparators(root)));
        QVERIFY(log.ids().contains(0x54db796d_msg));

        // A link to the folder, another spelling, a link to one file: nothing more.
        const QString link = _dir->filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(root, link));
        const QString fileLink = _dir->filePath(QStringLiteral("one.flac"));
        QVERIFY(QFile::link(QDir(root).filePath(QStringLiteral("1-tagged.flac")), fileLink));
        AudioFileHandler::addAudioFilesInFolders({link}, true);
        // The first path has a superfluous "/./", the second a double slash and a detour through
        // "disc 1" back to the root, the third is a symbolic link. Each leads to a file that is
        // already in the table.
        AudioFileHandler::addAudioFiles({root + QStringLiteral("/./1-tagged.flac"),
                                         root + QStringLiteral("//disc 1/../0-id3v2-ape-id3v1.mp3"), fileLink},
                                        QString());
        QCOMPARE(modelFileCount(), 8);
        QCOMPARE(_window->operationQueue()->undoStack().size(), 1);

        // Undo takes them out; a file kept only for undo is read again.
        _window->operationQueue()->undo();
        QCOMPARE(modelFileCount(), 0);
        // After the undo the file may still be loaded but is no longer in the model, so being
        // loaded alone must not make the handler skip it. The link leads to one file, hence one
        // row.
        AudioFileHandler::addAudioFiles({fileLink}, QString());
        QCOMPARE(modelFileCount(), 1);
    }

    void hintAfterALoad()
    {
        const QString root = makeFolder();
        // Overrides the false that init has just stored.
        Settings::setBoolValue(QuaveroApp::showAutoTaggerHintSetting, true);
        ModalAnswerer answerer;
        QString text;
        answerer.answerExec("DidYouKnowDialog", 0xb4bcaeea_msg, [&](QDialog *dialog) {
            auto *hint = qobject_cast<DidYouKnowDialog *>(dialog);
            // The text is copied while the dialog is open, since the dialog belongs to the code
            // under test and is not kept by it for the checks below.
            text = hint->textLabel()->text();
            // Ticking the box is the user's wish not to see the hint again. The check after the
            // load expects the setting to have become false.
            hint->checkBox()->setChecked(true);
            return int(QDialog::Accepted);
        });
        // The call returns only after the modal dialog has been answered, so its results can be
        // checked directly afterwards.
        AudioFileHandler::addAudioFiles({QDir(root).filePath(QStringLiteral("0-id3v2-ape-id3v1.mp3"))}, QString());
        QVERIFY(answerer.isDone());
        QVERIFY(text.contains(QStringLiteral("To automatically identify and fix the tags")));
        QVERIFY(!Settings::boolValue(QuaveroApp::showAutoTaggerHintSetting));
        // A single file is written as "1 file" and, with no folder name passed, the description
        // names none.
        QCOMPARE(_window->operationQueue()->undoStack().last()->description(), QStringLiteral("add 1 file"));
    }

    void emptyFolderSaysSo_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::newRow("without subfolders") << false;
        QTest::newRow("with subfolders") << true;
    }

    void emptyFolderSaysSo()
    {
        QFETCH(bool, recursive);
        ModalAnswerer answerer;
        QString text;
        answerer.answerExec("QMessageBox", 0x9cccf21c_msg, [&](QDialog *dialog) {
            text = qobject_cast<QMessageBox *>(dialog)->text();
            return int(QMessageBox::Ok);
        });
        // The folder that init made is still empty, so the search finds nothing in either mode.
        AudioFileHandler::addAudioFilesInFolders({_dir->path()}, recursive);
        QVERIFY(answerer.isDone());
        QVERIFY(text.startsWith(QStringLiteral("The specified folder doesn't contain any supported audio files.")));
        // The note about subfolders is a help only if they were skipped, so it must be there
        // without recursion and be absent with it.
        QCOMPARE(text.contains(QStringLiteral("Note that subfolders haven't been searched.")), !recursive);
    }

    // The rows sit on both sides of two limits. Up to 250 files keep the history, 251 clear it; up
    // to 5000 load without a question, 5001 ask first.
    void largeLoads_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("clearsHistory");
        QTest::newRow("250") << 250 << false << false;
        QTest::newRow("251") << 251 << false << true;
        QTest::newRow("5000") << 5000 << false << true;
        // Answering No ends the load before the history is cleared, so the earlier undo step must
        // still be there.
        QTest::newRow("5001, no") << 5001 << true << false;
    }

    void largeLoads()
    {
        QFETCH(int, count);
        QFETCH(bool, asks);
        QFETCH(bool, clearsHistory);
        // One loaded file and its insertion in the history; then paths that do not exist, which
        // fail to read after the question and the history's clearing.
        const QString root = makeFolder();
        AudioFileHandler::addAudioFiles({QDir(root).filePath(QStringLiteral("1-tagged.flac"))}, QString());
        QCOMPARE(_window->operationQueue()->undoStack().size(), 1);
        // The folder "missing" is never created. Thousands of paths can thus be passed without
        // thousands of files, because only their number decides about the question and the
        // history.
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(_dir->filePath(QStringLiteral("missing/%1.mp3").arg(i)));
        ModalAnswerer answerer;
        // Just one of the two boxes can come: the question, which No ends, or the report of failed
        // files after a load that went ahead.
        if (asks) {
            answerer.answerQuestion(0x1f83d30d_msg, QMessageBox::No);
        } else {
            answerer.answerExec("LogMessageDialog", 0xaba815f2_msg, int(QDialog::Accepted));
        }
        EventLog log;
        AudioFileHandler::addAudioFiles(paths, QString());
        QVERIFY(answerer.isDone());
        QCOMPARE(_window->operationQueue()->undoStack().isEmpty(), clearsHistory);
        // Clearing the history drops the undo step of the first file but not the file, so one row
        // stays in all four cases.
        QCOMPARE(modelFileCount(), 1);
        // Not one path can be read, so the number of failures and the total are the same, for
        // example 251 and 251.
        if (!asks)
            QCOMPARE(log.argumentsOf(0xaba815f2_msg), (QVariantList{count, count}));
    }

    // One file is told as one, in the undo step, the log and the failure of a batch.
    void addTextsCountFiles_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("description"); // empty: nothing added
        QTest::addColumn<unsigned int>("addedId");
        QTest::addColumn<QString>("added");
        QTest::addColumn<unsigned int>("failedId"); // 0: nothing fails
        QTest::addColumn<QString>("failed");
        QTest::newRow("one added") << 1 << 0 << "add 1 file" << 0x68a23dbf_msg << "Successfully added 1 file." << 0u
                                   << "";
        QTest::newRow("two added") << 2 << 0 << "add 2 files" << 0x163d0d79_msg << "Successfully added 2 files."
                                   << 0u << "";
        // A load of a single path that fails has a message without numbers; counting "1 out of 1"
        // would tell nothing more.
        QTest::newRow("the only one fails") << 0 << 1 << "" << 0u << "" << 0xf570760a_msg
                                            << "Failed to load the audio file.";
        // One failure among several has its own message id, apart from the one for two or more
        // failures, so that each language can choose its forms.
        QTest::newRow("one of two fails") << 1 << 1 << "add 1 file" << 0x68a23dbf_msg << "Successfully added 1 file."
                                          << 0x5521dd57_msg << "Failed to load 1 out of 2 audio files.";
        QTest::newRow("two of three fail") << 1 << 2 << "add 1 file" << 0x68a23dbf_msg << "Successfully added 1 file."
                                           << 0xaba815f2_msg << "Failed to load 2 out of 3 audio files.";
    }

    void addTextsCountFiles()
    {
        QFETCH(int, existing);
        QFETCH(int, missing);
        QFETCH(QString, description);
        QFETCH(unsigned int, addedId);
        QFETCH(QString, added);
        QFETCH(unsigned int, failedId);
        QFETCH(QString, failed);
        const QString root = makeFolder();
        QStringList paths;
        // Only the files directly in the root are listed, sorted by name, so one file is the mp3
        // and two are the mp3 and the flac.
        for (const QString &name : QDir(root).entryList(QDir::Files, QDir::Name).mid(0, existing))
            paths.append(QDir(root).filePath(name));
        for (int i = 0; i < missing; ++i)
            paths.append(_dir->filePath(QStringLiteral("missing/%1.mp3").arg(i)));
        ModalAnswerer answerer;
        // With the id 0 no answer is prepared, and isDone() below must hold at once.
        if (failedId)
            answerer.answerExec("LogMessageDialog", failedId, int(QDialog::Accepted));
        EventLog log;
        AudioFileHandler::addAudioFiles(paths, QString());
        QVERIFY(answerer.isDone());
        QCOMPARE(modelFileCount(), existing);
        // If nothing was added, the history may be empty, and last() needs an element.
        if (existing) {
            QCOMPARE(_window->operationQueue()->undoStack().last()->description(), description);
            QCOMPARE(log.messageOf(addedId), added);
        }
        if (failedId)
            QCOMPARE(log.messageOf(failedId), failed);
    }

    void dropNamesItsOneFolder()
    {
        const QString root = makeFolder();
        // "disc 1" holds the files 4 and 5. It is the only thing dropped, so its name may stand in
        // the description.
        AudioFileHandler::addAudioFilesFromPaths({QDir(root).filePath(QStringLiteral("disc 1"))}, true);
        QCOMPARE(modelFileCount(), 2);
        QVERIFY(_window->operationQueue()->undoStack().last()->description().contains(QStringLiteral("from folder")));
        // A folder and a file: no folder in the texts; the folder's files and the file.
        AudioFileHandler::addAudioFilesFromPaths(
            {QDir(root).filePath(QStringLiteral("disc 2")), QDir(root).filePath(QStringLiteral("0-id3v2-ape-id3v1.mp3")),
             _dir->filePath(QStringLiteral("nothing here"))},
            true);
        // The two files from before, two from "disc 2" and one from the root make five. The path
        // that does not exist adds nothing, which is why the new undo step speaks of three.
        QCOMPARE(modelFileCount(), 5);
        QCOMPARE(_window->operationQueue()->undoStack().last()->description(), QStringLiteral("add 3 files"));
    }

    // The success flag decides only whether a dialog opens. The event of success is logged for a
    // quiet save as well, and saveOutcomes checks it there too.
    void saveOutcomes_data()
    {
        QTest::addColumn<bool>("showSuccess");
        QTest::addColumn<bool>("oneFails");
        QTest::addColumn<bool>("result");
        QTest::addColumn<unsigned int>("dialogId"); // 0: no dialog
        QTest::newRow("all saved, success shown") << true << false << true << 0xd136e266_msg;
        QTest::newRow("all saved, quietly") << false << false << true << 0u;
        // German makes its verb singular for one failed file of several.
        QTest::newRow("one fails") << false << true << false << 0xe3ffb6f0_msg;
    }

    void saveOutcomes()
    {
        QFETCH(bool, showSuccess);
        QFETCH(bool, oneFails);
        QFETCH(bool, result);
        QFETCH(unsigned int, dialogId);
        const QString root = makeFolder();
        // Without subfolders four files are loaded, of which the first three rows are edited and
        // saved.
        AudioFileHandler::addAudioFilesInFolders({root}, false);
        QList<const AudioFile *> files;
        for (const AudioFile *file : _window->audioFileModel()->rows()) {
            if (files.size() < 3)
                files.append(file);
        }
        QCOMPARE(files.size(), 3);
        const ModelDataType sizeType(FileAttributeType::FileSize);
        QList<qint64> sizesBefore;
        for (int i = 0; i < 3; ++i) {
            setTitle(files.at(i), QStringLiteral("Title %1").arg(i));
            sizesBefore.append(store()->data(files.at(i), sizeType, Qt::UserRole).toLongLong());
        }
        QCOMPARE(_window->modifiedSelectionTracker()->modifiedSelection().audioFiles().size(), 3);
        const QString failing = files.at(2)->stream()->name();
        if (oneFails) { // replaced by a folder after loading
            // A folder under the file's own name makes writing fail for this one file, also where
            // the user running the tests may write to anything.
            QVERIFY(QFile::remove(failing));
            QVERIFY(QDir().mkpath(failing));
        }
        QStringList md5Before;
        // Only the first two files are measured, because the third path may be a folder by now.
        for (int i = 0; i < 2; ++i)
            md5Before.append(Oracle::audioMd5(files.at(i)->stream()->name()));

        ModalAnswerer answerer;
        if (dialogId)
            answerer.answerExec("LogMessageDialog", dialogId, int(QDialog::Accepted));
        EventLog log;
        QCOMPARE(AudioFileHandler::saveAudioFiles(files, showSuccess), result);
        QVERIFY(answerer.isDone());
        // The argument is the number of files saved. With a failed file this event is not what the
        // save reports.
        if (result)
            QCOMPARE(log.argumentsOf(0xd136e266_msg), QVariantList{3});
        // The saved files are no longer marked; the failed one is.
        QCOMPARE(_window->modifiedSelectionTracker()->modifiedSelection().audioFiles().size(), oneFails ? 1 : 0);
        // The third path is left out if it is the folder, since there is no audio file to read.
        for (int i = 0; i < (oneFails ? 2 : 3); ++i) {
            const QString path = files.at(i)->stream()->name();
            // The tags are read back from disk by another program, so a title that changed only in
            // memory would not pass.
            const QJsonObject seen = Oracle::mutagen(path);
            // The search covers the whole output, because each format stores the title under a key
            // of its own. Each file has its own number in the title, so a mix-up would show as
            // well.
            QVERIFY2(QJsonDocument(seen).toJson().contains(QStringLiteral("Title %1").arg(i).toUtf8()),
                     qPrintable(path));
            // Writing tags may move the audio data within the file but must not change it.
            if (i < 2)
                QCOMPARE(Oracle::audioMd5(path), md5Before.at(i));
            // The table shows the file as it is now, not as it was loaded.
            QCOMPARE(store()->data(files.at(i), sizeType, Qt::UserRole).toLongLong(), QFileInfo(path).size());
            Q_UNUSED(sizesBefore)
        }
    }

    // The album folder's cover.jpg holds text. Neither a folder cover made of it nor a link saved
    // while it was an image goes into the files again, linked or embedded: a save that leaves a
    // link out says so once for each file, and its report of success is true of what it wrote.
    void coverFilesWithoutImage_data()
    {
        QTest::addColumn<bool>("linkedBefore");
        QTest::newRow("a folder cover that is text") << false;
        QTest::newRow("a link saved while it was an image") << true;
    }

    void coverFilesWithoutImage()
    {
        QFETCH(bool, linkedBefore);
        const QString folder = _dir->filePath(QStringLiteral("album"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList paths{Fixtures::copy(QStringLiteral("mpeg/id3v23.mp3"), folder),
                                Fixtures::copy(QStringLiteral("flac/tagged.flac"), folder)};
        // A failed copy returns an empty path, and comparing the list with an empty string finds
        // it.
        QVERIFY2(!paths.contains(QString()), qPrintable(Fixtures::lastError()));
        const QString cover = QDir(folder).filePath(QStringLiteral("cover.jpg"));
        // Loads the folder and gives each file a new title, so that the save that follows has an
        // edit to write. It is called again after unloadAll to load the files afresh from disk.
        const auto loadAndRetitle = [&](const QString &title) {
            AudioFileHandler::addAudioFilesInFolders({folder}, false);
            QList<const AudioFile *> files;
            for (const AudioFile *file : _window->audioFileModel()->rows()) {
                files.append(file);
                setTitle(file, title);
            }
            return files;
        };
        // Adds the picture frames of the mp3 to the picture blocks of the flac, each read by an
        // outside tool. If metaflac fails the result is -1, which cannot equal a real count.
        const auto pictureCount = [](const QString &mp3, const QString &flac) {
            int count = 0;
            const QJsonObject frames =
                Oracle::mutagen(mp3).value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
            // A key may carry a description after the frame's name, so only its beginning is
            // compared and several pictures in one file are all counted.
            for (const QString &key : frames.keys())
                count += key.startsWith(QLatin1String("APIC"));
            bool ok = false;
            const QByteArray blocks = TestSupport::runTool(QStringLiteral("metaflac"),
                                                           {QStringLiteral("--list"), QStringLiteral("--block-type=PICTURE"), flac}, &ok);
            return ok ? count + int(blocks.count("type: 6 (PICTURE)")) : -1;
        };
        // The fixtures' own embedded covers stay.
        const int embedded = pictureCount(paths.at(0), paths.at(1));
        QVERIFY(embedded >= 0);
        if (linkedBefore) {
            // A small but real JPEG, so that in this first round the folder's cover is accepted.
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(cover, "JPG"));
            const QList<const AudioFile *> linked = loadAndRetitle(QStringLiteral("Linked"));
            QCOMPARE(linked.size(), 2);
            QVERIFY(AudioFileHandler::saveAudioFiles(linked, false));
            // One link for each of the two files comes on top of the pictures they had.
            QCOMPARE(pictureCount(paths.at(0), paths.at(1)), embedded + 2); // the links, as this program writes them
            // Without this the second round would meet the files still loaded. After it they are
            // read again and bring the links from their own tags.
            unloadAll();
        }
        QFile text(cover);
        // The file keeps its name and place and only its content changes, so the saved links still
        // lead to an existing file that is no longer an image.
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("This is no picture: the scanner saved its notes here.\n");
        // Closing writes the text to disk before the folder is loaded again.
        text.close();

        const QList<const AudioFile *> files = loadAndRetitle(QStringLiteral("Album"));
        QCOMPARE(files.size(), 2);
        ModalAnswerer answerer;
        answerer.answerExec("LogMessageDialog", 0xd136e266_msg, int(QDialog::Accepted));
        EventLog log;
        QVERIFY(AudioFileHandler::saveAudioFiles(files, true));
        QVERIFY(answerer.isDone());
        QCOMPARE(log.argumentsOf(0xd136e266_msg), QVariantList{2});
        // In the first case there was never a link to leave out, so nothing is said. In the second
        // both files held one, which makes two events.
        QCOMPARE(int(log.ids().count(0x64b5d842_msg)), linkedBefore ? 2 : 0);
        if (linkedBefore)
            QCOMPARE(log.argumentsOf(0x64b5d842_msg).value(0).toString(), QDir::toNativeSeparators(cover));
        QVERIFY(!log.ids().contains(0x69b4de62_msg));
        // The count is back at the fixtures' own pictures, so the links written in the first round
        // have left the files too.
        QCOMPARE(pictureCount(paths.at(0), paths.at(1)), embedded);
    }

    void savingNothing()
    {
        // An empty list counts as saved. No answerer is set up although the success flag is on, so
        // a modal report would have nobody to close it.
        QVERIFY(AudioFileHandler::saveAudioFiles({}, true));
    }
};

} // namespace AudioFileHandlerTests

// The test class has Q_OBJECT inside a source file, so the moc output must be included at the end,
// after the class is complete.
QUAVERO_TEST_MAIN(AudioFileHandlerTests::TestAudioFileHandler)
#include "tst_audiofilehandler.moc"
