/*
 * Builds one complete ID3v2 tag from the items of an AudioTag in a memory buffer and hands it to
 * the target stream at the end. write_E sorts the items into groups by type, and writeGroup_E
 * picks a way to write each group, from a table of rules or else from a switch. Many groups append
 * their frames to the buffer at once; user texts, user links and people are gathered in lists that
 * several types share, and writeDeferredFrames turns these into frames after the last group.
 * writeHeaderAndBody_E has to come last, because the header holds the final size. An Exception
 * from a group or a single item costs only that part, while a bad version or a tag too large to
 * describe ends the whole write.
 */
#include "tagutil/tagio/Id3v2TagWriter.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/EncapsulatedObjectTagItem.h"
#include "tagutil/EventTimingTagItem.h"
#include "tagutil/FileIdentifierTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/PlayCountTagItem.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/PrivateTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownId3v2DataTagItem.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/tagio/Id3v2FrameEncoder.h"
#include "tagutil/tagio/Id3v2TagIo.h"
#include "tagutil/tagio/TagItemText.h"

#include <QDir>
#include <QVarLengthArray>

#include <array>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

using Encoder = Id3v2FrameEncoder;

// The constructor leaves this many bytes free at the front of the buffer, and writeHeaderAndBody_E
// fills them: three for "ID3", one each for version, revision and flags, and four for the size.
constexpr int tagHeaderSize = 10;
// A cap on what the writer reserves ahead for the size of the tag it replaces.
constexpr int maximumReservedTagSize = 16 * 1024 * 1024;

// A value of zero or more in decimal, zero-filled to at least width digits (at most ten).
QString zeroFilled(int value, int width)
{
    // Ten places hold the largest int, 2147483647. The digits are filled from the right end, so no
    // reversal is needed: 7 at width 2 sets digits[9] to 7 and digits[8] to 0, and the text starts
    // at digits + 8.
    QChar digits[10];
    int count = 0;
    // Runs until the value is used up and the width is reached, so a longer number is not cut:
    // 12345 at width 4 keeps its five digits. A negative value would give characters that are not
    // digits, which is why callers test for zero or more first.
    for (; value > 0 || count < width; value /= 10)
        digits[9 - count++] = QLatin1Char(char('0' + value % 10));
    return QString(digits + 10 - count, count);
}

// Joins two numbers of two digits each, as the day and month or hour and minute frames need: 5 and
// 3 give "0503". A number above 99 would make the text longer than four characters.
QString fourDigits(int a, int b)
{
    return zeroFilled(a, 2) + zeroFilled(b, 2);
}

// Text frames that hold the texts of all items of their type, by type.
const QHash<TagItemType, QString> &textFrames()
{
    // Built on the first call and kept for the life of the program, so id3v2GroupRule can copy
    // from it at any later time. The identifiers have four characters whatever version is written;
    // the encoder receives the version with the options.
    static const QHash<TagItemType, QString> frames = {
        {TagItemType::Album, "TALB"},
        {TagItemType::AlbumArtist, "TPE2"},
        {TagItemType::AlbumArtistSortName, "TSO2"},
        {TagItemType::AlbumSortName, "TSOA"},
        {TagItemType::ArtistSortName, "TSOP"},
        {TagItemType::Bpm, "TBPM"},
        {TagItemType::Composer, "TCOM"},
        {TagItemType::ComposerSortName, "TSOC"},
        {TagItemType::Conductor, "TPE3"},
        {TagItemType::Description, "TDES"},
        {TagItemType::DiscSubtitle, "TSST"},
        {TagItemType::EncodedBy, "TENC"},
        {TagItemType::Encoder, "TSSE"},
        {TagItemType::FileName, "TOFN"},
        {TagItemType::FileOwner, "TOWN"},
        {TagItemType::FileSize, "TSIZ"},
        {TagItemType::FileType, "TFLT"},
        {TagItemType::Genre, "TCON"},
        {TagItemType::InitialKey, "TKEY"},
        {TagItemType::Isrc, "TSRC"},
        {TagItemType::Language, "TLAN"},
        {TagItemType::Lyricist, "TEXT"},
        {TagItemType::MediaType, "TMED"},
        {TagItemType::Mood, "TMOO"},
        {TagItemType::Movement, "MVNM"},
        {TagItemType::OriginalAlbum, "TOAL"},
        {TagItemType::OriginalArtist, "TOPE"},
        {TagItemType::OriginalLyricist, "TOLY"},
        {TagItemType::PhonographicCopyright, "TPRO"},
        {TagItemType::PlaybackDelay, "TDLY"},
        {TagItemType::PlayDuration, "TLEN"},
        {TagItemType::PodcastCategory, "TCAT"},
        {TagItemType::PodcastGuid, "TGID"},
        {TagItemType::PodcastKeywords, "TKWD"},
        {TagItemType::RadioStationName, "TRSN"},
        {TagItemType::RadioStationOwner, "TRSO"},
        {TagItemType::RecordLabel, "TPUB"},
        {TagItemType::Remixer, "TPE4"},
        {TagItemType::Subtitle, "TIT3"},
        {TagItemType::Title, "TIT2"},
        {TagItemType::TitleSortName, "TSOT"},
    };
    return frames;
}

// Types whose items are web addresses with a frame of their own, by type. WFED has a second source
// in writePodcast_E, which looks for a podcast address first so that the two do not both write it.
const QHash<TagItemType, QString> &urlFrames()
{
    static const QHash<TagItemType, QString> frames = {
        {TagItemType::ArtistWebsiteUrl, "WOAR"},      {TagItemType::AudioSourceWebsiteUrl, "WOAS"},
        {TagItemType::CommercialWebsiteUrl, "WCOM"},  {TagItemType::PaymentWebsiteUrl, "WPAY"},
        {TagItemType::PodcastUrl, "WFED"},            {TagItemType::RadioStationWebsiteUrl, "WORS"},
        {TagItemType::RecordLabelWebsiteUrl, "WPUB"}, {TagItemType::SongWebsiteUrl, "WOAF"},
    };
    return frames;
}

