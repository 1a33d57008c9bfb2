// A save describes a tag change as edits of the old file: the file's own bytes stay where they are
// (base pieces at their own offset) wherever the layout allows, and new bytes stand only where the
// tag changed. Each row saves a title 20 characters longer than the one before, as a user renaming
// a track does, through an edit record over the file, checks the pieces, commits them and asks the
// independent readers: the audio decodes the same and every other tag reads as before.
#include "support/TestMain.h"

#include "coreutil/EditStream.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"
#include "tagutil/streamio/ChangedBytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

namespace SaveEditsTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

const QString firstTitle = QStringLiteral("Renamed");
// Twenty characters longer, as a user who names the track more fully.
const QString secondTitle = firstTitle + QStringLiteral(" (twenty more chars)");

// Loads the stream, sets the title and saves; the stream stays the caller's.
void saveTitle_E(IoStream *stream, const QString &title)
{
    AudioStream audio(stream);
    // The stream goes back to the caller however this ends.
    const auto release = qScopeGuard([stream] { stream->setParent(nullptr); });
    AudioTaggingOptions options = audio.taggingOptions();
    options.updateTaggingDate = false;
    audio.setTaggingOptions(options);
    audio.readTag_E(AudioTagType::All, true);
    AudioTag *tag = audio.tag(AudioTagType::All);
    QVERIFY(tag);
    QVERIFY(tag->setTagValue(TagItemType::Title, title, 0) >= 0);
    audio.saveTag_E(AudioTagType::All);
}

struct PieceSums
{
    qint64 added = 0;
    qint64 zeros = 0;
    qint64 base = 0;
    // Base bytes that no longer stand at their own offset.
    qint64 moved = 0;
};

PieceSums sums(const EditStream &edits)
{
    PieceSums result;
    qint64 start = 0;
    for (const EditStream::Piece &piece : edits.pieces()) {
        switch (piece.kind) {
        case EditStream::PieceKind::Added:
            result.added += piece.length;
            break;
        case EditStream::PieceKind::Zero:
            result.zeros += piece.length;
            break;
        case EditStream::PieceKind::Base:
            result.base += piece.length;
            if (piece.source != start)
                result.moved += piece.length;
            break;
        }
        start += piece.length;
    }
    return result;
}

// Bytes that differ from their neighbours, so that a piece from a wrong offset shows.
QByteArray patterned(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) % 251);
    return bytes;
}

// The bytes at offset of the pattern with the bytes at the given places inverted.
QByteArray changedAt(int offset, int count, std::initializer_list<int> places)
{
    QByteArray bytes = patterned(offset + count).mid(offset);
    for (int place : places)
        bytes[place] = char(~bytes.at(place));
    return bytes;
}

// Every tag mutagen reads, the title left out (its key differs by format).
QJsonObject tagsBesideTitle(const QString &path, const QString &title)
{
    const QJsonObject dump = Oracle::mutagen(path);
    QJsonObject tags = dump[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    for (const QString &key : tags.keys()) {
        const QByteArray value = QJsonDocument(QJsonArray{tags.value(key)}).toJson(QJsonDocument::Compact);
        if (value.contains(title.toUtf8()))
            tags.remove(key);
    }
    return tags;
}

} // namespace

class TestSaveEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError())); }

    // What the writers lay out again goes through these: only the runs that differ become new
    // bytes, the rest stays the file's own at its own offset, and the content is what was written.
    void changedBytes_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("added");
        QTest::addColumn<qint64>("moved");
        const QByteArray base = patterned(4096);
        QTest::newRow("the same bytes") << false << 100 << 500 << base.mid(100, 500) << qint64(0) << qint64(0);
        QTest::newRow("one byte") << false << 100 << 500 << changedAt(100, 500, {300}) << qint64(1) << qint64(0);
        QTest::newRow("two bytes close, one run") << false << 100 << 500 << changedAt(100, 500, {300, 310})
                                                  << qint64(11) << qint64(0);
        // Each run becomes a write of its own: a tagging time a hundred bytes before the title goes
        // with it.
        QTest::newRow("two bytes 100 apart, one run") << false << 100 << 500 << changedAt(100, 500, {200, 300})
                                                      << qint64(101) << qint64(0);
        QTest::newRow("two bytes apart, two runs") << false << 100 << 500 << changedAt(100, 500, {0, 400})
                                                   << qint64(2) << qint64(0);
        QTest::newRow("the last byte") << false << 0 << 4096 << changedAt(0, 4096, {4095}) << qint64(1) << qint64(0);
        QTest::newRow("on past the end") << false << 4000 << 96 << base.mid(4000) + QByteArray(40, 'x') << qint64(40)
                                         << qint64(0);
        QTest::newRow("replaced, same size") << true << 1000 << 200 << changedAt(1000, 200, {50}) << qint64(1)
                                             << qint64(0);
        // An end that reads the same is written again rather than moved: nothing follows it.
        QTest::newRow("grown at the end") << true << 3996 << 100
                                          << base.mid(3996, 50) + QByteArray(20, 'x') + base.mid(4046, 50)
                                          << qint64(70) << qint64(0);
        QTest::newRow("grown in the middle") << true << 1000 << 100
                                             << base.mid(1000, 50) + QByteArray(20, 'x') + base.mid(1050, 50)
                                             << qint64(20) << qint64(4096 - 1050);
        QTest::newRow("shrunk in the middle") << true << 1000 << 100 << base.mid(1000, 40) + base.mid(1050, 50)
                                              << qint64(0) << qint64(4096 - 1050);
    }

    void changedBytes()
    {
        QFETCH(bool, replace);
        QFETCH(int, offset);
        QFETCH(int, count);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, added);
        QFETCH(qint64, moved);
        const QByteArray base = patterned(4096);
        MemoryStream memory(base, QIODevice::ReadOnly);
        EditStream edits(&memory);
        edits.seek_E(offset);
        if (replace)
            replaceChangedBytes_E(&edits, count, bytes);
        else
            writeChangedBytes_E(&edits, bytes);
        QCOMPARE(edits.device()->pos(), qint64(offset + bytes.size()));
        const QByteArray expected = base.left(offset) + bytes + base.mid(offset + count);
        edits.seek_E(0);
        QCOMPARE(edits.read_E(edits.size()), expected);
        const PieceSums sum = sums(edits);
        QCOMPARE(sum.added + sum.zeros, added);
        QCOMPARE(sum.moved, moved);
    }

    // A replace given the old bytes as the caller holds them (a tag's, kept for its undo) compares
    // with those: it reads nothing of the stream, and makes what a replace that reads them makes.
    void replaceOverKnownOld_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray base = patterned(4096);
        QTest::newRow("same size") << 1000 << 200 << changedAt(1000, 200, {50});
        QTest::newRow("grown at the end") << 3996 << 100
                                          << base.mid(3996, 50) + QByteArray(20, 'x') + base.mid(4046, 50);
        QTest::newRow("grown in the middle") << 1000 << 100
                                             << base.mid(1000, 50) + QByteArray(20, 'x') + base.mid(1050, 50);
        QTest::newRow("shrunk in the middle") << 1000 << 100 << base.mid(1000, 40) + base.mid(1050, 50);
    }

    void replaceOverKnownOld()
    {
        QFETCH(int, offset);
        QFETCH(int, count);
        QFETCH(QByteArray, bytes);
        const QByteArray base = patterned(4096);
        MemoryStream memory(base, QIODevice::ReadOnly);
        EditStream read(&memory);
        read.seek_E(offset);
        replaceChangedBytes_E(&read, count, bytes);
        EditStream known(&memory);
        known.seek_E(offset);
        // A base that cannot be read: a replace that read it would fail.
        memory.device()->close();
        replaceChangedBytes_E(&known, count, bytes, base.mid(offset, count));
        QCOMPARE(known.device()->pos(), qint64(offset + bytes.size()));
        memory.open_E(QIODevice::ReadOnly);
        known.seek_E(0);
        QCOMPARE(known.read_E(known.size()), base.left(offset) + bytes + base.mid(offset + count));
        const PieceSums ofRead = sums(read);
        const PieceSums ofKnown = sums(known);
        QCOMPARE(ofKnown.added + ofKnown.zeros, ofRead.added + ofRead.zeros);
        QCOMPARE(ofKnown.moved, ofRead.moved);
    }

    void secondSave_data()
    {
        QTest::addColumn<QString>("fixture");
        // The most new bytes the edit record may hold for the second save.
        QTest::addColumn<int>("newBytes");
        // Whether every byte of the old file stays at its own offset (else it may shift as a whole).
        QTest::addColumn<bool>("inPlace");
        // About the tag's own bytes: the headers, sizes and items that did change.
        QTest::newRow("WAVE, INFO before data") << "riff/info.wav" << 384 << true;
        QTest::newRow("WAVE, INFO last") << "riff/info-after-data.wav" << 192 << true;
        QTest::newRow("AIFF, ID3 chunk") << "aiff/id3.aiff" << 256 << true;
        QTest::newRow("AIFF, text chunks") << "aiff/text.aiff" << 384 << true;
        QTest::newRow("MP3, ID3v2 and ID3v1") << "mpeg/id3v1-mutagen.mp3" << 256 << true;
        QTest::newRow("MP3 with a cover") << "artwork/one-cover.mp3" << 256 << true;
        QTest::newRow("True Audio, APE") << "truaudio/tagged.tta" << 256 << true;
        QTest::newRow("WavPack, APE") << "wavpack/tagged.wv" << 256 << true;
        QTest::newRow("MusePack, APE") << "musepack/tagged.mpc" << 256 << true;
        // The first save padded the comment packet: the header pages keep their length.
        QTest::newRow("Vorbis") << "ogg/vorbis.ogg" << 256 << true;
        QTest::newRow("Vorbis by ffmpeg") << "ogg/ffmpeg.ogg" << 256 << true;
        QTest::newRow("Vorbis with cover") << "ogg/vorbis-cover.ogg" << 256 << true;
        QTest::newRow("Speex") << "speex/tagged.spx" << 256 << true;
        QTest::newRow("Opus") << "opus/tagged.opus" << 256 << true;
        QTest::newRow("Opus with covers") << "opus/rich.opus" << 256 << true;
        QTest::newRow("FLAC in Ogg") << "flac/ogg-flac.oga" << 384 << true;
        // The first save left the padding that was over (50 bytes), less than the growth: the
        // header takes the preferred padding and the data object moves.
        QTest::newRow("WMA") << "asf/wma2.wma" << 4096 << false;
        QTest::newRow("WMA by mutagen") << "asf/mutagen.wma" << 1024 << true;
        QTest::newRow("MP4, moov last") << "mp4/aac.m4a" << 256 << true;
        QTest::newRow("MP4, moov first") << "mp4/faststart.m4a" << 256 << true;
        QTest::newRow("MP4 by mutagen") << "mp4/mutagen.m4a" << 256 << true;
    }

    void secondSave()
    {
        QFETCH(QString, fixture);
        QFETCH(int, newBytes);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString path = Fixtures::copy(fixture, dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));

        // The first save lays the tag out as we write it (padding included).
        {
            FileStream file(path);
            saveTitle_E(&file, firstTitle);
            if (QTest::currentTestFailed())
                return;
        }
        const QString md5 = Oracle::audioMd5(path);
        QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
        const QJsonObject others = tagsBesideTitle(path, firstTitle);

        saveThroughEdits(path, fixture, newBytes, inPlace, md5, &others);
    }

    // A comment that a tagger left padded takes the new title in that padding at the first save.
    void firstSaveUsesPadding_data()
    {
        QTest::addColumn<QString>("fixture");
        // The first save lays the comment out in its own order, so more of it may be new than the
        // title: at most the comment's size, while no byte behind it moves.
        QTest::addColumn<int>("newBytes");
        QTest::newRow("Vorbis padded by mutagen") << "ogg/vorbis-cover.ogg" << 1024;
        QTest::newRow("Vorbis with covers padded by mutagen") << "ogg/rich.oga" << 2048;
    }

    void firstSaveUsesPadding()
    {
        QFETCH(QString, fixture);
        QFETCH(int, newBytes);
        QTemporaryDir dir;
        const QString path = Fixtures::copy(fixture, dir.path());
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        const QString md5 = Oracle::audioMd5(path);
        QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

        saveThroughEdits(path, fixture, newBytes, true, md5, nullptr);
    }

