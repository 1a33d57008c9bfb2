// Readers of outside bytes against cut and hostile input: every fixture cut short loads to an
// Exception or to what it still holds, and inputs that state huge sizes, counts or nesting are
// refused without allocating what they state.
#include "support/TestMain.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/XmlUtil.h"
#include "support/Fixtures.h"
#include "support/Id3v2TestBytes.h"
#include "support/TagIoCalls.h"
#include "support/TestFiles.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/FlacMetadataBlock.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/OggAudioStreamId.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2TagIo.h"
#include "tagutil/tagio/Lyrics3TagIo.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define QUAVERO_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUAVERO_ADDRESS_SANITIZER
#endif
#endif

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

// Every tag format as the free-stream code calls it, at the start and at the end of the bytes.
void readEveryTagFormat(const QByteArray &bytes)
{
    const QList<const ITagIo *> formats{Id3v2TagIo::instance(), Id3v1TagIo::instance(), ApeTagIo::instance(),
                                        Lyrics3TagIo::instance()};
    for (const ITagIo *format : formats) {
        for (const bool atStart : {true, false}) {
            MemoryStream stream(bytes, QIODevice::ReadOnly);
            try {
                readTagAt_E(format, &stream, atStart ? 0 : bytes.size(), atStart);
            } catch (const Exception &) {
            }
        }
    }
}

enum class Reader { TagFormats, VorbisComment, FlacPicture, FlacBlocks, OggPages, Xml };

} // namespace

Q_DECLARE_METATYPE(Reader)

class TestReaderHardening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
#ifndef QUAVERO_ADDRESS_SANITIZER
        // The sanitizer reserves terabytes of shadow memory and watches allocations itself.
        limitAddressSpace();