// Types written as user texts (TXXX) under a fixed description, one pair per value.
const QHash<TagItemType, QString> &userTextDescriptions()
{
    // Other taggers look these values up by description, so the spelling and spacing are part of
    // the format. ReleaseCountry is not listed because writeGroup_E stores it under two
    // descriptions.
    static const QHash<TagItemType, QString> descriptions = {
        {TagItemType::AcoustId, "Acoustid Id"},
        {TagItemType::AlbumArtistMbid, "MusicBrainz Album Artist Id"},
        {TagItemType::AlbumMbid, "MusicBrainz Album Id"},
        {TagItemType::AmazonAsin, "ASIN"},
        {TagItemType::ArtistMbid, "MusicBrainz Artist Id"},
        {TagItemType::Barcode, "BARCODE"},
        {TagItemType::CatalogNumber, "CATALOGNUMBER"},
        {TagItemType::DiscIdMusicBrainz, "MusicBrainz Disc Id"},
        {TagItemType::Fingerprint, "Acoustid Fingerprint"},
        {TagItemType::OriginalAlbumMbid, "MusicBrainz Original Album Id"},
        {TagItemType::OriginalArtistMbid, "MusicBrainz Original Artist Id"},
        {TagItemType::ReleaseGroupMbid, "MusicBrainz Release Group Id"},
        {TagItemType::ReleaseStatus, "MusicBrainz Album Status"},
        {TagItemType::ReleaseType, "MusicBrainz Album Type"},
        {TagItemType::Script, "SCRIPT"},
        {TagItemType::TrackMbid, "MusicBrainz Release Track Id"},
        {TagItemType::WorkMbid, "MusicBrainz Work Id"},
    };
    return descriptions;
}

// Types written as user links (WXXX) under a fixed description. Links with a description of their
// own come from UserDefinedLink items and join the same list in writeGroup_E.
const QHash<TagItemType, QString> &userLinkDescriptions()
{
    static const QHash<TagItemType, QString> descriptions = {
        {TagItemType::AlbumWebsiteUrl, "OFFICIAL_RELEASE"},
        {TagItemType::AlbumWikipediaUrl, "WIKIPEDIA_RELEASE"},
        {TagItemType::ArtistWikipediaUrl, "WIKIPEDIA_ARTIST"},
    };
    return descriptions;
}

// The role given to the people named by items of these types. Each such item names one person,
// while an InvolvedPeopleList item brings several people with their own roles.
const QHash<TagItemType, QString> &peopleRoles()
{
    static const QHash<TagItemType, QString> roles = {
        {TagItemType::Arranger, "arranger"}, {TagItemType::Engineer, "engineer"},
        {TagItemType::MixDj, "DJ-mix"},      {TagItemType::Mixer, "mix"},
        {TagItemType::Producer, "producer"}, {TagItemType::Writer, "writer"},
    };
    return roles;
}

// How a group of a type is written when one of the tables above names the type: the table and the
// frame identifier, description or role it gives.
struct Id3v2GroupRule
{
    // Other is both the default and the sign that no table names the type; writeGroup_E then goes
    // on to its switch.
    enum class Kind : quint8 { Other, Text, Url, UserText, UserLink, Role };
    Kind kind = Kind::Other;
    QString name;
};

// The rule of every type, indexed by type: each group of each save asks it, and a look-up in each
// of the tables in turn cost the writer more than some of its frames. The tables stay the source.
const Id3v2GroupRule &id3v2GroupRule(TagItemType type)
{
    using Kind = Id3v2GroupRule::Kind;
    // Filled once, on first use. The array is indexed by the number of the type, so
    // tagItemTypeCount has to be greater than the number of every type a table names, or that
    // entry is left out.
    static const std::array<Id3v2GroupRule, tagItemTypeCount> rules = [] {
        std::array<Id3v2GroupRule, tagItemTypeCount> result;
        // The tables are entered from last to first, so an entry of an earlier table overwrites
        // one of a later table: a type found under both Text and Role would end as Text.
        const std::pair<Kind, const QHash<TagItemType, QString> *> tables[] = {
            {Kind::Text, &textFrames()},          {Kind::Url, &urlFrames()},
            {Kind::UserText, &userTextDescriptions()}, {Kind::UserLink, &userLinkDescriptions()},
            {Kind::Role, &peopleRoles()},
        };
        // The first table that names a type decides, as the order of the look-ups did.
        for (auto table = std::rbegin(tables); table != std::rend(tables); ++table)
            for (auto it = table->second->cbegin(); it != table->second->cend(); ++it)
                if (int(it.key()) >= 0 && int(it.key()) < tagItemTypeCount)
                    result[size_t(it.key())] = {table->first, it.value()};
        return result;
    }();
    // The answer for a number outside the array. It is static because the function returns a
    // reference, which must outlive the call.
    static const Id3v2GroupRule other;
    const int index = static_cast<int>(type);
    // The test for a negative index has to come before the conversion to size_t, which would turn
    // it into a huge position.
    return index >= 0 && index < tagItemTypeCount ? rules[size_t(index)] : other;
}

// True when at least one item is a boolean item set to true. Items of another class are passed
// over and an empty list gives false, so callers leave their frame out unless the flag is really
// set.
bool anyTrue(const QList<TagItem *> &items)
{
    for (const TagItem *item : items) {
        const auto *flag = dynamic_cast<const BooleanTagItem *>(item);
        if (flag && flag->boolValue())
            return true;
    }
    return false;
}

} // namespace

