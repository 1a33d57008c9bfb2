#include "tagutil/tagio/ApeTagIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "coreutil/ThreadUtil.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/tagio/ApeTagHeader.h"
#include "tagutil/tagio/ApeTagKeyTable.h"
#include "tagutil/tagio/TagItemText.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int itemHeaderSize = 8;
constexpr quint32 writtenItemFlags = 0x80000000u;
const QString apeTagDatePattern = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");
const QString writtenDatePattern = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The key tables of the format: the index forms of the keys the reader turns into items by plain
// text or by a conversion of their own, and the keys of the groups the writer stores as plain text.
struct KeyTables
{
    QHash<QString, TagItemType> plainRead;
    QHash<QString, TagItemType> convertedRead;
    QHash<TagItemType, QString> plainWrite;
};

const KeyTables &keyTables()
{
    static const KeyTables tables = [] {
        KeyTables t;
#define X(key, type) t.plainRead.insert(QStringLiteral(key), TagItemType::type);
        QUAVERO_APE_PLAIN_READ_KEYS(X)
#undef X
#define X(key, type) t.convertedRead.insert(QStringLiteral(key), TagItemType::type);
        QUAVERO_APE_CONVERTED_READ_KEYS(X)
#undef X
#define X(type, key) t.plainWrite.insert(TagItemType::type, QStringLiteral(key));
        QUAVERO_APE_PLAIN_WRITE_KEYS(X)
#undef X
        return t;
    }();
    return tables;
}

quint32 readApeUInt32_E(IoStream *stream)
{
    char bytes[4];
    stream->readBytes_E(bytes, sizeof bytes);
    return qFromLittleEndian<quint32>(bytes);
}

// The totalSize bytes of the tag at start, the stream left behind them: a memory stream that holds
// nothing but the tag (one a save has just written) hands its bytes over as they are, not a copy.
QByteArray apeTagBytes_E(IoStream *stream, qint64 start, qint64 totalSize)
{
    QByteArray whole;
    return MemoryStream::takeWhole_E(stream, start, totalSize, &whole) ? whole : stream->read_E(totalSize);
}

// ----- Reading ------------------------------------------------------------------------------------

// What the items of one tag add up to beyond single items: the performers and the replay gain.
struct ReadState
{
    AudioTag *tag = nullptr;
    IoStream *stream = nullptr;
    QList<InvolvedPeopleListTagItem::InvolvedPerson> performers;
    double replayGain[4] = {0.0, 0.0, 0.0, 0.0}; // album gain, album peak, track gain, track peak
};

