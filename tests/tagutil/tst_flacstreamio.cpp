// Native FLAC tags and stream information through FlacStreamIo: reading the comment and picture
// blocks, writing them back in place with the padding rule, deleting them, the blocks that stay,
// and the audio properties; checked on hand-built files and on files made and read by flac,
// metaflac, ffprobe and mutagen.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "guiutil/CodedImage.h"
#include "support/ExternalTool.h"
#include "support/Fixtures.h"
#include "support/FlacTestBytes.h"
#include "support/Oracle.h"
#include "support/TagItemValues.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/FlacMetadataBlock.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace FlacStreamIoTests {

using namespace TestSupport;

namespace {

const QByteArray audioBytes = flacFrames(20);

QList<int> blockTypes(const QByteArray &file)
{
    MemoryStream stream(file, QIODevice::ReadOnly);
    FlacMetadataBlock::checkFlacHeader_E(&stream);
    QList<int> types;
    for (const auto &block : FlacMetadataBlock::readFlacMetadataBlocks_E(&stream))
        types.append(block->type);
    return types;
}

// The body of the index-th block of a native FLAC file in memory.
QByteArray blockBody(const QByteArray &file, int index)
{
    MemoryStream stream(file, QIODevice::ReadOnly);
    FlacMetadataBlock::checkFlacHeader_E(&stream);
    return FlacMetadataBlock::readFlacMetadataBlocks_E(&stream).at(std::size_t(index))->body;
}

QByteArray titleField(int length)
{
    return "TITLE=" + QByteArray(length, 'x');
}

// "fLaC", STREAMINFO, the given blocks, then the audio bytes.
QByteArray flacFile(const QList<QPair<int, QByteArray>> &blocks, const QByteArray &streamInfo = flacStreamInfoBody())
{
    QByteArray file = "fLaC" + flacBlock(0, blocks.isEmpty(), streamInfo);
    for (int i = 0; i < blocks.size(); ++i)
        file += flacBlock(blocks.at(i).first, i + 1 == blocks.size(), blocks.at(i).second);
    return file + audioBytes;
}

QByteArray jpegBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 10));
    return CodedImage(image, QStringLiteral("JPEG"), -1).data();
}

std::unique_ptr<AudioTag> tagWith(const QList<QPair<TagItemType, QVariant>> &values)
{
    auto tag = std::make_unique<AudioTag>();
    for (const auto &value : values)
        tag->appendTagItem(tagItem(value.first, value.second));
    return tag;
}

AudioTaggingOptions paddingOptions(int preferred, int maximum)
{
    AudioTaggingOptions options;
    options.flac.preferredPaddingSize = preferred;
    options.flac.maximumPaddingSize = maximum;
    return options;
}

QStringList metaflacBlockTypes(const QString &path)
{
    bool ok = false;
    const QByteArray list = runTool(QStringLiteral("metaflac"), {QStringLiteral("--list"), path}, &ok);
    // The first "type:" line after each block heading; a picture has a type line of its own, and
    // application data is printed without a line break after it.
    QStringList order;
    bool heading = false;
    for (const QByteArray &line : list.split('\n')) {
        if (line.contains("METADATA block #"))
            heading = true;
        else if (heading && line.startsWith("  type: "))
            order.append(QString::fromLatin1(line.mid(8).split(' ').first()));
        heading = heading && !line.startsWith("  type: ");
    }
    return order;
}

bool flacTestPasses(const QString &path)
{
    return Oracle::run(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), path}).ok();
}

void writeTo(const QString &path, const AudioTag *tag, const AudioTaggingOptions *options = nullptr,
             qint64 start = 0)
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadWrite);
    stream.seek_E(start);
    FlacStreamIo::instance()->writeTags_E(&stream, tag, {}, options);
}

} // namespace

class TestFlacStreamIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registeredAsItsStreamIo();
    void readsTagsOfMetaflac();
    void paddingRule_data();
    void paddingRule();
    void deleteFreesCommentAndPadding();
    void writesInPlaceForMetaflac();
    void blockOrder();
    void commentOptions_data();
    void commentOptions();
    void emptyCommentIsNoTag();
    void otherTagTypesAreLeftAlone();
    void undecodableBlocksStay_data();
    void undecodableBlocksStay();
    void blockKeptExactlyWhenUnread_data();
    void blockKeptExactlyWhenUnread();
    void pictureBlockReadsAsItsBody_data();
    void pictureBlockReadsAsItsBody();
    void coverThatCannotBeEncodedFailsTheSave();
    void id3v2TagInFront();
    void lyingLastBlockLength_data();
    void lyingLastBlockLength();
    void streamCutFromALongerOne_data();
    void streamCutFromALongerOne();
    void streamInfo_data();
    void streamInfo();
    void attributesAgreeWithFfprobe();

private:
    QTemporaryDir _dir;
};

void TestFlacStreamIo::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
}

void TestFlacStreamIo::registeredAsItsStreamIo()
{
    QCOMPARE(StreamIoRegistry::streamIo(QStringLiteral("FlacStreamIo")),
             static_cast<IAudioStreamIo *>(FlacStreamIo::instance()));
    QCOMPARE(FlacStreamIo::instance()->supportedTags().size(), 79);
    QCOMPARE(FlacStreamIo::instance()->supportedOggTags(), FlacStreamIo::instance()->supportedTags());
    QCOMPARE(FlacStreamIo::preferredPaddingSizeSetting, QStringLiteral("preferredPaddingSize"));
    QCOMPARE(FlacStreamIo::maximumPaddingSizeSetting, QStringLiteral("maximumPaddingSize"));
    QCOMPARE(AudioTaggingOptions().flac, (FlacStreamIo::Options{2048, 8192}));
}

