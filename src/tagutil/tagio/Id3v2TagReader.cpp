/*
 * Turns the frames of one ID3v2 tag into tag items and appends them to an AudioTag. Frames come
 * one at a time to readFrame, which chooses a reader by the frame's identifier; that reader takes
 * the encoding, strings and numbers from a FrameData cursor over the frame's bytes. A frame whose
 * reader throws is kept as a data item of unknown meaning. Dates, volume values and joined artist
 * texts can depend on several frames, so they gather in members until finish turns them into
 * items. Call finish once, after the last frame.
 */
#include "tagutil/tagio/Id3v2TagReader.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/EncapsulatedObjectTagItem.h"
#include "tagutil/EventTimingTagItem.h"
#include "tagutil/FileIdentifierTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/PlayCountTagItem.h"
#include "tagutil/PrivateTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownId3v2DataTagItem.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Date frames and year frames are parsed with the same pattern, so a TYER frame that holds a full
// date gives its month and day too.
const QString id3v2ReaderDatePattern = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");

} // namespace

// Tells readTextValue_E what to make of each value of one text frame, and readTextFrame_E whether
// to split its strings first.
struct Id3v2TagReader::TextFrameRule
{
    // How the values map: to an item of the type (string, integer, date), or by a rule of the
    // frame's own.
    enum class Kind {
        // DayMonth, Time, Year and OriginalYear make no item at once: they fill the date parts
        // from which finish builds one. Genre can make several items from one value.
        String, Integer, Date, Genre, Compilation, DayMonth, Time, Year, OriginalYear, Grouping, Language,
        DiscNumber, TrackNumber, FileType, MediaType
    };
    Kind kind;
    // Read only for the kinds String, Integer and Date. The other kinds name their items in
    // readTextValue_E and leave this at its default.
    TagItemType type;
    // Whether a tag written as 2.2 or 2.3 joins several values in one string ("/", "; ").
    bool splits;
};

// The text frames that map to items, by their ID3v2.3 identifier: one look-up per frame.
const QHash<QString, Id3v2TagReader::TextFrameRule> &Id3v2TagReader::textFrameRules()
{
    using TextKind = TextFrameRule::Kind;
    // The last field decides what a slash means in an old tag: "AC/DC" in TPE1 stays one artist,
    // while "Calm/Dark" in TMOO becomes two moods. A new key needs four characters, since
    // textFrameRule packs them into a number. The table must also stay unchanged once built,
    // because that function keeps pointers to its values.
    static const QHash<QString, TextFrameRule> rules = {
        {"TALB", {TextKind::String, TagItemType::Album, false}},
        {"TBPM", {TextKind::Integer, TagItemType::Bpm, true}},
        {"TCAT", {TextKind::String, TagItemType::PodcastCategory, false}},
        {"TCOM", {TextKind::String, TagItemType::Composer, false}},
        {"TCOP", {TextKind::String, TagItemType::Copyright, false}},
        {"TDEN", {TextKind::Date, TagItemType::EncodingDate, true}},
        {"TDES", {TextKind::String, TagItemType::Description, false}},
        {"TDLY", {TextKind::Integer, TagItemType::PlaybackDelay, true}},
        {"TDOR", {TextKind::Date, TagItemType::OriginalReleaseDate, true}},
        {"TDRC", {TextKind::Date, TagItemType::ReleaseDate, true}},
        {"TDRL", {TextKind::Date, TagItemType::ReleaseDate, true}},
        {"XDOR", {TextKind::Date, TagItemType::ReleaseDate, true}},
        {"TDTG", {TextKind::Date, TagItemType::TaggingDate, true}},
        {"TENC", {TextKind::String, TagItemType::EncodedBy, false}},
        {"TEXT", {TextKind::String, TagItemType::Lyricist, false}},
        {"TGID", {TextKind::String, TagItemType::PodcastGuid, true}},
        {"TIT2", {TextKind::String, TagItemType::Title, false}},
        {"TIT3", {TextKind::String, TagItemType::Subtitle, false}},
        {"TKEY", {TextKind::String, TagItemType::InitialKey, false}},
        {"TKWD", {TextKind::String, TagItemType::PodcastKeywords, false}},
        {"TLEN", {TextKind::Integer, TagItemType::PlayDuration, true}},
        {"TMOO", {TextKind::String, TagItemType::Mood, true}},
        {"TOAL", {TextKind::String, TagItemType::OriginalAlbum, false}},
        {"TOFN", {TextKind::String, TagItemType::FileName, false}},
        {"TOLY", {TextKind::String, TagItemType::OriginalLyricist, false}},
        {"TOPE", {TextKind::String, TagItemType::OriginalArtist, false}},
        {"TOWN", {TextKind::String, TagItemType::FileOwner, false}},
        {"TPE1", {TextKind::String, TagItemType::Artist, false}},
        {"TPE2", {TextKind::String, TagItemType::AlbumArtist, false}},
        {"TPE3", {TextKind::String, TagItemType::Conductor, false}},
        {"TPE4", {TextKind::String, TagItemType::Remixer, false}},
        {"TPRO", {TextKind::String, TagItemType::PhonographicCopyright, false}},
        {"TPUB", {TextKind::String, TagItemType::RecordLabel, false}},
        {"TRSN", {TextKind::String, TagItemType::RadioStationName, false}},
        {"TRSO", {TextKind::String, TagItemType::RadioStationOwner, false}},
        {"TSIZ", {TextKind::Integer, TagItemType::FileSize, true}},
        {"TSO2", {TextKind::String, TagItemType::AlbumArtistSortName, false}},
        {"TSOA", {TextKind::String, TagItemType::AlbumSortName, false}},
        {"XSOA", {TextKind::String, TagItemType::AlbumSortName, false}},
        {"TSOC", {TextKind::String, TagItemType::ComposerSortName, false}},
        {"TSOP", {TextKind::String, TagItemType::ArtistSortName, false}},
        {"XSOP", {TextKind::String, TagItemType::ArtistSortName, false}},
        {"TSOT", {TextKind::String, TagItemType::TitleSortName, false}},
        {"XSOT", {TextKind::String, TagItemType::TitleSortName, false}},
        {"TSRC", {TextKind::String, TagItemType::Isrc, true}},
        {"TSSE", {TextKind::String, TagItemType::Encoder, false}},
        {"TSST", {TextKind::String, TagItemType::DiscSubtitle, false}},
        {"TCON", {TextKind::Genre, {}, false}},
        {"TCMP", {TextKind::Compilation, {}, true}},
        {"TDAT", {TextKind::DayMonth, {}, true}},
        {"TIME", {TextKind::Time, {}, true}},
        {"TYER", {TextKind::Year, {}, true}},
        {"TORY", {TextKind::OriginalYear, {}, true}},
        {"TIT1", {TextKind::Grouping, {}, false}},
        {"TLAN", {TextKind::Language, {}, true}},
        {"TPOS", {TextKind::DiscNumber, {}, false}},
        {"TRCK", {TextKind::TrackNumber, {}, false}},
        {"TFLT", {TextKind::FileType, {}, false}},
        {"TMED", {TextKind::MediaType, {}, false}},
    };
    return rules;
}