// The number of a replay gain value: the number before a trailing unit "dB", or the whole value;
// 0 when that is no finite number.
double replayGainNumber(const QString &value)
{
    QString text = value.trimmed();
    if (text.endsWith(QLatin1String("dB"), Qt::CaseInsensitive))
        text.chop(2);
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

template <class Item, class... Arguments>
void appendNew(AudioTag *tag, Arguments &&...arguments)
{
    tag->appendTagItem(new Item(std::forward<Arguments>(arguments)..., tag));
}

void appendUserDefined(AudioTag *tag, const QString &key, const QString &value, int kind)
{
    if (kind == ApeTagIo::LinkItem)
        appendNew<UserDefinedLinkTagItem>(tag, value, key);
    else
        appendNew<UserDefinedTextTagItem>(tag, value, key);
}

// Turns one value of a text or link item into its items, by the key's index form.
void appendTextValue_E(ReadState &state, const QString &key, const QString &index, const QString &value, int kind)
{
    AudioTag *tag = state.tag;
    const KeyTables &tables = keyTables();
    const auto plain = tables.plainRead.constFind(index);
    if (plain != tables.plainRead.constEnd()) {
        TagItem *item = TagItem::create(*plain, tag);
        if (item->setValue(value)) {
            tag->appendTagItem(item);
            return;
        }
        delete item;
        appendUserDefined(tag, key, value, kind);
        return;
    }
    const auto converted = tables.convertedRead.constFind(index);
    if (converted == tables.convertedRead.constEnd()) {
        appendUserDefined(tag, key, value, kind);
        return;
    }
    switch (*converted) {
    case TagItemType::Bpm:
        appendNew<BpmTagItem>(tag, value.toInt(nullptr, 10));
        break;
    case TagItemType::Comment:
        appendNew<CommentTagItem>(tag, value, QString(), QLocale::English);
        break;
    case TagItemType::Lyrics:
        appendNew<LyricsTagItem>(tag, value, QString(), QLocale::English);
        break;
    case TagItemType::PartOfCompilation:
        appendNew<PartOfCompilationTagItem>(tag, value.trimmed() == QLatin1String("1"));
        break;
    case TagItemType::DiscNumber:
        tag->appendNumberString(value, TagItemType::DiscNumber, TagItemType::DiscCount);
        break;
    case TagItemType::TrackNumber:
        tag->appendNumberString(value, TagItemType::TrackNumber, TagItemType::TrackCount);
        break;
    case TagItemType::ReleaseDate:
        appendNew<ReleaseDateTagItem>(tag, PartialDateTime(value, apeTagDatePattern));
        break;
    case TagItemType::RecordingDate:
        appendNew<RecordingDateTagItem>(tag, PartialDateTime(value, apeTagDatePattern));
        break;
    case TagItemType::OriginalReleaseDate:
        appendNew<OriginalReleaseDateTagItem>(tag, PartialDateTime(value, apeTagDatePattern));
        break;
    case TagItemType::Language:
        appendNew<LanguageTagItem>(tag, LocaleUtil::codeToLanguage(value));
        break;
    case TagItemType::ReleaseCountry:
        appendNew<ReleaseCountryTagItem>(tag, LocaleUtil::codeToCountry(value));
        break;
    case TagItemType::Script:
        appendNew<ScriptTagItem>(tag, LocaleUtil::codeToScript(value));
        break;
    case TagItemType::InvolvedPeopleList:
        state.performers.append(InvolvedPeopleListTagItem::parsePerformer(value));
        break;
    case TagItemType::Artwork:
        appendNew<ArtworkTagItem>(tag, state.stream->name(), QString(value).replace(u'\\', u'/'),
                                  ArtworkTagType::FrontCover, QString());
        break;
    case TagItemType::VolumeAdjustment: {
        static const QStringList replayGainKeys = {
            QStringLiteral("replaygainalbumgain"), QStringLiteral("replaygainalbumpeak"),
            QStringLiteral("replaygaintrackgain"), QStringLiteral("replaygaintrackpeak")};
        state.replayGain[replayGainKeys.indexOf(index)] = replayGainNumber(value);
        break;
    }
    default:
        appendUserDefined(tag, key, value, kind);
        break;
    }
}

// A binary item: a cover, a disc table of contents or unknown data kept as it is.
// value may be a view into the bytes of the tag: what an item keeps is copied here.
void appendBinaryValue(ReadState &state, const QString &key, const QString &index, const QByteArray &value)
{
    AudioTag *tag = state.tag;
    if (index.startsWith(QLatin1String("coverart"))) {
        // A file name ended by a zero byte, then the image.
        const int nameEnd = value.indexOf('\0');
        const QByteArray image = nameEnd < 0 ? QByteArray() : value.mid(nameEnd + 1);
        if (!image.isEmpty()) {
            const ArtworkTagType type = index == QLatin1String("coverartback") ? ArtworkTagType::BackCover
                                                                                : ArtworkTagType::FrontCover;
            appendNew<ArtworkTagItem>(tag, CodedImage(image), type, QString());
            return;
        }
        Logger::warning(0x773b2a98_msg, {state.stream->identifier()});
    } else if (index == QLatin1String("cdtoc")) {
        try {
            tag->appendTagItem(DiscTocTagItem::fromBytes_E(QByteArray(value.constData(), value.size()), tag));
            return;
        } catch (const Exception &) {
            Logger::warning(0x80661952_msg, {state.stream->identifier()});
        }
    }
    appendNew<UnknownApeDataTagItem>(tag, key, QByteArray(value.constData(), value.size()));
}

// ----- Writing ------------------------------------------------------------------------------------

// The start of an item: its flags and its key (ISO 8859-1, characters outside it dropped, as
// TextCodec::encode_E gives it without limits and with Drop) with its zero byte, and room for
// valueSize bytes of value. The value is appended to it in place, and apeItemFinish then sets its
// size from where the value starts. Throws for a kind other than text, binary or link.
QByteArray apeItemStart_E(const QString &key, int kind, int valueSize)
{
    if (kind != ApeTagIo::TextItem && kind != ApeTagIo::BinaryItem && kind != ApeTagIo::LinkItem)
        throw Exception(0x105b2d27_msg, {kind});
    QByteArray item;
    item.reserve(itemHeaderSize + key.size() + 1 + valueSize);
    item.resize(itemHeaderSize);
    qToLittleEndian(writtenItemFlags | quint32(kind << 1), item.data() + 4);
    TextCodec::latin1->appendEncoded(item, key, false, true);
    return item;
}

void apeItemFinish(QByteArray &item, int valueStart)
{
    qToLittleEndian(quint32(item.size() - valueStart), item.data());
}

// The text of an item as the writer stores it.
QString valueText(const TagItem *item)
{
    switch (item->dataType()) {
    case TagItemDataType::Image:
        return static_cast<const ArtworkTagItem *>(item)->link();
    case TagItemDataType::Boolean:
        return static_cast<const BooleanTagItem *>(item)->boolValue() ? QStringLiteral("1") : QStringLiteral("0");
    case TagItemDataType::DateTime:
        return item->toString(writtenDatePattern);
    default:
        return TagItemText::written(item);
    }
}

QStringList valueTexts(const QList<TagItem *> &items)
{
    QStringList texts;
    for (const TagItem *item : items)
        texts.append(valueText(item));
    return texts;
}

QStringList descriptions(const QList<TagItem *> &items)
{
    QStringList texts;
    for (const TagItem *item : items)
        texts.append(static_cast<const DescribedTextTagItem *>(item)->description());
    return texts;
}

// The encoded items of one group of items of one type, appended to items.
void encodeGroup_E(IoStream *stream, const AudioTag *tag, TagItemType type, const QList<TagItem *> &group,
                   bool multipleArtistsInExtraFieldOnly, QList<QByteArray> &items)
{
    const auto appendText = [&items](const QString &key, const QStringList &values, int kind) {
        const QByteArray item = ApeTagIo::encodeTextItem_E(key, values, kind);
        if (!item.isEmpty())
            items.append(item);
    };
    switch (type) {
    case TagItemType::Artist: {
        // The single artists that a combined artist text holds may go to "Artists" only; without
        // such a text every artist stays in "Artist", where other readers look.
        QList<TagItem *> combined = tag->tagItems(TagItemType::Artist);
        const bool hasCombined = AudioTag::reorderMultipleArtistTagItems(combined);
        const QList<TagItem *> artists = multipleArtistsInExtraFieldOnly && hasCombined ? combined.mid(0, 1) : group;
        appendText(QStringLiteral("Artist"), valueTexts(artists), ApeTagIo::TextItem);
        appendText(QStringLiteral("Artists"), valueTexts(tag->singleArtistTagItems()), ApeTagIo::TextItem);
        break;
    }
    case TagItemType::Artwork: {
        QStringList links;
        for (TagItem *item : group) {
            auto *cover = static_cast<ArtworkTagItem *>(item);
            if (!cover->link().isEmpty()) {
                try {
                    cover->updateLinkedArtwork_E(stream->name());
                } catch (const Exception &) {
                    // The cover stays linked; the failed write has logged itself.
                }
                links.append(cover->link());
                continue;
            }
            // The value, a file name and the image, is put together in the item: the image is
            // copied once.
            const QByteArray &image = cover->image().data();
            QByteArray coverItem =
                apeItemStart_E(ApeTagIo::coverKey(cover->artworkType()), ApeTagIo::BinaryItem, image.size() + 16);
            const int valueStart = coverItem.size();
            TextCodec::ascii->appendEncoded(coverItem, QStringLiteral("image.") + cover->image().fileExtension(),
                                            false, true);
            coverItem += image;
            apeItemFinish(coverItem, valueStart);
            items.append(coverItem);
        }
        appendText(QStringLiteral("Picture"), links, ApeTagIo::LinkItem);
        break;
    }
    case TagItemType::DiscNumber:
        appendText(QStringLiteral("DISCNUMBER"), tag->obtainNumberStrings(TagItemType::DiscNumber, TagItemType::DiscCount),
                   ApeTagIo::TextItem);
        break;
    case TagItemType::TrackNumber:
        appendText(QStringLiteral("Track"), tag->obtainNumberStrings(TagItemType::TrackNumber, TagItemType::TrackCount),
                   ApeTagIo::TextItem);
        break;
    case TagItemType::DiscToc:
        for (const TagItem *item : group)
            items.append(ApeTagIo::encodeItem_E(QStringLiteral("_cdtoc"),
                                                static_cast<const DiscTocTagItem *>(item)->toBytes(),
                                                ApeTagIo::BinaryItem));
        break;
    case TagItemType::InvolvedPeopleList:
        for (const TagItem *item : group) {
            for (const auto &person : static_cast<const InvolvedPeopleListTagItem *>(item)->people()) {
                if (person.musicianCredit)
                    appendText(QStringLiteral("Performer"), {QStringLiteral("%1 (%2)").arg(person.name, person.role)},
                               ApeTagIo::TextItem);
            }
        }
        break;
    case TagItemType::ReleaseCountry:
        appendText(QStringLiteral("RELEASECOUNTRY"), valueTexts(group), ApeTagIo::TextItem);
        appendText(QStringLiteral("COUNTRY"), valueTexts(group), ApeTagIo::TextItem);
        break;
    case TagItemType::UnknownApeData:
        for (const TagItem *item : group) {
            const auto *unknown = static_cast<const UnknownDataTagItem *>(item);
            items.append(ApeTagIo::encodeItem_E(unknown->key(), unknown->data(), ApeTagIo::BinaryItem));
        }
        break;
    case TagItemType::UserDefinedLink:
    case TagItemType::UserDefinedText: {
        const int kind = type == TagItemType::UserDefinedLink ? ApeTagIo::LinkItem : ApeTagIo::TextItem;
        const QStringList keys = descriptions(group);
        for (int i = 0; i < group.size(); ++i) {
            if (keys.at(i).isEmpty())
                continue;
            // A description taken over from another format may hold letters an item key cannot;
            // written anyway, it would make the whole tag unreadable to other programs.
            if (ApeTagIo::isValidKey(keys.at(i)))
                appendText(keys.at(i), {valueText(group.at(i))}, kind);
            else
                Logger::warning(0x43490b5e_msg, {keys.at(i), stream->identifier()});
        }
        break;
    }
    case TagItemType::VolumeAdjustment: {
        const QStringList &keys = TagItemText::replayGainKeys();
        const QStringList values = TagItemText::replayGain(static_cast<const VolumeAdjustmentTagItem *>(group.first()));
        for (int i = 0; i < values.size(); ++i) {
            if (!values.at(i).isEmpty())
                appendText(keys.at(i), {values.at(i)}, ApeTagIo::TextItem);
        }
        break;
    }
    default: {
        const auto key = keyTables().plainWrite.constFind(type);
        if (key != keyTables().plainWrite.constEnd())
            appendText(*key, valueTexts(group), ApeTagIo::TextItem);
        break;
    }
    }
}

} // namespace