// Writes a whole tag for the items of tag to stream. A null tag still gives a valid result, a
// header followed by padding without any frame.
void Id3v2TagWriter::write_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions &options)
{
    // No valid header exists for another version: refuse before anything is written.
    if (options.id3v2.version < 2 || options.id3v2.version > 4)
        throw Exception(0xb6997316_msg, {options.id3v2.version});
    Id3v2TagWriter writer(stream, tag, options);
    if (tag) {
        // The groups of AudioTag::tagItemGroups, in type order and each in tag order, from a
        // stable sort of the few items: cheaper than a map of lists.
        const QList<TagItem *> items = tag->tagItems();
        // Up to 64 entries stay on the stack; a tag with more items moves them to the heap.
        QVarLengthArray<std::pair<TagItemType, TagItem *>, 64> sorted;
        for (TagItem *item : items) {
            const std::pair<TagItemType, TagItem *> entry(item->type(), item);
            int at = sorted.size();
            sorted.append(entry);
            // An insertion sort: entries of a higher type move up one place until the new one
            // fits. The strict comparison leaves equal types in tag order, so types 5, 3, 5, 3
            // become 3, 3, 5, 5 with each pair in its old order. The entry must be a copy, as the
            // first move overwrites the place it was appended to.
            for (; at > 0 && entry.first < sorted[at - 1].first; --at)
                sorted[at] = sorted[at - 1];
            sorted[at] = entry;
        }
        QList<TagItem *> group;
        for (int start = 0; start < sorted.size();) {
            const TagItemType type = sorted[start].first;
            group.erase(group.begin(), group.end());
            // The group is the run from start up to, but not including, end. Sorting has put all
            // items of a type next to each other, so each type is written by a single call.
            int end = start;
            for (; end < sorted.size() && sorted[end].first == type; ++end)
                group.append(sorted[end].second);
            start = end;
            try {
                writer.writeGroup_E(type, group);
            } catch (const Exception &) {
                // Logged when made; the frames of the group written so far stay.
            }
        }
    }
    // People, user texts and user links may be added by any group, so their frames have to wait
    // until here. The header step follows because it measures the buffer.
    writer.writeDeferredFrames();
    writer.writeHeaderAndBody_E();
}

Id3v2TagWriter::Id3v2TagWriter(IoStream *target, const AudioTag *tag, const AudioTaggingOptions &options)
    : _target(target), _tag(tag), _options(options.id3v2),
      _multipleArtistsInExtraFieldOnly(options.multipleArtistsInExtraFieldOnly)
{
    // The new tag mostly takes the size of the one it replaces, padding included; the header is
    // filled in last.
    const qint64 expected =
        qMax<qint64>(qint64(tagHeaderSize) + qMax(0, _options.preferredPaddingSize) + 1024, _options.existingTagSize);
    // The larger of two guesses is reserved: with 2048 bytes of preferred padding and no existing
    // tag it is 10 + 2048 + 1024 = 3082, with an existing tag of 5000 bytes it is 5000. The cap is
    // applied before the conversion to int, and a larger tag simply makes the buffer grow.
    _bytes.reserve(int(qMin<qint64>(expected, maximumReservedTagSize)));
    // Frames are appended behind these bytes, so the frames begin at offset 10. The new bytes have
    // no defined content until writeHeaderAndBody_E sets each of them.
    _bytes.resize(tagHeaderSize);
}

Id3v2TagWriter::~Id3v2TagWriter() = default;

// Runs the writing of one item or one deferred frame so that an Exception ends that piece alone
// and the surrounding loop goes on. Other kinds of exception pass through. Where all items of a
// group share one frame, the handler in write_E does this job for the group as a whole.
template <typename Write>
void Id3v2TagWriter::guarded(Write write)
{
    try {
        write();
    } catch (const Exception &) {
        // Logged when made: only this item is missing from the tag.
    }
}

