// Readers of outside bytes against cut and hostile input: every fixture cut short loads to an
// Exception or to what it still holds, and inputs that state huge sizes, counts or nesting are
// refused without allocating what they state.
#include "support/TestMain.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/XmlUtil.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "support/Fixtures.h"
#include "support/Id3v2TestBytes.h"
#include "support/MemoryUsage.h"
#include "support/TagIoCalls.h"
#include "support/TestFiles.h"
#include "support/AsfTestBytes.h"
#include "support/RiffTestBytes.h"
#include "support/TestCatalogue.h"
#include "support/ThrownException.h"
#include "support/Watchdog.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/PrivateTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownId3v2DataTagItem.h"
#include "tagutil/streamio/AsfObject.h"
#include "tagutil/streamio/AsfUuids.h"
#include "tagutil/streamio/RiffStreamIo.h"
#include "tagutil/streamio/FlacMetadataBlock.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/OggAudioStreamId.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OggStreamIo.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2TagIo.h"
#include "tagutil/tagio/Lyrics3TagIo.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <QtEndian>

#include <vector>

#include <memory>

namespace ReaderHardeningTests {

using namespace TestSupport;

namespace {

// Cuts of a file: every length within the first and last bytes, where headers and tags lie, and
// an even sample of the lengths between them.
QList<int> cutLengths(int size)
{
    constexpr int edge = 400;
    constexpr int interior = 200;
    QList<int> lengths;
    for (int n = 0; n < size; ++n) {
        const bool atEdge = n < edge || n >= size - edge;
        if (atEdge || (n - edge) % qMax(1, (size - 2 * edge) / interior) == 0)
            lengths << n;
    }
    return lengths;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Every tag format as the free-stream code calls it, at the start and at the end of the bytes; the
// ids of the Exceptions they threw.
QList<quint32> readEveryTagFormat(const QByteArray &bytes)
{
    const QList<const ITagIo *> formats{Id3v2TagIo::instance(), Id3v1TagIo::instance(), ApeTagIo::instance(),
                                        Lyrics3TagIo::instance()};
    QList<quint32> refusals;
    for (const ITagIo *format : formats) {
        for (const bool atStart : {true, false}) {
            MemoryStream stream(bytes, QIODevice::ReadOnly);
            try {
                readTagAt_E(format, &stream, atStart ? 0 : bytes.size(), atStart);
            } catch (const Exception &e) {
                refusals.append(e.id());
            }
        }
    }
    return refusals;
}

// An Ogg page as bytes, without a valid checksum (readers do not check it).
QByteArray oggPage(quint8 headerType, quint32 sequence, const QByteArray &lacing, const QByteArray &data = {})
{
    QByteArray page("OggS");
    page += char(0);
    page += char(headerType);
    page += QByteArray(8, char(0xff)); // no packet ends here
    page += littleEndian32(1);
    page += littleEndian32(sequence);
    page += littleEndian32(0);
    page += char(lacing.size());
    return page + lacing + data;
}

// A sparse file of pages of one Vorbis stream whose first packet never ends: each page carries
// 65025 bytes of it (zero bytes, holes in the file), so the file costs no disk.
void writeEndlessOggHeader(const QString &path, int pageCount)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray lacing(255, char(255));
    const qint64 pageSize = 27 + 255 + 255 * 255;
    for (int i = 0; i < pageCount; ++i) {
        QVERIFY(file.seek(i * pageSize));
        const QByteArray data = i == 0 ? QByteArray("\x01vorbis") : QByteArray();
        const QByteArray page = oggPage(i == 0 ? 2 : 1, quint32(i), lacing, data);
        QCOMPARE(file.write(page), qint64(page.size()));
    }
    QVERIFY(file.resize(pageCount * pageSize));
}

enum class Reader { TagFormats, VorbisComment, FlacPicture, FlacBlocks, OggPages, OggStream, Xml };

// An MP3 file of the tag and the audio of a fixture without tags.
QString writeMp3(const QString &folder, const QByteArray &tag)
{
    const QString path = QDir(folder).filePath(QStringLiteral("hostile.mp3"));
    writeFile(path, tag + readFile(Fixtures::path(QStringLiteral("mpeg/cbr128.mp3"))));
    return path;
}

// Containers that hold more chunks or objects than any real file, or nest deeper than allowed.
QByteArray hostileContainer(const QString &kind)
{
    const int many = RiffStreamIo::maximumChunkCount + 1000;
    if (kind == QLatin1String("riff chunks")) {
        QByteArray body = "WAVE" + riffChunk("fmt ", QByteArray(16, '\0'));
        body += riffChunk("abcd", QByteArray()).repeated(many);
        return riffChunk("RIFF", body);
    }
    if (kind == QLatin1String("riff nesting")) {
        QByteArray list = riffChunk("INAM", "x");
        for (int i = 0; i < 20; ++i)
            list = riffContainer("LIST", "INFO", {riffChunk("ICMT", "y"), list});
        return riffContainer("RIFF", "WAVE", {riffChunk("fmt ", QByteArray(16, '\0')), list});
    }
    if (kind == QLatin1String("aiff chunks")) {
        QByteArray body = "AIFF" + QByteArray("abcd\0\0\0\0", 8).repeated(many);
        QByteArray size(4, '\0');
        qToBigEndian(quint32(body.size()), size.data());
        return "FORM" + size + body;
    }
    const QByteArray padding = asfObject(AsfUuids::uuidPadding, QByteArray());
    QByteArray inner = padding.repeated(AsfObject::maximumObjectCount + 1000);
    const QByteArray header = asfObject(AsfUuids::uuidHeader, asfLe(1, 4) + QByteArray("\x01\x02", 2) + inner);
    return header + asfObject(AsfUuids::uuidData, QByteArray(26, '\0'));
}

} // namespace

} // namespace ReaderHardeningTests
Q_DECLARE_METATYPE(ReaderHardeningTests::Reader)
namespace ReaderHardeningTests {

class TestReaderHardening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
        // The texts of the refusals, which a failed load gives as its reason.
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        // A gibibyte above what the program holds now (none under a sanitizer, which reserves
        // terabytes of shadow memory and watches allocations itself).
        MemoryUsage::limitAddressSpace(qint64(1) << 30);
    }

    void cleanupTestCase() { MemoryUsage::restoreAddressSpace(); }

    // Every fixture cut short, loaded as the file collection loads it (all tags, the attributes)
    // and read by every tag format directly.
    void truncatedFixtures_data()
    {
        QTest::addColumn<QString>("name");
        QFile manifest(Fixtures::path(QStringLiteral("MANIFEST.tsv")));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = manifest.readAll().split('\n');
        for (const QByteArray &line : lines.mid(1)) {
            const QString name = QString::fromUtf8(line.split('\t').first());
            if (!name.isEmpty() && !name.startsWith(QLatin1String("source/")))
                QTest::newRow(qPrintable(name)) << name;
        }
    }

    void truncatedFixtures()
    {
        QFETCH(QString, name);
        const QByteArray content = readFile(Fixtures::path(name));
        QVERIFY(!content.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QFileInfo(name).fileName());
        // From the longest cut to the shortest: the file is written once and then cut shorter.
        writeFile(path, content);
        QList<int> lengths = cutLengths(content.size());
        std::reverse(lengths.begin(), lengths.end());
        for (const int length : lengths) {
            const QByteArray cut = content.left(length);
            QVERIFY(QFile::resize(path, length));
            AudioFile file(new FileStream(path));
            try {
                file.readTag_E(AudioTagType::All, true);
            } catch (const Exception &) {
            }
            try {
                file.attributes_E();
            } catch (const Exception &) {
            }
            readEveryTagFormat(cut);
        }
    }

    // Inputs that state far more than they hold. Each must end in an Exception or a result, and
    // no reader may allocate what the input only states: the address space of the test is
    // limited to 1 GiB above what it held at the start.
    void hostileSizes_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("bytes");
        // The id of the Exception thrown or the message logged by the format's reader; 0 where the
        // input ends in a result.
        QTest::addColumn<quint32>("refusal");
        QTest::addColumn<int>("peakMiB");     // the bound of the resident memory's growth

        const QByteArray zeros(64, '\0');
        // ID3v2: a tag size at the sync-safe maximum, a frame size at the 32-bit maximum, and
        // compressed frames that inflate a thousandfold.
        QTest::newRow("ID3v2 tag size") << Reader::TagFormats
                                        << QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + zeros << quint32(0) << 8;
        QTest::newRow("ID3v2.3 frame size")
            << Reader::TagFormats
            << id3Tag(3, QByteArray("TIT2\xff\xff\xff\xff\x00\x00", 10) + zeros) << quint32(0x5987215e_msg) << 8;
        QByteArray bombFrames;
        const int inflatedSize = 64 * 1024 * 1024;
        const QByteArray deflated = qCompress(QByteArray(inflatedSize, '\0'), 9).mid(4);
        for (int i = 0; i < 24; ++i) {
            // 2.4 frame flags: compression and data length indicator.
            bombFrames += id3Frame(4, "PRIV", bigEndianBytes(syncSafe(inflatedSize), 4) + deflated, 0, 0x09);
        }
        QTest::newRow("ID3v2.4 compressed frames") << Reader::TagFormats << id3Tag(4, bombFrames) << quint32(0x3b0b82c9_msg) << 16;

        // APE: a footer that counts four billion items, and an item of four gigabytes.
        const auto apeFooter = [](quint32 size, quint32 count) {
            return QByteArray("APETAGEX") + littleEndian32(2000) + littleEndian32(size) + littleEndian32(count)
                + littleEndian32(0) + QByteArray(8, '\0');
        };
        QTest::newRow("APE item count") << Reader::TagFormats << zeros + apeFooter(32 + 64, 0xFFFFFFFF) << quint32(0) << 8;
        const QByteArray hugeItem = littleEndian32(0xFFFFFFF0) + littleEndian32(0) + "Title" + '\0' + zeros;
        QTest::newRow("APE item size") << Reader::TagFormats
                                       << hugeItem + apeFooter(32 + hugeItem.size(), 1) << quint32(0) << 8;
        QTest::newRow("APE tag size") << Reader::TagFormats << zeros + apeFooter(0xFFFFFFF0, 1) << quint32(0xa2be2725_msg) << 8;

        // Lyrics3 version 2 with the largest size its six digits can state.
        QTest::newRow("Lyrics3 size") << Reader::TagFormats
                                      << QByteArray("LYRICSBEGININD00002") + "11" + "999999LYRICS200" << quint32(0) << 8;

        // Vorbis comments: the vendor string, the comment count and a comment, each at 4 GB.
        QTest::newRow("Vorbis vendor length") << Reader::VorbisComment << littleEndian32(0xFFFFFFFF) + zeros << quint32(0xd9914329_msg) << 8;
        QTest::newRow("Vorbis comment count")
            << Reader::VorbisComment << littleEndian32(0) + littleEndian32(0xFFFFFFFF) + zeros << quint32(0x705355f9_msg) << 8;
        QTest::newRow("Vorbis comment length")
            << Reader::VorbisComment << littleEndian32(0) + littleEndian32(1) + littleEndian32(0xFFFFFFF0) + zeros << quint32(0xd9914329_msg) << 8;

        // FLAC picture bodies with a MIME type and image data of 4 GB.
        QTest::newRow("FLAC picture MIME length")
            << Reader::FlacPicture << bigEndianBytes(3, 4) + bigEndianBytes(0xFFFFFFFF, 4) + zeros << quint32(0xed254e67_msg) << 8;
        QTest::newRow("FLAC picture data length")
            << Reader::FlacPicture
            << bigEndianBytes(3, 4) + bigEndianBytes(0, 4) + bigEndianBytes(0, 4) + QByteArray(16, '\0')
                   + bigEndianBytes(0xFFFFFFF0, 4) + zeros << quint32(0xed254e67_msg) << 8;

        // FLAC: a block of the largest length, and a long run of empty blocks.
        QTest::newRow("FLAC block length")
            << Reader::FlacBlocks << QByteArray("fLaC\x80\xff\xff\xff", 8) + zeros << quint32(0) << 8;
        QByteArray emptyBlocks("fLaC");
        for (int i = 0; i < 100000; ++i)
            emptyBlocks += QByteArray("\x01\x00\x00\x00", 4);
        emptyBlocks += QByteArray("\x81\x00\x00\x00", 4);
        QTest::newRow("FLAC empty blocks") << Reader::FlacBlocks << emptyBlocks << quint32(0x2b94d6e1_msg) << 8;

        // Ogg: a page whose lacing values promise more data than the stream holds, and a header
        // of more empty pages than a stream's header may take.
        QTest::newRow("Ogg page data")
            << Reader::OggPages
            << QByteArray("OggS\x00\x02", 6) + QByteArray(20, '\0') + char(255) + QByteArray(255, char(255)) + zeros << quint32(0xb53a62e5_msg) << 8;
        QByteArray emptyPages = oggPage(2, 0, QByteArray(1, char(255)), QByteArray("\x01vorbis") + QByteArray(248, 0));
        for (int i = 1; i <= OggStreamIo::maxHeaderPages + 10; ++i)
            emptyPages += oggPage(1, quint32(i), QByteArray());
        QTest::newRow("Ogg header pages") << Reader::OggStream << emptyPages << quint32(0x5d2be7c4_msg) << 8;

        // XML: nesting far beyond the limit, and entities that expand a billionfold.
        QTest::newRow("XML nesting") << Reader::Xml << QByteArray("<a>").repeated(200000) << quint32(0x977a6acd_msg) << 8;
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
        laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
        for (int i = 2; i <= 9; ++i) {
            laughs += QStringLiteral("<!ENTITY lol%1 \"").arg(i).toUtf8();
            laughs += QStringLiteral("&lol%1;").arg(i - 1).toUtf8().repeated(10);
            laughs += "\">";
        }
        laughs += "]><lolz>&lol9;</lolz>";
        QTest::newRow("XML entity expansion") << Reader::Xml << laughs << quint32(0x842c6963_msg) << 8;
    }

    void hostileSizes()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, refusal);
        QFETCH(int, peakMiB);
        QObject owner;
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        stream.setName(QDir::temp().filePath(QStringLiteral("quavero-no-such-folder/hostile.flac")));
        const bool peakKnown = MemoryUsage::resetPeak();
        const qint64 before = MemoryUsage::residentBytes();
        QList<quint32> refusals;
        BufferedLogger logger;
        try {
            switch (reader) {
            case Reader::TagFormats:
                refusals = readEveryTagFormat(bytes);
                break;
            case Reader::VorbisComment: {
                VorbisCommentTagIo::instance()->vorbisCommentSize_E(&stream, nullptr);
                stream.seek_E(0);
                std::unique_ptr<AudioTag> tag(VorbisCommentTagIo::instance()->readTag_E(&stream, nullptr, nullptr, nullptr));
                break;
            }
            case Reader::FlacPicture:
                FlacStreamIo::instance()->readPictureBlock_E(&stream, &owner);
                break;
            case Reader::FlacBlocks:
                FlacMetadataBlock::checkFlacHeader_E(&stream);
                FlacMetadataBlock::readFlacMetadataBlocks_E(&stream);
                break;
            case Reader::OggPages: {
                OggPage *page = OggPage::decodePageHeader_E(&stream, &owner);
                page->readPageData_E(&stream);
                OggPage::readLastGranulePos_E(&stream, OggAudioStreamId());
                break;
            }
            case Reader::OggStream:
                OggStreamIo::instance()->readTags_E(&stream, {}, nullptr, &owner);
                break;
            case Reader::Xml:
                XmlUtil::createDocumentFromByteArray_E(bytes, false);
                break;
            }
        } catch (const Exception &e) {
            refusals.append(e.id());
        }
        // The format's reader refused in its own words and nothing else refused: every message
        // thrown or logged is that one. A row without one ends in a result (no tag, or what the
        // bytes hold) and nothing is refused.
        QSet<quint32> logged;
        for (const LogEvent &event : logger.events())
            logged.insert(event.id());
        for (const quint32 id : qAsConst(refusals))
            logged.insert(id);
        QStringList seen;
        for (const quint32 id : qAsConst(logged))
            seen << QString::number(id, 16);
        const QSet<quint32> expected = refusal ? QSet<quint32>{refusal} : QSet<quint32>{};
        QVERIFY2(logged == expected, qPrintable(QStringLiteral("expected %1, refused with: %2")
                                                    .arg(refusal, 0, 16).arg(seen.join(QLatin1Char(' ')))));
        if (peakKnown) {
            const qint64 peak = MemoryUsage::peakResidentBytes() - before;
            QVERIFY2(peak < qint64(peakMiB) * 1024 * 1024,
                     qPrintable(QStringLiteral("peak %1 KiB").arg(peak / 1024)));
        }
    }

    // Large inputs that hold what they state: the readers refuse them at their caps instead of
    // holding them whole, and covers that are gone leave the shared cover set. The peak of the
    // resident memory while each runs stays far below the input.
    void boundedMemory_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<quint32>("refusal"); // logged by the reader; 0 when the input is no file
        QTest::newRow("Ogg header packet that never ends") << "ogg" << quint32(0xa71e39d0_msg);
        QTest::newRow("FLAC metadata of empty blocks") << "flac" << quint32(0x2b94d6e1_msg);
        QTest::newRow("covers made and dropped") << "covers" << quint32(0);
    }

    void boundedMemory()
    {
        QFETCH(QString, input);
        QFETCH(quint32, refusal);
        constexpr qint64 mebibyte = 1024 * 1024;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qint64 inputSize = 0;
        QString path;
        if (input == QLatin1String("ogg")) {
            // 228 MB, more than three times the most a header may hold.
            path = dir.filePath(QStringLiteral("endless.ogg"));
            writeEndlessOggHeader(path, 3500);
        } else if (input == QLatin1String("flac")) {
            // 20 MB of empty block headers (zero bytes: empty STREAMINFO blocks, none the last).
            path = dir.filePath(QStringLiteral("blocks.flac"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("fLaC"), qint64(4));
            QVERIFY(file.resize(4 + 20 * mebibyte));
        }
        if (!path.isEmpty())
            inputSize = QFileInfo(path).size();
        const int cachedBefore = CodedImage::cachedImageCount();

        if (!MemoryUsage::resetPeak())
            QSKIP("the kernel does not let the peak of the resident memory be reset");
        const qint64 before = MemoryUsage::residentBytes();
        BufferedLogger logger;
        if (input == QLatin1String("covers")) {
            // 300 different covers of 1 MiB each, each dropped before the next is made.
            inputSize = 300 * mebibyte;
            for (int i = 0; i < 300; ++i) {
                QByteArray bytes(static_cast<int>(mebibyte), static_cast<char>(i));
                bytes.replace(0, 4, littleEndian32(quint32(i)));
                const CodedImage cover(bytes);
                QCOMPARE(CodedImage::cachedImageCount(), cachedBefore + 1);
            }
        } else {
            // The load gives the reader's refusal as its reason.
            AudioFile file(new FileStream(path));
            QUAVERO_COMPARE_THROWN_REASON(file.readTag_E(AudioTagType::All, true), 0x9977a257_msg, logger, refusal);
            QVERIFY(thrownBy([&] { file.attributes_E(); }).has_value());
        }
        const qint64 peak = MemoryUsage::peakResidentBytes() - before;
        QVERIFY2(peak < 96 * mebibyte && peak < inputSize / 2,
                 qPrintable(QStringLiteral("peak %1 MiB for %2 MiB of input").arg(peak / mebibyte).arg(inputSize / mebibyte)));
        if (refusal)
            QVERIFY(logger.containsId(refusal));
        QCOMPARE(CodedImage::cachedImageCount(), cachedBefore);
    }

    // The covers of loaded files stay shared while the files are open and leave the shared set
    // when the files are gone.
    void coverCacheEmptiesWithTheFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int before = CodedImage::cachedImageCount();
        std::vector<std::unique_ptr<AudioFile>> files;
        for (const char *name : {"mpeg/id3v24.mp3", "flac/tagged.flac", "ogg/vorbis-cover.ogg"}) {
            const QString folder = dir.filePath(QString::number(files.size()));
            QVERIFY(QDir().mkpath(folder));
            const QString path = Fixtures::copy(QString::fromLatin1(name), folder);
            QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
            for (int copy = 0; copy < 2; ++copy) {
                files.push_back(std::make_unique<AudioFile>(new FileStream(path)));
                files.back()->readTag_E(AudioTagType::All, true);
                QVERIFY(files.back()->tag(AudioTagType::All)->tagItemCount(TagItemType::Artwork) > 0);
            }
        }
        QVERIFY(CodedImage::cachedImageCount() > before);
        files.clear();
        QCOMPARE(CodedImage::cachedImageCount(), before);
    }

    // An answer of the size a service call accepts whose one declared entity, referenced a
    // million times, would expand to gigabytes: refused before anything expands.
    void xmlEntityReferences()
    {
        QByteArray answer = "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><r><s c=\"0\"/><d>";
        answer += QByteArray("&e;").repeated(1000000) + "</d></r>";
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(XmlUtil::createDocumentFromByteArray_E(answer), 0x842c6963_msg);
    }

    // Compressed frames that each inflate within the frame limit but together to gigabytes: those
    // beyond the cap per tag stay compressed, and the tag loads with the rest.
    void inflationCapPerTag()
    {
        constexpr int frameCount = 2000;
        constexpr int inflatedSize = 1024 * 1024;
        const QByteArray owner("owner\0", 6);
        const QByteArray frame = id3Frame(4, "PRIV",
                                          bigEndianBytes(syncSafe(inflatedSize), 4)
                                              + qCompress(owner + QByteArray(inflatedSize - 6, 'x'), 9).mid(4),
                                          0, 0x09);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = writeMp3(dir.path(), id3Tag(4, frame.repeated(frameCount)));
        BufferedLogger logger;
        AudioFile file(new FileStream(path));
        file.readTag_E(AudioTagType::Id3v2, false); // equal frames kept, as different ones would be
        const AudioTag *tag = file.tag(AudioTagType::Id3v2);
        QVERIFY(tag);
        const int inflated = tag->tagItemCount(TagItemType::Private);
        QCOMPARE(qint64(inflated), Id3v2TagIo::maximumInflatedTagSize / inflatedSize);
        QCOMPARE(tag->tagItemCount(TagItemType::UnknownId3v2Data), frameCount - inflated);
        const auto *last = static_cast<const PrivateTagItem *>(tag->tagItem(TagItemType::Private, inflated - 1));
        QCOMPARE(last->owner(), QStringLiteral("owner"));
        QCOMPARE(last->data().size(), inflatedSize - owner.size());
        const auto *kept = static_cast<const UnknownId3v2DataTagItem *>(tag->tagItem(TagItemType::UnknownId3v2Data, 0));
        QVERIFY(kept->flags().compression);
        QVERIFY(logger.containsId(0x6e9401e0_msg));
    }

    // A tag of one and a half million equal frames keeps one of each, in time linear in their
    // number: each removed item once moved the list and searched the tag's children, which took a
    // quarter of an hour (the watchdog allows twenty times what the load takes on a busy machine).
    void equalFramesInBulk()
    {
        constexpr int frameCount = 1500000;
        const Watchdog watchdog("loading a tag of equal frames", 300);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray frame = id3Frame(3, "TIT2", QByteArray("\0a", 2));
        const QByteArray other = id3Frame(3, "TALB", QByteArray("\0b", 2));
        const QString path = writeMp3(dir.path(), id3Tag(3, frame.repeated(frameCount / 2) + other
                                                              + frame.repeated(frameCount / 2) + other));
        AudioFile file(new FileStream(path));
        file.readTag_E(AudioTagType::All, true);
        for (const AudioTagType type : {AudioTagType::Id3v2, AudioTagType::All}) {
            const AudioTag *tag = file.tag(type);
            QVERIFY(tag);
            QCOMPARE(tag->tagStrings(TagItemType::Title), QStringList{QStringLiteral("a")});
            QCOMPARE(tag->tagStrings(TagItemType::Album), QStringList{QStringLiteral("b")});
        }
        QCOMPARE(file.tag(AudioTagType::Id3v2)->tagItems().first()->type(), TagItemType::Title);
    }

    // A tag of more different items than any real tag: merging tags would compare them with
    // each other for hours, and the file is refused instead.
    void tooManyItems()
    {
        QByteArray frames;
        for (int i = 0; i <= AudioStream::maximumTagItemCount; ++i)
            frames += id3Frame(3, "TIT2", '\0' + QByteArray::number(i));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = writeMp3(dir.path(), id3Tag(3, frames));
        BufferedLogger logger;
        AudioFile file(new FileStream(path));
        QVERIFY(thrownBy([&] { file.readTag_E(AudioTagType::All, true); }).has_value());
        QVERIFY(logger.containsId(0x8e6a4e5a_msg));
        QVERIFY(!file.tag(AudioTagType::All));
    }

    // Containers of more chunks or objects than the caps, and RIFF lists nested deeper than the
    // limit (whose chunks read so far must all go with the failed read: a leak shows under the
    // sanitizer build).
    void hostileContainers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<quint32>("refusal");
        QTest::newRow("RIFF chunks") << "riff chunks" << "wav" << quint32(0x31643aed_msg);
        QTest::newRow("RIFF lists nested 20 deep") << "riff nesting" << "wav" << quint32(0x5c417b2b_msg);
        QTest::newRow("AIFF chunks") << "aiff chunks" << "aiff" << quint32(0xac7e0215_msg);
        QTest::newRow("ASF objects") << "asf objects" << "wma" << quint32(0x48596f43_msg);
    }

    void hostileContainers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, suffix);
        QFETCH(quint32, refusal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("hostile.") + suffix);
        writeFile(path, hostileContainer(kind));
        BufferedLogger logger;
        AudioFile file(new FileStream(path));
        // The load gives the reader's refusal as its reason.
        QUAVERO_COMPARE_THROWN_REASON(file.readTag_E(AudioTagType::All, true), 0x9977a257_msg, logger, refusal);
        QVERIFY(thrownBy([&] { file.attributes_E(); }).has_value());
    }

    // A folder whose images hold more than the cap together gives its smaller images as covers
    // and leaves out the largest, each with a warning.
    void folderCoverCap()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString audio = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
        QVERIFY2(!audio.isEmpty(), qPrintable(Fixtures::lastError()));
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::red);
        constexpr qint64 mebibyte = 1024 * 1024;
        // 4, 8, ... 32 MiB: 144 MiB in all; without the three largest, 60 MiB.
        for (int i = 1; i <= 8; ++i) {
            const QString name = dir.filePath(QStringLiteral("cover%1.png").arg(i));
            QVERIFY(pixel.save(name, "PNG"));
            QFile file(name);
            QVERIFY(file.resize(i * 4 * mebibyte)); // sparse: no disk taken
        }
        BufferedLogger logger;
        AudioFile file(new FileStream(audio));
        file.readTag_E(AudioTagType::All, true);
        QStringList links;
        qint64 bytes = 0;
        for (const TagItem *item : file.tag(AudioTagType::All)->tagItems(TagItemType::Artwork)) {
            const auto *cover = static_cast<const ArtworkTagItem *>(item);
            links << cover->link();
            bytes += cover->image().data().size();
        }
        QCOMPARE(links, (QStringList{"cover1.png", "cover2.png", "cover3.png", "cover4.png", "cover5.png"}));
        QCOMPARE(bytes, 60 * mebibyte);
        int warnings = 0;
        for (const LogEvent &event : logger.events())
            warnings += event.id() == 0xb3d42533_msg ? 1 : 0;
        QCOMPARE(warnings, 3);
    }

private:
    static quint32 syncSafe(quint32 value) { return Id3v2TagIo::toSyncSafeInteger_E(value); }

};

} // namespace ReaderHardeningTests

QUAVERO_TEST_GUILESS_MAIN(ReaderHardeningTests::TestReaderHardening)
#include "tst_readerhardening.moc"