ApeTagIo *ApeTagIo::instance()
{
    static ApeTagIo tagIo;
    return &tagIo;
}

AudioTagType ApeTagIo::tagType() const
{
    return AudioTagType::Ape;
}

bool ApeTagIo::isPrepended() const
{
    return false;
}

TagInfo *ApeTagIo::locateTag_E(IoStream *stream, bool atStart, QObject *parent) const
{
    return locate_E(stream, atStart, parent, true);
}

TagInfo *ApeTagIo::locateTagExtent_E(IoStream *stream, bool atStart, QObject *parent) const
{
    return locate_E(stream, atStart, parent, false);
}

TagInfo *ApeTagIo::locate_E(IoStream *stream, bool atStart, QObject *parent, bool withData) const
{
    const qint64 position = stream->device()->pos();
    const qint64 streamSize = stream->device()->size();
    if (atStart ? position + ApeTagHeader::size > streamSize : position < ApeTagHeader::size)
        return nullptr;
    stream->seek_E(atStart ? position : position - ApeTagHeader::size);
    ApeTagHeader block;
    if (!ApeTagHeader::parse(stream->read_E(ApeTagHeader::size), &block))
        return nullptr;

    // The size counts the items and the footer; a tag without footer counts its items only.
    const qint64 size = block.tagSize();
    qint64 itemsSize = 0;
    qint64 behindItems = ApeTagHeader::size;
    bool footerCounted = !block.hasNoFooter();
    if (atStart && block.hasNoFooter()) {
        itemsSize = size;
        behindItems = 0;
    } else if (block.hasNoFooter()) {
        // A trailing block that says the tag has no footer: whether its size counts the block
        // itself is decided by the first item's value size, which must fit the items.
        if (position < size || size < 4)
            return nullptr;
        stream->seek_E(position - size);
        if (readApeUInt32_E(stream) <= size) {
            footerCounted = true;
        } else {
            if (position < size + ApeTagHeader::size)
                return nullptr;
            stream->seek_E(position - size - ApeTagHeader::size);
            if (readApeUInt32_E(stream) > size)
                return nullptr;
            itemsSize = size;
        }
    }
    if (footerCounted) {
        if (size < ApeTagHeader::size)
            return nullptr;
        itemsSize = size - ApeTagHeader::size;
    }

    bool hasHeader = block.hasHeader() || atStart;
    qint64 headerSize = hasHeader ? ApeTagHeader::size : 0;
    qint64 totalSize = headerSize + itemsSize + behindItems;
    qint64 start = atStart ? position : position - totalSize;
    if (start < 0 || start + totalSize > streamSize || totalSize > maximumTagSize)
        throw Exception(0xa2be2725_msg, {stream->identifier(), totalSize, maximumTagSize});
    // A trailing tag's flags may lie about its header: the header counts where it stands, and only
    // there, so that a save takes no byte of the audio and leaves no header behind.
    QByteArray data;
    bool dataRead = false;
    if (!atStart) {
        const qint64 headerAt = position - behindItems - itemsSize - ApeTagHeader::size;
        bool headerThere = false;
        if (headerAt >= 0) {
            stream->seek_E(headerAt);
            // Where the bytes are wanted, the place of the header is read along with them: one
            // read of the tag's blocks instead of one for the header and one for the rest.
            if (withData) {
                data = apeTagBytes_E(stream, headerAt, position - headerAt);
                dataRead = true;
            }
            ApeTagHeader header;
            headerThere = ApeTagHeader::parse(withData ? QByteArray::fromRawData(data.constData(), ApeTagHeader::size)
                                                       : stream->read_E(ApeTagHeader::size),
                                              &header)
                          && header.tagSize() == block.tagSize();
        }
        if (hasHeader && !headerThere)
            return nullptr;
        hasHeader = headerThere;
        headerSize = hasHeader ? ApeTagHeader::size : 0;
        totalSize = headerSize + itemsSize + behindItems;
        start = position - totalSize;
        if (dataRead && !hasHeader)
            data.remove(0, ApeTagHeader::size);
    }

    stream->seek_E(dataRead ? position : start);
    auto *info = new TagInfo();
    info->setTagType(int(AudioTagType::Ape));
    if (withData)
        info->setData(dataRead ? data : apeTagBytes_E(stream, start, totalSize));
    info->setOffset(start);
    info->setSize(int(totalSize));
    info->setBodyOffset(start + headerSize);
    info->setBodySize(int(itemsSize));
    info->setPrepended(atStart);
    info->setVersion(block.version() == ApeTagHeader::version1 ? 1 : 2);
    info->setHasHeader(hasHeader);
    info->setHasFooter(!(atStart && block.hasNoFooter()));
    ThreadUtil::setParentOfOwn(info, parent);
    return info;
}