// Writes or collects all items of one type. The rule tables are asked first and the switch sees
// just the types they do not name, so adding a type to a table puts its case in the switch out of
// use. Frames appended here follow the order of the types, with the deferred ones after them.
void Id3v2TagWriter::writeGroup_E(TagItemType type, const QList<TagItem *> &items)
{
    const Id3v2TagIoOptions &o = _options;
    using Kind = Id3v2GroupRule::Kind;
    const Id3v2GroupRule &rule = id3v2GroupRule(type);
    if (rule.kind == Kind::Text) {
        Encoder::writeItemTextFrame_E(_bytes, _target, rule.name, items, o);
    } else if (rule.kind == Kind::Url) {
        Encoder::writeUrlFrame_E(_bytes, _target, rule.name, items, o);
    } else if (rule.kind == Kind::UserText) {
        // Without joining, each value becomes a pair and later a TXXX frame of its own.
        collectUserTextPairs(_userTexts, rule.name, items, false);
    } else if (rule.kind == Kind::UserLink) {
        // Addresses that are empty or hold nothing but spaces are dropped here, so no WXXX frame
        // is made for them.
        for (const TagItem *item : items) {
            const QString address = item->toString(QString()).trimmed();
            if (!address.isEmpty())
                _userLinks.append({rule.name, address});
        }
    } else if (rule.kind == Kind::Role) {
        collectInvolvedPeople(_people, rule.name, items);
    } else {
        switch (type) {
        case TagItemType::Artist:
            writeArtists_E(items);
            break;
        case TagItemType::Copyright:
            writeCopyrights_E(items);
            break;
        // Grouping and work compete for TIT1. With iTunesTags the work takes it and the grouping
        // moves to GRP1; without, the grouping takes it and the work becomes a user text. Both
        // cases must change together, or the two would land in the same frame.
        case TagItemType::Grouping:
            Encoder::writeItemTextFrame_E(_bytes, _target,
                                          o.iTunesTags ? QStringLiteral("GRP1") : QStringLiteral("TIT1"), items, o);
            break;
        case TagItemType::Work:
            if (o.iTunesTags)
                Encoder::writeItemTextFrame_E(_bytes, _target, QStringLiteral("TIT1"), items, o);
            else
                collectUserTextPairs(_userTexts, QStringLiteral("Work"), items, false);
            break;
        // The three number types fetch their counts themselves. A count type has no case of its
        // own and falls through to the innermost default, so a count without any number is not
        // written.
        case TagItemType::DiscNumber:
            writeNumbers_E(QStringLiteral("TPOS"), items, TagItemType::DiscCount);
            break;
        case TagItemType::MovementNumber:
            writeNumbers_E(QStringLiteral("MVIN"), items, TagItemType::MovementCount);
            break;
        case TagItemType::TrackNumber:
            writeNumbers_E(QStringLiteral("TRCK"), items, TagItemType::TrackCount);
            break;
        case TagItemType::EncodingDate:
            Encoder::writeDateFrame_E(_bytes, _target, QStringLiteral("TDEN"), items, o);
            break;
        case TagItemType::TaggingDate:
            Encoder::writeDateFrame_E(_bytes, _target, QStringLiteral("TDTG"), items, o);
            break;
        case TagItemType::OriginalReleaseDate:
            writeOriginalReleaseDates_E(items);
            break;
        case TagItemType::ReleaseDate:
            writeReleaseDates_E(items);
            break;
        case TagItemType::PartOfCompilation:
            // A flag that is false is expressed by leaving the frame out, not by writing "0". The
            // same holds for IsClassicalMusic below.
            if (anyTrue(items))
                Encoder::writeTextFrame_E(_bytes, _target, QStringLiteral("TCMP"), {QStringLiteral("1")}, o);
            break;
        case TagItemType::IsClassicalMusic:
            if (anyTrue(items))
                _userTexts.append({QStringLiteral("SHOWMOVEMENT"), QStringLiteral("1")});
            break;
        case TagItemType::ReleaseCountry:
            // Each country is stored under both descriptions, so that a reader looking for either
            // finds it: two countries give four pairs.
            collectUserTextPairs(_userTexts, QStringLiteral("MusicBrainz Album Release Country"), items, false);
            collectUserTextPairs(_userTexts, QStringLiteral("Country"), items, false);
            break;
        case TagItemType::InvolvedPeopleList:
            // These people join the ones collected through the role table, so that
            // writeDeferredFrames can put them all into shared frames instead of one frame for
            // each source.
            for (const TagItem *item : items) {
                if (const auto *list = dynamic_cast<const InvolvedPeopleListTagItem *>(item))
                    _people += list->people();
            }
            break;
        case TagItemType::IsPodcast:
            writePodcast_E(items);
            break;
        case TagItemType::UserDefinedLink:
            // Description and text are taken as they stand, without the trimming and the test for
            // empty text that links with a fixed description go through.
            for (const TagItem *item : items) {
                if (const auto *link = dynamic_cast<const DescribedTextTagItem *>(item))
                    _userLinks.append({link->description(), link->text()});
            }
            break;
        case TagItemType::UnknownId3v2String:
            for (const TagItem *item : items) {
                // Each item carries its own frame identifier, so each gets its own frame and its
                // own guard. The cast is needed because the encoder takes a list of pointers to
                // items that are not const.
                guarded([&] {
                    const auto *unknown = dynamic_cast<const UnknownStringTagItem *>(item);
                    if (unknown)
                        Encoder::writeItemTextFrame_E(_bytes, _target, unknown->key(),
                                                      {const_cast<TagItem *>(item)}, o);
                });
            }
            break;
        default:
            // The types handled here use one frame for each item. The guard lies inside the loop,
            // so a picture that fails does not take the other pictures of the tag with it.
            for (const TagItem *item : items) {
                guarded([&] {
                    switch (type) {
                    case TagItemType::Artwork:
                        writePicture_E(item);
                        break;
                    case TagItemType::Comment:
                        writeLocalizedText_E(QStringLiteral("COMM"), item);
                        break;
                    case TagItemType::Lyrics:
                        writeLocalizedText_E(QStringLiteral("USLT"), item);
                        break;
                    case TagItemType::SynchronizedLyrics:
                        writeSynchronizedLyrics_E(item);
                        break;
                    case TagItemType::EventTiming:
                        writeEventTiming_E(item);
                        break;
                    case TagItemType::EncapsulatedObject:
                        writeEncapsulatedObject_E(item);
                        break;
                    case TagItemType::FileIdentifier:
                        writeFileIdentifier_E(item);
                        break;
                    case TagItemType::RecordingMbid:
                        writeRecordingMbid_E(item);
                        break;
                    case TagItemType::Private:
                        writePrivate_E(item);
                        break;
                    case TagItemType::DiscToc:
                        if (const auto *toc = dynamic_cast<const DiscTocTagItem *>(item))
                            Encoder::appendFrame_E(_bytes, _target, QStringLiteral("MCDI"), toc->toBytes(), o);
                        break;
                    case TagItemType::Rating:
                        writeRating_E(item);
                        break;
                    case TagItemType::PlayCount:
                        writePlayCount_E(item);
                        break;
                    case TagItemType::License:
                        writeLicense_E(item);
                        break;
                    case TagItemType::UnknownId3v2Data:
                        // The item's own flags are passed along with its bytes, unlike for the
                        // frames made from other items, which are written without explicit flags.
                        if (const auto *unknown = dynamic_cast<const UnknownId3v2DataTagItem *>(item))
                            Encoder::appendFrame_E(_bytes, _target, unknown->key(), unknown->data(), o,
                                                   &unknown->flags());
                        break;
                    case TagItemType::UserDefinedText:
                        writeUserText_E(item);
                        break;
                    case TagItemType::VolumeAdjustment:
                        writeVolumeAdjustment(item);
                        break;
                    default:
                        // Counts complete their numbers; the other types have no ID3v2 frame.
                        break;
                    }
                });
            }
            break;
        }
    }
}

// Adds the texts of the items to pairs under one description, trimmed and without empty ones. For
// "A", an empty text and "B", join false gives two pairs; join true gives a single pair whose text
// is A, a null character and B. writeDeferredFrames takes such a text apart again at the null
// characters.
void Id3v2TagWriter::collectUserTextPairs(TextPairs &pairs, const QString &description, const QList<TagItem *> &items,
                                          bool join)
{
    // Joined as they come: a single text, the usual case, goes in as it is.
    QString joined;
    // Tells the first text from the later ones, which need a separator before them, and shows at
    // the end whether there was any text at all.
    bool any = false;
    for (const TagItem *item : items) {
        const QString text = TagItemText::written(item).trimmed();
        if (text.isEmpty())
            continue;
        if (!join)
            pairs.append({description, text});
        else if (!any)
            joined = text;
        else
            joined += QChar(0) + text;
        any = true;
    }
    // When every text was empty no pair is added, so no user text without a value is written.
    if (join && any)
        pairs.append({description, joined});
}

// Adds one person for each name that is not blank. The name comes before the role here, while the
// frame holds the role first; writeDeferredFrames does that swap.
void Id3v2TagWriter::collectInvolvedPeople(QList<Person> &people, const QString &role, const QList<TagItem *> &items)
{
    for (const TagItem *item : items) {
        const QString name = item->toString(QString()).trimmed();
        if (!name.isEmpty())
            people.append(Person(false, name, role));
    }
}

