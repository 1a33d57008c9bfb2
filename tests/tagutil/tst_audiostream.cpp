// AudioStream driving container reader-writers: the order in which they are asked, falling through
// on exceptions, one tag per type (two of one type merged), the combined tag, cached attributes,
// saving by written tag types, the tags around a container and write protection. Stand-ins of the
// container interface record what they are asked and act on a memory stream.
#include "support/TestMain.h"

#include "support/TestCatalogue.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "support/Fixtures.h"
#include "support/ThrownException.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/streamio/IAudioStreamIo.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <new>

namespace AudioStream_Tests {

using TestSupport::Fixtures;

namespace {

// Plain description of one tag for the fakes and tests; makeTag() turns it into a real AudioTag. A
// list of these can be changed between two calls of a fake, and the next call then hands out the
// changed tags.
struct TagSpec
{
    // All arguments have defaults and the constructor is implicit, so the nested brace lists in
    // the tests convert by position. For example {Id3v2, {}, true, 0, 10} is a tag without items
    // that is prepended, starts at offset 0 and is 10 bytes long.
    TagSpec(AudioTagType type = AudioTagType::Unknown, QList<QPair<TagItemType, QString>> items = {},
            bool prepended = false, qint64 offset = -1, int size = -1, QByteArray cover = {})
        : type(type), items(std::move(items)), prepended(prepended), offset(offset), size(size),
          cover(std::move(cover))
    {
    }

    AudioTagType type = AudioTagType::Unknown;
    QList<QPair<TagItemType, QString>> items;
    // True for a tag in front of the audio. AudioStream starts the container behind such tags, so
    // this flag changes the read positions seen in the journal.
    bool prepended = false;
    // Negative means that the place in the stream is not given; makeTag() then leaves both offset
    // and size of the TagInfo as they are.
    qint64 offset = -1;
    // Taken over only together with an offset of 0 or more.
    int size = -1;
    QByteArray cover; // image bytes of an embedded front cover, when not empty
};

// Builds a new tag on each call. The fakes pass on the parent they are given; tests that hand the
// result to setTag() pass nullptr, since setTag() makes the stream its parent.
AudioTag *makeTag(const TagSpec &spec, QObject *parent)
{
    auto *tag = new AudioTag(parent);
    auto *info = new TagInfo(tag);
    info->setTagType(static_cast<int>(spec.type));
    info->setPrepended(spec.prepended);
    // Offset and size go in as a pair, so a tag has either a complete place in the stream or none
    // from here.
    if (spec.offset >= 0) {
        info->setOffset(spec.offset);
        info->setSize(spec.size);
    }
    tag->setInfo(info);
    // One item is made for each pair, repeated types and values included. The tests for cleaning
    // up and for saving rely on duplicates getting into the tag here unmerged.
    for (const auto &[type, text] : spec.items) {
        TagItem *item = TagItem::create(type, nullptr);
        item->setValue(text);
        tag->appendTagItem(item);
    }
    if (!spec.cover.isEmpty())
        tag->appendTagItem(new ArtworkTagItem(CodedImage(spec.cover), ArtworkTagType::FrontCover, QString()));
    return tag;
}

// What a fake reader-writer that is told to fail throws, with its name, what it read and why: a
// message that names them, as a reader's refusal names its file.
constexpr quint32 fakeRefusalId = 0xe4551ae1_msg;

// Gives the text of the exception that a FakeStreamIo throws. The arguments must stay the same and
// in the same order as in the throw statements of the fake, because the tests compare this text
// with the reason that AudioStream reports.
QString fakeRefusal(const QString &name, const QString &what)
{
    return Exception(fakeRefusalId, {name, what, QStringLiteral("refused")}, false).message();
}

// Writes the types as their enum numbers: a list holding only Ape gives "[5]", and an empty list
// gives "[]". The empty form is what the journals show when a read asks for all types.
QString typesText(const QList<AudioTagType> &types)
{
    QStringList numbers;
    for (AudioTagType type : types)
        numbers << QString::number(static_cast<int>(type));
    return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}

// A container reader-writer that does what it is told and writes every call into a journal, as
// "NAME.read@POSITION[TYPES]", "NAME.write@POSITION[TYPES]", "NAME.delete[TYPES]", "NAME.attributes".
class FakeStreamIo : public IAudioStreamIo
{
public:
    // The journal is borrowed and has to outlive the fake. Several fakes write into the same list,
    // which is how a test sees the order of calls across them.
    FakeStreamIo(const QString &name, QStringList *journal)
        : name(name)
        , journal(journal)
    {
    }

    // The call is recorded before anything can fail, so a refused read shows in the journal too.
    // The requested types are recorded but not obeyed: all tags come back, which lets a test check
    // that AudioStream itself drops those it did not ask for.
    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types, const AudioTaggingOptions *,
                                 QObject *parent) const override
    {
        *journal << QStringLiteral("%1.read@%2%3").arg(name).arg(stream->device()->pos()).arg(typesText(types));
        // A refusal wins over the tags: a fake with both this flag and tags set never hands the
        // tags out.
        if (throwOnRead)
            throw Exception(fakeRefusalId, {name, QStringLiteral("tags"), QStringLiteral("refused")});
        // This is not an Exception, so it reaches AudioStream as a foreign type that it has to
        // translate.
        if (outOfMemory)
            throw std::bad_alloc();
        QList<AudioTag *> result;
        for (const TagSpec &spec : tags)
            result << makeTag(spec, parent);
        return result;
    }

    // Like the read, this records the call and its position first, so a write that fails
    // afterwards still counts as tried. The tag itself is not looked at; the journal holds just
    // the types.
    void writeTags_E(IoStream *stream, const AudioTag *, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *) const override
    {
        *journal << QStringLiteral("%1.write@%2%3").arg(name).arg(stream->device()->pos()).arg(typesText(types));
        if (!written.isEmpty())
            stream->write_E(written);
        if (throwOnWrite)
            throw Exception(0);
    }

    // Leaves the stream alone unless removesItsTags is set. The types are recorded but do not
    // limit what is removed.
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types, const AudioTaggingOptions *) const override
    {
        *journal << QStringLiteral("%1.delete%2").arg(name, typesText(types));
        if (throwOnDelete)
            throw Exception(0);
        if (removesItsTags) {
            // As the free-stream code does: every tag it knows goes, from the last to the first.
            for (int i = tags.size() - 1; i >= 0; --i) {
                // Going backwards keeps the offsets still to come valid. With tags at 0 (6 bytes)
                // and 16 (5 bytes), removing the one at 16 leaves the other at 0; the other way
                // round, the second would have moved to 10. Each spec needs a real offset and size
                // here.
                stream->seek_E(tags.at(i).offset);
                stream->remove_E(tags.at(i).size);
            }
        }
    }