void TestFlacStreamIo::readsTagsOfMetaflac()
{
    const QString path = Fixtures::path(QStringLiteral("flac/tagged.flac"));
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    QObject parent;
    const QList<AudioTag *> tags = FlacStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    const AudioTag *tag = tags.first();
    QCOMPARE(tag->parent(), &parent);
    QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
    QCOMPARE(tag->tagStrings(TagItemType::Artist), (QStringList{"Fixture Artist", "Second Artist"}));
    QCOMPARE(tag->tagString(TagItemType::Album, 0), QStringLiteral("Fixture Album"));
    const QList<TagItem *> covers = tag->tagItems(TagItemType::Artwork);
    QCOMPARE(covers.size(), 1);
    const auto *cover = static_cast<const ArtworkTagItem *>(covers.first());
    QCOMPARE(cover->artworkType(), ArtworkTagType(3));
    QCOMPARE(cover->image().data(), readFile(Fixtures::path(QStringLiteral("source/cover.jpg"))));

    // The info describes the comment and picture blocks: their bodies, where the first begins and
    // what they take with their headers.
    stream.seek_E(0);
    FlacMetadataBlock::checkFlacHeader_E(&stream);
    QByteArray bodies;
    qint64 first = -1;
    int size = 0;
    for (const auto &block : FlacMetadataBlock::readFlacMetadataBlocks_E(&stream)) {
        if (block->type == FlacMetadataBlock::VorbisComment || block->type == FlacMetadataBlock::Picture) {
            bodies += block->body;
            first = first < 0 ? block->offset : first;
            size += block->body.size() + 4;
        }
    }
    const TagInfo *info = tag->info();
    QVERIFY(info);
    QCOMPARE(info->properties().keys(), (QList<int>{0, 1, 2, 3, 6}));
    QCOMPARE(info->tagType(), AudioTagType::VorbisComment);
    QCOMPARE(info->data(), bodies);
    QCOMPARE(info->offset(), first);
    QCOMPARE(info->size(), size);
    QVERIFY(info->isPrepended());
}

void TestFlacStreamIo::paddingRule_data()
{
    QTest::addColumn<int>("oldPadding"); // body size of an old PADDING block; -1 none
    QTest::addColumn<int>("newLength");  // the title had 100 characters
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("expectedPadding"); // body size of the new PADDING block; -1 none
    QTest::addColumn<bool>("sizeKept");
    QTest::newRow("same size") << -1 << 100 << 2048 << -1 << true;
    QTest::newRow("shrinks by 1") << -1 << 99 << 2048 << 2044 << false;
    QTest::newRow("shrinks by 3") << -1 << 97 << 2048 << 2044 << false;
    QTest::newRow("shrinks by 4") << -1 << 96 << 2048 << 0 << true;
    QTest::newRow("grows into padding") << 100 << 150 << 2048 << 50 << true;
    QTest::newRow("grows past padding") << 100 << 300 << 2048 << 2044 << false;
    QTest::newRow("frees the maximum") << 8188 << 100 << 2048 << 8188 << true;
    QTest::newRow("frees more than the maximum") << 8189 << 100 << 2048 << 2044 << false;
    QTest::newRow("grows without padding") << -1 << 150 << 0 << -1 << false;
}

void TestFlacStreamIo::paddingRule()
{
    QFETCH(int, oldPadding);
    QFETCH(int, newLength);
    QFETCH(int, preferred);
    QFETCH(int, expectedPadding);
    QFETCH(bool, sizeKept);
    QList<QPair<int, QByteArray>> blocks{{4, flacCommentBody("", {titleField(94)})}};
    if (oldPadding >= 0)
        blocks.append({1, QByteArray(oldPadding, '\0')});
    const QByteArray before = flacFile(blocks);
    MemoryStream stream(before);
    const auto tag = tagWith({{TagItemType::Title, QString(newLength - 6, QLatin1Char('x'))}});
    const AudioTaggingOptions options = paddingOptions(preferred, 8192);
    FlacStreamIo::instance()->writeTags_E(&stream, tag.get(), {AudioTagType::VorbisComment}, &options);

    const QByteArray after = stream.data_E();
    QCOMPARE(after.size() == before.size(), sizeKept);
    QVERIFY(after.endsWith(audioBytes));
    QList<int> expectedTypes{0, 4};
    if (expectedPadding >= 0)
        expectedTypes.append(1);
    QCOMPARE(blockTypes(after), expectedTypes);
    QCOMPARE(blockBody(after, 1), flacCommentBody("", {"TITLE=" + QByteArray(newLength - 6, 'x')}));
    if (expectedPadding >= 0)
        QCOMPARE(blockBody(after, 2), QByteArray(expectedPadding, '\0'));
}

void TestFlacStreamIo::deleteFreesCommentAndPadding()
{
    // A 500-byte comment body and a 1,000-byte padding body free 1,508 bytes, within the maximum:
    // one padding block with a 1,504-byte body takes their place and the audio stays.
    const QByteArray comment = flacCommentBody("", {titleField(482)});
    QCOMPARE(comment.size(), 500);
    const QByteArray before = flacFile({{4, comment}, {1, QByteArray(1000, '\0')}});
    MemoryStream stream(before);
    FlacStreamIo::instance()->deleteTags_E(&stream, {}, nullptr);
    const QByteArray after = stream.data_E();
    QCOMPARE(after.size(), before.size());
    QCOMPARE(blockTypes(after), (QList<int>{0, 1}));
    QCOMPARE(blockBody(after, 1).size(), 1504);

    // A padding size of 1 to 3 bytes is refused before anything is written.
    MemoryStream refused(before);
    const AudioTaggingOptions options = paddingOptions(2, 1000);
    QUAVERO_COMPARE_THROWN(FlacStreamIo::instance()->deleteTags_E(&refused, {}, &options), 0xef1185e1_msg);
    QCOMPARE(refused.data_E(), before);
}