AudioTag *ApeTagIo::readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions * /*options*/,
                              QObject *parent) const
{
    if (!tagInfo || !tagInfo->contains(TagInfo::TagTypeKey) || tagInfo->tagType() != AudioTagType::Ape)
        throw Exception(0xeb0730b1_msg, {stream->identifier()});

    ScopeOwner owner;
    ReadState state;
    state.tag = new AudioTag(&owner);
    state.stream = stream;
    // Locating read the whole tag already: the items are taken from those bytes when the stream
    // stands where they say the items begin, and read from the stream otherwise. A binary value
    // (a cover) is then copied once, into what its item keeps.
    const QByteArray raw = tagInfo->data();
    std::unique_ptr<MemoryStream> inMemory;
    IoStream *reader = stream;
    qint64 base = 0; // the stream offset of the reader's offset 0
    if (raw.size() == tagInfo->size() && stream->device()->pos() == tagInfo->bodyOffset()
        && tagInfo->bodyOffset() >= tagInfo->offset()) {
        inMemory = std::make_unique<MemoryStream>(raw, QIODevice::ReadOnly);
        inMemory->setName(stream->name());
        base = tagInfo->offset();
        inMemory->seek_E(tagInfo->bodyOffset() - base);
        reader = inMemory.get();
    }
    // Never past the stream, whatever the tag information says.
    const qint64 end =
        std::min(tagInfo->bodyOffset() + tagInfo->bodySize(), stream->device()->size()) - base;
    while (reader->device()->pos() + itemHeaderSize <= end) {
        const quint32 valueSize = readApeUInt32_E(reader);
        const quint32 flags = readApeUInt32_E(reader);
        const QString key = reader->readString_E(TextCodec::latin1, SizeFieldType::None, -1,
                                                 int(end - reader->device()->pos()), true, false);
        const QString index = StringUtil::indexString(key);
        if (valueSize == 0)
            continue;
        const qint64 valueStart = reader->device()->pos();
        const qint64 valueEnd = valueStart + valueSize;
        if (valueEnd > end)
            break;
        const int kind = int(flags >> 1) & 3;
        if (kind == BinaryItem) {
            appendBinaryValue(state, key, index,
                              inMemory ? QByteArray::fromRawData(raw.constData() + valueStart, int(valueSize))
                                       : reader->read_E(valueSize));
        } else if (kind == TextItem || kind == LinkItem) {
            while (reader->device()->pos() < valueEnd) {
                const QString value = reader->readString_E(nullptr, SizeFieldType::None, -1,
                                                           int(valueEnd - reader->device()->pos()), true, false);
                if (value.trimmed().isEmpty())
                    continue;
                try {
                    appendTextValue_E(state, key, index, value, kind);
                } catch (const Exception &) {
                    appendUserDefined(state.tag, key, value, kind);
                }
            }
        }
        reader->seek_E(valueEnd);
    }
    if (inMemory)
        stream->seek_E(base + inMemory->device()->pos());

    if (!state.performers.isEmpty())
        appendNew<InvolvedPeopleListTagItem>(state.tag, state.performers);
    if (std::any_of(std::begin(state.replayGain), std::end(state.replayGain), [](double v) { return v != 0.0; })) {
        auto *gain = new VolumeAdjustmentTagItem(state.tag);
        gain->setAlbumGain(state.replayGain[0]);
        gain->setAlbumPeak(state.replayGain[1]);
        gain->setTrackGain(state.replayGain[2]);
        gain->setTrackPeak(state.replayGain[3]);
        state.tag->appendTagItem(gain);
    }
    // The tag takes the information over only now, so a failed read leaves it with the caller.
    state.tag->setInfo(tagInfo);
    ThreadUtil::setParentOfOwn(state.tag, parent);
    return state.tag;
}