    // With readsAttributesAlong, as a container whose tags and attributes come from one read.
    TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                   const AudioTaggingOptions *options, QObject *parent,
                                                   const ICodecIo *codec) const override
    {
        // The inherited version shows in the journal as a plain "read", with the attributes as a
        // call of their own, so both kinds of container can be played by one class.
        if (!readsAttributesAlong)
            return IAudioStreamIo::readTagsAndAudioAttributes_E(stream, types, options, parent, codec);
        *journal << QStringLiteral("%1.read+attributes@%2%3").arg(name).arg(stream->device()->pos()).arg(typesText(types));
        if (throwOnRead)
            throw Exception(fakeRefusalId, {name, QStringLiteral("tags"), QStringLiteral("refused")});
        TagsAndAttributes result;
        for (const TagSpec &spec : tags)
            result.tags << makeTag(spec, parent);
        // Says that the attributes were looked for, even if none were found. Without it the caller
        // could not tell "has none" from "did not look" and would ask a second time.
        result.measured = true;
        // With throwOnAttributes the attributes stay at their defaults, which are not valid, and
        // the tags still come back. In this joint read the flag does not throw, unlike in
        // readAudioAttributes_E().
        if (!throwOnAttributes)
            result.attributes = attributes;
        return result;
    }

    // Returns the attributes whether they are valid or not; it is for the caller to check the
    // valid flag and go on to the next reader-writer.
    AudioAttributes readAudioAttributes_E(IoStream *, const ICodecIo *) const override
    {
        *journal << QStringLiteral("%1.attributes").arg(name);
        if (throwOnAttributes)
            throw Exception(fakeRefusalId, {name, QStringLiteral("attributes"), QStringLiteral("refused")});
        if (outOfMemory)
            throw std::bad_alloc();
        return attributes;
    }

    QList<TagItemType> supportedTags() const override { return {}; }

    // Starts each journal entry of this fake and is the first argument of its refusals, so each
    // fake of a test needs its own name.
    QString name;
    QStringList *journal;
    // Serves two purposes: what a read returns, and which byte ranges deleteTags_E() cuts out when
    // removesItsTags is set.
    QList<TagSpec> tags;
    bool throwOnRead = false;
    bool throwOnWrite = false;
    bool throwOnDelete = false;
    bool removesItsTags = false;
    QByteArray written; // bytes written at the position before throwOnWrite strikes
    bool throwOnAttributes = false;
    bool readsAttributesAlong = false;
    bool outOfMemory = false; // reading tags or attributes fails to allocate
    // Not valid by default, so a fake left as it is answers the question for attributes without
    // giving any.
    AudioAttributes attributes;
};

// Lets a test choose the description and the free-stream reader-writer itself instead of having
// them found from the data. The description is passed by pointer; the tests declare it before the
// stream, so it outlives the stream.
class TestAudioStream : public AudioStream
{
public:
    TestAudioStream(IoStream *stream, const StreamDescription *description, IAudioStreamIo *freeStreamIo)
        : AudioStream(stream, description, freeStreamIo, nullptr)
    {
    }
};

// The written tag types come from AudioStream's own table, not from the test, so the save tests
// check that table as well: the journals show types 2 and 3 being written for Mpeg and type 6 for
// Flac.
AudioStream::StreamDescription description(AudioStreamType type, const QList<IAudioStreamIo *> &ios)
{
    AudioStream::StreamDescription result;
    result.type = type;
    result.streamIos = ios;
    result.writtenTagTypes = AudioStream::writtenTagTypes(type);
    return result;
}

// A missing tag gives an empty list, so a comparison with the expected texts fails with a readable
// message instead of crashing on a null pointer.
QStringList texts(const AudioTag *tag, TagItemType type)
{
    return tag ? tag->tagStrings(type) : QStringList();
}

// A file whose device refuses to open for writing while the owner lacks write permission, as the
// system does for anyone but root (the tests run as root in CI).
class OwnerCheckingFile : public QFile
{
public:
    using QFile::QFile;
    // The permissions are looked up at each open, so an open that was refused succeeds once the
    // owner's write permission has been set. ReadWrite contains the WriteOnly bit and is checked
    // as well; opening just for reading goes straight to QFile.
    bool open(OpenMode mode) override
    {
        if ((mode & WriteOnly) && !(QFile::permissions(fileName()) & WriteOwner)) {
            setErrorString(QStringLiteral("Permission denied"));
            return false;
        }
        return QFile::open(mode);
    }
};

class OwnerCheckingStream : public IoStream
{
public:
    // The file is a child of the stream and is deleted with it. The name is set by hand, since
    // here the device is made without the help of FileStream.
    explicit OwnerCheckingStream(const QString &path)
        : _file(new OwnerCheckingFile(path, this))
    {
        setName(path);
    }
    QIODevice *device() const override { return _file; }

private:
    OwnerCheckingFile *_file;
};

} // namespace

// Qt Test runs the private slots one after the other, with init() and cleanup() around each test
// and each data row. A slot whose name ends in _data is not a test: it fills the table from which
// the slot of the same name without the ending is run, once per row.
class TestAudioStream_ : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The texts have to be loaded because several tests compare whole
    // messages, not just message ids.
    void initTestCase()
    {
        // coreutil's too: the fake reader-writers refuse in its words, which a failure gives as its reason.
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
    }
    void init();
    void cleanup();

    void readAsksStreamIosInOrderUntilOneSucceeds();
    void readFailsWhenEveryStreamIoFails();
    void outOfMemoryIsAnException();
    void readStartsContainerBehindPrependedTags();
    void readOfOneTypeRequestsOnlyIt();
    void readMergesTwoTagsOfOneType();
    void readCleansUpOnRequest();
    void readStoresNoEmptyCombinedTag();
    void unsupportedStreamReadsSurroundingTagsThenFails();
    void folderImagesJoinTheCombinedTag();
    void largeFoldersAreNotSearchedForImages();
    void setTagStoresReplacesAndDeletes();
    void attributesAreCachedAfterTheFirstValidResult();
    void attributesFailWhenNoneIsValid();
    void loadOfAFileReadsTheAttributesAlong_data();
    void loadOfAFileReadsTheAttributesAlong();
    void saveWritesAndRemovesByWrittenTagTypes_data();
    void saveWritesAndRemovesByWrittenTagTypes();
    void saveStampsTaggingDateOnlyWhenAsked();
    void saveFallsThroughToTheNextStreamIo();
    void saveOfStreamTypeWithoutWrittenTypesIsRefused();
    void saveFailsWithoutStreamIos();
    void saveRefusesMissingFile_data();
    void saveRefusesMissingFile();
    void saveRemovesSurroundingTagsAfterContainerWrite();
    void failedContainerSaveKeepsFileByteIdentical();
    void liftingWriteProtectionGivesOwnerReadWriteOnly_data();
    void liftingWriteProtectionGivesOwnerReadWriteOnly();
    void writeProtectionStaysWithoutTheOption();

private:
    // Counts the events logged since init(), including those from constructing a stream.
    int count(MessageType type) const
    {
        int n = 0;
        for (const LogEvent &event : logger->events())
            n += event.type() == type ? 1 : 0;
        return n;
    }

    // Shared by all fakes of a test through a pointer. A test with several phases has to clear it
    // between them, or the expected lists would have to include the earlier calls.
    QStringList journal;
    std::unique_ptr<BufferedLogger> logger;
};