// Writes artists twice: to TPE1 and, joined, to the user text "Artists". For "A", "B" and "A & B",
// when the last is found to combine the others, "Artists" holds A and B. TPE1 then holds "A & B"
// alone if the option is set, and all three if not. Without a combined text, both places get every
// artist.
void Id3v2TagWriter::writeArtists_E(const QList<TagItem *> &items)
{
    // When one artist text holds all the others, the option leaves the single artists to the user
    // text; without such a text every artist stays in TPE1, where other readers look.
    QList<TagItem *> artists = _tag->tagItems(TagItemType::Artist);
    // Works on the local list, so the order in the tag stays as it is. When it returns true the
    // combined text stands first, which the calls to mid and removeFirst below depend on.
    const bool combined = AudioTag::reorderMultipleArtistTagItems(artists);
    const bool combinedOnly = _multipleArtistsInExtraFieldOnly && combined;
    Encoder::writeItemTextFrame_E(_bytes, _target, QStringLiteral("TPE1"), combinedOnly ? artists.mid(0, 1) : items,
                                  _options);
    if (combined)
        artists.removeFirst();
    collectUserTextPairs(_userTexts, QStringLiteral("Artists"), artists, true);
}

// One type feeds two frames: items that look like an address go to WCOP and the rest to TCOP, each
// in their original order. A frame is attempted just when it has items.
void Id3v2TagWriter::writeCopyrights_E(const QList<TagItem *> &items)
{
    QList<TagItem *> texts;
    QList<TagItem *> urls;
    for (TagItem *item : items)
        (StringUtil::isUrl(item->toString(QString())) ? urls : texts).append(item);
    if (!texts.isEmpty())
        Encoder::writeItemTextFrame_E(_bytes, _target, QStringLiteral("TCOP"), texts, _options);
    if (!urls.isEmpty())
        Encoder::writeUrlFrame_E(_bytes, _target, QStringLiteral("WCOP"), urls, _options);
}

// Version 4 holds a date in one frame. Older versions need three, so 5 March 2021, 14:07 becomes
// "2021" in TYER, "0503" in TDAT and "1407" in TIME. Seconds and finer parts have no place there.
// With several dates, each list gathers the parts that are present, so equal positions need not
// belong to the same date.
void Id3v2TagWriter::writeReleaseDates_E(const QList<TagItem *> &items)
{
    if (_options.version == 4) {
        Encoder::writeDateFrame_E(_bytes, _target, QStringLiteral("TDRC"), items, _options);
        return;
    }
    QStringList years;
    QStringList dayMonths;
    QStringList times;
    for (const TagItem *item : items) {
        const auto *dateItem = dynamic_cast<const DateTimeTagItem *>(item);
        if (!dateItem)
            continue;
        const PartialDateTime &date = dateItem->dateTime();
        // A negative part is absent. Years are filled to four digits, so 987 becomes "0987".
        if (date.year() >= 0)
            years.append(zeroFilled(date.year(), 4));
        // The day comes before the month, and both must be present; a date with a month but no day
        // keeps just its year in the older versions.
        if (date.day() >= 0 && date.month() >= 0)
            dayMonths.append(fourDigits(date.day(), date.month()));
        if (date.hour() >= 0 && date.minute() >= 0)
            times.append(fourDigits(date.hour(), date.minute()));
    }
    Encoder::writeTextFrame_E(_bytes, _target, QStringLiteral("TYER"), years, _options);
    Encoder::writeTextFrame_E(_bytes, _target, QStringLiteral("TDAT"), dayMonths, _options);
    Encoder::writeTextFrame_E(_bytes, _target, QStringLiteral("TIME"), times, _options);
}

// Works like writeReleaseDates_E, but the older versions have a frame for the year alone, so
// month, day and time of an original release date reach the tag in version 4 only.
void Id3v2TagWriter::writeOriginalReleaseDates_E(const QList<TagItem *> &items)
{
    if (_options.version == 4) {
        Encoder::writeDateFrame_E(_bytes, _target, QStringLiteral("TDOR"), items, _options);
        return;
    }
    QStringList years;
    for (const TagItem *item : items) {
        const auto *dateItem = dynamic_cast<const DateTimeTagItem *>(item);
        if (dateItem && dateItem->dateTime().year() >= 0)
            years.append(zeroFilled(dateItem->dateTime().year(), 4));
    }
    Encoder::writeTextFrame_E(_bytes, _target, QStringLiteral("TORY"), years, _options);
}

// Numbers and counts are paired by position. Numbers 3 and 7 with the single count 12 give "3/12"
// and "7", so the order of both kinds of items in the tag matters.
void Id3v2TagWriter::writeNumbers_E(const QString &identifier, const QList<TagItem *> &numbers, TagItemType countType)
{
    // The texts of AudioTag::obtainNumberStrings ("number/count", or the number alone), made here
    // from the group: the two item lists it allocates cost a save several percent.
    QStringList texts;
    texts.reserve(numbers.size());
    for (int i = 0; i < numbers.size(); ++i) {
        QString text = numbers.at(i)->toString(QString());
        if (const TagItem *count = _tag->tagItem(countType, i)) {
            // Grown once, not through a temporary "/count".
            const QString countText = count->toString(QString());
            text.reserve(text.size() + 1 + countText.size());
            text += QLatin1Char('/');
            text += countText;
        }
        texts.append(text);
    }
    Encoder::writeTextFrame_E(_bytes, _target, identifier, texts, _options);
}

// Appends exactly three bytes, because the language field has a fixed width and no end mark; one
// byte more or less would shift everything behind it. A shorter code is filled with zero bytes, a
// longer one is cut, and a character that does not fit into a byte becomes a question mark.
void Id3v2TagWriter::appendLanguageCode(int language)
{
    // An unknown language is "XXX", the standard's value; zero bytes read as garbage elsewhere.
    QString code = LocaleUtil::languageToCode(static_cast<QLocale::Language>(language), LocaleUtil::Iso639_2T);
    if (code.isEmpty())
        code = QStringLiteral("XXX");
    for (int i = 0; i < 3; ++i) {
        const ushort unit = i < code.size() ? code.at(i).unicode() : 0;
        _bytes.append(unit > 0xFF ? '?' : static_cast<char>(unit));
    }
}