namespace {

// The URL frames other than WXXX.
const QHash<QString, TagItemType> &urlFrameTypes()
{
    static const QHash<QString, TagItemType> types = {
        {"WCOM", TagItemType::CommercialWebsiteUrl}, {"WCOP", TagItemType::Copyright},
        {"WFED", TagItemType::PodcastUrl},           {"WOAF", TagItemType::SongWebsiteUrl},
        {"WOAR", TagItemType::ArtistWebsiteUrl},     {"WOAS", TagItemType::AudioSourceWebsiteUrl},
        {"WORS", TagItemType::RadioStationWebsiteUrl}, {"WPAY", TagItemType::PaymentWebsiteUrl},
        {"WPUB", TagItemType::RecordLabelWebsiteUrl},
    };
    return types;
}

// TXXX descriptions (by key) that map to a plain text item.
const QHash<QString, TagItemType> &userTextTypes()
{
    // Keys must be spelled as StringUtil::indexString returns a description, here in lower case
    // without blanks or punctuation; a key in another spelling would not be found. Descriptions
    // that need more than a plain text item are handled in readUserTextValue_E.
    static const QHash<QString, TagItemType> types = {
        {"acoustidfingerprint", TagItemType::Fingerprint},
        {"acoustidid", TagItemType::AcoustId},
        {"albumartist", TagItemType::AlbumArtist},
        {"artists", TagItemType::Artist},
        {"asin", TagItemType::AmazonAsin},
        {"barcode", TagItemType::Barcode},
        {"catalognumber", TagItemType::CatalogNumber},
        {"license", TagItemType::License},
        {"mood", TagItemType::Mood},
        {"musicbrainzalbumartistid", TagItemType::AlbumArtistMbid},
        {"musicbrainzalbumid", TagItemType::AlbumMbid},
        {"musicbrainzalbumstatus", TagItemType::ReleaseStatus},
        {"musicbrainzalbumtype", TagItemType::ReleaseType},
        {"musicbrainzartistid", TagItemType::ArtistMbid},
        {"musicbrainzdiscid", TagItemType::DiscIdMusicBrainz},
        {"musicbrainzoriginalalbumid", TagItemType::OriginalAlbumMbid},
        {"musicbrainzoriginalartistid", TagItemType::OriginalArtistMbid},
        {"musicbrainzreleasegroupid", TagItemType::ReleaseGroupMbid},
        {"musicbrainzreleasetrackid", TagItemType::TrackMbid},
        {"musicbrainzworkid", TagItemType::WorkMbid},
        {"setsubtitle", TagItemType::DiscSubtitle},
        {"work", TagItemType::Work},
        {"writer", TagItemType::Writer},
        {"songwriter", TagItemType::Writer},
    };
    return types;
}

// Roles of involved people (by key) that map to an item of their own.
const QHash<QString, TagItemType> &roleTypes()
{
    // Several roles can share a type: "director" and "maestro" both make a conductor. Roles
    // missing here stay in the list item that readInvolvedPeople_E builds.
    static const QHash<QString, TagItemType> types = {
        {"arranger", TagItemType::Arranger},   {"composer", TagItemType::Composer},
        {"conductor", TagItemType::Conductor}, {"director", TagItemType::Conductor},
        {"maestro", TagItemType::Conductor},   {"djmix", TagItemType::MixDj},
        {"mixdj", TagItemType::MixDj},         {"engineer", TagItemType::Engineer},
        {"lyricist", TagItemType::Lyricist},   {"lyrics", TagItemType::Lyricist},
        {"texter", TagItemType::Lyricist},     {"mix", TagItemType::Mixer},
        {"mixer", TagItemType::Mixer},         {"producer", TagItemType::Producer},
        {"remix", TagItemType::Remixer},       {"remixer", TagItemType::Remixer},
        {"writer", TagItemType::Writer},       {"songwriter", TagItemType::Writer},
    };
    return types;
}

// Looks up the whole value, with its case: "MPG/3" gives "MP3", and a value without an entry comes
// back unchanged.
QString fileTypeName(const QString &value)
{
    static const QHash<QString, QString> names = {
        {"MPG", "MPEG"}, {"MPG/1", "MP1"}, {"MPG/2", "MP2"}, {"MPG/3", "MP3"},
        {"MPG/2.5", "MPEG-2.5"}, {"AAC", "AAC"}, {"MPG/AAC", "AAC"},
    };
    return names.value(value, value);
}

// A code counts alone or with refinements after a slash, which are dropped: "CD/DD" gives "CD" and
// "TT/33" gives "Vinyl". The slash in the test keeps a free text such as "CD and tape" from being
// cut down to "CD"; such a text comes back unchanged.
QString mediaTypeName(const QString &value)
{
    static const QList<QPair<QString, QString>> names = {
        {"DIG", "Digital media"}, {"ANA", "Analog media"}, {"CD", "CD"}, {"LD", "Laserdisc"},
        {"TT", "Vinyl"}, {"MD", "MiniDisc"}, {"DAT", "Digital Audio Tape"},
        {"DCC", "Digital Compact Cassette"}, {"DVD", "DVD"}, {"TV", "Television"}, {"VID", "Video"},
        {"RAD", "Radio"}, {"TEL", "Telephone"}, {"MC", "Cassette"}, {"REE", "Reel"},
    };
    for (const auto &name : names) {
        if (value == name.first || value.startsWith(name.first + QLatin1Char('/')))
            return name.second;
    }
    return value;
}

} // namespace

// The data of one frame, read where it lies instead of through a stream made for it. A read past
// the end is made on a stream over the same bytes at the same position, so that it fails exactly
// as a stream read does. Reads return copies: the bytes may be a view into the tag body.
class Id3v2TagReader::FrameData
{
public:
    // Only the pointer is stored, so the bytes must outlive this object. readFrame meets this by
    // building it from a frame that stays alive for the whole call.
    FrameData(const char *bytes, int size, Id3v2TagReader *reader) : _bytes(bytes), _size(size), _reader(reader) {}

    const char *constData() const { return _bytes; }
    int position() const { return _position; }
    int remaining() const { return _size - _position; }
    bool atEnd() const { return _position >= _size; }
    // The count is not checked. Callers pass no more than remaining(), otherwise the next pointer
    // taken from position() would lie outside the data.
    void skip(int count) { _position += count; }

    char readByte_E()
    {
        if (_position < _size)
            return _bytes[_position++];
        return onStream_E([](IoStream *stream) { return stream->readByte_E(); });
    }

    QByteArray read_E(int count)
    {
        // A negative count also takes the stream's way below, so it can't move the position
        // backwards.
        if (count >= 0 && count <= remaining()) {
            const int start = _position;
            _position += count;
            return QByteArray(_bytes + start, count);
        }
        return onStream_E([count](IoStream *stream) { return stream->read_E(count); });
    }

    // Takes the rest as it is, zero bytes included, and gives an empty array at the end of the
    // data. Readers use it for a last field that has no terminator.
    QByteArray readAll_E()
    {
        const int start = _position;
        _position = _size;
        return QByteArray(_bytes + start, _size - start);
    }

private:
    // Reached when the bytes here do not suffice. If the stream throws, _position keeps its old
    // value; if the read returns after all, the position follows the stream, so that later reads
    // go on from the same place.
    template <typename Read>
    auto onStream_E(Read read) -> decltype(read(nullptr))
    {
        IoStream *stream = _reader->frameStream_E(QByteArray::fromRawData(_bytes, _size), _position);
        auto result = read(stream);
        _position = int(stream->device()->pos());
        return result;
    }

    const char *_bytes;
    int _size;
    Id3v2TagReader *_reader;
    int _position = 0;
};

// tagVersion says which frame layout the data has, which matters for pictures. writtenVersion
// decides whether several values may be joined in one string. The stream is not read here: it
// supplies the name and identifier for links and warnings.
Id3v2TagReader::Id3v2TagReader(const IoStream *stream, AudioTag *tag, int tagVersion, int writtenVersion,
                               bool iTunesTags, bool dropRepeatedValues)
    : _stream(stream), _tag(tag), _tagVersion(tagVersion), _writtenVersion(writtenVersion),
      _iTunesTags(iTunesTags), _dropRepeatedValues(dropRepeatedValues)
{
    // -1 marks a part not known yet. Zero would not do, since it is a valid hour or minute;
    // acceptYear and finish test for negative values.
    _releaseDate.fill(-1);
    _originalReleaseDate.fill(-1);
}

Id3v2TagReader::~Id3v2TagReader()
{
    // Covers a volume item that finish did not pass on, either because finish never ran or because
    // its four values were all zero. After passing it on, finish sets the pointer to null, so it
    // is not deleted twice.
    delete _volume;
}

void Id3v2TagReader::readFrame(const Id3v2Frame &frame)
{
    // A frame in any other state has content that can't be interpreted here, so it is kept as it
    // was read, under its raw identifier.
    if (frame.state != Id3v2Frame::State::Decoded) {
        keepUnknown(frame, true);
        return;
    }
    // The byte order holds within one frame only. Left over from the frame before, it would be
    // applied to an unmarked UTF-16 string of this one.
    _utf16Order = nullptr;
    _frameImage = frame.image;
    FrameData data(frame.bytes(), frame.size(), this);
    try {
        // Only a picture takes image bytes read apart.
        if (!_frameImage.isEmpty() && frame.identifier != QLatin1String("APIC"))
            throw FrameNeedsWhole();
        mapFrame_E(frame, data);
    } catch (const FrameNeedsWhole &) {
        // The frame's content and its image bytes read apart, joined: read as any other frame.
        Id3v2Frame whole = frame;
        // The image bytes continue the frame's content, so they go behind it.
        whole.data = QByteArray(frame.bytes(), frame.size()) + frame.image;
        whole.view = nullptr;
        whole.viewSize = 0;
        // The image must be empty before the second call: otherwise the same exception would come
        // again and the calls would not end. No item is made twice, since FrameNeedsWhole is
        // thrown before the first attempt appends one.
        whole.image.clear();
        readFrame(whole);
    } catch (const Exception &) {
        // Items made before the failure stay; the frame itself survives undecoded.
        keepUnknown(frame, false);
    }
}