// Gives each test and each data row an empty journal and a new logger. The logger has to be in
// place before a test makes its stream, because the constructor can already log: the test for
// unsupported streams counts a warning right after it.
void TestAudioStream_::init()
{
    journal.clear();
    logger = std::make_unique<BufferedLogger>();
    logger->setEnabled(true);
}

// Switches the logger off before destroying it, so nothing is sent to it while it goes away.
void TestAudioStream_::cleanup()
{
    logger->setEnabled(false);
    logger.reset();
}

// The first reader-writer refuses, the second succeeds and the third must not be asked. Each would
// give a different title, so the title found shows whose tags were used.
void TestAudioStream_::readAsksStreamIosInOrderUntilOneSucceeds()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo a(QStringLiteral("a"), &journal);
    FakeStreamIo b(QStringLiteral("b"), &journal);
    FakeStreamIo c(QStringLiteral("c"), &journal);
    a.throwOnRead = true;
    a.tags = {{AudioTagType::VorbisComment, {{TagItemType::Title, QStringLiteral("from a")}}}};
    b.tags = {{AudioTagType::VorbisComment, {{TagItemType::Title, QStringLiteral("from b")}}}};
    c.tags = {{AudioTagType::Mp4, {{TagItemType::Title, QStringLiteral("from c")}}}};
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&a, &b, &c});
    TestAudioStream stream(new MemoryStream(QByteArray(64, 'x')), &entry, &free);

    // All turns into an empty type list, "[]". The free-stream code comes first, from position 0,
    // to find the tags around the container.
    stream.readTag_E(AudioTagType::All, true);
    QCOMPARE(journal, QStringList({"free.read@0[]", "a.read@0[]", "b.read@0[]"}));
    QCOMPARE(texts(stream.tag(AudioTagType::VorbisComment), TagItemType::Title), QStringList{"from b"});
    // The only Mp4 tag belongs to the third reader-writer, so its absence shows that nothing of it
    // got in.
    QVERIFY(!stream.tag(AudioTagType::Mp4));
    QCOMPARE(texts(stream.tag(AudioTagType::All), TagItemType::Title), QStringList{"from b"});
    QCOMPARE(stream.tag(AudioTagType::VorbisComment)->parent(), &stream);
    QVERIFY(!stream.stream()->device()->isOpen());

    // A stream I/O that succeeds with no tag still ends the search.
    b.tags.clear();
    journal.clear();
    stream.readTag_E(AudioTagType::All, true);
    QCOMPARE(journal, QStringList({"free.read@0[]", "a.read@0[]", "b.read@0[]"}));
    // The tags of the first read must be gone: a read of all types that finds none leaves none
    // stored.
    QVERIFY(!stream.tag(AudioTagType::VorbisComment));
    QVERIFY(!stream.tag(AudioTagType::All));
}

// Covers both ways for a read to fail: with reader-writers that all refuse, where the failure
// names a reason, and with no reader-writer at all, where it has another id and no reason.
void TestAudioStream_::readFailsWhenEveryStreamIoFails()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo a(QStringLiteral("a"), &journal);
    free.tags = {{AudioTagType::Id3v2, {{TagItemType::Title, QStringLiteral("around")}}, true, 0, 10}};
    FakeStreamIo b(QStringLiteral("b"), &journal);
    a.throwOnRead = true;
    b.throwOnRead = true;
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&a, &b});
    TestAudioStream stream(new MemoryStream(QByteArray(64, 'x')), &entry, &free);
    try {
        stream.readTag_E(AudioTagType::All, true);
        QFAIL("no exception");
    } catch (const Exception &e) {
        // The reason is the refusal of the entry's first reader-writer, the one its kind names first.
        QCOMPARE(e.id(), 0x9977a257u);
        // The second argument of the exception holds the reason. It is the refusal of "a" although
        // "b" was asked last, so a later refusal must not overwrite the first one.
        QCOMPARE(e.arguments().value(1).toString(), fakeRefusal(QStringLiteral("a"), QStringLiteral("tags")));
        QCOMPARE(AudioStream::failureReason(e), fakeRefusal(QStringLiteral("a"), QStringLiteral("tags")));
    }
    // What the free-stream step read stays stored; no combined tag is built.
    QCOMPARE(texts(stream.tag(AudioTagType::Id3v2), TagItemType::Title), QStringList{"around"});
    QVERIFY(!stream.tag(AudioTagType::All));
    QVERIFY(!stream.stream()->device()->isOpen());

    // Without a reader-writer nothing says why: the general advice, and no reason.
    const AudioStream::StreamDescription empty = description(AudioStreamType::Flac, {});
    TestAudioStream none(new MemoryStream(QByteArray(4, 'x')), &empty, &free);
    // The tag around the container is offered here as well; finding it does not make up for a
    // missing reader-writer.
    const std::optional<Exception> general = TestSupport::thrownBy([&] { none.readTag_E(AudioTagType::All, true); });
    QVERIFY(general);
    QCOMPARE(general->id(), 0x169241dcu);
    QCOMPARE(AudioStream::failureReason(*general), QString());
}

void TestAudioStream_::outOfMemoryIsAnException()
{
    // A reader that cannot allocate what a file needs fails the read as bad bytes do, with the
    // stream closed, instead of ending the program.
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo a(QStringLiteral("a"), &journal);
    // Makes both the reading of tags and the reading of attributes fail, so the one fake serves
    // both checks below.
    a.outOfMemory = true;
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&a});
    TestAudioStream stream(new MemoryStream(QByteArray(64, 'x')), &entry, &free);
    // Hides the member of the same name for the rest of this test; the check of the reason below
    // looks into this one.
    BufferedLogger logger;
    // The read throws the out-of-memory message itself, while attributes_E() below throws its own
    // message and gives this one as the reason.
    QUAVERO_COMPARE_THROWN(stream.readTag_E(AudioTagType::All, true), 0x8e0a4f37_msg);
    QVERIFY(!stream.stream()->device()->isOpen());
    logger.reset();
    // The attributes' failure says why.
    QUAVERO_COMPARE_THROWN_REASON(stream.attributes_E(), 0xd212c072_msg, logger, 0x8e0a4f37_msg);
    QVERIFY(!stream.stream()->device()->isOpen());
}

// The container starts after the tags marked as prepended: 10 + 22 = 32. The ID3v1 tag, 128 bytes
// from 72 to the end at 200, is not prepended and must not be counted.
void TestAudioStream_::readStartsContainerBehindPrependedTags()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo container(QStringLiteral("container"), &journal);
    free.tags = {{AudioTagType::Id3v2, {}, true, 0, 10},
                 {AudioTagType::Ape, {}, true, 10, 22},
                 {AudioTagType::Id3v1, {}, false, 72, 128}};
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&container});
    TestAudioStream stream(new MemoryStream(QByteArray(200, 'x')), &entry, &free);
    stream.readTag_E(AudioTagType::All, false);
    QCOMPARE(journal, QStringList({"free.read@0[]", "container.read@32[]"}));

    // A free stream is read by the free-stream code alone, from 0.
    journal.clear();
    // The free-stream reader-writer is here also the stream's own one, and it must be asked once,
    // not once for each role.
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream raw(new MemoryStream(QByteArray(200, 'x')), &mpeg, &free);
    raw.readTag_E(AudioTagType::All, false);
    QCOMPARE(journal, QStringList({"free.read@0[]"}));
}

