// The file and tag information dialog over real files in the main window: opened by the properties
// command, one file against ffprobe and the size on disk, totals and the average over two MP3s of
// different lengths and bitrates, the tag kinds with their counts and properties against the
// files' layout, a file without tags, and a file whose audio cannot be read.
#include "support/Fixtures.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/dialogs/FileInfoDialog.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/FileActions.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataProvider.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioStreamType.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"
#include "tagutil/WrittenTagType.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace FileInfoDialogTests {

using TestSupport::ModalAnswerer;
using TestSupport::Oracle;

namespace {

// Rows of the first tab.
enum Row { FileName = 0, FileSize = 2, Duration = 3, SampleRate = 4, Channels = 5, Bitrate = 6 };
// Rows of the tag properties.
enum Property { Type = 0, Version = 1, Size = 2, Offset = 3, Location = 4, ExtendedHeader = 9 };

// The row numbers come from Row or Property. QList::at() allows no index out of range, which is
// why oneFile checks the sizes 15 and 11 before it reads a label.
QString labelText(const QList<QLabel *> &labels, int row)
{
    return labels.at(row)->text();
}

// Keeps the order of the list, so comparing the result also checks which tag kind comes first.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// Within 5 percent.
bool closeTo(int value, int expected)
{
    // Multiplies rather than divides, so integers lose nothing: with 128000 expected, a difference
    // of 6400 gives 128000 <= 128000 and passes, one of 6401 fails. With 0 expected only 0 passes.
    return qAbs(value - expected) * 20 <= expected;
}

// A file whose audio cannot be read makes attributes_E() throw; the caller then gets default
// attributes instead of a test ended by an exception. unreadableAudio relies on the bitrate being
// 0 in that case.
AudioAttributes attributesOf(const AudioFile *file)
{
    try {
        return file->attributes_E();
    } catch (const Exception &) {
        return AudioAttributes();
    }
}

} // namespace

// All tests share one main window, made in initTestCase and emptied after each test. Most build
// the dialog directly on a selection and read its labels without showing it;
// twoFilesThroughTheCommand goes through the table selection and the action instead, so the modal
// dialog has to be answered from a callback.
class TestFileInfoDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    // A member and not a local of unreadableAudio: the table still holds an audio file on the
    // truncated copy when that test returns, and cleanup() removes it from the table only after
    // the test's locals are gone.
    QTemporaryDir _truncatedDir;
    AppMainWindow *_window = nullptr;
    // Only handed on to insertFixtureCopies() together with the folder; no test reads or resets
    // it.
    int _loaded = 0;

    // Callers compare the size of the result first. QVERIFY and QCOMPARE leave a function with a
    // plain return, so they cannot be used in a helper that returns a value.
    QList<AudioFile *> load(const QStringList &fixtures)
    {
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures);
    }

    // One cell for each file, its title, is enough to bring the file into the selection the dialog
    // works on.
    AudioFileSelection selectionOf(const QList<AudioFile *> &files) const
    {
        AudioFileSelection selection(_window->audioFileModel());
        for (const AudioFile *file : files)
            selection.unite(file, ModelDataType(TagItemType::Title));
        return selection;
    }

    // Selects the files the way a user would, for the command that takes its files from the
    // window. The row and column are looked up in the model, so the test depends neither on the
    // column layout nor on the order of the rows.
    void selectInTable(const QList<AudioFile *> &files)
    {
        IAudioFileModel *model = _window->audioFileModel();
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        const int column = model->columns().indexOf(ModelDataType(TagItemType::Title));
        // The flag Select adds to what is selected, so the loop gathers the files one by one. The
        // cast is needed because rows() holds pointers to non-const files and indexOf() wants the
        // same type.
        for (const AudioFile *file : files)
            selection->select(model->itemModel()->index(model->rows().indexOf(const_cast<AudioFile *>(file)), column),
                              QItemSelectionModel::Select);
        // Runs what was posted in reaction to the new selection before the caller looks at whether
        // the action is enabled.
        QCoreApplication::processEvents();
    }