// Keeps a frame as bytes with its identifier and flags. With asRead the item has the identifier
// found in the tag, otherwise the one used for mapping, which can differ between tag versions.
void Id3v2TagReader::keepUnknown(const Id3v2Frame &frame, bool asRead)
{
    // A frame without content leaves no item, even when it came here because its reader failed.
    if (frame.size() <= 0)
        return;
    Id3v2FrameHeaderFlagData flags = frame.flags;
    flags.unsynchronisation = false;
    // For a frame kept as read these two flags stay, as they describe the form its bytes are still
    // in.
    if (!asRead) {
        // The data is kept decoded: decompressed and in the clear.
        flags.compression = false;
        flags.encryption = false;
    }
    // A copy: the frame's data may be a view into the tag body.
    appendItem(new UnknownId3v2DataTagItem(asRead ? frame.rawIdentifier : frame.identifier, flags,
                                           QByteArray(frame.bytes(), frame.size()) + frame.image));
}

namespace {

// The frames with a reader of their own, by identifier: one look-up per frame instead of a walk
// through the names. Text and URL frames without one go by their first letter.
enum class Id3v2ReaderFrameKind {
    Picture, Comment, EventTiming, EncapsulatedObject, Grouping, InvolvedPeople, DiscToc, Movement,
    PlayCounter, Podcast, Popularimeter, Private, RelativeVolume2, RelativeVolume, SynchronizedLyrics,
    UserText, Text, FileIdentifier, TermsOfUse, Lyrics, UserLink, Seek
};

const QHash<QString, Id3v2ReaderFrameKind> &id3v2ReaderFrameKinds()
{
    using K = Id3v2ReaderFrameKind;
    // XDOR, XSOA, XSOP and XSOT have text rules but do not begin with T, so mapFrame_E finds them
    // only through this table. TXXX and TMCL do begin with T and must therefore have no text rule,
    // or the first look-up there would read them as plain text.
    static const QHash<QString, K> kinds = {
        {"APIC", K::Picture},        {"COMM", K::Comment},         {"ETCO", K::EventTiming},
        {"GEOB", K::EncapsulatedObject}, {"GRP1", K::Grouping},    {"IPLS", K::InvolvedPeople},
        {"TMCL", K::InvolvedPeople}, {"MCDI", K::DiscToc},         {"MVIN", K::Movement},
        {"MVNM", K::Movement},       {"PCNT", K::PlayCounter},     {"PCST", K::Podcast},
        {"POPM", K::Popularimeter},  {"PRIV", K::Private},         {"RVA2", K::RelativeVolume2},
        {"XRVA", K::RelativeVolume2}, {"XRV", K::RelativeVolume2}, {"RVAD", K::RelativeVolume},
        {"SYLT", K::SynchronizedLyrics}, {"TXXX", K::UserText},    {"XDOR", K::Text},
        {"XSOA", K::Text},           {"XSOP", K::Text},            {"XSOT", K::Text},
        {"UFID", K::FileIdentifier}, {"USER", K::TermsOfUse},      {"USLT", K::Lyrics},
        {"WXXX", K::UserLink},       {"SEEK", K::Seek},
    };
    return kinds;
}

} // namespace

// Tries the text rules first, then the table of special frames, then the first letter, and keeps
// the frame as unknown data when nothing fits. Exceptions go up to readFrame, which keeps the
// frame undecoded.
void Id3v2TagReader::mapFrame_E(const Id3v2Frame &frame, FrameData &data)
{
    using K = Id3v2ReaderFrameKind;
    const QString &id = frame.identifier;
    // Most frames are text frames with a rule, and no frame of a reader of its own has one: one
    // look-up decides for them.
    const bool text = id.startsWith(QLatin1Char('T'));
    if (text) {
        if (const TextFrameRule *rule = textFrameRule(id)) {
            readTextFrame_E(id, rule, data);
            return;
        }
    }
    const auto found = id3v2ReaderFrameKinds().constFind(id);
    // Unlisted T frames are still decoded, each string becoming an unknown string under its
    // identifier. Unlisted W frames are read as URLs, and only the remaining identifiers keep
    // their bytes whole.
    if (found == id3v2ReaderFrameKinds().constEnd()) {
        if (text)
            readTextFrame_E(id, nullptr, data);
        else if (id.startsWith(QLatin1Char('W')))
            readUrlFrame_E(id, data);
        else
            keepUnknown(frame, false);
        return;
    }
    switch (*found) {
    case K::Picture:
        readPicture_E(data);
        break;
    case K::Comment:
        readComment_E(data);
        break;
    case K::EventTiming:
        readEventTiming_E(data);
        break;
    case K::EncapsulatedObject:
        readEncapsulatedObject_E(data);
        break;
    // GRP1 gives a grouping whatever the iTunes option says, unlike TIT1, whose meaning depends on
    // it.
    case K::Grouping: {
        const TextCodec *codec = readEncoding_E(data);
        for (const QString &s : readStrings_E(data, codec)) {
            if (!s.trimmed().isEmpty())
                appendText(TagItemType::Grouping, s.trimmed());
        }
        break;
    }
    case K::InvolvedPeople:
        readInvolvedPeople_E(id, data);
        break;
    case K::DiscToc:
        readDiscToc_E(data);
        break;
    // MVNM and MVIN have the same layout and differ in what a value becomes: a name, or a text
    // such as "2/5" that is passed on with both the number type and the count type.
    case K::Movement: {
        const TextCodec *codec = readEncoding_E(data);
        for (const QString &s : readStrings_E(data, codec)) {
            const QString value = s.trimmed();
            if (value.isEmpty())
                continue;
            if (id == QLatin1String("MVIN"))
                _tag->appendNumberString(value, TagItemType::MovementNumber, TagItemType::MovementCount);
            else
                appendText(TagItemType::Movement, value);
        }
        break;
    }
    case K::PlayCounter:
        readPlayCounter_E(data);
        break;
    // The content is not read, as the presence of the frame is the statement. finish takes the
    // item away again when the tag has no podcast URL.
    case K::Podcast:
        appendItem(new IsPodcastTagItem(true));
        break;
    case K::Popularimeter:
        readPopularimeter_E(data);
        break;
    case K::Private:
        readPrivate_E(data);
        break;
    case K::RelativeVolume2:
        readRelativeVolume2_E(data);
        break;
    case K::RelativeVolume:
        readRelativeVolume_E(data);
        break;
    case K::SynchronizedLyrics:
        readSynchronizedLyrics_E(data);
        break;
    case K::UserText:
        readUserTextFrame_E(data);
        break;
    case K::Text:
        readTextFrame_E(id, textFrameRule(id), data);
        break;
    case K::FileIdentifier:
        readFileIdentifier_E(data);
        break;
    case K::TermsOfUse:
        readTermsOfUse_E(data);
        break;
    case K::Lyrics:
        readLyrics_E(data);
        break;
    case K::UserLink:
        readUserLink_E(data);
        break;
    // Dropped on purpose, without even an unknown item: in ID3v2.4 this frame tells how far away
    // the next tag is, which describes the layout of one file and not the recording.
    case K::Seek:
        break;
    }
}

// ---- Text frames ----

bool Id3v2TagReader::splitsUserValues(const QString &key) const
{
    // Compared with the normalised description, so these must be spelled like the keys of
    // userTextTypes.
    static const QStringList keys = {"artists", "asin", "barcode", "catalognumber", "mood",
                                     "originalyear", "script", "totaldiscs", "totaltracks"};
    // Version 2.4 separates values with a zero character, so a slash there is ordinary text. In
    // the older versions it separates only under these descriptions; under another one, "a/b"
    // stays whole. The prefixes cover whole families, such as "musicbrainzartistid" and
    // "musicbrainzalbumid".
    return (_writtenVersion == 2 || _writtenVersion == 3)
           && (key.startsWith(QLatin1String("acoustid")) || key.startsWith(QLatin1String("musicbrainz"))
               || key.startsWith(QLatin1String("replaygain")) || keys.contains(key));
}