// Writes one cover, embedded or linked. The content is the MIME type, the artwork type and the
// description, followed by either the image bytes or the link.
void Id3v2TagWriter::writePicture_E(const TagItem *item)
{
    const auto *cover = dynamic_cast<const ArtworkTagItem *>(item);
    if (!cover)
        return;
    const bool linked = cover->isLinked();
    // Thrown before the frame is opened, so nothing of this cover is in the buffer yet. The guard
    // in writeGroup_E then goes on with the next one.
    if (!linked && cover->image().isEmpty())
        throw Exception(0x972e0ae0_msg, {_target->identifier()});
    // The pattern of all methods that build a frame in place: open it, return if it is not open,
    // append the content directly to _bytes, then call finish_E. Nothing else may be appended to
    // the buffer between opening and finishing.
    Encoder::Frame frame(_bytes, _target, QStringLiteral("APIC"), _options);
    if (!frame.isOpen())
        return;
    // "-->" is the marker the standard sets for a picture given as a link. Version 2 uses a short
    // image format in place of a full MIME type.
    const QString mime = linked ? QStringLiteral("-->")
                         : _options.version == 2 ? cover->image().shortMimeType()
                                                 : cover->mimeType();
    Encoder::appendEncodedText_E(_bytes, _target, _options, [&](const Encoder::CodecChoice &choice) {
        // The version 2 field is exactly three bytes without an end mark: longer text is cut and
        // shorter text is filled with zero bytes, so a two-letter format gets one. Later versions
        // use a string of free length.
        if (_options.version == 2)
            _bytes.append(mime.toLatin1().left(3) + QByteArray(qMax(0, 3 - mime.size()), '\0'));
        else
            Encoder::appendString(_bytes, mime, {TextCodec::ascii, false});
        _bytes.append(static_cast<char>(cover->artworkType()));
        return Encoder::appendString(_bytes, cover->description(), choice);
    });
    if (linked) {
        try {
            // The cast is needed because the update changes the cover itself, although this method
            // receives it as const. The name of the target is passed so that the link can be
            // treated relative to the file.
            const_cast<ArtworkTagItem *>(cover)->updateLinkedArtwork_E(_target->name());
        } catch (const Exception &) {
            // The link is written all the same.
        }
        // Read after the update, so that a change the update makes to the link is what gets
        // written.
        const QString link = QDir::toNativeSeparators(cover->link());
        // The link lies outside the encoded text, so its codec is chosen from its own characters
        // and not from the codec of the description.
        Encoder::appendString(_bytes, link, {Encoder::latin1OrUtf8Codec(link), false});
    } else {
        _bytes.append(cover->image().data());
    }
    frame.finish_E();
}

// Comments and lyrics share this layout: language, description, text. The identifier alone tells
// them apart.
void Id3v2TagWriter::writeLocalizedText_E(const QString &identifier, const TagItem *item)
{
    const auto *text = dynamic_cast<const LocalizedTextTagItem *>(item);
    if (!text)
        return;
    Encoder::Frame frame(_bytes, _target, identifier, _options);
    if (!frame.isOpen())
        return;
    Encoder::appendEncodedText_E(_bytes, _target, _options, [&](const Encoder::CodecChoice &choice) {
        appendLanguageCode(text->language());
        // The result is kept and combined after the text has been appended. Testing it first would
        // skip the text whenever the description reported false, and the frame would lose a field.
        const bool description = Encoder::appendString(_bytes, text->description(), choice);
        return Encoder::appendString(_bytes, text->text(), choice) && description;
    });
    frame.finish_E();
}

void Id3v2TagWriter::writeSynchronizedLyrics_E(const TagItem *item)
{
    const auto *lyrics = dynamic_cast<const SynchronizedLyricsTagItem *>(item);
    if (!lyrics)
        return;
    Encoder::Frame frame(_bytes, _target, QStringLiteral("SYLT"), _options);
    if (!frame.isOpen())
        return;
    Encoder::appendEncodedText_E(_bytes, _target, _options, [&](const Encoder::CodecChoice &choice) {
        appendLanguageCode(lyrics->language());
        _bytes.append('\0');
        _bytes.append(static_cast<char>(lyrics->contentType()));
        bool complete = Encoder::appendString(_bytes, lyrics->description(), choice);
        for (const SynchronizedLyricsTextPhrase &phrase : lyrics->phrases()) {
            // The append stands before the && so that every phrase is written even after an
            // earlier one has reported false.
            complete = Encoder::appendString(_bytes, phrase.text, choice) && complete;
            // Each phrase is followed by its time in four bytes, highest first: 1500 becomes 00 00
            // 05 DC.
            _bytes.append(Encoder::bigEndian(static_cast<quint32>(phrase.time), 4));
        }
        return complete;
    });
    frame.finish_E();
}

void Id3v2TagWriter::writeEventTiming_E(const TagItem *item)
{
    const auto *timing = dynamic_cast<const EventTimingTagItem *>(item);
    if (!timing)
        return;
    QByteArray data(1, '\0');
    // Each event takes five bytes, its type and then its time in four bytes with the highest
    // first, so n events make 1 + 5n bytes. Type 3 at time 1500 is stored as 03 00 00 05 DC.
    for (const TimedEvent &event : timing->events())
        data += static_cast<char>(event.eventType) + Encoder::bigEndian(static_cast<quint32>(event.time), 4);
    Encoder::appendFrame_E(_bytes, _target, QStringLiteral("ETCO"), data, _options);
}

// The MIME type is ASCII whatever codec is chosen, so its result is not part of what the lambda
// returns; just the file name and the description count.
void Id3v2TagWriter::writeEncapsulatedObject_E(const TagItem *item)
{
    const auto *object = dynamic_cast<const EncapsulatedObjectTagItem *>(item);
    if (!object)
        return;
    Encoder::Frame frame(_bytes, _target, QStringLiteral("GEOB"), _options);
    if (!frame.isOpen())
        return;
    Encoder::appendEncodedText_E(_bytes, _target, _options, [&](const Encoder::CodecChoice &choice) {
        Encoder::appendString(_bytes, object->mimeType(), {TextCodec::ascii, false});
        const bool fileName = Encoder::appendString(_bytes, object->fileName(), choice);
        return Encoder::appendString(_bytes, object->description(), choice) && fileName;
    });
    // The object's bytes come after the encoded strings and run to the end of the frame, so they
    // must be appended last and outside the lambda.
    _bytes.append(object->data());
    frame.finish_E();
}