// Reading one type again must replace that tag alone and leave the other tags and the combined tag
// as they are.
void TestAudioStream_::readOfOneTypeRequestsOnlyIt()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo container(QStringLiteral("container"), &journal);
    free.tags = {{AudioTagType::Id3v2, {{TagItemType::Title, QStringLiteral("id3")}}, true, 0, 10},
                 {AudioTagType::Ape, {{TagItemType::Title, QStringLiteral("ape")}}, false, 50, 14}};
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&container});
    TestAudioStream stream(new MemoryStream(QByteArray(64, 'x')), &entry, &free);
    stream.readTag_E(AudioTagType::All, true);
    AudioTag *combined = stream.tag(AudioTagType::All);
    QVERIFY(combined);

    // Both texts change although just Ape will be asked for. The fake returns both tags
    // regardless, so the old "id3" below shows that AudioStream discarded the one nobody wanted.
    free.tags[0].items = {{TagItemType::Title, QStringLiteral("id3 again")}};
    free.tags[1].items = {{TagItemType::Title, QStringLiteral("ape again")}};
    journal.clear();
    stream.readTag_E(AudioTagType::Ape, true);
    // The free-stream code is still asked for all types, because the 10 bytes of the prepended
    // ID3v2 tag are needed to place the container. The container gets the narrowed list, with type
    // 5 for Ape.
    QCOMPARE(journal, QStringList({"free.read@0[]", "container.read@10[5]"}));
    QCOMPARE(texts(stream.tag(AudioTagType::Ape), TagItemType::Title), QStringList{"ape again"});
    QCOMPARE(texts(stream.tag(AudioTagType::Id3v2), TagItemType::Title), QStringList{"id3"});
    // Compares pointers: the combined tag is the same object as before and was not rebuilt from
    // the new Ape tag.
    QCOMPARE(stream.tag(AudioTagType::All), combined);
}

// The same type occurs at the front (0 to 30) and at the back (70 to 100). The merged tag has the
// fields of both, and the title that both share appears once.
void TestAudioStream_::readMergesTwoTagsOfOneType()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    free.tags = {{AudioTagType::Id3v2,
                  {{TagItemType::Title, QStringLiteral("Front Title")}, {TagItemType::Artist, QStringLiteral("Front Artist")}},
                  true, 0, 30},
                 {AudioTagType::Id3v2,
                  {{TagItemType::Title, QStringLiteral("Front Title")}, {TagItemType::Album, QStringLiteral("Back Album")}},
                  false, 70, 30}};
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream stream(new MemoryStream(QByteArray(100, 'x')), &mpeg, &free);
    stream.readTag_E(AudioTagType::All, true);
    const AudioTag *id3v2 = stream.tag(AudioTagType::Id3v2);
    QVERIFY(id3v2);
    QCOMPARE(texts(id3v2, TagItemType::Title), QStringList{"Front Title"});
    QCOMPARE(texts(id3v2, TagItemType::Artist), QStringList{"Front Artist"});
    QCOMPARE(texts(id3v2, TagItemType::Album), QStringList{"Back Album"});
    // The merged tag keeps the first tag's place.
    QVERIFY(id3v2->info());
    // 0 is the place of the front tag; the back tag's 70 must not replace it.
    QCOMPARE(id3v2->info()->offset(), qint64(0));
    QCOMPARE(id3v2->tagType(), AudioTagType::Id3v2);
    QCOMPARE(texts(stream.tag(AudioTagType::All), TagItemType::Album), QStringList{"Back Album"});
    QCOMPARE(texts(stream.tag(AudioTagType::All), TagItemType::Artist), QStringList{"Front Artist"});
}

// The second argument of readTag_E() decides about cleaning up. With true, texts are trimmed,
// blank ones dropped and equal ones reduced to one; with false, the tag stays as the reader-writer
// gave it.
void TestAudioStream_::readCleansUpOnRequest()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    free.tags = {{AudioTagType::Ape,
                  {{TagItemType::Title, QStringLiteral("  padded  ")},
                   {TagItemType::Artist, QStringLiteral("   ")},
                   {TagItemType::Genre, QStringLiteral("Rock")},
                   {TagItemType::Genre, QStringLiteral("Rock")}}}};
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &mpeg, &free);
    stream.readTag_E(AudioTagType::All, true);
    QCOMPARE(texts(stream.tag(AudioTagType::Ape), TagItemType::Title), QStringList{"padded"});
    QVERIFY(texts(stream.tag(AudioTagType::Ape), TagItemType::Artist).isEmpty());
    QCOMPARE(texts(stream.tag(AudioTagType::Ape), TagItemType::Genre), QStringList{"Rock"});

    // Reads from the same specs again, so any difference to the first result comes from the flag
    // alone.
    stream.readTag_E(AudioTagType::All, false);
    QCOMPARE(texts(stream.tag(AudioTagType::Ape), TagItemType::Title), QStringList{"  padded  "});
    QCOMPARE(texts(stream.tag(AudioTagType::Ape), TagItemType::Genre).size(), 2);
}

// A tag without items is still stored under its own type, but it gives the combined tag nothing to
// hold, so none is made.
void TestAudioStream_::readStoresNoEmptyCombinedTag()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    free.tags = {{AudioTagType::Id3v1, {}}};
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &mpeg, &free);
    stream.readTag_E(AudioTagType::All, true);
    QVERIFY(stream.tag(AudioTagType::Id3v1));
    QVERIFY(!stream.tag(AudioTagType::All));
}

// A null description stands for a stream of no known kind. Making the stream is allowed and logs
// one warning; reading, asking for attributes and saving then throw.
void TestAudioStream_::unsupportedStreamReadsSurroundingTagsThenFails()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    free.tags = {{AudioTagType::Id3v1, {{TagItemType::Title, QStringLiteral("t")}}, false, 0, 10}};
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), nullptr, &free);
    QCOMPARE(count(MessageType::Warning), 1);
    QVERIFY(logger->containsId(0xd1b9b53cu));
    QVERIFY_EXCEPTION_THROWN(stream.readTag_E(AudioTagType::All, true), Exception);
    // The exception comes after the free-stream step, so the tag found there is already stored and
    // can still be shown.
    QCOMPARE(texts(stream.tag(AudioTagType::Id3v1), TagItemType::Title), QStringList{"t"});
    QVERIFY_EXCEPTION_THROWN(stream.attributes_E(), Exception);
    QVERIFY_EXCEPTION_THROWN(stream.saveTag_E(AudioTagType::All), Exception);
}