namespace {

// Splits at every "/" and every "; ", scanning from the left, and keeps empty parts: a split at
// the regular expression "/|; " without matching one for every text frame. Each part goes to take
// as it is found; a string without a separator goes as it is, without a copy.
template <typename Take>
void forEachSplitValue(const QString &s, Take take)
{
    // Traced for "a/b; c": the slash at 1 hands over "a" and moves partStart to 2, the semicolon
    // at 3 hands over "b" and moves it to 5, and the end hands over "c". A semicolon without a
    // blank behind it is ordinary text.
    int partStart = 0;
    for (int i = 0; i < s.size();) {
        int separatorLength = 0;
        if (s.at(i) == QLatin1Char('/'))
            separatorLength = 1;
        else if (s.at(i) == QLatin1Char(';') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char(' '))
            separatorLength = 2;
        if (separatorLength == 0) {
            ++i;
            continue;
        }
        take(s.mid(partStart, i - partStart));
        i += separatorLength;
        partStart = i;
    }
    // Runs for each string, so one that ends in a separator hands over an empty last part: "a/"
    // gives "a" and "". Callers trim the parts and pass over blank ones.
    take(s.mid(partStart));
}

QStringList splitValues(const QStringList &strings, bool split)
{
    if (!split)
        return strings;
    QStringList values;
    for (const QString &s : strings)
        forEachSplitValue(s, [&values](const QString &part) { values << part; });
    return values;
}

// The values of one frame seen so far, in one block of slots: a frame of thousands of strings
// made a hash node for each. A null value marks a free slot, so none is ever added.
inline bool isFreeSlot(const QString &slot)
{
    return slot.isNull();
}

inline bool isFreeSlot(std::string_view slot)
{
    return slot.data() == nullptr;
}

// A hash set in one array: a value whose slot is taken goes to the next free one. The number of
// slots is zero or a power of two, so that hash & mask gives an index, and after an insertion at
// least half of them are free, so a search ends at a free slot. Values can't be removed; emptying
// a slot would cut the search for values placed behind it.
template <typename Value, typename Hash>
class SeenValues
{
public:
    bool isEmpty() const { return _count == 0; }
    // Adds value; whether it was there already.
    bool insert(const Value &value)
    {
        // Grows before the table is more than half full. With 16 slots the eighth value still fits
        // (8 * 2 = 16), while the ninth makes it 32. An empty table grows here too, so place has
        // at least one slot to work with.
        if (std::size_t(_count + 1) * 2 > _slots.size())
            grow();
        return place(value);
    }

private:
    bool place(const Value &value)
    {
        const std::size_t mask = _slots.size() - 1;
        // The mask also wraps the step, so the search goes on at slot 0 after the last one.
        for (std::size_t i = Hash()(value) & mask;; i = (i + 1) & mask) {
            if (isFreeSlot(_slots[i])) {
                _slots[i] = value;
                ++_count;
                return false;
            }
            if (_slots[i] == value)
                return true;
        }
    }

    void grow()
    {
        std::vector<Value> old(std::max<std::size_t>(16, _slots.size() * 2));
        // After the swap _slots holds the new free slots and old the previous ones. The count
        // starts again at zero, because place counts each value a second time, and each needs a
        // new place as the mask has changed.
        old.swap(_slots);
        _count = 0;
        for (const Value &value : old)
            if (!isFreeSlot(value))
                place(value);
    }

    std::vector<Value> _slots;
    int _count = 0;
};

struct QStringHash
{
    std::size_t operator()(const QString &text) const { return qHash(text); }
};

} // namespace

namespace {

// Four characters of up to eight bits each as one number; 0 for any other identifier, which names
// no rule (every rule's identifier is four ASCII letters and digits).
quint32 id3v2ReaderPackedIdentifier(const QString &id)
{
    if (id.size() != 4)
        return 0;
    // The first character ends up in the highest byte: "TIT2" becomes 0x54495432. Different
    // identifiers of four such characters therefore give different numbers.
    quint32 key = 0;
    for (const QChar c : id) {
        if (c.unicode() > 0xFF)
            return 0;
        key = key << 8 | c.unicode();
    }
    return key;
}

} // namespace

const Id3v2TagReader::TextFrameRule *Id3v2TagReader::textFrameRule(const QString &id)
{
    // Every text frame asks: by its identifier packed into a number, where a string hash and a
    // string compare cost more than the rest of mapping a short frame.
    static const QHash<quint32, const TextFrameRule *> rules = [] {
        // Filled on the first call only. The pointers lead into the static table of
        // textFrameRules, which lives until the program ends and does not change, so they stay
        // valid.
        QHash<quint32, const TextFrameRule *> packed;
        for (auto it = textFrameRules().cbegin(); it != textFrameRules().cend(); ++it)
            packed.insert(id3v2ReaderPackedIdentifier(it.key()), &it.value());
        return packed;
    }();
    const quint32 key = id3v2ReaderPackedIdentifier(id);
    // Zero stands for an identifier that could not be packed, which needs no look-up.
    return key != 0 ? rules.value(key, nullptr) : nullptr;
}

// Reads the encoding byte, then string after string to the end of the data. Each is split if the
// rule asks for it, trimmed, passed over if blank or repeated, and mapped. With a null rule the
// values are kept as unknown strings under id.
void Id3v2TagReader::readTextFrame_E(const QString &id, const TextFrameRule *rule, FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    const bool split = rule && rule->splits && (_writtenVersion == 2 || _writtenVersion == 3);
    // A value the frame held before makes the same items again, which would only be dropped as
    // equal ones: a frame of thousands of repeats cost an item each. The parts of a date are not
    // items of their own, so they are taken as they come.
    using TextKind = TextFrameRule::Kind;
    // For date parts a repeat can matter, since acceptDayMonth overwrites: of "0102", "0305" and
    // "0102" the last one counts, and dropping it as a repeat would leave 3 May in place.
    const bool dropRepeats = _dropRepeatedValues
                             && !(rule && (rule->kind == TextKind::DayMonth || rule->kind == TextKind::Time
                                           || rule->kind == TextKind::Year || rule->kind == TextKind::OriginalYear));
    // The first value is held apart, so a frame with a single value needs no table. Null can mean
    // "none yet" because take passes over blank values before it asks repeated.
    QString firstValue;
    SeenValues<QString, QStringHash> values; // from the second value on
    const auto repeated = [&](const QString &value) {
        if (!dropRepeats)
            return false;
        if (firstValue.isNull()) {
            firstValue = value;
            return false;
        }
        // The second value brings the first one into the table. Traced for "Rock", "Pop", "Rock":
        // the first is only stored, the second inserts both and is new, and the third is found and
        // dropped.
        if (values.isEmpty())
            values.insert(firstValue);
        return values.insert(value);
    };
    const auto take = [&](const QString &raw) {
        const QString value = raw.trimmed();
        if (value.isEmpty() || repeated(value))
            return;
        // A value that can't be mapped is kept as an unknown string. Catching here and not in
        // readFrame lets the other values of the frame go on.
        try {
            if (rule)
                readTextValue_E(*rule, value);
            else
                appendUnknownString(id, value);
        } catch (const Exception &) {
            appendUnknownString(id, value);
        }
    };
    // Strings of one-byte units decode the same wherever they stand: a repeat of one's bytes is
    // passed over before it is decoded.
    const bool byteRepeats = dropRepeats && (codec ? codec->codeUnitSize() : 1) == 1;
    // Views into the frame's data, which stays in place during this call. An empty string is a
    // valid first one, hence the separate flag instead of a test for emptiness.
    std::string_view firstBytes;
    bool hasFirstBytes = false;
    // Views of the frame's bytes, from the second string on (never null, empty ones too).
    SeenValues<std::string_view, std::hash<std::string_view>> byteStrings;
    const auto repeatedBytes = [&]() {
        const char *begin = data.constData() + data.position();
        const int available = data.remaining();
        // Finds the end of the next string as readString_E does for one-byte units: at a zero
        // byte, or at the end of the data.
        const void *zero = std::memchr(begin, 0, size_t(available));
        const int size = zero ? int(static_cast<const char *>(zero) - begin) : available;
        const std::string_view bytes(begin, size_t(size));
        bool seen = false;
        if (!hasFirstBytes) {
            firstBytes = bytes;
            hasFirstBytes = true;
        } else {
            if (byteStrings.isEmpty())
                byteStrings.insert(firstBytes);
            seen = byteStrings.insert(bytes);
        }
        // A repeat is passed over with its terminator, just as reading it would do; otherwise the
        // loop would meet an empty string next. For a new string the position stays, so that
        // readString_E can read it.
        if (seen)
            data.skip(zero ? size + 1 : size);
        return seen;
    };
    // Each string is taken as it is read (mapping a value reads nothing): most frames hold one,
    // which then needs no list.
    while (!data.atEnd()) {
        // This does not make the later check by value superfluous: different bytes can give the
        // same value, such as "Rock" and "Rock " after trimming, or a part of a split string.
        if (byteRepeats && repeatedBytes())
            continue;
        const QString string = readString_E(data, codec);
        if (!split) {
            take(string);
            continue;
        }
        forEachSplitValue(string, take);
    }
}