void Id3v2TagWriter::writeFileIdentifier_E(const TagItem *item)
{
    const auto *identifier = dynamic_cast<const FileIdentifierTagItem *>(item);
    if (!identifier)
        return;
    Encoder::Frame frame(_bytes, _target, QStringLiteral("UFID"), _options);
    if (!frame.isOpen())
        return;
    // The owner is a string that a reader has to find the end of, and the identifier is plain
    // bytes filling the rest of the frame. Swapping the two would make them impossible to tell
    // apart.
    Encoder::appendString(_bytes, identifier->owner(), {TextCodec::latin1, false});
    _bytes.append(identifier->identifier());
    frame.finish_E();
}

// Uses the same frame as writeFileIdentifier_E; the fixed owner is what lets a reader recognise
// the recording identifier among other UFID frames. The identifier is stored as text, so any item
// with a string value will do.
void Id3v2TagWriter::writeRecordingMbid_E(const TagItem *item)
{
    Encoder::Frame frame(_bytes, _target, QStringLiteral("UFID"), _options);
    if (!frame.isOpen())
        return;
    Encoder::appendString(_bytes, Id3v2TagIo::musicBrainzOwner, {TextCodec::latin1, false});
    Encoder::appendString(_bytes, item->toString(QString()), {TextCodec::ascii, false}, false);
    frame.finish_E();
}

void Id3v2TagWriter::writePrivate_E(const TagItem *item)
{
    const auto *data = dynamic_cast<const PrivateTagItem *>(item);
    if (!data)
        return;
    Encoder::Frame frame(_bytes, _target, QStringLiteral("PRIV"), _options);
    if (!frame.isOpen())
        return;
    // PRIV has no byte that names an encoding, so the codec is picked from the characters of the
    // owner itself.
    Encoder::appendString(_bytes, data->owner(), {Encoder::latin1OrUtf8Codec(data->owner()), false});
    _bytes.append(data->data());
    frame.finish_E();
}

void Id3v2TagWriter::writeRating_E(const TagItem *item)
{
    const auto *rating = dynamic_cast<const FloatingPointTagItem *>(item);
    if (!rating)
        return;
    // Maps 0 to 1 onto the bytes 1 to 255: 0 gives 1, 0.5 gives 128 and 1 gives 255, with
    // fractions cut off. Byte 0 stays unused because the standard reads it as an unknown rating.
    // The value has to lie between 0 and 1, since the mask lets a larger one wrap around.
    const char byte = static_cast<char>(static_cast<int>(rating->doubleValue() * 254.0 + 1.0) & 0xFF);
    // One zero byte is an empty owner, then comes the rating, then a counter of four zero bytes.
    // The real play count goes into PCNT through writePlayCount_E.
    Encoder::appendFrame_E(_bytes, _target, QStringLiteral("POPM"), QByteArray(1, '\0') + byte + QByteArray(4, '\0'),
                           _options);
}

void Id3v2TagWriter::writePlayCount_E(const TagItem *item)
{
    const auto *playCount = dynamic_cast<const PlayCountTagItem *>(item);
    if (!playCount)
        return;
    // Four bytes as most readers expect them, eight for a count that needs them.
    const quint64 count = playCount->count();
    // The count 4294967295 still fits into four bytes; 4294967296 is written as 00 00 00 01 00 00
    // 00 00, the high half first.
    const QByteArray counter = count > 0xFFFFFFFFu
                                   ? Encoder::bigEndian(quint32(count >> 32), 4) + Encoder::bigEndian(quint32(count), 4)
                                   : Encoder::bigEndian(quint32(count), 4);
    Encoder::appendFrame_E(_bytes, _target, QStringLiteral("PCNT"), counter, _options);
}

void Id3v2TagWriter::writeLicense_E(const TagItem *item)
{
    Encoder::Frame frame(_bytes, _target, QStringLiteral("USER"), _options);
    if (!frame.isOpen())
        return;
    const QString text = item->toString(QString());
    Encoder::appendEncodedText_E(_bytes, _target, _options, [&](const Encoder::CodecChoice &choice) {
        // The language field is three bytes without an end mark, hence the explicit length. The
        // item is asked for its text alone, so every license is marked as English.
        _bytes.append("eng", 3);
        return Encoder::appendString(_bytes, text, choice);
    });
    frame.finish_E();
}

// Marks the tag as a podcast and makes sure a feed frame goes with the mark. Without a flag set to
// true, neither is written here.
void Id3v2TagWriter::writePodcast_E(const QList<TagItem *> &items)
{
    if (!anyTrue(items))
        return;
    Encoder::appendFrame_E(_bytes, _target, QStringLiteral("PCST"), QByteArray(4, '\0'), _options);
    const TagItem *url = _tag->tagItem(TagItemType::PodcastUrl, 0);
    // The URL rule in writeGroup_E writes this address to WFED by itself; going on would put a
    // second WFED into the tag.
    if (url && !url->toString(QString()).trimmed().isEmpty())
        return;
    const TagItem *album = _tag->tagItem(TagItemType::Album, 0);
    QString text = album ? album->toString(QString()).trimmed() : QString();
    // The title of the album stands in for the address; the fixed word covers a tag whose album is
    // absent or blank, so the frame has some text in every case.
    if (text.isEmpty())
        text = QStringLiteral("podcast");
    Encoder::writeUrlFrame_E(_bytes, _target, QStringLiteral("WFED"), QStringList{text}, _options);
}

// Sends a user text to one of two places: most wait in _userTexts for a TXXX frame, while those
// whose description begins with "iTun" are written at once as comments.
void Id3v2TagWriter::writeUserText_E(const TagItem *item)
{
    const auto *text = dynamic_cast<const UserDefinedTextTagItem *>(item);
    if (!text)
        return;
    // The comparison is case-sensitive and looks at the start only, so "iTunNORM" becomes a
    // comment and "ITUNNORM" a TXXX frame.
    if (!text->description().startsWith(QLatin1String("iTun"))) {
        _userTexts.append({text->description(), text->text()});
        return;
    }
    Encoder::Frame frame(_bytes, _target, QStringLiteral("COMM"), _options);
    if (!frame.isOpen())
        return;
    Encoder::appendEncodedText_E(_bytes, _target, _options, [&](const Encoder::CodecChoice &choice) {
        _bytes.append("eng", 3);
        const bool description = Encoder::appendString(_bytes, text->description(), choice);
        return Encoder::appendString(_bytes, text->text(), choice) && description;
    });
    frame.finish_E();
}