void TestFlacStreamIo::writesInPlaceForMetaflac()
{
    // flac's own file (STREAMINFO, SEEKTABLE, comment, PADDING) with an APPLICATION block slipped
    // in after STREAMINFO: the blocks the writer does not own keep their order behind the new
    // comment and picture, the padding goes last.
    const QString path = Fixtures::copy(QStringLiteral("flac/plain.flac"), _dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        FlacMetadataBlock::checkFlacHeader_E(&stream);
        FlacMetadataBlockList blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(&stream);
        const qint64 end = stream.device()->pos();
        blocks.insert(blocks.begin() + 1, std::make_unique<FlacMetadataBlock>(2, QByteArray("qvro application data")));
        stream.seek_E(4);
        stream.replace_E(end - 4, FlacMetadataBlock::writeFlacMetadataBlocks_E(&stream, blocks).join());
    }
    QCOMPARE(metaflacBlockTypes(path), (QStringList{"0", "2", "3", "4", "1"}));
    const QString audio = Oracle::audioMd5(path);
    QVERIFY2(!audio.isEmpty(), qPrintable(Oracle::lastError()));
    const qint64 size = QFileInfo(path).size();

    const QByteArray jpeg = jpegBytes();
    auto tag = tagWith({{TagItemType::Title, QStringLiteral("Grüße – テスト")},
                        {TagItemType::Artist, QStringLiteral("One")},
                        {TagItemType::Artist, QStringLiteral("Two")}});
    tag->appendTagItem(new ArtworkTagItem(CodedImage(jpeg), ArtworkTagType(3), QStringLiteral("Front"), nullptr));
    writeTo(path, tag.get());
    QCOMPARE(metaflacBlockTypes(path), (QStringList{"0", "4", "6", "2", "3", "1"}));
    QCOMPARE(QFileInfo(path).size(), size); // the cover fits into flac's 8 KiB of padding
    QVERIFY(flacTestPasses(path));
    QCOMPARE(Oracle::audioMd5(path), audio);
    const QStringList seen = Oracle::metaflacTags(path);
    QVERIFY(seen.contains(QStringLiteral("TITLE=Grüße – テスト")));
    QVERIFY(seen.contains(QStringLiteral("ARTIST=One")));
    QVERIFY(seen.contains(QStringLiteral("ARTIST=Two")) || seen.contains(QStringLiteral("ARTISTS=Two")));
    const QString exported = _dir.filePath(QStringLiteral("exported.jpg"));
    bool ok = false;
    runTool(QStringLiteral("metaflac"), {QStringLiteral("--export-picture-to=") + exported, path}, &ok);
    QVERIFY(ok);
    QCOMPARE(readFile(exported), jpeg);
    // flac's vendor string survives the rewrite.
    const QByteArray vendor =
        runTool(QStringLiteral("metaflac"), {QStringLiteral("--show-vendor-tag"), path}, &ok).trimmed();
    QVERIFY(vendor.startsWith("reference libFLAC"));

    // A second, smaller write keeps the size; deleting leaves the foreign blocks and padding.
    writeTo(path, tagWith({{TagItemType::Title, QStringLiteral("Short")}}).get());
    QCOMPARE(metaflacBlockTypes(path), (QStringList{"0", "4", "2", "3", "1"}));
    QCOMPARE(QFileInfo(path).size(), size);
    QVERIFY(flacTestPasses(path));
    QCOMPARE(Oracle::metaflacTags(path), QStringList{QStringLiteral("TITLE=Short")});

    // Deleting frees more than the maximum: the audio moves up behind a 2048-byte padding.
    writeTo(path, nullptr);
    QCOMPARE(metaflacBlockTypes(path), (QStringList{"0", "2", "3", "1"}));
    QVERIFY(QFileInfo(path).size() < size);
    QVERIFY(flacTestPasses(path));
    QCOMPARE(Oracle::metaflacTags(path), QStringList());
    QCOMPARE(Oracle::audioMd5(path), audio);
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    QObject parent;
    QVERIFY(FlacStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent).isEmpty());
}

void TestFlacStreamIo::blockOrder()
{
    // Two comments and a picture before them: read as one tag in block order; on write both
    // comments go, the new one carries the first one's vendor string, SEEKTABLE and CUESHEET
    // stay behind the new blocks, and padding ends the list.
    const QByteArray jpeg = jpegBytes();
    QByteArray picture;
    {
        MemoryStream body;
        ArtworkTagItem item(CodedImage(jpeg), ArtworkTagType(4), QStringLiteral("Back"));
        FlacStreamIo::instance()->writePictureBlock_E(&body, &item);
        picture = body.data_E();
    }
    const QByteArray before = flacFile({{3, QByteArray(18, '\1')},
                                        {6, picture},
                                        {4, flacCommentBody("first vendor", {"TITLE=One"})},
                                        {5, QByteArray(40, '\2')},
                                        {4, flacCommentBody("second vendor", {"ALBUM=Two"})}});
    MemoryStream stream(before);
    stream.setName(_dir.filePath(QStringLiteral("order.flac")));
    QObject parent;
    const QList<AudioTag *> tags = FlacStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    // Each comment adds its vendor string as an encoder item.
    QList<TagItemType> itemTypes;
    for (const TagItem *item : tags.first()->tagItems())
        itemTypes.append(item->type());
    QCOMPARE(itemTypes, (QList<TagItemType>{TagItemType::Artwork, TagItemType::Title, TagItemType::Encoder,
                                            TagItemType::Album, TagItemType::Encoder}));

    stream.seek_E(0);
    FlacStreamIo::instance()->writeTags_E(&stream, tags.first(), {}, nullptr);
    const QByteArray after = stream.data_E();
    QCOMPARE(blockTypes(after), (QList<int>{0, 4, 6, 3, 5, 1}));
    MemoryStream comment(blockBody(after, 1), QIODevice::ReadOnly);
    QCOMPARE(VorbisCommentTagIo::instance()->readVendorString_E(&comment), QStringLiteral("first vendor"));
    QCOMPARE(blockBody(after, 2), picture);
    QCOMPARE(blockBody(after, 3), QByteArray(18, '\1'));
    QCOMPARE(blockBody(after, 4), QByteArray(40, '\2'));
    QVERIFY(after.endsWith(audioBytes));

    // A file without a comment gets one, with an empty vendor string.
    MemoryStream bare(flacFile({}));
    FlacStreamIo::instance()->writeTags_E(&bare, tagWith({{TagItemType::Title, QStringLiteral("t")}}).get(), {},
                                          nullptr);
    QCOMPARE(blockTypes(bare.data_E()), (QList<int>{0, 4, 1}));
    QCOMPARE(blockBody(bare.data_E(), 1), flacCommentBody("", {"TITLE=t"}));
}

void TestFlacStreamIo::commentOptions_data()
{
    QTest::addColumn<bool>("artistsInExtraFieldOnly");
    QTest::newRow("combined artist alone under ARTIST") << true;
    QTest::newRow("every artist under ARTIST") << false;
}