namespace {

// Gives an empty array when the file cannot be opened, so callers have to check for that before
// using the bytes.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(Fixtures::path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held before. A failing check in here marks the test as failed but returns
// just from this helper, so the calling test goes on. The file is closed on return and can then be
// opened by a stream.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Gives the image bytes of the artwork items in their order, or an empty list for a missing tag.
// The cast relies on items of type Artwork being ArtworkTagItem objects.
QList<QByteArray> coverBytes(const AudioTag *tag)
{
    QList<QByteArray> result;
    for (const TagItem *item : tag ? tag->tagItems(TagItemType::Artwork) : QList<TagItem *>())
        result << static_cast<const ArtworkTagItem *>(item)->image().data();
    return result;
}

} // namespace

// Needs a real folder, so it uses FileStream, not MemoryStream. The folder has three images: one
// equal to the embedded cover and two that equal each other.
void TestAudioStream_::folderImagesJoinTheCombinedTag()
{
    const QByteArray jpeg = fixtureBytes(QStringLiteral("source/cover.jpg"));
    const QByteArray png = fixtureBytes(QStringLiteral("source/cover.png"));
    QVERIFY2(!jpeg.isEmpty() && !png.isEmpty(), qPrintable(Fixtures::lastError()));
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.flac"));
    writeFile(song, "audio");
    writeFile(dir.filePath(QStringLiteral("cover.jpg")), jpeg);
    writeFile(dir.filePath(QStringLiteral("back.png")), png);
    writeFile(dir.filePath(QStringLiteral("folder.png")), png);

    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo flac(QStringLiteral("flac"), &journal);
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&flac});

    // The embedded cover keeps the folder's copy of it out; two equal folder images both come in.
    flac.tags = {{AudioTagType::VorbisComment, {{TagItemType::Title, "t"}}, false, -1, -1, jpeg}};
    TestAudioStream stream(new FileStream(song), &entry, &free);
    stream.readTag_E(AudioTagType::All, true);
    QList<QByteArray> covers = coverBytes(stream.tag(AudioTagType::All));
    // The embedded JPEG plus back.png and folder.png make 3; cover.jpg is left out as a copy of
    // the embedded cover. Comparing the folder images with one another as well would give 2.
    QCOMPARE(covers.size(), 3);
    QCOMPARE(covers.count(jpeg), 1);
    QCOMPARE(covers.count(png), 2);
    // The folder images go into the combined tag alone. In the container's own tag they would look
    // as if they were embedded in the file.
    QCOMPARE(coverBytes(stream.tag(AudioTagType::VorbisComment)).size(), 1);

    // Without tag items the folder's images form the combined tag alone.
    flac.tags.clear();
    stream.readTag_E(AudioTagType::All, true);
    covers = coverBytes(stream.tag(AudioTagType::All));
    // Without the embedded cover there is nothing for cover.jpg to repeat, so all three images of
    // the folder count.
    QCOMPARE(covers.size(), 3);
    QVERIFY(!stream.tag(AudioTagType::VorbisComment));
}

// Checks the limit from both sides: the song, the cover and 96 other files make 98, and with "."
// and ".." the listing has 100 entries. The fake gives no tags, so a combined tag can come from
// the folder image alone.
void TestAudioStream_::largeFoldersAreNotSearchedForImages()
{
    const QByteArray png = fixtureBytes(QStringLiteral("source/cover.png"));
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.flac"));
    writeFile(song, "audio");
    writeFile(dir.filePath(QStringLiteral("cover.png")), png);
    // The count is the folder listing's, "." and ".." included: 98 files make 100.
    for (int i = 0; i < 96; ++i)
        writeFile(dir.filePath(QStringLiteral("other%1.txt").arg(i)), "x");
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo flac(QStringLiteral("flac"), &journal);
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&flac});
    TestAudioStream stream(new FileStream(song), &entry, &free);
    stream.readTag_E(AudioTagType::All, true); // a count of 100: still searched
    QCOMPARE(coverBytes(stream.tag(AudioTagType::All)).size(), 1);
    writeFile(dir.filePath(QStringLiteral("one-more.txt")), "x");
    stream.readTag_E(AudioTagType::All, true); // 101: not searched
    // Also shows that the combined tag from the read before does not survive.
    QVERIFY(!stream.tag(AudioTagType::All));
}

// The stream owns the tags it is given. The QPointers turn null as soon as their tag is deleted,
// which makes the deletions visible without touching freed memory.
void TestAudioStream_::setTagStoresReplacesAndDeletes()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream stream(new MemoryStream(), &mpeg, &free);
    QPointer<AudioTag> combined = new AudioTag;
    QPointer<AudioTag> id3v2 = new AudioTag;
    QPointer<AudioTag> ape = new AudioTag;
    stream.setTag(combined, AudioTagType::All);
    stream.setTag(id3v2, AudioTagType::Id3v2);
    stream.setTag(ape, AudioTagType::Ape);
    QCOMPARE(id3v2->parent(), &stream);

    QPointer<AudioTag> replacement = new AudioTag;
    // Storing under a type that is already taken deletes the earlier tag, so pointers to it must
    // not be kept across this call.
    stream.setTag(replacement, AudioTagType::Ape);
    QVERIFY(!ape);
    QCOMPARE(stream.tag(AudioTagType::Ape), replacement.data());

    // A null tag deletes what is stored under that one type; the others stay.
    stream.setTag(nullptr, AudioTagType::Id3v2);
    QVERIFY(!id3v2);
    QCOMPARE(stream.tag(AudioTagType::All), combined.data());

    // For All, null means more than the combined tag: the tags of the single types go with it,
    // here the Ape tag.
    stream.setTag(nullptr, AudioTagType::All);
    QVERIFY(!combined);
    QVERIFY(!replacement);
}

// The first reader-writer throws, the second gives valid attributes and the third must not be
// asked, valid or not.
void TestAudioStream_::attributesAreCachedAfterTheFirstValidResult()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo a(QStringLiteral("a"), &journal);
    FakeStreamIo b(QStringLiteral("b"), &journal);
    FakeStreamIo c(QStringLiteral("c"), &journal);
    a.throwOnAttributes = true;
    b.attributes.valid = true;
    b.attributes.duration = 1234;
    c.attributes.valid = true;
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&a, &b, &c});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &entry, &free);
    QCOMPARE(stream.attributes_E().duration, 1234);
    QCOMPARE(journal, QStringList({"free.read@0[]", "a.attributes", "b.attributes"}));
    QCOMPARE(stream.attributes_E().duration, 1234);
    // The journal still has its 3 entries, so the second call was answered without asking a
    // reader-writer.
    QCOMPARE(journal.size(), 3);
    QVERIFY(!stream.stream()->device()->isOpen());
}

// The reader-writer answers without an error, but what it gives is not valid. With no refusal to
// name, the exception has a different id from the one thrown when a reader-writer refused.
void TestAudioStream_::attributesFailWhenNoneIsValid()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo a(QStringLiteral("a"), &journal);
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&a});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &entry, &free);
    try {
        stream.attributes_E();
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.id(), 0xbf81483du);
    }
    // Not cached: the next call asks again.
    QVERIFY_EXCEPTION_THROWN(stream.attributes_E(), Exception);
    QCOMPARE(journal, QStringList({"free.read@0[]", "a.attributes", "free.read@0[]", "a.attributes"}));
}