// Maps one trimmed value that is not empty. An exception from here makes the caller keep the value
// as an unknown string.
void Id3v2TagReader::readTextValue_E(const TextFrameRule &rule, const QString &value)
{
    using TextKind = TextFrameRule::Kind;
    switch (rule.kind) {
    case TextKind::String:
        appendText(rule.type, value);
        break;
    case TextKind::Integer:
        appendInteger(rule.type, value.toInt());
        break;
    case TextKind::Date: {
        // The cast is not checked at run time, so a rule of kind Date must name a type whose item
        // is a DateTimeTagItem.
        auto *item = static_cast<DateTimeTagItem *>(TagItem::create(rule.type, nullptr));
        item->setDateTime(PartialDateTime(value, id3v2ReaderDatePattern));
        appendItem(item);
        break;
    }
    case TextKind::Genre:
        // One text can name several genres: "(17)(RX)" gives "Rock" and "Remix", one item each.
        for (const QString &genre : Id3v2TagIo::instance()->parseGenre(value))
            appendText(TagItemType::Genre, genre);
        break;
    case TextKind::Compilation:
        appendItem(new PartOfCompilationTagItem(value == QLatin1String("1")));
        break;
    case TextKind::DayMonth:
        acceptDayMonth(value);
        break;
    case TextKind::Time:
        acceptTime(value);
        break;
    case TextKind::Year:
        acceptYear(_releaseDate, value);
        break;
    case TextKind::OriginalYear:
        acceptYear(_originalReleaseDate, value);
        break;
    case TextKind::Grouping:
        // iTunes keeps the name of a work in this frame, so the option decides between the two
        // meanings.
        appendText(_iTunesTags ? TagItemType::Work : TagItemType::Grouping, value);
        break;
    case TextKind::Language:
        appendItem(new LanguageTagItem(LocaleUtil::codeToLanguage(value)));
        break;
    case TextKind::DiscNumber:
        // Both types are passed because a text such as "1/2" can hold the disc and the number of
        // discs.
        _tag->appendNumberString(value, TagItemType::DiscNumber, TagItemType::DiscCount);
        break;
    case TextKind::TrackNumber:
        _tag->appendNumberString(value, TagItemType::TrackNumber, TagItemType::TrackCount);
        break;
    case TextKind::FileType:
        appendText(TagItemType::FileType, fileTypeName(value));
        break;
    case TextKind::MediaType:
        appendText(TagItemType::MediaType, mediaTypeName(value));
        break;
    }
}

void Id3v2TagReader::readUrlFrame_E(const QString &id, FrameData &data)
{
    // WFED begins with an encoding byte like a text frame. The other URL frames do not, and
    // reading one there would swallow the first character of the URL. The null codec makes
    // readString_E judge the encoding by the bytes.
    const TextCodec *codec = id == QLatin1String("WFED") ? readEncoding_E(data) : nullptr;
    for (const QString &raw : readStrings_E(data, codec)) {
        const QString url = raw.trimmed();
        if (url.isEmpty())
            continue;
        try {
            const auto type = urlFrameTypes().constFind(id);
            if (type == urlFrameTypes().constEnd())
                appendUnknownString(id, url);
            else
                appendText(*type, url);
        } catch (const Exception &) {
            // Only the URL that failed is kept as an unknown string; the loop goes on with the
            // next one.
            appendUnknownString(id, url);
        }
    }
}

void Id3v2TagReader::readUserTextFrame_E(FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    const QString description = readString_E(data, codec);
    // The key serves for comparison only. The description as written is passed along for the item
    // made when no key matches.
    const QString key = StringUtil::indexString(description);
    const QStringList strings = readStrings_E(data, codec);
    bool split = splitsUserValues(key);
    if (split && key == QLatin1String("artists")) {
        // Several strings need no join character: each is one artist, "/" and all. One string may
        // join several; finish decides once the lead artists are known.
        split = false;
        if (strings.size() == 1 && !strings.first().trimmed().isEmpty()) {
            auto *item = static_cast<StringTagItem *>(TagItem::create(TagItemType::Artist, nullptr));
            // The item takes its place among the artists now, so that the order of the frames is
            // kept. finish may later shorten its text to the first piece and insert the others
            // behind it.
            item->setText(strings.first().trimmed());
            appendItem(item);
            // A plain pointer to an item already in the tag, so that item must not be removed
            // before finish has run.
            _joinedArtists.append(item);
            return;
        }
    }
    const QStringList values = splitValues(strings, split);
    for (const QString &raw : values) {
        const QString value = raw.trimmed();
        if (!value.isEmpty())
            readUserTextValue_E(key, description, value);
    }
}

void Id3v2TagReader::readUserTextValue_E(const QString &key, const QString &description, const QString &value)
{
    // Descriptions in the table make a plain text item; the branches below need a prefix, a code
    // conversion, a number or a member shared between frames. Replay gain values overwrite what
    // the volume item holds. A description that matches nothing makes a user-defined item under
    // its original wording.
    const auto type = userTextTypes().constFind(key);
    if (type != userTextTypes().constEnd())
        appendText(*type, value);
    else if (key.startsWith(QLatin1String("albumartistsort")))
        appendText(TagItemType::AlbumArtistSortName, value);
    else if (key.startsWith(QLatin1String("composersort")))
        appendText(TagItemType::ComposerSortName, value);
    else if (key == QLatin1String("musicbrainzalbumreleasecountry") || key == QLatin1String("country"))
        appendItem(new ReleaseCountryTagItem(LocaleUtil::codeToCountry(value)));
    else if (key == QLatin1String("originalyear"))
        acceptYear(_originalReleaseDate, value);
    else if (key == QLatin1String("replaygaintrackgain"))
        volume()->setTrackGain(gainNumber(value));
    else if (key == QLatin1String("replaygaintrackpeak"))
        volume()->setTrackPeak(gainNumber(value));
    else if (key == QLatin1String("replaygainalbumgain"))
        volume()->setAlbumGain(gainNumber(value));
    else if (key == QLatin1String("replaygainalbumpeak"))
        volume()->setAlbumPeak(gainNumber(value));
    else if (key == QLatin1String("script"))
        appendItem(new ScriptTagItem(LocaleUtil::codeToScript(value)));
    else if (key == QLatin1String("showmovement") || key == QLatin1String("isclassical"))
        appendItem(new IsClassicalMusicTagItem(value == QLatin1String("1")));
    else if (key == QLatin1String("totaldiscs"))
        appendInteger(TagItemType::DiscCount, value.toInt());
    else if (key == QLatin1String("totaltracks"))
        appendInteger(TagItemType::TrackCount, value.toInt());
    else
        appendItem(new UserDefinedTextTagItem(value, description));
}

double Id3v2TagReader::gainNumber(const QString &value)
{
    // Traced for " -6.48 dB ": trimming gives "-6.48 dB", cutting the last three characters gives
    // "-6.48", and the result is -6.48. A number without the unit is taken as it is.
    QString number = value.trimmed();
    if (number.endsWith(QLatin1String(" dB")))
        number = number.left(number.size() - 3).trimmed();
    bool ok = false;
    const double result = number.toDouble(&ok);
    // A text that is no number counts as 0.0, which finish treats like a value that was not given.
    return ok ? result : 0.0;
}

// ---- Dates ----

int Id3v2TagReader::monthLength(int year, int month)
{
    // An unknown year counts as 2000, a leap year, so that 29 February is accepted when the day is
    // read before the year. The month must lie in 1 to 12, which acceptDayMonth checks before it
    // calls.
    return QDate(year >= 0 ? year : 2000, month, 1).daysInMonth();
}

// Adds what the text knows to the parts still unknown. Several frames can thus build one date:
// TDAT "0305" followed by TYER "1999" gives 3 May 1999.
void Id3v2TagReader::acceptYear(DateParts &parts, const QString &value)
{
    const PartialDateTime date(value, id3v2ReaderDatePattern);
    // This order is the meaning of the indexes 0 to 6, on which acceptDayMonth, acceptTime and
    // finish rely.
    const DateParts read = {date.year(), date.month(), date.day(), date.hour(),
                            date.minute(), date.second(), date.millisecond()};
    for (int i = 0; i < 7; ++i) {
        // The first known part wins: a second year frame changes nothing, and a month already read
        // is not replaced by one from here.
        if (read[i] >= 0 && parts[i] < 0)
            parts[i] = read[i];
    }
}

// The text is day and month in two digits each: "2312" is 23 December. Unlike acceptYear, this
// overwrites parts known before, but a half outside its range leaves the old part in place.
void Id3v2TagReader::acceptDayMonth(const QString &value)
{
    int &year = _releaseDate[0];
    int &month = _releaseDate[1];
    int &day = _releaseDate[2];
    // The month comes first although it stands second, because the limit for the day depends on
    // it.
    const int newMonth = value.mid(2, 2).toInt();
    if (newMonth >= 1 && newMonth <= 12) {
        month = newMonth;
        // A day read earlier must still exist in the new month: 31 becomes 30 for April. An
        // unknown day stays -1, being the smaller number.
        day = qMin(day, monthLength(year, month));
    }
    const int newDay = value.left(2).toInt();
    // Without a known month only the general limit of 31 applies. Traced for "3102" with no year:
    // the month becomes 2, the limit 29, and day 31 is refused.
    const int limit = month >= 1 ? monthLength(year, month) : 31;
    if (newDay > 0 && newDay <= limit)
        day = newDay;
}