void TestFlacStreamIo::commentOptions()
{
    // The comment follows the caller's artist option; covers never go into it, whatever the
    // Vorbis comment cover option says, since they get PICTURE blocks of their own.
    QFETCH(bool, artistsInExtraFieldOnly);
    AudioTaggingOptions options;
    options.multipleArtistsInExtraFieldOnly = artistsInExtraFieldOnly;
    options.vorbisComment.coverArtType = 1;
    auto tag = tagWith({{TagItemType::Artist, QStringLiteral("One & Two")},
                        {TagItemType::Artist, QStringLiteral("One")},
                        {TagItemType::Artist, QStringLiteral("Two")}});
    tag->appendTagItem(new ArtworkTagItem(CodedImage(jpegBytes()), ArtworkTagType(3), QString(), nullptr));
    MemoryStream stream(flacFile({}));
    FlacStreamIo::instance()->writeTags_E(&stream, tag.get(), {}, &options);
    QCOMPARE(blockTypes(stream.data_E()), (QList<int>{0, 4, 6, 1}));
    const QByteArray comment = blockBody(stream.data_E(), 1);
    QVERIFY(comment.contains("ARTIST=One & Two"));
    QVERIFY(comment.contains("ARTISTS=Two"));
    QCOMPARE(comment.contains("ARTIST=Two"), !artistsInExtraFieldOnly);
    QVERIFY(!comment.contains("METADATA_BLOCK_PICTURE"));
    QVERIFY(!comment.endsWith('\1')); // no framing byte
}

void TestFlacStreamIo::emptyCommentIsNoTag()
{
    // Without comment and picture blocks there is no tag; a comment without fields still gives
    // the vendor string as the encoder.
    QObject parent;
    MemoryStream bare(flacFile({{3, QByteArray(18, '\0')}, {1, QByteArray(100, '\0')}}), QIODevice::ReadOnly);
    QVERIFY(FlacStreamIo::instance()->readTags_E(&bare, {}, nullptr, &parent).isEmpty());
    MemoryStream empty(flacFile({{4, flacCommentBody("vendor", {})}}), QIODevice::ReadOnly);
    const QList<AudioTag *> tags = FlacStreamIo::instance()->readTags_E(&empty, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first()->tagItems().size(), 1);
    QCOMPARE(tags.first()->tagString(TagItemType::Encoder, 0), QStringLiteral("vendor"));

    MemoryStream notFlac(QByteArray("ID3\3") + QByteArray(60, '\0'), QIODevice::ReadOnly);
    QUAVERO_COMPARE_THROWN(FlacStreamIo::instance()->readTags_E(&notFlac, {}, nullptr, &parent), 0x6a6067ba_msg);
}

void TestFlacStreamIo::otherTagTypesAreLeftAlone()
{
    const QByteArray file = flacFile({{4, flacCommentBody("", {"TITLE=kept"})}});
    MemoryStream stream(file);
    const QList<AudioTagType> id3v2{AudioTagType::Id3v2};
    QObject parent;
    QVERIFY(FlacStreamIo::instance()->readTags_E(&stream, id3v2, nullptr, &parent).isEmpty());
    FlacStreamIo::instance()->writeTags_E(&stream, tagWith({{TagItemType::Title, QStringLiteral("new")}}).get(),
                                          id3v2, nullptr);
    FlacStreamIo::instance()->deleteTags_E(&stream, id3v2, nullptr);
    QCOMPARE(stream.data_E(), file);
    QCOMPARE(stream.device()->pos(), qint64(0));
}

void TestFlacStreamIo::undecodableBlocksStay_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("damaged");
    // A picture without image bytes, a picture cut inside its description, and a comment that
    // announces more fields than it holds: none reaches the tag, so none may leave the file.
    const QByteArray noImage = QByteArray::fromHex("00000003") + QByteArray::fromHex("0000000a") + "image/jpeg"
                               + QByteArray(4, '\0') + QByteArray(16, '\0') + QByteArray(4, '\0');
    QTest::newRow("picture without image") << 6 << noImage;
    QTest::newRow("picture cut short") << 6 << QByteArray::fromHex("00000003000000096d696d65");
    QByteArray comment = flacCommentBody("v", {"ARTIST=lost?"});
    comment[5] = 5;
    QTest::newRow("comment cut short") << 4 << comment;
}

void TestFlacStreamIo::undecodableBlocksStay()
{
    QFETCH(int, type);
    QFETCH(QByteArray, damaged);
    MemoryStream stream(flacFile({{4, flacCommentBody("", {"TITLE=Old"})}, {type, damaged}}));
    QObject parent;
    const QList<AudioTag *> tags = FlacStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first()->tagStrings(TagItemType::Title), QStringList{QStringLiteral("Old")});
    QVERIFY(!tags.first()->contains(TagItemType::Artwork));
    QVERIFY(!tags.first()->contains(TagItemType::Artist));
    QCOMPARE(tags.first()->info()->size(), int(flacCommentBody("", {"TITLE=Old"}).size() + 4));

    stream.seek_E(0);
    const auto tag = tagWith({{TagItemType::Title, QStringLiteral("New")}});
    if (type == 4) {
        // A second comment block beside it would make the file unreadable to other programs.
        const QByteArray before = stream.data_E();
        QUAVERO_COMPARE_THROWN(FlacStreamIo::instance()->writeTags_E(&stream, tag.get(), {}, nullptr),
                               0x8e1fc7f3_msg);
        QCOMPARE(stream.data_E(), before);
    } else {
        FlacStreamIo::instance()->writeTags_E(&stream, tag.get(), {}, nullptr);
        // The new comment takes the old one's space exactly: no padding.
        const QByteArray after = stream.data_E();
        QCOMPARE(blockTypes(after), (QList<int>{0, 4, type}));
        QCOMPARE(blockBody(after, 1), flacCommentBody("", {"TITLE=New"}));
        QCOMPARE(blockBody(after, 2), damaged);
    }

    stream.seek_E(0);
    FlacStreamIo::instance()->deleteTags_E(&stream, {}, nullptr);
    QCOMPARE(blockTypes(stream.data_E()), (QList<int>{0, type, 1}));
    QCOMPARE(blockBody(stream.data_E(), 1), damaged);
}