void TestAudioStream_::loadOfAFileReadsTheAttributesAlong_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("along");    // the container reads them in its tags' read
    QTest::addColumn<bool>("firstFails"); // a first reader-writer that does not know the stream
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("reason"); // what the failure of the attributes gives as its reason
    // The expected calls are those of the load alone, so the "attributes" entries in them were
    // made before anyone called attributes_E().
    QTest::newRow("found") << true << false << false
                           << QStringList{"free.read@0[]", "flac.read@0[]", "flac.attributes"} << QString();
    QTest::newRow("none found") << false << false << false
                                << QStringList{"free.read@0[]", "flac.read@0[]", "flac.attributes"} << QString();
    QTest::newRow("found in the tags' read") << true << true << false
                                             << QStringList{"free.read@0[]", "flac.read+attributes@0[]"} << QString();
    // The tags' read found none: not measured a second time.
    QTest::newRow("not found in the tags' read")
        << false << true << false << QStringList{"free.read@0[]", "flac.read+attributes@0[]"} << QString();
    // The attributes come from the first reader-writer that has some, as without a load.
    QTest::newRow("second reader-writer")
        << true << true << true
        << QStringList{"free.read@0[]", "ogg.read+attributes@0[]", "flac.read@0[]", "ogg.attributes", "flac.attributes"}
        << QString();
    // None has some: the first one's refusal is why, also once the file is gone.
    QTest::newRow("none found, the first refusing")
        << false << true << true
        << QStringList{"free.read@0[]", "ogg.read+attributes@0[]", "flac.read@0[]", "ogg.attributes", "flac.attributes"}
        << fakeRefusal(QStringLiteral("ogg"), QStringLiteral("attributes"));
}

// A file is not opened a second time for its attributes after a load: they come (or their
// absence does, with its reason) from the load's own reading, even once the file is gone.
void TestAudioStream_::loadOfAFileReadsTheAttributesAlong()
{
    QFETCH(bool, valid);
    QFETCH(bool, along);
    QFETCH(bool, firstFails);
    QFETCH(QStringList, expected);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString song = dir.filePath(QStringLiteral("song.flac"));
    writeFile(song, QByteArray(64, 'x'));
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo ogg(QStringLiteral("ogg"), &journal);
    FakeStreamIo flac(QStringLiteral("flac"), &journal);
    // These settings are made in each row but count only when firstFails puts this fake into the
    // description. It then refuses the tags and the attributes.
    ogg.throwOnRead = true;
    ogg.throwOnAttributes = true;
    // Both fakes could read the attributes along, yet after the first one's refusal the second is
    // asked with a plain read. The attributes are then looked for from the front of the list
    // again: first "ogg", which refuses, then "flac".
    ogg.readsAttributesAlong = along;
    flac.readsAttributesAlong = along;
    flac.attributes.valid = valid;
    flac.attributes.duration = 1234;
    flac.tags = {{AudioTagType::VorbisComment, {{TagItemType::Title, QStringLiteral("song")}}}};
    const AudioStream::StreamDescription entry =
        description(AudioStreamType::Flac, firstFails ? QList<IAudioStreamIo *>{&ogg, &flac} : QList<IAudioStreamIo *>{&flac});
    TestAudioStream stream(new FileStream(song), &entry, &free);
    // This one call has to fetch tags and attributes, or the reason for their absence, before the
    // file is closed.
    stream.readTag_E(AudioTagType::All, true);
    QCOMPARE(journal, expected);
    QCOMPARE(texts(stream.tag(AudioTagType::All), TagItemType::Title), QStringList{"song"});
    QVERIFY(!stream.stream()->device()->isOpen());
    // From here on the file cannot be read again, so attributes_E() has to answer from what the
    // load kept.
    QVERIFY(QFile::remove(song));
    if (valid) {
        QCOMPARE(stream.attributes_E().duration, 1234);
    } else {
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { stream.attributes_E(); });
        QVERIFY(thrown);
        // A reason means that a reader-writer refused, which has an id of its own; without one the
        // general id is expected. Both are compared as hexadecimal text, so a failure prints them
        // as they are written in the code.
        QCOMPARE(QString::number(thrown->id(), 16),
                 QString::number(reason.isEmpty() ? 0xbf81483d_msg : 0xd212c072_msg, 16));
        QCOMPARE(AudioStream::failureReason(*thrown), reason);
    }
    // Unchanged since the load: neither a result nor a failure made attributes_E() ask the
    // reader-writers again.
    QCOMPARE(journal, expected);
}

// The stored text adjusts which types a save writes, removes or leaves alone; an empty text keeps
// the built-in choice. The calls show the outcome as enum numbers.
void TestAudioStream_::saveWritesAndRemovesByWrittenTagTypes_data()
{
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<bool>("withItems");
    QTest::addColumn<QStringList>("calls");
    // Types 2 and 3 are written and 4 and 5 removed. When the combined tag has no items, as in the
    // next row, the types that would be written are removed too, in a single call and without a
    // write.
    QTest::newRow("built-in, items") << QString() << true << QStringList({"free.write@0[2,3]", "free.delete[4,5]"});
    QTest::newRow("built-in, empty") << QString() << false << QStringList({"free.delete[2,3,4,5]"});
    // Type 3 appears in neither call, so a tag of that type in the file stays untouched. The same
    // holds in the next row, where the combined tag is empty.
    QTest::newRow("keep ID3v2, items") << "1:3:1" << true << QStringList({"free.write@0[2]", "free.delete[4,5]"});
    QTest::newRow("keep ID3v2, empty") << "1:3:1" << false << QStringList({"free.delete[2,4,5]"});
    // Types 4 and 5 move from the removed to the written ones. Nothing is left to remove, so there
    // is no delete call at all.
    QTest::newRow("save everything") << "1:4:0,1:5:0" << true << QStringList({"free.write@0[2,3,4,5]"});
}

// Runs each row with the combined tag first and then saves two single types, for which the stored
// choice makes no difference.
void TestAudioStream_::saveWritesAndRemovesByWrittenTagTypes()
{
    QFETCH(QString, storedText);
    QFETCH(bool, withItems);
    QFETCH(QStringList, calls);
    FakeStreamIo free(QStringLiteral("free"), &journal);
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &mpeg, &free);
    AudioTaggingOptions options;
    options.writtenTagTypes = AudioTaggingOptions::parseWrittenTagTypes(storedText);
    stream.setTaggingOptions(options);
    stream.setTag(makeTag({AudioTagType::All, withItems ? QList<QPair<TagItemType, QString>>{{TagItemType::Title, "t"}}
                                                        : QList<QPair<TagItemType, QString>>{}},
                          nullptr),
                  AudioTagType::All);
    stream.saveTag_E(AudioTagType::All);
    QCOMPARE(journal, calls);
    QVERIFY(!stream.stream()->device()->isOpen());

    // One type alone: written when it has items, removed otherwise.
    journal.clear();
    // Saving Ape by name writes it although the built-in choice for the combined tag removes that
    // type.
    stream.setTag(makeTag({AudioTagType::Ape, {{TagItemType::Title, "t"}}}, nullptr), AudioTagType::Ape);
    stream.saveTag_E(AudioTagType::Ape);
    QCOMPARE(journal, QStringList{"free.write@0[5]"});
    journal.clear();
    // No Lyrics3 tag was stored, and a missing tag is treated like one without items: the type is
    // removed from the file.
    stream.saveTag_E(AudioTagType::Lyrics3);
    QCOMPARE(journal, QStringList{"free.delete[4]"});
}