// Needs no frame of its own: gain and peak values become user texts and are written with the
// others by writeDeferredFrames. Keys and values are parallel lists of at least four entries, so
// an index must mean the same in both. Empty values are left out.
void Id3v2TagWriter::writeVolumeAdjustment(const TagItem *item)
{
    const auto *volume = dynamic_cast<const VolumeAdjustmentTagItem *>(item);
    if (!volume)
        return;
    const QStringList &keys = TagItemText::replayGainKeys();
    const QStringList values = TagItemText::replayGain(volume);
    for (const int i : {2, 3, 0, 1}) { // the track's values first, as other taggers write them
        if (!values.at(i).isEmpty())
            _userTexts.append({keys.at(i), values.at(i)});
    }
}

// Writes what the groups have gathered: people first, then user texts, then user links. Every
// frame has its own guard, so one that fails does not hold up the rest.
void Id3v2TagWriter::writeDeferredFrames()
{
    QStringList involved;
    QStringList musicians;
    for (const Person &person : qAsConst(_people)) {
        // Musicians get a list of their own in version 4 alone; in the older versions they join
        // the other people.
        QStringList &list = person.musicianCredit && _options.version == 4 ? musicians : involved;
        // The list alternates role and name, so Ann as mix and Bob as producer give "mix", "Ann",
        // "producer", "Bob". Both entries must be added together, or every later pair would be out
        // of step.
        list << person.role << person.name;
    }
    guarded([&] { Encoder::writeTextFrame_E(_bytes, _target, QStringLiteral("IPLS"), involved, _options); });
    guarded([&] { Encoder::writeTextFrame_E(_bytes, _target, QStringLiteral("TMCL"), musicians, _options); });
    for (const auto &pair : qAsConst(_userTexts)) {
        guarded([&] {
            Encoder::Frame frame(_bytes, _target, QStringLiteral("TXXX"), _options);
            if (!frame.isOpen())
                return;
            Encoder::appendEncodedText_E(_bytes, _target, _options, [&](const Encoder::CodecChoice &choice) {
                bool complete = Encoder::appendString(_bytes, pair.first, choice);
                // Joined values are strings of their own, each with its own byte order mark in UTF-16.
                if (!pair.second.contains(QChar(0)))
                    return Encoder::appendString(_bytes, pair.second, choice) && complete;
                // A, a null character and B are appended as two strings, A and then B, behind the
                // single description. A user-defined text that itself contains null characters is
                // split in the same way.
                for (const QString &value : pair.second.split(QChar(0)))
                    complete = Encoder::appendString(_bytes, value, choice) && complete;
                return complete;
            });
            frame.finish_E();
        });
    }
    for (const auto &pair : qAsConst(_userLinks)) {
        guarded([&] {
            Encoder::Frame frame(_bytes, _target, QStringLiteral("WXXX"), _options);
            if (!frame.isOpen())
                return;
            // Just the description uses the chosen encoding. The address follows outside the
            // lambda, with a codec picked from its own characters.
            Encoder::appendEncodedText_E(_bytes, _target, _options, [&](const Encoder::CodecChoice &choice) {
                return Encoder::appendString(_bytes, pair.first, choice);
            });
            Encoder::appendString(_bytes, pair.second, {Encoder::latin1OrUtf8Codec(pair.second), false});
            frame.finish_E();
        });
    }
}

// Finishes the buffer and writes it out. The order matters: unsynchronization may change the
// length, the padding depends on the length, and the size field covers both.
void Id3v2TagWriter::writeHeaderAndBody_E()
{
    char flags = 0;
    // Unsynchronization over the whole body is done for versions 2 and 3 only. It works on a copy
    // without the header, and the flag is set just when the call reports that it applied, since a
    // reader undoes the change on the strength of that flag.
    if (_options.version < 4 && _options.useUnsync) {
        QByteArray body = _bytes.mid(tagHeaderSize);
        if (Id3v2TagIo::applyUnsynchronization(body)) {
            _bytes.truncate(tagHeaderSize);
            _bytes.append(body);
            flags = static_cast<char>(0x80);
        }
    }
    const qint64 size = _bytes.size() - tagHeaderSize;
    const qint64 existing = _options.existingTagSize;
    // A negative preference counts as no padding.
    qint64 padding = qMax(0, _options.preferredPaddingSize);
    // Keeps the size of the existing tag when the new one fits, so the audio behind it need not
    // move. With 3000 bytes of frames and an existing tag of 4096, the padding is 4096 - 10 - 3000
    // = 1086 and the total is 4096 again. If that exceeds the maximum, or there is no existing
    // tag, the preferred padding stays.
    if (size + 10 <= existing && existing - 10 - size <= _options.maximumPaddingSize)
        padding = existing - 10 - size;
    // Throws before anything reaches the target when the tag is too large for its size field.
    const quint32 sizeField = Id3v2TagIo::toSyncSafeInteger_E(size + padding);
    // This pointer holds only until the buffer grows, so the header is completed before the
    // padding is appended.
    char *header = _bytes.data();
    std::memcpy(header, "ID3", 3);
    header[3] = static_cast<char>(_options.version);
    header[4] = '\0';
    header[5] = flags;
    // The size leaves out the header and uses seven bits of each byte, so that no byte has its top
    // bit set: 4086 is 31 * 128 + 118 and is stored as 00 00 1F 76.
    const QByteArray sizeBytes = Encoder::bigEndian(sizeField, 4);
    std::memcpy(header + 6, sizeBytes.constData(), 4);
    // Narrowing to int loses nothing here, because a size beyond the range of the size field has
    // already thrown above.
    _bytes.append(int(padding), '\0');
    // A memory target that holds nothing yet, as when a save builds its new tag, takes the bytes as
    // they are instead of a copy of them; any other gets them in one write.
    MemoryStream::writeWhole_E(_target, _bytes);
}