void TestFlacStreamIo::blockKeptExactlyWhenUnread_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("body");
    // Every cut of a comment and of a picture, and length fields that claim more than follows:
    // the writer decides which blocks it owns without decoding them, and must decide as the
    // reader does.
    const auto picture = [](const QByteArray &mime, const QByteArray &data) {
        const auto field = [](const QByteArray &bytes) {
            return QByteArray::fromHex(QByteArray::number(bytes.size(), 16).rightJustified(8, '0')) + bytes;
        };
        return QByteArray::fromHex("00000003") + field(mime) + field("d\xc3\xa9") + QByteArray(16, '\0') + field(data);
    };
    const QList<QPair<int, QByteArray>> wholes = {
        {4, flacCommentBody("vendor", {"ARTIST=a", "GENRE=b"})},
        {4, flacCommentBody("", {})},
        {6, picture("image/png", "0123")},
        {6, picture("-->", "")},
        {6, picture("-->", "cover.png")},
    };
    for (int w = 0; w < wholes.size(); ++w) {
        const QByteArray whole = wholes.at(w).second;
        for (int size = 0; size <= whole.size(); ++size)
            QTest::addRow("block %d cut to %d", w, size) << wholes.at(w).first << whole.left(size);
    }
    QByteArray hugeCount = flacCommentBody("v", {"ARTIST=a"});
    hugeCount[8] = char(0x40);
    QTest::newRow("count of 2^30") << 4 << hugeCount;
    QByteArray negativeCount = flacCommentBody("v", {});
    negativeCount[8] = char(0xff);
    QTest::newRow("negative count") << 4 << negativeCount;
    QByteArray hugeLength = flacCommentBody("v", {"ARTIST=a", "GENRE=b"});
    hugeLength[12] = char(0xff);
    QTest::newRow("comment length past the end") << 4 << hugeLength;
    QTest::newRow("picture without image") << 6 << picture("image/png", "");
}

void TestFlacStreamIo::blockKeptExactlyWhenUnread()
{
    QFETCH(int, type);
    QFETCH(QByteArray, body);
    const QByteArray first = flacCommentBody("", {"TITLE=Old"});
    MemoryStream stream(flacFile({{4, first}, {type, body}}));
    QObject parent;
    const QList<AudioTag *> tags = FlacStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    // The blocks that make the tag count towards its size.
    const bool read = tags.first()->info()->size() != first.size() + 4;

    stream.seek_E(0);
    const auto tag = tagWith({{TagItemType::Title, QStringLiteral("New")}});
    if (type == 4 && !read) {
        // Kept, it would stand beside the new comment block: the write is refused.
        const QByteArray before = stream.data_E();
        QUAVERO_COMPARE_THROWN(FlacStreamIo::instance()->writeTags_E(&stream, tag.get(), {}, nullptr),
                               0x8e1fc7f3_msg);
        QCOMPARE(stream.data_E(), before);
        return;
    }
    FlacStreamIo::instance()->writeTags_E(&stream, tag.get(), {}, nullptr);
    const QByteArray after = stream.data_E();
    const QList<int> types = blockTypes(after);
    bool kept = false;
    for (int i = 2; i < types.size(); ++i)
        kept = kept || (types.at(i) == type && blockBody(after, i) == body);
    QCOMPARE(kept, !read);
    QCOMPARE(blockBody(after, 1), flacCommentBody("", {"TITLE=New"}));
}

void TestFlacStreamIo::pictureBlockReadsAsItsBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("apart"); // the cover holds the very bytes read for its image
    const auto field = [](const QByteArray &bytes) {
        return QByteArray::fromHex(QByteArray::number(bytes.size(), 16).rightJustified(8, '0')) + bytes;
    };
    const auto picture = [&field](quint8 type, const QByteArray &mime, const QByteArray &description,
                                  const QByteArray &data) {
        return QByteArray::fromHex("000000") + char(type) + field(mime) + field(description)
               + QByteArray::fromHex("0000000800000009000000180000000a") + field(data);
    };
    const QByteArray jpeg = jpegBytes();
    QTest::newRow("described cover") << picture(3, "image/jpeg", "Fr\xc3\xbcnt", jpeg) << false;
    QTest::newRow("no description") << picture(4, "image/jpeg", "", jpeg) << false;
    QTest::newRow("no MIME type") << picture(0, "", "d", jpeg) << false;
    QTest::newRow("bytes after the image") << picture(5, "image/jpeg", "x", jpeg) + "trailing" << false;
    QTest::newRow("undecodable image") << picture(6, "image/png", "", "0123456789") << false;
    QTest::newRow("link") << picture(3, "-->", "linked", "covers\\front.jpg") << false;
    // Large pictures are read with their image bytes apart where the fields lie in the first bytes
    // of the block and the image bytes fill the rest of it.
    const QByteArray large = jpeg + QByteArray(100000, '\x5a');
    // Just longer than the first read of a picture, and just within it.
    QTest::newRow("cover just longer than the first read")
        << picture(3, "image/jpeg", "front", jpeg + QByteArray(4100 - jpeg.size(), '\x5a')) << true;
    QTest::newRow("cover within the first read")
        << picture(3, "image/jpeg", "front", jpeg + QByteArray(4000 - jpeg.size(), '\x5a')) << false;
    QTest::newRow("large cover") << picture(3, "image/jpeg", "front", large) << true;
    QTest::newRow("large cover, long description") << picture(3, "image/jpeg", QByteArray(5000, 'd'), large) << false;
    QTest::newRow("large cover, bytes after the image") << picture(3, "image/jpeg", "x", large) + "trailing" << false;
}

// A picture block of a file gives the cover that its body gives alone.
void TestFlacStreamIo::pictureBlockReadsAsItsBody()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, apart);
    const QString name = _dir.filePath(QStringLiteral("pictures.flac"));
    MemoryStream stream(flacFile({{6, body}}));
    stream.setName(name);
    QObject parent;
    const QList<AudioTag *> tags = FlacStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
    QCOMPARE(tags.size(), 1);
    const QList<TagItem *> items = tags.first()->tagItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->type(), TagItemType::Artwork);
    const auto *cover = static_cast<const ArtworkTagItem *>(items.first());
    // Read once: the cover keeps the array its image bytes were read into, not a copy of them
    // (asked before another cover of the same bytes is made, which could share them).
    const QByteArray imageBytes = tags.first()->info()->dataParts().value(1);
    QCOMPARE(!imageBytes.isEmpty() && cover->image().data().isSharedWith(imageBytes), apart);

    MemoryStream alone(body, QIODevice::ReadOnly);
    alone.setName(name);
    const std::unique_ptr<ArtworkTagItem> expected(FlacStreamIo::instance()->readPictureBlock_E(&alone, nullptr));
    QVERIFY(cover->isEqual(expected.get()));
    QCOMPARE(cover->image().data(), expected->image().data());
    QCOMPARE(cover->description(), expected->description());
    QCOMPARE(cover->link(), expected->link());
    QCOMPARE(cover->basePath(), expected->basePath());
    QCOMPARE(tags.first()->info()->data(), body);
}