void ApeTagIo::writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const
{
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();
    // The items in the order they were encoded, group by group, and the ranges [first, last) of
    // those of each group of several that writes one item per tag item (each read back as one).
    QList<QByteArray> encoded;
    std::vector<std::pair<int, int>> orderedRanges;
    const QMap<TagItemType, QList<TagItem *>> groups = tag->tagItemGroups();
    QList<QByteArray> groupItems;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        // A group that fails is left out; its exception has been logged.
        groupItems.clear();
        try {
            encodeGroup_E(stream, tag, group.key(), group.value(), options->multipleArtistsInExtraFieldOnly,
                          groupItems);
        } catch (const Exception &) {
            continue;
        }
        switch (group.key()) {
        case TagItemType::Artwork:
        case TagItemType::DiscToc:
        case TagItemType::InvolvedPeopleList:
        case TagItemType::UnknownApeData:
        case TagItemType::UserDefinedLink:
        case TagItemType::UserDefinedText:
            if (groupItems.size() > 1)
                orderedRanges.emplace_back(int(encoded.size()), int(encoded.size() + groupItems.size()));
            break;
        default:
            break;
        }
        encoded += groupItems;
    }
    // Smallest first; but the items of a group of one item per tag item fill the places the sort
    // gives the group in their own order, so that covers and user texts read back in tag order.
    const int count = int(encoded.size());
    std::vector<int> itemAt(static_cast<size_t>(count)); // by place, the item written there
    for (int i = 0; i < count; ++i)
        itemAt[size_t(i)] = i;
    std::stable_sort(itemAt.begin(), itemAt.end(),
                     [&encoded](int a, int b) { return encoded.at(a).size() < encoded.at(b).size(); });
    if (!orderedRanges.empty()) {
        std::vector<int> placeOf(static_cast<size_t>(count));
        for (int place = 0; place < count; ++place)
            placeOf[size_t(itemAt[size_t(place)])] = place;
        std::vector<int> places;
        for (const auto &[first, last] : orderedRanges) {
            places.assign(placeOf.begin() + first, placeOf.begin() + last);
            std::sort(places.begin(), places.end());
            for (int i = first; i < last; ++i)
                itemAt[size_t(places[size_t(i - first)])] = i;
        }
    }

    qint64 itemsSize = 0;
    for (const QByteArray &item : qAsConst(encoded))
        itemsSize += item.size();
    const auto tagSize = quint32(itemsSize + ApeTagHeader::size);
    const auto itemCount = quint32(count);
    QByteArray bytes;
    bytes.reserve(int(itemsSize + 2 * ApeTagHeader::size));
    bytes += ApeTagHeader(ApeTagHeader::version2, tagSize, itemCount,
                          ApeTagHeader::hasHeaderFlag | ApeTagHeader::isHeaderFlag)
                 .toBytes();
    for (const int item : itemAt)
        bytes += encoded.at(item);
    bytes += ApeTagHeader(ApeTagHeader::version2, tagSize, itemCount, ApeTagHeader::hasHeaderFlag).toBytes();
    // A save's scratch stream takes the tag as it is, not a copy of it.
    MemoryStream::writeWhole_E(stream, bytes);
}