// The text is hour and minute in two digits each: "1830" gives 18 and 30. Each half is checked by
// itself, so an hour out of range does not cost the minute.
void Id3v2TagReader::acceptTime(const QString &value)
{
    const int hour = value.left(2).toInt();
    const int minute = value.mid(2, 2).toInt();
    if (hour >= 0 && hour <= 23)
        _releaseDate[3] = hour;
    if (minute >= 0 && minute <= 59)
        _releaseDate[4] = minute;
}

// ---- Other frames ----

void Id3v2TagReader::readPicture_E(FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    // Version 2.2 has a fixed field of three characters such as "JPG" here, with no terminator;
    // later versions have a terminated MIME type. Reading one as the other would shift all fields
    // behind it. Neither follows the frame's encoding, which applies to the description.
    const QString format = _tagVersion == 2 ? TextCodec::ascii->decode_E(data.read_E(3), -1, false, TextCodec::Drop)
                                            : readString_E(data, TextCodec::ascii);
    const int pictureType = static_cast<uchar>(data.readByte_E());
    const QString description = readString_E(data, codec);
    if (!_frameImage.isEmpty()) {
        // The image bytes were read apart; they count only where they follow the fields directly.
        if (!data.atEnd() || format == QLatin1String("-->"))
            throw FrameNeedsWhole();
        // The position is at the end here, so the separate bytes are the whole picture.
        appendItem(embeddedCover(CodedImage(_frameImage), format, static_cast<ArtworkTagType>(pictureType),
                                 description));
        return;
    }
    // Without picture data the frame fails, and readFrame keeps it as unknown data instead of a
    // cover without an image.
    if (data.atEnd())
        warnAndFail(0x62bfdd2f_msg, _stream);
    // "-->" in place of a MIME type means that the data is a link to the picture.
    if (format == QLatin1String("-->")) {
        QString link = readString_E(data, nullptr);
        // Paths written on Windows get forward slashes, the form that Qt uses on all platforms.
        link.replace(QLatin1Char('\\'), QLatin1Char('/'));
        appendItem(linkedCover(link, static_cast<ArtworkTagType>(pictureType), description));
    } else {
        appendItem(embeddedCover(CodedImage(data.readAll_E()), format, static_cast<ArtworkTagType>(pictureType),
                                 description));
    }
}

TagItem *Id3v2TagReader::embeddedCover(const CodedImage &image, const QString &format, ArtworkTagType type,
                                       const QString &description) const
{
    auto *cover = new ArtworkTagItem(image, type, description);
    // A MIME type goes back as it was; the image format of version 2.2 is no MIME type.
    if (_tagVersion != 2) {
        ArtworkTagItem::StoredFields stored;
        stored.mimeType = format;
        cover->setStoredFields(stored);
    }
    return cover;
}

TagItem *Id3v2TagReader::linkedCover(const QString &link, ArtworkTagType type, const QString &description) const
{
    // The item reads nothing outside the audio file's folder; the link text stays all the same.
    const QString basePath = _stream->name().isEmpty() ? QString() : FileSystem::absolutePath(_stream->name());
    // For a stream without a name basePath is empty, so the item gets the link but no folder to
    // resolve it from.
    return new ArtworkTagItem(basePath, link, type, description);
}

void Id3v2TagReader::readComment_E(FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    const QLocale::Language language = LocaleUtil::codeToLanguage(readLanguageCode_E(data));
    const QString description = readString_E(data, codec);
    const QString text = readString_E(data, codec);
    // A comment without text makes no item, even when it has a description.
    if (text.trimmed().isEmpty())
        return;
    // iTunes stores technical data in comments with descriptions such as "iTunNORM". They become
    // user-defined texts, so that they do not show up among the real comments; their language code
    // is not kept.
    if (description.startsWith(QLatin1String("iTun")))
        appendItem(new UserDefinedTextTagItem(text, description));
    else
        appendItem(new CommentTagItem(text, description, language));
}

void Id3v2TagReader::readEventTiming_E(FrameData &data)
{
    // This byte states the unit of the times. It is read only to get past it, so the times are
    // stored as the plain numbers of the frame.
    data.readByte_E();
    QList<TimedEvent> events;
    // An event takes five bytes, one for its type and four for its time. With 13 bytes left, two
    // events are read and the last three bytes are ignored.
    while (data.remaining() >= 5) {
        TimedEvent event;
        event.eventType = static_cast<uchar>(data.readByte_E());
        event.time = static_cast<int>(readBigEndian_E(data, 4));
        events.append(event);
    }
    auto *item = new EventTimingTagItem();
    item->setEvents(events);
    appendItem(item);
}

void Id3v2TagReader::readEncapsulatedObject_E(FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    auto *item = new EncapsulatedObjectTagItem();
    // Appended before its fields are read, so that the item already belongs to the tag if a read
    // below throws. The fields set up to then stay, and readFrame adds the frame as unknown data
    // too.
    appendItem(item);
    // The MIME type is ASCII whatever the encoding byte says; the file name and the description
    // follow that byte.
    item->setMimeType(readString_E(data, TextCodec::ascii));
    item->setFileName(readString_E(data, codec));
    item->setDescription(readString_E(data, codec));
    item->setData(data.readAll_E());
}

void Id3v2TagReader::readInvolvedPeople_E(const QString &id, FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    const QStringList strings = readStrings_E(data, codec);
    QList<InvolvedPeopleListTagItem::InvolvedPerson> people;
    // The strings alternate between role and name. A last role without a name is ignored: of five
    // strings, the first four give two people. Known roles make items of their own; the others go
    // into one list item, marked by whether they came from TMCL.
    for (int i = 0; i + 1 < strings.size(); i += 2) {
        const QString &role = strings[i];
        const QString &name = strings[i + 1];
        if (name.trimmed().isEmpty())
            continue;
        // Looked up in normalised form, while a role that is not found keeps its original wording
        // in the list.
        const auto type = roleTypes().constFind(StringUtil::indexString(role));
        if (type != roleTypes().constEnd())
            appendText(*type, name);
        else
            people.append({id == QLatin1String("TMCL"), name, role});
    }
    if (!people.isEmpty())
        appendItem(new InvolvedPeopleListTagItem(people));
}

void Id3v2TagReader::readDiscToc_E(FrameData &data)
{
    DiscTocTagItem *item = nullptr;
    try {
        item = DiscTocTagItem::fromBytes_E(data.readAll_E(), nullptr);
    } catch (const Exception &) {
        // The parser's exception is replaced by a logged warning and a new exception, so the frame
        // ends up as unknown data.
        warnAndFail(0x28aa16bb_msg, _stream);
    }
    appendItem(item);
}

void Id3v2TagReader::readPlayCounter_E(FrameData &data)
{
    // The counter has no length field: it fills the frame and may be longer than four bytes. Eight
    // is the most a quint64 can hold, so a longer one fails and the frame is kept as it is.
    const qint64 size = data.remaining();
    if (size > 8)
        warnAndFail(0x4ae0079a_msg, _stream);
    appendItem(new PlayCountTagItem(readBigEndian_E(data, static_cast<int>(size))));
}

void Id3v2TagReader::readPopularimeter_E(FrameData &data)
{
    // The e-mail address of the rating's author is read to get past it and not kept.
    readString_E(data, nullptr);
    const int rating = static_cast<uchar>(data.readByte_E());
    // Zero means that there is no rating. The values 1 to 255 are spread over 0.0 to 1.0: 1 gives
    // 0.0, 128 gives 0.5 and 255 gives 1.0.
    if (rating > 0)
        appendItem(new RatingTagItem((rating - 1) / 254.0));
    const qint64 size = data.remaining();
    // A counter longer than eight bytes is passed over instead of failing the frame, because the
    // rating may already be in the tag. A missing counter reads as 0 and makes no item.
    if (size <= 8) {
        const quint64 count = readBigEndian_E(data, static_cast<int>(size));
        if (count > 0)
            appendItem(new PlayCountTagItem(count));
    }
}

void Id3v2TagReader::readPrivate_E(FrameData &data)
{
    // The frame has no encoding byte, so the encoding of the owner is judged by its bytes. What
    // follows its terminator is binary and stays untouched.
    const QString owner = readString_E(data, nullptr);
    appendItem(new PrivateTagItem(owner, data.readAll_E()));
}