// A save changes the combined tag in memory: it drops repeated items, and with the option set it
// also stamps the date. The two parts of the test differ in that option.
void TestAudioStream_::saveStampsTaggingDateOnlyWhenAsked()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &mpeg, &free);
    stream.setTag(makeTag({AudioTagType::All, {{TagItemType::Title, "t"}, {TagItemType::Title, "t"}}}, nullptr),
                  AudioTagType::All);
    AudioTaggingOptions options;
    options.updateTaggingDate = false;
    stream.setTaggingOptions(options);
    stream.saveTag_E(AudioTagType::All);
    QCOMPARE(stream.tag(AudioTagType::All)->tagItemCount(TagItemType::TaggingDate), 0);
    QCOMPARE(stream.tag(AudioTagType::All)->tagItemCount(TagItemType::Title), 1); // duplicates go

    options.updateTaggingDate = true;
    stream.setTaggingOptions(options);
    const int thisYear = QDate::currentDate().year();
    // An old stamp is brought up to date.
    QCOMPARE(stream.tag(AudioTagType::All)->setTagValue(TagItemType::TaggingDate, QStringLiteral("2001-02-03"), 0), 0);
    stream.saveTag_E(AudioTagType::All);
    // Saving twice must renew the one stamp, not add a second, as the count of 1 below checks.
    stream.saveTag_E(AudioTagType::All);
    const AudioTag *tag = stream.tag(AudioTagType::All);
    QCOMPARE(tag->tagItemCount(TagItemType::TaggingDate), 1);
    // Just the year at the start is compared; how the rest of the stamp is written is left open.
    QVERIFY(tag->tagString(TagItemType::TaggingDate, 0).startsWith(QString::number(thisYear)));
}

// When a reader-writer fails halfway, the next one does the whole save again, write and removal,
// not just the part that failed.
void TestAudioStream_::saveFallsThroughToTheNextStreamIo()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo a(QStringLiteral("a"), &journal);
    FakeStreamIo b(QStringLiteral("b"), &journal);
    a.throwOnDelete = true;
    free.tags.clear();
    AudioStream::StreamDescription entry = description(AudioStreamType::Mpeg, {&a, &b});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &entry, &a);
    stream.setTag(makeTag({AudioTagType::All, {{TagItemType::Title, "t"}}}, nullptr), AudioTagType::All);
    stream.saveTag_E(AudioTagType::All);
    // The write of "a" went through and its removal threw. "b" then starts over at position 0 with
    // the same types.
    QCOMPARE(journal, QStringList({"a.write@0[2,3]", "a.delete[4,5]", "b.write@0[2,3]", "b.delete[4,5]"}));

    b.throwOnWrite = true;
    journal.clear();
    try {
        stream.saveTag_E(AudioTagType::All);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.id(), 0x510e203au);
    }
    // The failed write ends the turn of "b" before its removal, and with nobody left to ask the
    // save throws.
    QCOMPARE(journal, QStringList({"a.write@0[2,3]", "a.delete[4,5]", "b.write@0[2,3]"}));
}

// A kind of stream for which no tag type may be written has nowhere to put the combined tag. The
// refusal comes before any reader-writer is called, as the empty journal shows.
void TestAudioStream_::saveOfStreamTypeWithoutWrittenTypesIsRefused()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    const AudioStream::StreamDescription other = description(AudioStreamType::Other, {&free});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &other, &free);
    stream.setTag(makeTag({AudioTagType::All, {{TagItemType::Title, "t"}}}, nullptr), AudioTagType::All);
    // Nothing would be written: the save says so instead of passing for done.
    QUAVERO_COMPARE_THROWN(stream.saveTag_E(AudioTagType::All), 0x8e104435_msg);
    QVERIFY(journal.isEmpty());
    // Without a tag there is nothing to write, and nothing fails.
    stream.setTag(nullptr, AudioTagType::All);
    stream.saveTag_E(AudioTagType::All);
    QVERIFY(journal.isEmpty());
}

// No tag is set here, and the save throws all the same. A missing tag makes a save harmless only
// if the stream has a reader-writer.
void TestAudioStream_::saveFailsWithoutStreamIos()
{
    FakeStreamIo free(QStringLiteral("free"), &journal);
    const AudioStream::StreamDescription empty = description(AudioStreamType::Mpeg, {});
    TestAudioStream stream(new MemoryStream(QByteArray(10, 'x')), &empty, &free);
    QVERIFY_EXCEPTION_THROWN(stream.saveTag_E(AudioTagType::All), Exception);
}

void TestAudioStream_::saveRefusesMissingFile_data()
{
    QTest::addColumn<bool>("readFirst");
    QTest::newRow("never there") << false;
    // Opening the file for the save must not create it again, empty.
    QTest::newRow("deleted after reading") << true;
}

// The save has to notice the missing file before it opens it, since opening for writing would
// create it. Both rows expect the same id, no call to a reader-writer and no file afterwards.
void TestAudioStream_::saveRefusesMissingFile()
{
    QFETCH(bool, readFirst);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.mp3"));
    FakeStreamIo free(QStringLiteral("free"), &journal);
    free.tags = {{AudioTagType::Id3v2, {{TagItemType::Title, "t"}}}};
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream stream(new FileStream(path), &mpeg, &free);
    // The stream was made while the file did not exist yet. It is created, read and deleted under
    // the same stream object, so what the stream remembers from the read must not hide the loss.
    if (readFirst) {
        writeFile(path, "audio");
        stream.readTag_E(AudioTagType::All, true);
        QVERIFY(stream.tag(AudioTagType::All));
        QVERIFY(QFile::remove(path));
        // Drops the entries of the read, so the check for an empty journal below covers the save
        // alone.
        journal.clear();
    }
    try {
        stream.saveTag_E(AudioTagType::All);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.id(), 0xecd37757u);
    }
    QVERIFY(journal.isEmpty());
    QVERIFY(!QFile::exists(path));
}

// Saving in a container leaves just the container: the tags before and behind it are cut away and
// the new tag is written inside.
void TestAudioStream_::saveRemovesSurroundingTagsAfterContainerWrite()
{
    // [ID3v2 head: 6 bytes]["fLaC" + audio: 10 bytes][APE tail: 5 bytes]
    const QByteArray original = QByteArrayLiteral("HEAD..fLaCaudio!TAIL.");
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo flac(QStringLiteral("flac"), &journal);
    free.tags = {{AudioTagType::Id3v2, {}, true, 0, 6}, {AudioTagType::Ape, {}, false, 16, 5}};
    free.removesItsTags = true;
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&flac});
    // The pointer is kept so that the bytes can be looked at after the save.
    auto *memory = new MemoryStream(original);
    TestAudioStream stream(memory, &entry, &free);
    stream.setTag(makeTag({AudioTagType::All, {{TagItemType::Title, "t"}}}, nullptr), AudioTagType::All);
    stream.saveTag_E(AudioTagType::All);
    // The surrounding tags are removed before the container is written. That is why the write
    // starts at 0 and not at 6: the 6 bytes of the head are already gone. Type 6 is the
    // container's own tag type.
    QCOMPARE(journal, QStringList({"free.read@0[]", "free.delete[]", "flac.write@0[6]"}));
    QCOMPARE(memory->data_E(), QByteArrayLiteral("fLaCaudio!"));
    QCOMPARE(count(MessageType::Warning), 0);
}