void TestFlacStreamIo::coverThatCannotBeEncodedFailsTheSave()
{
    // An embedded cover without bytes has nothing to store: the save fails and the file keeps the
    // cover it had, instead of reporting success without it.
    const QString path = Fixtures::copy(QStringLiteral("flac/tagged.flac"), _dir.path());
    const QByteArray before = readFile(path);
    auto tag = tagWith({{TagItemType::Title, QStringLiteral("New")}});
    tag->appendTagItem(new ArtworkTagItem(CodedImage(), ArtworkTagType(3), QString(), nullptr));
    QUAVERO_COMPARE_THROWN(writeTo(path, tag.get()), 0x9cad1826_msg);
    QCOMPARE(readFile(path), before);

    // A linked cover stores only its link: one whose image file is gone is kept, so the file can
    // still be saved. Reading the link said that the file is missing; the save fails at nothing
    // and says nothing more.
    tag->removeTagItems(TagItemType::Artwork);
    BufferedLogger logger;
    tag->appendTagItem(
        new ArtworkTagItem(path, QStringLiteral("missing/cover.jpg"), ArtworkTagType(3), QString(), nullptr));
    QVERIFY(logger.containsId(0xcdf4ec53_msg));
    logger.reset();
    writeTo(path, tag.get());
    QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);
    const Oracle::Result list = Oracle::run(QStringLiteral("metaflac"), {QStringLiteral("--list"),
                                                                         QStringLiteral("--block-type=PICTURE"), path});
    QVERIFY2(list.ok(), list.err.constData());
    QVERIFY2(list.out.contains("MIME type: -->"), list.out.constData());
    QVERIFY2(list.out.contains("data length: 17"), list.out.constData()); // "missing/cover.jpg"
    QVERIFY2(list.out.contains("width: 0\n"), list.out.constData()); // unknown
}

void TestFlacStreamIo::lyingLastBlockLength_data()
{
    QTest::addColumn<int>("lastType");
    // What the last block's length claims beyond its body: bytes (fewer when negative), then whole
    // frames.
    QTest::addColumn<int>("overreach");
    QTest::addColumn<int>("frames");
    // The number of the first audio frame: 0 but for a stream cut from a longer one.
    QTest::addColumn<int>("firstFrame");
    // Zero bytes between the last block and the first frame.
    QTest::addColumn<int>("zeros");
    // Bytes in a field of the comment block, which is last: a frame header of the stream, say.
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("refused");
    QTest::newRow("comment last, length right") << 4 << 0 << 0 << 0 << 0 << QByteArray() << false;
    QTest::newRow("comment last, into the first frame") << 4 << 7 << 0 << 0 << 0 << QByteArray() << true;
    QTest::newRow("comment last, on the second frame") << 4 << 0 << 1 << 0 << 0 << QByteArray() << true;
    QTest::newRow("comment last, on the third frame") << 4 << 0 << 2 << 0 << 0 << QByteArray() << true;
    // The first frame's payload holds the bytes of a first frame's header with a wrong CRC-8.
    QTest::newRow("comment last, on a header with a wrong CRC") << 4 << 13 << 0 << 0 << 0 << QByteArray() << true;
    QTest::newRow("padding last, length right") << 1 << 0 << 0 << 0 << 0 << QByteArray() << false;
    QTest::newRow("padding last, into the first frame") << 1 << 7 << 0 << 0 << 0 << QByteArray() << true;
    QTest::newRow("padding last, on the second frame") << 1 << 0 << 1 << 0 << 0 << QByteArray() << true;
    QTest::newRow("padding last, first frame not 0") << 1 << 0 << 0 << 5 << 0 << QByteArray() << false;
    QTest::newRow("comment last, first frame not 0") << 4 << 0 << 0 << 5 << 0 << QByteArray() << false;
    QTest::newRow("comment last, first frame not 0, on the second frame")
        << 4 << 0 << 1 << 5 << 0 << QByteArray() << true;
    QTest::newRow("padding last, first frame not 0, on the second frame")
        << 1 << 0 << 1 << 5 << 0 << QByteArray() << true;
    // The zeros behind a padding block whose length is too small, and zeros behind a comment
    // block: they become padding.
    QTest::newRow("padding last, length too small") << 1 << -40 << 0 << 0 << 0 << QByteArray() << false;
    QTest::newRow("comment last, zeros before the first frame") << 4 << 0 << 0 << 0 << 30 << QByteArray() << false;
    // The header of the frame right before the first (number 4 before 5) hidden in a comment: the
    // length may have taken that frame in. Not so with a wrong CRC-8, nor for the header of a
    // stream's first frame (a clip).
    const QByteArray frameBefore = QByteArray("X=") + TestSupport::flacFrames(1, 4, QByteArray());
    QByteArray wrongCrc = frameBefore;
    wrongCrc[wrongCrc.size() - 1] = char(wrongCrc.at(wrongCrc.size() - 1) ^ 1);
    QTest::newRow("comment last, first frame not 0, the frame before's header in it")
        << 4 << 0 << 0 << 5 << 0 << frameBefore << true;
    QTest::newRow("comment last, first frame not 0, the frame before's header in it, wrong CRC")
        << 4 << 0 << 0 << 5 << 0 << wrongCrc << false;
    QTest::newRow("comment last, first frame not 0, a first frame's header in it")
        << 4 << 0 << 0 << 5 << 0 << QByteArray("X=") + TestSupport::flacFrames(1, 0, QByteArray()) << false;
    QTest::newRow("comment last, three zeros before the first frame") << 4 << 0 << 0 << 0 << 3 << QByteArray() << false;
}