void Id3v2TagReader::readRelativeVolume2_E(FrameData &data)
{
    const QString identification = readString_E(data, nullptr);
    double gainSum = 0.0;
    double peakSum = 0.0;
    int count = 0;
    // One round per channel: a type, two bytes of adjustment and the width of the peak take four
    // bytes, and the peak follows. A rest shorter than that ends the loop.
    while (data.remaining() >= 4) {
        // The channel type is not used: master volume and single channels enter the mean alike.
        data.readByte_E();
        // A signed number in steps of 1/512 dB: 0xFC00 is -1024 and thus -2 dB. Without the cast
        // to qint16 it would be a large gain.
        const qint16 adjustment = static_cast<qint16>(readBigEndian_E(data, 2));
        // Rounds up to whole bytes: 12 bits become 16, and 0 stays 0, which means that there is no
        // peak.
        const int bits = (static_cast<uchar>(data.readByte_E()) + 7) / 8 * 8;
        double peak = 0.0;
        // Read only if it fits a quint64 and is there in full; otherwise the channel counts with a
        // peak of 0. Dividing by the largest number of that width puts the peak between 0 and 1.
        if (bits >= 8 && bits <= 64 && data.remaining() * 8 >= bits)
            peak = static_cast<double>(readBigEndian_E(data, bits / 8)) / (std::pow(2.0, bits) - 1.0);
        gainSum += adjustment / 512.0;
        peakSum += peak;
        ++count;
    }
    // Without a single full channel the mean would divide by zero.
    if (count == 0)
        warnAndFail(0x618c8a83_msg, _stream);
    const double gain = gainSum / count;
    const double peak = peakSum / count;
    // "album" in any case goes to the album values, any other identification to the track values.
    // Only values that are still 0 are filled, while the replay gain texts overwrite, so a text
    // with a value other than 0 wins whichever frame comes first.
    if (identification.trimmed().toLower() == QLatin1String("album")) {
        if (volume()->albumGain() == 0.0)
            volume()->setAlbumGain(gain);
        if (volume()->albumPeak() == 0.0)
            volume()->setAlbumPeak(peak);
    } else {
        if (volume()->trackGain() == 0.0)
            volume()->setTrackGain(gain);
        if (volume()->trackPeak() == 0.0)
            volume()->setTrackPeak(peak);
    }
}

void Id3v2TagReader::readRelativeVolume_E(FrameData &data)
{
    // Bit 0 gives the direction for the first channel, bit 1 for the second: set means louder,
    // clear means softer.
    const int flags = static_cast<uchar>(data.readByte_E());
    const int bits = (static_cast<uchar>(data.readByte_E()) + 7) / 8 * 8;
    // A width of 0 can't be scaled, and one above 64 bits does not fit the number read.
    if (bits < 8 || bits > 64)
        warnAndFail(0x618c8a83_msg, _stream);
    const int bytes = bits / 8;
    const double m = std::pow(2.0, bits) - 1.0;
    const double x = static_cast<double>(readBigEndian_E(data, bytes));
    const double y = static_cast<double>(readBigEndian_E(data, bytes));
    // The change is a share of the full range: x = m gives a factor of 2 when louder and 0 when
    // softer, and x = 0 gives 1.
    const double f1 = (flags & 1) ? 1.0 + x / m : 1.0 - x / m;
    const double f2 = (flags & 2) ? 1.0 + y / m : 1.0 - y / m;
    // The mean of both channels in dB: 20 * log10(f) for each, halved, is 10 times the sum of the
    // logarithms. Two factors of 2 give about 6.02 dB. A factor under 0.001 would be below -60 dB,
    // or have no logarithm at all at 0, so the result is then set to -60.
    if (volume()->trackGain() == 0.0)
        volume()->setTrackGain(f1 < 0.001 || f2 < 0.001 ? -60.0 : 10.0 * (std::log(f1) + std::log(f2)) / std::log(10.0));
    // The peaks are optional and count only when both are there. The louder channel decides, so
    // that the track's peak is not understated.
    if (data.remaining() >= 2 * bytes) {
        const double p1 = static_cast<double>(readBigEndian_E(data, bytes));
        const double p2 = static_cast<double>(readBigEndian_E(data, bytes));
        if (volume()->trackPeak() == 0.0)
            volume()->setTrackPeak(qMax(p1 / m, p2 / m));
    }
}

void Id3v2TagReader::readSynchronizedLyrics_E(FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    const QLocale::Language language = LocaleUtil::codeToLanguage(readLanguageCode_E(data));
    // The unit of the times is read only to get past it, as in the event timing frame.
    data.readByte_E();
    const auto contentType = static_cast<SynchronizedLyricsType>(static_cast<uchar>(data.readByte_E()));
    const QString description = readString_E(data, codec);
    QList<SynchronizedLyricsTextPhrase> phrases;
    while (!data.atEnd()) {
        SynchronizedLyricsTextPhrase phrase;
        phrase.text = readString_E(data, codec);
        // A last phrase whose time is cut off is dropped, and the phrases before it are kept.
        // Reading on would make the whole frame fail.
        if (data.remaining() < 4)
            break;
        phrase.time = static_cast<int>(readBigEndian_E(data, 4));
        phrases.append(phrase);
    }
    // A stable sort, so that phrases with the same time stay in the order of the frame.
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](const SynchronizedLyricsTextPhrase &a, const SynchronizedLyricsTextPhrase &b) {
                         return a.time < b.time;
                     });
    appendItem(new SynchronizedLyricsTagItem(language, description, contentType, phrases));
}

void Id3v2TagReader::readFileIdentifier_E(FrameData &data)
{
    const QString owner = readString_E(data, TextCodec::latin1);
    const QByteArray identifier = data.readAll_E();
    // A MusicBrainz identifier is plain ASCII text and becomes a recording id. Under another owner
    // its form is unknown, so it stays as bytes together with the owner.
    if (owner == Id3v2TagIo::musicBrainzOwner || owner == Id3v2TagIo::musicBrainzSecureOwner)
        appendText(TagItemType::RecordingMbid, TextCodec::ascii->decode_E(identifier, -1, false, TextCodec::Drop));
    else
        appendItem(new FileIdentifierTagItem(owner, identifier));
}

void Id3v2TagReader::readTermsOfUse_E(FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    // Reads past the language code, which the licence item does not take. Fewer than three bytes
    // go to the stream read.
    data.read_E(3);
    appendText(TagItemType::License, readString_E(data, codec));
}

void Id3v2TagReader::readLyrics_E(FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    const QLocale::Language language = LocaleUtil::codeToLanguage(readLanguageCode_E(data));
    const QString description = readString_E(data, codec);
    const QString text = readString_E(data, codec);
    // Made even when the text is empty, unlike a comment.
    appendItem(new LyricsTagItem(text, description, language));
}

void Id3v2TagReader::readUserLink_E(FrameData &data)
{
    const TextCodec *codec = readEncoding_E(data);
    const QString description = readString_E(data, codec);
    const QString key = StringUtil::indexString(description);
    // The encoding byte covers the description only, so the URLs are read with the null codec,
    // which judges by the bytes. Each string gives an item under the same description.
    for (const QString &raw : readStrings_E(data, nullptr)) {
        const QString url = raw.trimmed();
        if (key == QLatin1String("officialrelease") || key == QLatin1String("urlofficialreleasesite"))
            appendText(TagItemType::AlbumWebsiteUrl, url);
        else if (key == QLatin1String("wikipediaartist") || key == QLatin1String("urlwikipediaartistsite"))
            appendText(TagItemType::ArtistWikipediaUrl, url);
        else if (key == QLatin1String("wikipediarelease") || key == QLatin1String("urlwikipediareleasesite"))
            appendText(TagItemType::AlbumWikipediaUrl, url);
        else
            appendItem(new UserDefinedLinkTagItem(url, description));
    }
}

// ---- Finishing ----