// Both reader-writers fail after the surrounding tags have been cut away, so the save has already
// changed its data by then. The file on disk must still have all 21 bytes, which means the changes
// may not reach it before a write has succeeded.
void TestAudioStream_::failedContainerSaveKeepsFileByteIdentical()
{
    const QByteArray original = QByteArrayLiteral("HEAD..fLaCaudio!TAIL.");
    FakeStreamIo free(QStringLiteral("free"), &journal);
    FakeStreamIo flac(QStringLiteral("flac"), &journal);
    FakeStreamIo ogg(QStringLiteral("ogg"), &journal);
    free.tags = {{AudioTagType::Id3v2, {}, true, 0, 6}, {AudioTagType::Ape, {}, false, 16, 5}};
    free.removesItsTags = true;
    flac.throwOnWrite = true;
    ogg.throwOnWrite = true;
    const AudioStream::StreamDescription entry = description(AudioStreamType::Flac, {&flac, &ogg});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.flac"));
    {
        // The inner block closes the file before the stream opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    TestAudioStream stream(new FileStream(path), &entry, &free);
    stream.setTag(makeTag({AudioTagType::All, {{TagItemType::Title, "t"}}}, nullptr), AudioTagType::All);
    try {
        stream.saveTag_E(AudioTagType::All);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.id(), 0x510e203au);
    }
    // The second reader-writer goes on from the data without surrounding tags; they are neither
    // looked for nor removed again.
    QCOMPARE(journal, QStringList({"free.read@0[]", "free.delete[]", "flac.write@0[6]", "ogg.write@0[6]"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read through a separate QFile, so the comparison is with the disk and not with anything the
    // stream still holds.
    QCOMPARE(file.readAll(), original);
    QVERIFY(logger->containsId(0x72e571b7u));
}

// The modes are octal, as for chmod. The owner gains read and write (0600) and the other bits
// stay: 0550 becomes 0750, and even 0000 becomes 0600.
void TestAudioStream_::liftingWriteProtectionGivesOwnerReadWriteOnly_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("r--r--r--") << 0444 << 0644;
    QTest::newRow("r--------") << 0400 << 0600;
    QTest::newRow("---------") << 0000 << 0600;
    QTest::newRow("r-xr-x---") << 0550 << 0750;
}

namespace {

// Qt's permission flags have other values than the mode bits, so each of the nine bits is looked
// up in a table. 0444 has bits 2, 5 and 8 set and gives ReadOther, ReadGroup and ReadOwner.
QFileDevice::Permissions fromMode(int mode)
{
    QFileDevice::Permissions permissions;
    // Ordered from the lowest mode bit to the highest; toMode() needs the same order to be the
    // exact reverse.
    const QFileDevice::Permission bits[] = {QFileDevice::ExeOther,  QFileDevice::WriteOther, QFileDevice::ReadOther,
                                            QFileDevice::ExeGroup,  QFileDevice::WriteGroup, QFileDevice::ReadGroup,
                                            QFileDevice::ExeOwner,  QFileDevice::WriteOwner, QFileDevice::ReadOwner};
    for (int i = 0; i < 9; ++i)
        if (mode & (1 << i))
            permissions |= bits[i];
    return permissions;
}

// The reverse of fromMode(). Flags outside the table, such as those Qt reports for the current
// user, are ignored, so the result holds just the nine mode bits.
int toMode(QFileDevice::Permissions permissions)
{
    const QFileDevice::Permission bits[] = {QFileDevice::ExeOther,  QFileDevice::WriteOther, QFileDevice::ReadOther,
                                            QFileDevice::ExeGroup,  QFileDevice::WriteGroup, QFileDevice::ReadGroup,
                                            QFileDevice::ExeOwner,  QFileDevice::WriteOwner, QFileDevice::ReadOwner};
    int mode = 0;
    for (int i = 0; i < 9; ++i)
        if (permissions & bits[i])
            mode |= 1 << i;
    return mode;
}

} // namespace

// Saves to a protected file with the option set and checks the permissions that remain afterwards.
// They are not put back to what they were.
void TestAudioStream_::liftingWriteProtectionGivesOwnerReadWriteOnly()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("audio");
    }
    // Comes after the content is written, since the file could no longer be opened for writing
    // once it is protected.
    QVERIFY(QFile::setPermissions(path, fromMode(before)));
    FakeStreamIo free(QStringLiteral("free"), &journal);
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    // A plain FileStream would open the file without complaint when the tests run as root, and the
    // protection would never be noticed.
    TestAudioStream stream(new OwnerCheckingStream(path), &mpeg, &free);
    AudioTaggingOptions options;
    options.updateWriteProtectedFiles = true;
    stream.setTaggingOptions(options);
    stream.setTag(makeTag({AudioTagType::All, {{TagItemType::Title, "t"}}}, nullptr), AudioTagType::All);
    stream.saveTag_E(AudioTagType::All);
    // Compared as octal text, so a failure prints modes and not decimal numbers.
    QCOMPARE(QString::number(toMode(QFile::permissions(path)), 8), QString::number(after, 8));
    QVERIFY(logger->containsId(0x766facc2u));
    // With the protection lifted the save runs like any other, with the built-in types for this
    // kind of stream.
    QCOMPARE(journal, QStringList({"free.write@0[2,3]", "free.delete[4,5]"}));
}

// No options are set here, so this also checks that lifting the protection is off by default.
void TestAudioStream_::writeProtectionStaysWithoutTheOption()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("audio");
    }
    QVERIFY(QFile::setPermissions(path, fromMode(0444)));
    FakeStreamIo free(QStringLiteral("free"), &journal);
    const AudioStream::StreamDescription mpeg = description(AudioStreamType::Mpeg, {&free});
    TestAudioStream stream(new OwnerCheckingStream(path), &mpeg, &free);
    stream.setTag(makeTag({AudioTagType::All, {{TagItemType::Title, "t"}}}, nullptr), AudioTagType::All);
    QVERIFY_EXCEPTION_THROWN(stream.saveTag_E(AudioTagType::All), Exception);
    QCOMPARE(toMode(QFile::permissions(path)), 0444);
    // The save gives up when the file cannot be opened, before a reader-writer gets to see it.
    QVERIFY(journal.isEmpty());
}

} // namespace AudioStream_Tests

// Starts the tests without a GUI. The moc file is included below because the class with Q_OBJECT
// is defined in this source file and not in a header.
QUAVERO_TEST_GUILESS_MAIN(AudioStream_Tests::TestAudioStream_)
#include "tst_audiostream.moc"