QList<TagItemType> ApeTagIo::supportedTags() const
{
    static const QList<TagItemType> types = {
#define X(type) TagItemType::type,
        QUAVERO_APE_SUPPORTED_TYPES(X)
#undef X
    };
    return types;
}

QString ApeTagIo::coverKey(ArtworkTagType type)
{
    return type == ArtworkTagType::BackCover ? QStringLiteral("Cover Art (Back)") : QStringLiteral("Cover art (front)");
}

bool ApeTagIo::isCopyOf(const TagItem *item, const TagItem *other)
{
    if (!item || !other)
        return false;
    if (const auto *described = dynamic_cast<const DescribedTextTagItem *>(other);
        described && (other->type() == TagItemType::UserDefinedText || other->type() == TagItemType::UserDefinedLink)) {
        // Written under its description as key, it comes back as the field of that key.
        const QString index = StringUtil::indexString(described->description());
        const KeyTables &tables = keyTables();
        const TagItemType read = tables.plainRead.value(index, tables.convertedRead.value(index, other->type()));
        return read != other->type() && item->type() == read && item->hasStringRepresentation()
               && item->toString(QString()) == described->text();
    }
    const auto *copy = dynamic_cast<const ArtworkTagItem *>(item);
    const auto *original = dynamic_cast<const ArtworkTagItem *>(other);
    if (!copy || !original || !copy->description().isEmpty())
        return false;
    // Linked covers share one link item, read back as front covers.
    const ArtworkTagType stored = !original->isLinked() && original->artworkType() == ArtworkTagType::BackCover
                                      ? ArtworkTagType::BackCover
                                      : ArtworkTagType::FrontCover;
    return copy->artworkType() == stored && copy->link() == original->link()
           && copy->image().data() == original->image().data();
}

bool ApeTagIo::isValidKey(const QString &key)
{
    if (key.size() < 2 || key.size() > 255)
        return false;
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    const QString lower = key.toLower();
    return lower != QLatin1String("id3") && lower != QLatin1String("tag") && lower != QLatin1String("oggs")
           && lower != QLatin1String("mp+");
}

QByteArray ApeTagIo::encodeItem_E(const QString &key, const QByteArray &value, int kind)
{
    // One allocation: a cover's bytes are copied once here.
    QByteArray item = apeItemStart_E(key, kind, value.size());
    const int valueStart = item.size();
    item += value;
    apeItemFinish(item, valueStart);
    return item;
}

QByteArray ApeTagIo::encodeTextItem_E(const QString &key, const QStringList &values, int kind)
{
    if (values.isEmpty())
        return QByteArray();
    // The values are encoded into the item itself, not into a value copied there.
    int valueSize = int(values.size());
    for (const QString &value : values)
        valueSize += value.size();
    QByteArray item = apeItemStart_E(key, kind, valueSize);
    const int valueStart = item.size();
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            item += '\0';
        item += StringUtil::convertNewlines(values.at(i), LineBreakType::Cr).toUtf8();
    }
    apeItemFinish(item, valueStart);
    return item;
}