void TestFlacStreamIo::lyingLastBlockLength()
{
    // The last metadata block's length must end at a frame header (CRC-8 right, any number) that
    // no frame header of the stream comes before in that block, or behind zeros, or, for padding,
    // take nothing but zeros: one that reaches a later frame's header would let the rewritten
    // blocks cover the frames before it. A refused save leaves the file as it was; a saved one
    // has the frames right behind its blocks.
    QFETCH(int, lastType);
    QFETCH(int, overreach);
    QFETCH(int, frames);
    QFETCH(int, firstFrame);
    QFETCH(int, zeros);
    QFETCH(QByteArray, field);
    QFETCH(bool, refused);
    QList<QByteArray> fields{"TITLE=Old"};
    if (!field.isEmpty())
        fields << field;
    const QByteArray comment = flacCommentBody("vendor", fields);
    QList<QPair<int, QByteArray>> blocks{{4, comment}};
    if (lastType == 1)
        blocks.append({1, QByteArray(100, '\0')});
    QByteArray bytes = "fLaC" + flacBlock(0, false, flacStreamInfoBody());
    for (int i = 0; i < blocks.size(); ++i)
        bytes += flacBlock(blocks.at(i).first, i + 1 == blocks.size(), blocks.at(i).second);
    const int lastHeader = bytes.size() - 4 - blocks.last().second.size();
    bytes += QByteArray(zeros, '\0');
    const QByteArray audio = flacFrames(5, firstFrame, QByteArray(" audio \xff\xf8\xc9\x18\x00\x00 frames", 20));
    const int frameLength = audio.size() / 5;
    bytes += audio;
    const int length = blocks.last().second.size() + overreach + frames * frameLength;
    bytes.replace(lastHeader, 4, flacBlockHeader(lastType, true, length));
    const QString path = _dir.filePath(QStringLiteral("lying-%1.flac").arg(QTest::currentDataTag()).replace(' ', '-'));
    writeFile(path, bytes);
    const auto tag = tagWith({{TagItemType::Title, QStringLiteral("New")}});
    if (refused) {
        QUAVERO_COMPARE_THROWN(writeTo(path, tag.get()), 0x1cef616b_msg);
        QCOMPARE(readFile(path), bytes);
        return;
    }
    writeTo(path, tag.get());
    const QByteArray after = readFile(path);
    MemoryStream stream(after, QIODevice::ReadOnly);
    FlacMetadataBlock::checkFlacHeader_E(&stream);
    FlacMetadataBlock::readFlacMetadataBlocks_E(&stream);
    QCOMPARE(after.mid(int(stream.device()->pos())), audio);
    QVERIFY(blockBody(after, 1).contains("TITLE=New"));
}

void TestFlacStreamIo::streamCutFromALongerOne_data()
{
    // The block that ends the metadata after the cut.
    QTest::addColumn<QString>("lastBlock");
    QTest::newRow("comment block last") << QStringLiteral("4");
    QTest::newRow("picture block last") << QStringLiteral("6");
}

void TestFlacStreamIo::streamCutFromALongerOne()
{
    // A stream cut from a longer one by ffmpeg begins at a later frame than 0; without its padding
    // its comment or picture block ends the metadata right before that frame. A save takes it,
    // and the audio decodes as before.
    QFETCH(QString, lastBlock);
    const QString folder = _dir.filePath(QStringLiteral("cut-%1").arg(lastBlock));
    QVERIFY(QDir().mkpath(folder));
    const QString padded = QDir(folder).filePath(QStringLiteral("padded.flac"));
    const QString cover = Fixtures::path(QStringLiteral("source/cover.jpg"));
    const QString path = QDir(folder).filePath(QStringLiteral("cut.flac"));
    const QList<QPair<QString, QStringList>> steps{
        {QStringLiteral("flac"), {QStringLiteral("--silent"), QStringLiteral("--padding=4096"), QStringLiteral("-T"),
                                  QStringLiteral("TITLE=x"), QStringLiteral("-o"), padded,
                                  Fixtures::path(QStringLiteral("source/tone.wav"))}},
        {QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                    QStringLiteral("-ss"), QStringLiteral("0.5"), QStringLiteral("-i"), padded,
                                    QStringLiteral("-c"), QStringLiteral("copy"), path}},
        {QStringLiteral("metaflac"), {QStringLiteral("--remove"), QStringLiteral("--block-type=PADDING"),
                                      QStringLiteral("--dont-use-padding"), path}},
        {QStringLiteral("metaflac"), {QStringLiteral("--dont-use-padding"),
                                      QStringLiteral("--import-picture-from=") + cover, path}}};
    for (const auto &[program, arguments] : steps.mid(0, lastBlock == QLatin1String("6") ? 4 : 3)) {
        const Oracle::Result result = Oracle::run(program, arguments);
        QVERIFY2(result.ok(), result.err.constData());
    }
    QCOMPARE(metaflacBlockTypes(path).last(), lastBlock);
    // The first frame behind the blocks carries a number other than 0.
    const QByteArray before = readFile(path);
    MemoryStream stream(before, QIODevice::ReadOnly);
    FlacMetadataBlock::checkFlacHeader_E(&stream);
    FlacMetadataBlock::readFlacMetadataBlocks_E(&stream);
    const int first = int(stream.device()->pos());
    QCOMPARE(before.mid(first, 2), QByteArray("\xff\xf8"));
    QVERIFY(before.at(first + 4) != 0);
    const QString audio = Oracle::audioMd5(path);
    QVERIFY2(!audio.isEmpty(), qPrintable(Oracle::lastError()));

    AudioFile file(new FileStream(path));
    file.readTag_E(AudioTagType::All, true);
    QVERIFY(file.tag(AudioTagType::All));
    QVERIFY(file.tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("Cut")}, false));
    file.saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), audio);
    QVERIFY(Oracle::metaflacTags(path).contains(QStringLiteral("TITLE=Cut")));
    QVERIFY(readFile(path).endsWith(before.mid(first)));
}