private:
    // Saves the second title through an edit record over the file and checks the record: at most
    // newBytes new bytes, the rest the file's own, each at its own offset when inPlace. Then commits
    // it and asks the independent readers: the audio decodes as before (md5), the title is the new
    // one and every other tag reads as before (unless others is null: a first save writes the names
    // and fields in its own form).
    static void saveThroughEdits(const QString &path, const QString &fixture, int newBytes, bool inPlace,
                                 const QString &md5, const QJsonObject *others)
    {
        FileStream file(path);
        file.open_E(QIODevice::ReadWrite);
        EditStream edits(&file);
        saveTitle_E(&edits, secondTitle);
        if (QTest::currentTestFailed())
            return;
        const PieceSums sum = sums(edits);
        const QString summary = QStringLiteral("%1 new bytes, %2 zero bytes, %3 base bytes of %4 (%5 moved), %6 pieces")
                                    .arg(sum.added).arg(sum.zeros).arg(sum.base).arg(edits.baseSize()).arg(sum.moved)
                                    .arg(edits.pieces().size());
        qInfo("%s: %s", qPrintable(fixture), qPrintable(summary));
        QVERIFY2(sum.added + sum.zeros <= newBytes, qPrintable(summary));
        if (inPlace)
            QVERIFY2(sum.moved == 0, qPrintable(summary));
        // What the file held beside the tag is still the file's own bytes.
        QVERIFY2(sum.base >= edits.baseSize() - newBytes, qPrintable(summary));

        if (!edits.device()->isOpen())
            edits.device()->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        FileCommit::commit_E(edits, file);
        file.device()->close();

        QCOMPARE(Oracle::audioMd5(path), md5);
        const QJsonObject after = tagsBesideTitle(path, secondTitle);
        if (others)
            QVERIFY2(after == *others, qPrintable(QJsonDocument(after).toJson(QJsonDocument::Compact) + " against "
                                                  + QJsonDocument(*others).toJson(QJsonDocument::Compact)));
        // mutagen reads the new title: its field was left out above.
        QVERIFY(after.size() < Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("tags")]
                                   .toObject().size());
        const QJsonObject ffprobe = Oracle::ffprobe(path);
        QVERIFY2(QJsonDocument(ffprobe).toJson().contains(secondTitle.toUtf8()), qPrintable(Oracle::lastError()));
    }
};

} // namespace SaveEditsTests

QUAVERO_TEST_GUILESS_MAIN(SaveEditsTests::TestSaveEdits)
#include "tst_saveedits.moc"