#endif
    }

    void cleanupTestCase()
    {
        if (_limited)
            setrlimit(RLIMIT_AS, &_oldLimit);
    }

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
        for (const int length : cutLengths(content.size())) {
            const QByteArray cut = content.left(length);
            writeFile(path, cut);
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

        const QByteArray zeros(64, '\0');
        // ID3v2: a tag size at the sync-safe maximum, a frame size at the 32-bit maximum, and
        // compressed frames that inflate a thousandfold.
        QTest::newRow("ID3v2 tag size") << Reader::TagFormats
                                        << QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + zeros;
        QTest::newRow("ID3v2.3 frame size")
            << Reader::TagFormats
            << id3Tag(3, QByteArray("TIT2\xff\xff\xff\xff\x00\x00", 10) + zeros);
        QByteArray bombFrames;
        const int inflatedSize = 64 * 1024 * 1024;
        const QByteArray deflated = qCompress(QByteArray(inflatedSize, '\0'), 9).mid(4);
        for (int i = 0; i < 24; ++i) {
            // 2.4 frame flags: compression and data length indicator.
            bombFrames += id3Frame(4, "PRIV", bigEndianBytes(syncSafe(inflatedSize), 4) + deflated, 0, 0x09);
        }
        QTest::newRow("ID3v2.4 compressed frames") << Reader::TagFormats << id3Tag(4, bombFrames);

        // APE: a footer that counts four billion items, and an item of four gigabytes.
        const auto apeFooter = [](quint32 size, quint32 count) {
            return QByteArray("APETAGEX") + littleEndian32(2000) + littleEndian32(size) + littleEndian32(count)
                + littleEndian32(0) + QByteArray(8, '\0');
        };
        QTest::newRow("APE item count") << Reader::TagFormats << zeros + apeFooter(32 + 64, 0xFFFFFFFF);
        const QByteArray hugeItem = littleEndian32(0xFFFFFFF0) + littleEndian32(0) + "Title" + '\0' + zeros;
        QTest::newRow("APE item size") << Reader::TagFormats
                                       << hugeItem + apeFooter(32 + hugeItem.size(), 1);
        QTest::newRow("APE tag size") << Reader::TagFormats << zeros + apeFooter(0xFFFFFFF0, 1);

        // Lyrics3 version 2 with the largest size its six digits can state.
        QTest::newRow("Lyrics3 size") << Reader::TagFormats
                                      << QByteArray("LYRICSBEGININD00002") + "11" + "999999LYRICS200";

        // Vorbis comments: the vendor string, the comment count and a comment, each at 4 GB.
        QTest::newRow("Vorbis vendor length") << Reader::VorbisComment << littleEndian32(0xFFFFFFFF) + zeros;
        QTest::newRow("Vorbis comment count")
            << Reader::VorbisComment << littleEndian32(0) + littleEndian32(0xFFFFFFFF) + zeros;
        QTest::newRow("Vorbis comment length")
            << Reader::VorbisComment << littleEndian32(0) + littleEndian32(1) + littleEndian32(0xFFFFFFF0) + zeros;

        // FLAC picture bodies with a MIME type and image data of 4 GB.
        QTest::newRow("FLAC picture MIME length")
            << Reader::FlacPicture << bigEndianBytes(3, 4) + bigEndianBytes(0xFFFFFFFF, 4) + zeros;
        QTest::newRow("FLAC picture data length")
            << Reader::FlacPicture
            << bigEndianBytes(3, 4) + bigEndianBytes(0, 4) + bigEndianBytes(0, 4) + QByteArray(16, '\0')
                   + bigEndianBytes(0xFFFFFFF0, 4) + zeros;

        // FLAC: a block of the largest length, and a long run of empty blocks.
        QTest::newRow("FLAC block length")
            << Reader::FlacBlocks << QByteArray("fLaC\x80\xff\xff\xff", 8) + zeros;
        QByteArray emptyBlocks("fLaC");
        for (int i = 0; i < 100000; ++i)
            emptyBlocks += QByteArray("\x01\x00\x00\x00", 4);
        emptyBlocks += QByteArray("\x81\x00\x00\x00", 4);
        QTest::newRow("FLAC empty blocks") << Reader::FlacBlocks << emptyBlocks;

        // Ogg: a page whose lacing values promise more data than the stream holds.
        QTest::newRow("Ogg page data")
            << Reader::OggPages
            << QByteArray("OggS\x00\x02", 6) + QByteArray(20, '\0') + char(255) + QByteArray(255, char(255)) + zeros;

        // XML: nesting far beyond the limit, and entities that expand a billionfold.
        QTest::newRow("XML nesting") << Reader::Xml << QByteArray("<a>").repeated(200000);
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
        laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
        for (int i = 2; i <= 9; ++i) {
            laughs += QStringLiteral("<!ENTITY lol%1 \"").arg(i).toUtf8();
            laughs += QStringLiteral("&lol%1;").arg(i - 1).toUtf8().repeated(10);
            laughs += "\">";
        }
        laughs += "]><lolz>&lol9;</lolz>";
        QTest::newRow("XML entity expansion") << Reader::Xml << laughs;
    }

    void hostileSizes()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, bytes);
        QObject owner;
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        stream.setName(QDir::temp().filePath(QStringLiteral("quavero-no-such-folder/hostile.flac")));
        try {
            switch (reader) {
            case Reader::TagFormats:
                readEveryTagFormat(bytes);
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
            case Reader::Xml:
                XmlUtil::createDocumentFromByteArray_E(bytes, false);
                break;
            }
        } catch (const Exception &) {
            // Refused: the sound answer.
        }
    }

private:
    static quint32 syncSafe(quint32 value) { return Id3v2TagIo::toSyncSafeInteger_E(value); }

    void limitAddressSpace()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &_oldLimit) != 0)
            return;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("VmSize:"))
                continue;
            const rlim_t held = rlim_t(line.mid(7).trimmed().split(' ').first().toLongLong()) * 1024;
            rlimit limit = _oldLimit;
            limit.rlim_cur = held + (rlim_t(1) << 30);
            if (_oldLimit.rlim_cur == RLIM_INFINITY || limit.rlim_cur < _oldLimit.rlim_cur)
                _limited = setrlimit(RLIMIT_AS, &limit) == 0;
        }
    }

    rlimit _oldLimit{};
    bool _limited = false;
};

QUAVERO_TEST_GUILESS_MAIN(TestReaderHardening)
#include "tst_readerhardening.moc"