void TestFlacStreamIo::id3v2TagInFront()
{
    // Another program's ID3v2 tag in front of "fLaC": reading and writing start where it ends,
    // the offsets stay those of the file, and the tag in front is left to its own writer.
    const QString path = Fixtures::copy(QStringLiteral("flac/id3v2-front.flac"), _dir.path());
    const QByteArray original = readFile(path);
    QVERIFY(original.startsWith("ID3"));
    const auto byte = [&original](int i) { return qint64(quint8(original.at(i))); };
    const qint64 tagEnd = 10 + ((byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9))
                          + ((byte(5) & 0x10) ? 10 : 0);
    QCOMPARE(original.mid(int(tagEnd), 4), QByteArray("fLaC"));
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        stream.seek_E(tagEnd);
        QObject parent;
        const QList<AudioTag *> tags = FlacStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first()->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
        QVERIFY(tags.first()->info()->offset() > tagEnd + 4 + 4 + 34);
    }
    {
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        stream.seek_E(tagEnd);
        const AudioAttributes attributes = FlacStreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
        QCOMPARE(attributes.duration, 1000);
        QCOMPARE(attributes.streamSize, original.size());
    }
    writeTo(path, tagWith({{TagItemType::Title, QStringLiteral("Behind ID3")}}).get(), nullptr, tagEnd);
    const QByteArray after = readFile(path);
    QCOMPARE(after.left(int(tagEnd)), original.left(int(tagEnd)));
    QCOMPARE(blockTypes(after.mid(int(tagEnd))), (QList<int>{0, 4, 3, 1}));
    QVERIFY(flacTestPasses(path));
    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    QCOMPARE(seen.value("file").toObject().value("tags").toObject().value("TITLE").toArray(),
             QJsonArray{QStringLiteral("Behind ID3")});
    QCOMPARE(seen.value("id3").toObject().value("frames").toObject().value("TIT2").toArray(),
             QJsonArray{QStringLiteral("ID3 Title")});
}

void TestFlacStreamIo::streamInfo_data()
{
    QTest::addColumn<QByteArray>("streamInfo");
    QTest::addColumn<int>("audioSize");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("bitrate");
    QTest::newRow("ten seconds") << flacStreamInfoBody(44100, 2, 16, 441000) << 1000000 << 2 << 44100 << 16
                                 << 10000 << 800000;
    QTest::newRow("no sample count") << flacStreamInfoBody(44100, 2, 16, 0) << 1000000 << 2 << 44100 << 16 << 0
                                     << 0;
    QTest::newRow("no audio") << flacStreamInfoBody(44100, 2, 16, 441000) << 0 << 2 << 44100 << 16 << 10000 << 0;
    // 36-bit sample counts, eight channels, 24 bits.
    QTest::newRow("long") << flacStreamInfoBody(96000, 8, 24, 0x123456789ULL) << 300 << 8 << 96000 << 24
                          << 50903316 << 0;
    // 1 Hz and the largest sample count: more milliseconds than an int holds.
    QTest::newRow("beyond int") << flacStreamInfoBody(1, 1, 8, 0xFFFFFFFFFULL) << 3000000 << 1 << 1 << 8
                                << std::numeric_limits<int>::max() << 11;
    QTest::newRow("no sample rate") << flacStreamInfoBody(0, 1, 8, 1000) << 300 << 1 << 0 << 8 << 0 << 0;
    // Too short for the sample count: refused, and a load leaves it to that refusal.
    QTest::newRow("cut short") << flacStreamInfoBody(44100, 2, 16, 441000).left(17) << 300 << 0 << 0 << 0 << 0 << 0;
}

void TestFlacStreamIo::streamInfo()
{
    QFETCH(QByteArray, streamInfo);
    QFETCH(int, audioSize);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, bitsPerSample);
    QFETCH(int, duration);
    QFETCH(int, bitrate);
    const QByteArray metadata = "fLaC" + flacBlock(0, false, streamInfo) + flacBlock(1, true, QByteArray(10, '\0'));
    MemoryStream stream(metadata + QByteArray(audioSize, '\xff'), QIODevice::ReadOnly);
    // A load reads them along with the tags, as they read alone.
    stream.seek_E(0);
    ScopeOwner owner;
    const IAudioStreamIo::TagsAndAttributes along =
        FlacStreamIo::instance()->readTagsAndAudioAttributes_E(&stream, {}, nullptr, &owner, nullptr);
    stream.seek_E(0);
    if (channels == 0) {
        QVERIFY(!along.measured);
        QVERIFY_EXCEPTION_THROWN(FlacStreamIo::instance()->readAudioAttributes_E(&stream, nullptr), Exception);
        return;
    }
    QVERIFY(along.measured);
    const AudioAttributes alone = FlacStreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
    for (const AudioAttributes &attributes : {alone, along.attributes}) {
        QVERIFY(attributes.valid);
        QCOMPARE(attributes.channels, channels);
        QCOMPARE(attributes.sampleRate, sampleRate);
        QCOMPARE(attributes.bitsPerSample, bitsPerSample);
        QCOMPARE(attributes.duration, duration);
        QCOMPARE(attributes.bitrate, bitrate);
        QCOMPARE(attributes.streamSize, qint64(metadata.size() + audioSize));
        QCOMPARE(attributes.audioSize, qint64(audioSize));
        QCOMPARE(attributes.containerType, AudioContainerType::None);
        QCOMPARE(attributes.codec, AudioCodecType::Flac);
        QCOMPARE(attributes.codecName, QStringLiteral("FLAC"));
        QCOMPARE(attributes.codecFullName, QStringLiteral("Free Lossless Audio Codec"));
        QCOMPARE(attributes.bitrateType, BitrateType::Variable);
        QCOMPARE(attributes.compressionType, CompressionType::Lossless);
    }
}

void TestFlacStreamIo::attributesAgreeWithFfprobe()
{
    const QString path = Fixtures::path(QStringLiteral("flac/tagged.flac"));
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    const AudioAttributes attributes = FlacStreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
    const QJsonObject probe = Oracle::ffprobe(path);
    QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject audio = probe.value("streams").toArray().first().toObject();
    QCOMPARE(attributes.sampleRate, audio.value("sample_rate").toString().toInt());
    QCOMPARE(attributes.channels, audio.value("channels").toInt());
    QCOMPARE(attributes.bitsPerSample, audio.value("bits_per_raw_sample").toString().toInt());
    QVERIFY(qAbs(attributes.duration - audio.value("duration").toString().toDouble() * 1000) <= 1);
    QCOMPARE(attributes.streamSize, QFileInfo(path).size());
    QVERIFY(attributes.audioSize > 0 && attributes.audioSize < attributes.streamSize);

    // A stream cut inside STREAMINFO is refused.
    MemoryStream cut("fLaC" + flacBlock(0, true, QByteArray(12, '\0')), QIODevice::ReadOnly);
    QVERIFY(thrownBy([&] { FlacStreamIo::instance()->readAudioAttributes_E(&cut, nullptr); }).has_value());
}

} // namespace FlacStreamIoTests

QUAVERO_TEST_GUILESS_MAIN(FlacStreamIoTests::TestFlacStreamIo)
#include "tst_flacstreamio.moc"