void Id3v2TagReader::finish()
{
    // Needs the artist items of all frames, since they decide which joined texts are split. The
    // same holds for the steps below, which depend on what other frames brought. A second call
    // would append the dates again, as their parts are not reset.
    splitJoinedArtists();
    const auto toDate = [](const DateParts &p) {
        PartialDateTime date;
        date.initialize(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
        return date;
    };
    // Without a year there is no date: a day, month or time read alone leaves no item.
    if (_releaseDate[0] >= 0)
        appendItem(new ReleaseDateTagItem(toDate(_releaseDate)));
    if (_originalReleaseDate[0] >= 0)
        appendItem(new OriginalReleaseDateTagItem(toDate(_originalReleaseDate)));
    // A value of 0.0 can't be told from one that was not given, so an item with four zeros is left
    // to the destructor.
    if (_volume && (_volume->trackGain() != 0.0 || _volume->trackPeak() != 0.0 || _volume->albumGain() != 0.0
                    || _volume->albumPeak() != 0.0)) {
        appendItem(_volume);
        // The item belongs to the tag now; the null pointer keeps the destructor from deleting it.
        _volume = nullptr;
    }
    // Checked here because the PCST and WFED frames may come in either order. A podcast mark
    // without a URL, or with a blank one, is taken back.
    if (_tag->contains(TagItemType::IsPodcast)) {
        const QString url = _tag->contains(TagItemType::PodcastUrl)
                                ? _tag->tagItem(TagItemType::PodcastUrl, 0)->toString(QString()).trimmed()
                                : QString();
        if (url.isEmpty())
            _tag->removeTagItems(TagItemType::IsPodcast);
    }
}

void Id3v2TagReader::splitJoinedArtists()
{
    if (_joinedArtists.isEmpty())
        return;
    // An "Artists" text equal to a lead artist is that one artist as it stands ("AC/DC", as a
    // tagger writes a single artist); any other splits at "/" and "; " into the artists it joins.
    QStringList lead;
    // The lead artists are the artist items that did not come from a joined text. Without this
    // test a joined text would find itself in the list and would not be split.
    for (TagItem *item : _tag->tagItems(TagItemType::Artist)) {
        if (!_joinedArtists.contains(item))
            lead.append(item->toString(QString()));
    }
    for (TagItem *item : qAsConst(_joinedArtists)) {
        const QString text = item->toString(QString());
        if (lead.contains(text))
            continue;
        QStringList pieces;
        for (const QString &piece : splitValues({text}, true)) {
            if (!piece.trimmed().isEmpty())
                pieces.append(piece.trimmed());
        }
        // A single piece means that nothing was joined; the text then stays exactly as it was,
        // separator included.
        if (pieces.size() < 2)
            continue;
        // Looked up anew for each item, since pieces inserted before shift the positions. The
        // first piece reuses the item and the others follow it: the artists X, "A/B", Y become X,
        // A, B, Y.
        const int index = _tag->tagItems(TagItemType::Artist).indexOf(item);
        static_cast<StringTagItem *>(item)->setText(pieces.first());
        for (int k = 1; k < pieces.size(); ++k) {
            auto *next = static_cast<StringTagItem *>(TagItem::create(TagItemType::Artist, nullptr));
            next->setText(pieces.at(k));
            _tag->insertTagItem(next, index + k);
        }
    }
    _joinedArtists.clear();
}

// ---- Helpers ----

VolumeAdjustmentTagItem *Id3v2TagReader::volume()
{
    // Made on first use, so a tag without volume values needs no item. It belongs to this object
    // until finish hands it over.
    if (!_volume)
        _volume = new VolumeAdjustmentTagItem();
    return _volume;
}

void Id3v2TagReader::appendItem(TagItem *item)
{
    _tag->appendTagItem(item);
}

void Id3v2TagReader::appendText(TagItemType type, const QString &text)
{
    // The cast is not checked at run time, so type must be one whose item is a StringTagItem. The
    // same goes for the types in the tables above.
    auto *item = static_cast<StringTagItem *>(TagItem::create(type, nullptr));
    item->setText(text);
    appendItem(item);
}

void Id3v2TagReader::appendInteger(TagItemType type, int value)
{
    // As with text, the caller must pass a type whose item is an IntegerTagItem.
    auto *item = static_cast<IntegerTagItem *>(TagItem::create(type, nullptr));
    item->setIntValue(value);
    appendItem(item);
}

void Id3v2TagReader::appendUnknownString(const QString &key, const QString &text)
{
    appendItem(new UnknownId3v2StringTagItem(key, text));
}

void Id3v2TagReader::warnAndFail(unsigned int id, const IoStream *stream)
{
    // The warning carries the message and names the stream. The exception itself is empty, because
    // readFrame catches it only to keep the frame as unknown data. Callers need no return after
    // this call.
    Logger::warning(id, {stream->identifier()});
    throw Exception(0, {}, false);
}

QStringList Id3v2TagReader::readStrings_E(FrameData &data, const TextCodec *codec)
{
    QStringList strings;
    // A terminator ends a string but starts no new one: "a" and one zero byte give one string, "a"
    // and two give "a" and an empty one. Each read takes at least one byte while any are left, so
    // the loop ends.
    while (!data.atEnd())
        strings.append(readString_E(data, codec));
    return strings;
}

QString Id3v2TagReader::readString_E(FrameData &data, const TextCodec *codec)
{
    const char *begin = data.constData() + data.position();
    const int available = data.remaining();
    // A byte order mark sets the order for the following strings of the frame. An unmarked string
    // is then decoded in that order; if no mark has been seen yet, the general codec stays in use.
    if (codec == TextCodec::utf16) {
        // Some writers mark only the first of several strings.
        const auto startsWith = [begin, available](const QByteArray &mark) {
            return available >= mark.size() && std::memcmp(begin, mark.constData(), size_t(mark.size())) == 0;
        };
        if (startsWith(TextCodec::utf16Le->bom()))
            _utf16Order = TextCodec::utf16Le;
        else if (startsWith(TextCodec::utf16Be->bom()))
            _utf16Order = TextCodec::utf16Be;
        else if (_utf16Order)
            codec = _utf16Order;
    }
    // A terminated string as a stream reads it: up to a zero code unit at a unit boundary from its
    // start, or to the end of the data.
    const int unit = (codec ? codec : TextCodec::ascii)->codeUnitSize();
    // These values hold when no terminator is found: the string takes all that is left. At the end
    // of the data both are 0, and the result is an empty string without a failure.
    int stringSize = available;
    int consumed = available;
    if (unit == 1) {
        if (const void *zero = std::memchr(begin, 0, size_t(available))) {
            stringSize = int(static_cast<const char *>(zero) - begin);
            consumed = stringSize + 1;
        }
    } else if (unit == 2) {
        // Steps by whole units, since two zero bytes may belong to neighbouring characters: in 41
        // 00 00 42 the zeros at 1 and 2 do not end the string. A single byte left at the end is no
        // terminator.
        for (int offset = 0; offset + 2 <= available; offset += 2) {
            if (begin[offset] == '\0' && begin[offset + 1] == '\0') {
                stringSize = offset;
                consumed = offset + 2;
                break;
            }
        }
    } else {
        for (int offset = 0; offset + unit <= available; offset += unit) {
            // Four-byte units end at four zero bytes on a unit boundary, by the same rule.
            if (std::all_of(begin + offset, begin + offset + unit, [](char c) { return c == '\0'; })) {
                stringSize = offset;
                consumed = offset + unit;
                break;
            }
        }
    }
    // Moves past the terminator before decoding, so that the position is right even if decoding
    // throws. The pointer begin was taken earlier and is not affected.
    data.skip(consumed);
    const QString text = codec ? codec->decode_E(begin, stringSize, TextCodec::Drop)
                               : TextCodec::likelyCodecOfData(QByteArray::fromRawData(begin, stringSize))
                                     ->decode_E(begin, stringSize, TextCodec::Drop);
    // Line breaks come as a stream reads them.
    return StringUtil::convertNewlines(text, LineBreakType::Lf);
}

IoStream *Id3v2TagReader::frameStream_E(const QByteArray &bytes, int position)
{
    // One stream serves all short reads of this reader. It bears the name of the audio file, so
    // that a message about a failed read can name that file. The caller gets a borrowed pointer
    // whose data changes with the next call.
    if (!_frameData) {
        _frameData = std::make_unique<MemoryStream>(bytes, QIODevice::ReadOnly);
        _frameData->setName(_stream->name());
    } else {
        _frameData->setData_E(bytes);
    }
    _frameData->seek_E(position);
    return _frameData.get();
}

const TextCodec *Id3v2TagReader::codecOfEncodingByte(int byte)
{
    // A byte other than 1, 2 and 3 means Latin-1. That is correct for 0, and a frame with an
    // undefined value is still read instead of failing.
    switch (byte) {
    case 1:
        return TextCodec::utf16;
    case 2:
        return TextCodec::utf16Be;
    case 3:
        return TextCodec::utf8;
    default:
        return TextCodec::latin1;
    }
}

const TextCodec *Id3v2TagReader::readEncoding_E(FrameData &data)
{
    // Plain char may be signed, so the cast is needed to get a value from 0 to 255.
    return codecOfEncodingByte(static_cast<uchar>(data.readByte_E()));
}

QString Id3v2TagReader::readLanguageCode_E(FrameData &data)
{
    // Too few bytes: this read goes to the stream and fails there as a stream read does.
    if (data.remaining() < 3)
        return TextCodec::ascii->decode_E(data.read_E(3), -1, true, TextCodec::Drop);
    // Read in place: the code up to its first zero byte, as a decode that stops there gives it.
    const char *code = data.constData() + data.position();
    // The field takes three bytes even when the code in it is shorter: "en" and a zero byte give
    // "en", and three zero bytes give an empty code.
    data.skip(3);
    const int size = int(std::find(code, code + 3, '\0') - code);
    return TextCodec::ascii->decode_E(code, size, TextCodec::Drop);
}

// The first byte is the most significant: 00 00 01 02 gives 258. Callers keep bytes at 8 or less,
// since more would push the first ones out of the value; a count of 0 gives 0.
quint64 Id3v2TagReader::readBigEndian_E(FrameData &data, int bytes)
{
    quint64 value = 0;
    // Without the cast to uchar a byte of 0x80 or more would be negative where char is signed, and
    // would set all the higher bits.
    for (const char byte : data.read_E(bytes))
        value = value << 8 | static_cast<uchar>(byte);
    return value;
}