private slots:
    // Runs once before the tests. If a check fails here, Qt Test runs none of the test functions,
    // so they can use the window without testing it for null.
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    // Runs after each test, failed ones included, so that files left in the table do not reach the
    // next test. Dialogs built as locals are already destroyed by then.
    void cleanup() { TestSupport::removeAllFiles(_window); }

    // One file: its own values, no totals, the kinds without counts; the properties of both of
    // its tags against where they lie in the file.
    void oneFile()
    {
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/rich-mutagen-v24.mp3")});
        QCOMPARE(files.size(), 1);
        const QString path = files.first()->stream()->name();
        const QJsonObject probe = Oracle::ffprobe(path);
        QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
        const QJsonObject stream = probe.value("streams").toArray().first().toObject();
        const qint64 size = QFileInfo(path).size();

        FileInfoDialog dialog(selectionOf(files), _window);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("File and tag information"));
        // isHidden() asks for the button's own state. The dialog is not shown here, so isVisible()
        // would be false even for a button the user gets to see.
        QVERIFY(dialog.cancelButton()->isHidden());
        const QList<QLabel *> &values = dialog.fileInfoValueLabels();
        QCOMPARE(values.size(), 15);
        QCOMPARE(labelText(values, FileName), QFileInfo(path).fileName());
        QCOMPARE(labelText(values, FileSize),
                 ModelDataProvider::data(QVariant(size), Qt::DisplayRole, ModelDataProvider::Size).toString());
        // ffprobe writes sample_rate and bit_rate as JSON strings and channels as a JSON number,
        // hence toString().toInt() here and a plain toInt() for the channels. Reading a string
        // with toInt() directly would give 0.
        QCOMPARE(labelText(values, SampleRate),
                 ModelDataProvider::data(QVariant(stream.value("sample_rate").toString().toInt()), Qt::DisplayRole,
                                         ModelDataProvider::SampleRate)
                     .toString());
        QCOMPARE(labelText(values, Channels), QString::number(stream.value("channels").toInt()));
        // Ours counts the audio bytes over the playing time; close to the nominal rate ffprobe reads.
        QVERIFY(closeTo(attributesOf(files.first()).bitrate, stream.value("bit_rate").toString().toInt()));
        const int duration = attributesOf(files.first()).duration;
        // Our duration is in milliseconds, ffprobe's a decimal string in seconds: "3.05" becomes
        // 3050. Anything less than 100 ms apart passes.
        QVERIFY2(qAbs(duration - probe.value("format").toObject().value("duration").toString().toDouble() * 1000) < 100,
                 qPrintable(QString::number(duration)));
        for (QLabel *label : values)
            QVERIFY2(label->isEnabled(), qPrintable(label->text()));

        QListWidget *list = dialog.tagListWidget();
        QCOMPARE(listTexts(list), (QStringList{"ID3 version 1", "ID3 version 2"}));
        // The first kind is current from the start, so its properties are filled in before the
        // user selects anything.
        QCOMPARE(list->currentRow(), 0);
        const QList<QLabel *> &properties = dialog.tagPropertyValueLabels();
        QCOMPARE(properties.size(), 11);
        QCOMPARE(labelText(properties, Type), QStringLiteral("ID3 version 1"));
        // An ID3v1 tag is the last 128 bytes of a file. In a file of 20000 bytes it starts at
        // 19872, shown as 0x4da0.
        QCOMPARE(labelText(properties, Offset), QStringLiteral("0x") + QString::number(size - 128, 16));
        QCOMPARE(labelText(properties, Location), QStringLiteral("Appended"));
        QCOMPARE(labelText(properties, Size), UiString::fromSize(128, true).toString(true));
        // A property the kind does not have.
        QCOMPARE(labelText(properties, ExtendedHeader), QStringLiteral("<N/A>"));
        QVERIFY(!properties.at(ExtendedHeader)->isEnabled());

        // Changing the current row refills the same labels at once, so the list taken above can go
        // on being used and no events need to be processed in between.
        list->setCurrentRow(1);
        QCOMPARE(labelText(properties, Type), QStringLiteral("ID3 version 2"));
        QCOMPARE(labelText(properties, Version), QStringLiteral("2.4.0"));
        QCOMPARE(labelText(properties, Offset), QStringLiteral("0x0"));
        QCOMPARE(labelText(properties, Location), QStringLiteral("Prepended"));
        QCOMPARE(labelText(properties, ExtendedHeader), QStringLiteral("No"));
    }

    // A save that adds an ID3v1 tag beside the ID3v2 one: the dialog lists both, with the sizes
    // and places they now have in the file.
    void tagsWrittenSinceLoading()
    {
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v24-cbr64-3s.mp3")});
        QCOMPARE(files.size(), 1);
        AudioFile *file = files.first();
        const QString path = file->stream()->name();
        // Taken before the save, to show further down that writing the second tag leaves the audio
        // as it was.
        const QString audioBefore = Oracle::audioMd5(path);
        QVERIFY2(!audioBefore.isEmpty(), qPrintable(Oracle::lastError()));
        // A copy of the options is changed and set again. The assignment replaces the whole list
        // for Mpeg, which is why ID3v2 is named again beside the new ID3v1.
        AudioTaggingOptions options = file->taggingOptions();
        options.writtenTagTypes[AudioStreamType::Mpeg] = {{AudioTagType::Id3v2, WrittenTagUpdateType::Save},
                                                          {AudioTagType::Id3v1, WrittenTagUpdateType::Save}};
        file->setTaggingOptions(options);
        file->saveTag_E(AudioTagType::All);
        // A second program confirms that the tag is in the file, so a failure below lies with the
        // dialog and not with the save.
        QVERIFY2(Oracle::mutagen(path).contains(QStringLiteral("id3v1")), qPrintable(Oracle::lastError()));
        QCOMPARE(Oracle::audioMd5(path), audioBefore);

        FileInfoDialog dialog(selectionOf(files), _window);
        QVERIFY(dialog.isComplete());
        QListWidget *list = dialog.tagListWidget();
        QCOMPARE(listTexts(list), (QStringList{"ID3 version 1", "ID3 version 2"}));
        // The size is read from disk again, after the save: the new tag takes the last 128 bytes
        // of the file as it is now, not as it was loaded.
        QCOMPARE(labelText(dialog.tagPropertyValueLabels(), Offset),
                 QStringLiteral("0x") + QString::number(QFileInfo(path).size() - 128, 16));
    }

    // The files are read again behind a progress dialog; canceled there, the dialog knows it (the
    // command then shows nothing) and lists the tags read at loading.
    void readCanceled()
    {
        // Enough files that the read is still running when the first events are processed.
        QStringList fixtures;
        for (int i = 0; i < 1000; ++i)
            fixtures.append(QStringLiteral("mpeg/id3v24-cbr64-3s.mp3"));
        const QList<AudioFile *> files = load(fixtures);
        QCOMPARE(files.size(), 1000);
        QTimer canceler;
        canceler.setInterval(0);
        // The timer starts before the progress dialog exists. Until then the search finds no child
        // and does nothing; the first timeout with the dialog there rejects it. The dialog's
        // constructor does not return before the read has ended, so there is no other place to
        // cancel from.
        connect(&canceler, &QTimer::timeout, this, [this] {
            for (ProgressDialog *progress : _window->findChildren<ProgressDialog *>())
                progress->reject();
        });
        canceler.start();
        FileInfoDialog dialog(selectionOf(files), _window);
        canceler.stop();
        QVERIFY(!dialog.isComplete());
        QCOMPARE(listTexts(dialog.tagListWidget()), QStringList{"ID3 version 2 (all 1000 files)"});
    }

    // The properties command over two ID3v2.4 MP3s of different lengths and bitrates.
    void twoFilesThroughTheCommand()
    {
        const QList<AudioFile *> files =
            load({QStringLiteral("mpeg/rich-mutagen-v24.mp3"), QStringLiteral("mpeg/id3v24-cbr64-3s.mp3")});
        QCOMPARE(files.size(), 2);
        qint64 size = 0;
        qint64 duration = 0;
        int bitrates = 0;
        for (const AudioFile *file : files) {
            const QJsonObject probe = Oracle::ffprobe(file->stream()->name());
            QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
            const AudioAttributes attributes = attributesOf(file);
            // The totals expected below are summed from our own attributes, so each bitrate is
            // held against ffprobe first.
            QVERIFY(closeTo(attributes.bitrate,
                            probe.value("streams").toArray().first().toObject().value("bit_rate").toString().toInt()));
            size += QFileInfo(file->stream()->name()).size();
            duration += attributes.duration;
            bitrates += attributes.bitrate;
        }
        // With equal bitrates, showing that of a single file would pass for the average.
        QVERIFY(attributesOf(files.at(0)).bitrate != attributesOf(files.at(1)).bitrate);
        selectInTable(files);
        QVERIFY(FileActions::showPropertiesAction()->isEnabled());
        QStringList seen;
        {
            ModalAnswerer answerer;
            // Set up before the action is triggered, since trigger() does not return until the
            // modal dialog is closed. The callback must return an int, which rules out QCOMPARE
            // inside it, so the texts are gathered in seen and compared afterwards.
            answerer.answerExec("FileInfoDialog", 0x0a4e5ed7_msg, [&seen](QDialog *shown) {
                auto *dialog = static_cast<FileInfoDialog *>(shown);
                const QList<QLabel *> &values = dialog->fileInfoValueLabels();
                for (int row : {FileSize, Duration, Bitrate})
                    seen << values.at(row)->text() << (values.at(row)->isEnabled() ? "enabled" : "disabled");
                TestSupport::saveScreenshot(dialog, QStringLiteral("fileinfodialog-files"));
                seen << listTexts(dialog->tagListWidget());
                // Row 1 is ID3v2, the kind both files have; its properties are read after the
                // switch, while the list texts are gathered before it.
                dialog->tagListWidget()->setCurrentRow(1);
                dialog->tabWidget()->setCurrentIndex(1);
                TestSupport::saveScreenshot(dialog, QStringLiteral("fileinfodialog-tags"));
                for (int row : {Type, Version, Offset})
                    seen << dialog->tagPropertyValueLabels().at(row)->text();
                return int(QDialog::Accepted);
            });
            FileActions::showPropertiesAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        // The average is the plain mean of the files, whatever their lengths: 128000 and 64000
        // give 96000. Only the first fixture has an ID3v1 tag, so that kind is counted as 1 out of
        // 2.
        QCOMPARE(seen, (QStringList{"Total: " + UiString::fromSize(size, true).toString(false), "enabled",
                                    "Total: " + UiString::fromDuration(duration, true).toString(false), "enabled",
                                    "Average: " + UiString::fromBitrate(bitrates / 2).toString(false), "enabled",
                                    "ID3 version 1 (1 out of 2 files)", "ID3 version 2 (all 2 files)",
                                    "ID3 version 2", "2.4.0", "0x0"}));
    }

    // Kinds held by some of the files are counted; the same kind in all files says so.
    void kindsOfThreeFiles()
    {
        // The same fixture twice gives two files for each ID3 kind, and the FLAC file a third kind
        // held by one file.
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/rich-mutagen-v24.mp3"),
                                               QStringLiteral("mpeg/rich-mutagen-v24.mp3"),
                                               QStringLiteral("flac/tagged.flac")});
        QCOMPARE(files.size(), 3);
        FileInfoDialog dialog(selectionOf(files), _window);
        const QStringList texts = listTexts(dialog.tagListWidget());
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(0), QStringLiteral("ID3 version 1 (2 out of 3 files)"));
        QCOMPARE(texts.at(1), QStringLiteral("ID3 version 2 (2 out of 3 files)"));
        // Only the count at the end is compared; the name of the FLAC file's kind is left open.
        QVERIFY2(texts.at(2).endsWith(QLatin1String(" (1 out of 3 files)")), qPrintable(texts.at(2)));
        // The file names differ; the sample rates agree.
        QCOMPARE(labelText(dialog.fileInfoValueLabels(), FileName), QStringLiteral("Different"));
        QVERIFY(!dialog.fileInfoValueLabels().at(FileName)->isEnabled());
    }

    // Without tags the list holds one disabled placeholder row, and no property label may keep a
    // value or look active.
    void fileWithoutTags()
    {
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/cbr128.mp3")});
        QCOMPARE(files.size(), 1);
        FileInfoDialog dialog(selectionOf(files), _window);
        QCOMPARE(listTexts(dialog.tagListWidget()), QStringList{"No tags present"});
        QVERIFY(!dialog.tagListWidget()->isEnabled());
        for (QLabel *label : dialog.tagPropertyValueLabels()) {
            QCOMPARE(label->text(), QStringLiteral("<N/A>"));
            QVERIFY(!label->isEnabled());
        }
    }

    // A file whose audio cannot be read gives no value: the rows differ, and the totals and the
    // average are those of the files that could be read.
    void unreadableAudio()
    {
        // The second copy keeps its ID3v2 tag and loses its audio before it is loaded.
        const QString truncated =
            TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v24-cbr64-3s.mp3"), _truncatedDir.path());
        QVERIFY2(!truncated.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
        QFile file(truncated);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The ten bytes are the ID3v2 header: the letters "ID3", two version bytes, one of flags
        // and four of size.
        const QByteArray header = file.read(10);
        file.close();
        QVERIFY(header.startsWith("ID3"));
        // Each size byte carries 7 bits and the size leaves out the header, so 10 is added: the
        // bytes 00 00 02 01 mean 2 * 128 + 1 = 257, and the tag ends at 267. Cutting the file
        // there leaves the whole tag and not one byte of audio.
        const qint64 tagSize = 10 + ((header.at(6) & 0x7f) << 21 | (header.at(7) & 0x7f) << 14
                                     | (header.at(8) & 0x7f) << 7 | (header.at(9) & 0x7f));
        QVERIFY(QFile::resize(truncated, tagSize));
        QList<AudioFile *> files = load({QStringLiteral("mpeg/rich-mutagen-v24.mp3")});
        QCOMPARE(files.size(), 1);
        // Built by hand because load() copies the fixtures whole. The rest of the steps bring the
        // file into the table through the operation queue.
        auto *unreadable = new AudioFile(new FileStream(truncated));
        unreadable->readTag_E(AudioTagType::All, true);
        // Makes sure the file has a combined tag before it goes into the model, even if reading
        // gave none.
        if (!unreadable->tag(AudioTagType::All))
            unreadable->setTag(new AudioTag, AudioTagType::All);
        auto *insert = new ModelInsertOperation(AudioFileSelection(_window->audioFileModel()));
        insert->setAudioFiles({unreadable});
        _window->operationQueue()->apply(insert);
        files << unreadable;
        const AudioAttributes good = attributesOf(files.at(0));
        QVERIFY(good.bitrate > 0);
        QCOMPARE(attributesOf(files.at(1)).bitrate, 0);

        FileInfoDialog dialog(selectionOf(files), _window);
        const QList<QLabel *> &values = dialog.fileInfoValueLabels();
        QCOMPARE(labelText(values, Channels), QStringLiteral("Different"));
        QVERIFY(!values.at(Channels)->isEnabled());
        // The unreadable file must not count as 0: a readable file of 128000 gives an average of
        // 128000, not 64000.
        QCOMPARE(labelText(values, Bitrate), "Average: " + UiString::fromBitrate(good.bitrate).toString(false));
        QVERIFY(values.at(Bitrate)->isEnabled());
        QVERIFY2(labelText(values, Duration).startsWith(QLatin1String("Total: ")), qPrintable(labelText(values, Duration)));
    }
};

} // namespace FileInfoDialogTests

// The class with Q_OBJECT is declared in this source file and not in a header, so the code moc
// makes for it has to be included below.
QUAVERO_TEST_MAIN(FileInfoDialogTests::TestFileInfoDialog)

#include "tst_fileinfodialog.moc"
