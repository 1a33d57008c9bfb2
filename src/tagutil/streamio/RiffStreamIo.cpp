#include "tagutil/streamio/RiffStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/streamio/MpegCodecIo.h"
#include "tagutil/streamio/RiffChunk.h"
#include "tagutil/streamio/RiffInfoChunkTable.h"
#include "tagutil/streamio/StreamPartName.h"
#include "tagutil/streamio/UnloadedRange.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QHash>
#include <QVector>
#include <QtEndian>

#include <limits>

namespace {

// The largest chunk other than audio and padding that a reader takes into memory.
constexpr qint64 riffStreamIoMaximumLoadedSize = 0x8000000;

bool riffStreamIoIsUnloadedId(const QString &id)
{
    return id == QLatin1String("data") || id == QLatin1String("JUNK") || id == QLatin1String("PAD ");
}

bool riffStreamIoIsInfoList(const RiffChunk *chunk)
{
    return chunk->id == QLatin1String("LIST") && chunk->data.size() >= 4
           && chunk->data.left(4) == QByteArrayLiteral("INFO");
}

bool riffStreamIoIsId3Id(const QString &id)
{
    return id.toLower().startsWith(QLatin1String("id3"));
}

bool riffStreamIoWantsRiff(const QList<AudioTagType> &types)
{
    return types.isEmpty() || types.contains(AudioTagType::Riff);
}

bool riffStreamIoWantsId3v2(const QList<AudioTagType> &types)
{
    return types.isEmpty() || types.contains(AudioTagType::Id3v2);
}

quint32 riffStreamIoNumber(const char *bytes, int size, QSysInfo::Endian endian)
{
    if (size == 2)
        return endian == QSysInfo::BigEndian ? qFromBigEndian<quint16>(bytes) : qFromLittleEndian<quint16>(bytes);
    return endian == QSysInfo::BigEndian ? qFromBigEndian<quint32>(bytes) : qFromLittleEndian<quint32>(bytes);
}

// The id of a chunk header as text. The ids most files have are made once and shared: a tree
// read makes one per chunk.
QString riffStreamIoChunkId(const char *bytes)
{
    static const QHash<quint32, QString> common = [] {
        QHash<quint32, QString> result;
        for (const char *id : {"RIFF", "RIFX", "WAVE", "LIST", "INFO", "fmt ", "data", "fact", "JUNK", "PAD ", "id3 ",
                               "ID3 ", "bext", "cue ", "smpl", "IART", "ICMT", "ICRD", "IGNR", "INAM", "IPRD",
                               "IPRT", "ITRK", "ISFT", "ICOP", "IENG"})
            result.insert(qFromBigEndian<quint32>(id), QString::fromLatin1(id, 4));
        return result;
    }();
    const auto found = common.constFind(qFromBigEndian<quint32>(bytes));
    return found != common.constEnd() ? *found : QString::fromLatin1(bytes, 4);
}

// Which chunk bodies a tree read takes into memory.
enum class RiffTreeUse {
    // Every body but audio and padding: the tree is written back.
    Whole,
    // The same for a write that replaces the RIFF tag: the "INFO" lists among the first chunk's
    // children, which it drops, are read without their own children.
    WholeButInfo,
    // Those a tag read looks at: "id3 " chunks at the top and everything inside a list.
    Tags,
    // The format chunk at the top.
    Attributes,
    // Both of the above: a load reads the tags and measures the audio from one tree.
    TagsAndAttributes,
};

// Whether a chunk that is neither a container nor audio or padding is read whole; the others keep
// their place and size only, checked as if read.
bool riffStreamIoLoadsBody(RiffTreeUse use, const QString &id, int level)
{
    switch (use) {
    case RiffTreeUse::Whole:
    case RiffTreeUse::WholeButInfo:
        return true;
    case RiffTreeUse::Tags:
        return level > 2 || riffStreamIoIsId3Id(id);
    case RiffTreeUse::Attributes:
        return level == 2 && id == QLatin1String("fmt ");
    case RiffTreeUse::TagsAndAttributes:
        return riffStreamIoLoadsBody(RiffTreeUse::Tags, id, level)
               || riffStreamIoLoadsBody(RiffTreeUse::Attributes, id, level);
    }
    return true;
}

// One level of chunks from the stream position up to size bytes further. A container continues
// the level at its own end, whatever its children left unread; the 1 to 7 bytes after the last
// chunk of a container are its trailing data (leftover), while those at the top level belong to
// no chunk. Each chunk is made with its owner at once (parent, or its container below the top), so
// that a failure deep down leaves none without one; chunkCount counts the chunks of the whole tree.
QList<RiffChunk *> riffStreamIoReadLevel_E(IoStream *stream, qint64 size, QSysInfo::Endian endian, QObject *parent,
                                           int level, QByteArray *leftover, int &chunkCount,
                                           RiffTreeUse use = RiffTreeUse::Whole)
{
    if (level > RiffStreamIo::maximumNestingLevel)
        throw Exception(0x5c417b2b_msg,
                        {stream->identifier(), RiffStreamIo::maximumNestingLevel, stream->device()->pos()});
    const qint64 end = stream->device()->pos() + size;
    QList<RiffChunk *> result;
    while (stream->device()->pos() + 8 <= end) {
        const qint64 offset = stream->device()->pos();
        // Each chunk costs far more memory than its 8 header bytes.
        if (++chunkCount > RiffStreamIo::maximumChunkCount)
            throw Exception(0x31643aed_msg, {stream->identifier(), RiffStreamIo::maximumChunkCount});
        char header[8];
        stream->read_E(header, 8);
        const qint64 dataStart = offset + 8;
        const qint64 chunkSize = qMin(qint64(riffStreamIoNumber(header + 4, 4, endian)), end - dataStart);

        auto *chunk = new RiffChunk(parent);
        chunk->id = riffStreamIoChunkId(header);
        chunk->streamOffset = offset;
        chunk->totalSize = chunkSize + 8;
        if (RiffChunk::isContainerId(chunk->id) && chunkSize >= 4) {
            chunk->data = stream->read_E(4);
            chunk->dataSize = 4;
            if (use != RiffTreeUse::WholeButInfo || level != 2 || !riffStreamIoIsInfoList(chunk)) {
                // Only the lists of the file's first chunk are dropped: every other container is
                // read whole.
                const bool root = level == 1 && offset == 0;
                const RiffTreeUse childUse =
                    use == RiffTreeUse::WholeButInfo && !root ? RiffTreeUse::Whole : use;
                QByteArray trailing;
                chunk->appendChilds(riffStreamIoReadLevel_E(stream, chunkSize - 4, endian, chunk, level + 1, &trailing,
                                                            chunkCount, childUse));
                chunk->trailingData = trailing;
            }
            stream->seek_E(dataStart + chunkSize);
        } else if (riffStreamIoIsUnloadedId(chunk->id)) {
            chunk->loaded = false;
            chunk->dataSize = chunkSize;
            stream->seek_E(dataStart + chunkSize);
        } else {
            // A container too small for its type is kept as it stands, like any other chunk.
            if (chunkSize > riffStreamIoMaximumLoadedSize)
                throw Exception(0x4bf10391_msg, {stream->identifier(), chunkSize + 8, offset});
            if (riffStreamIoLoadsBody(use, chunk->id, level)) {
                chunk->data = stream->read_E(chunkSize);
                chunk->dataSize = chunk->data.size();
            } else {
                // Within the level, which lies within the stream: a read would have taken it all.
                chunk->loaded = false;
                chunk->dataSize = chunkSize;
                stream->seek_E(dataStart + chunkSize);
            }
        }
        result.append(chunk);
        // The pad byte; a missing one at the end of the range is no fault.
        if ((chunk->totalSize & 1) && stream->device()->pos() < end)
            stream->seek_E(stream->device()->pos() + 1);
    }
    if (leftover) {
        const qint64 rest = end - stream->device()->pos();
        if (rest > 0)
            *leftover = stream->read_E(rest);
    }
    return result;
}

// Throws on a chunk below the file chunk whose size field claims more than its container holds
// (cut when it was read): written again cut, the rest would be lost or taken as chunks of their
// own. Only the audio data may run past the end of the file, as streamed recordings leave it.
void riffStreamIoCheckClaims_E(IoStream *stream, const RiffChunk *container, QSysInfo::Endian endian)
{
    for (const RiffChunk *chunk : container->children) {
        if (chunk->streamOffset < 0 || chunk->id == QLatin1String("data"))
            continue;
        stream->seek_E(chunk->streamOffset + 4);
        char size[4];
        stream->read_E(size, 4);
        if (qint64(riffStreamIoNumber(size, 4, endian)) != chunk->totalSize - 8)
            throw Exception(0x4caf34e2_msg, {stream->identifier(), StreamPartName::riffChunk(chunk->id),
                                             chunk->streamOffset});
        riffStreamIoCheckClaims_E(stream, chunk, endian);
    }
}

// The top-level chunks of the file under owner; the first must be a container with children.
QList<RiffChunk *> riffStreamIoReadTree_E(IoStream *stream, QObject *owner, QSysInfo::Endian &endian,
                                          quint32 invalidTreeId, RiffTreeUse use)
{
    endian = checkRiffHeader_E(stream);
    stream->seek_E(0);
    int chunkCount = 0;
    const QList<RiffChunk *> chunks =
        riffStreamIoReadLevel_E(stream, stream->device()->size(), endian, owner, 1, nullptr, chunkCount, use);
    if (chunks.isEmpty() || chunks.first()->children.isEmpty())
        throw Exception(invalidTreeId, {stream->identifier()});
    return chunks;
}

// The rows of the INFO table by lower-case chunk id.
const QHash<QString, const RiffInfoField *> &riffStreamIoFieldsById()
{
    static const QHash<QString, const RiffInfoField *> fields = [] {
        QHash<QString, const RiffInfoField *> result;
        for (const RiffInfoField &field : riffInfoFields()) {
            const QStringList ids = QString::fromLatin1(field.ids).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &id : ids)
                result.insert(id.toLower(), &field);
        }
        return result;
    }();
    return fields;
}

const RiffInfoField &riffStreamIoFieldOf(RiffInfoConversion conversion)
{
    for (const RiffInfoField &field : riffInfoFields()) {
        if (field.conversion == conversion)
            return field;
    }
    Q_UNREACHABLE();
}

// The chunk id written from the first item of each type of the table.
const QHash<TagItemType, QString> &riffStreamIoWrittenIds()
{
    static const QHash<TagItemType, QString> ids = [] {
        QHash<TagItemType, QString> result;
        for (const RiffInfoField &field : riffInfoFields()) {
            if (*field.writtenId)
                result.insert(field.type, QString::fromLatin1(field.writtenId));
        }
        return result;
    }();
    return ids;
}

} // namespace

QSysInfo::Endian checkRiffHeader_E(IoStream *stream)
{
    stream->seek_E(0);
    const QString id = QString::fromLatin1(stream->read_E(4));
    QSysInfo::Endian endian;
    if (id == QLatin1String("RIFF"))
        endian = QSysInfo::LittleEndian;
    else if (id == QLatin1String("RIFX"))
        endian = QSysInfo::BigEndian;
    else
        throw Exception(0xa1ff13fd_msg, {stream->identifier(), StreamPartName::printableId(id)});
    stream->read_E(4);
    const QString form = QString::fromLatin1(stream->read_E(4));
    if (form != QLatin1String("WAVE") && form != QLatin1String("RMID"))
        throw Exception(0x0d00d5bc_msg, {stream->identifier(), StreamPartName::printableId(form)});
    return endian;
}

QList<RiffChunk *> readRiffChunkTree_E(IoStream *stream, qint64 size, QSysInfo::Endian endian, QObject *parent)
{
    int chunkCount = 0;
    return riffStreamIoReadLevel_E(stream, size, endian, parent, 1, nullptr, chunkCount);
}

RiffStreamIo *RiffStreamIo::instance()
{
    static RiffStreamIo *const object = new RiffStreamIo;
    return object;
}

void RiffStreamIo::readInfoChunk_E(const IoStream *stream, const RiffChunk *chunk, AudioTag *tag)
{
    const QString lowerId = chunk->id.toLower();
    const RiffInfoField *field = riffStreamIoFieldsById().value(lowerId);
    if (!field) {
        field = &riffStreamIoFieldOf(lowerId.startsWith(QLatin1Char('i')) ? RiffInfoConversion::UnknownString
                                                                           : RiffInfoConversion::UnknownData);
    }
    if (field->conversion == RiffInfoConversion::UnknownData) {
        tag->appendTagItem(new UnknownRiffDataTagItem(chunk->id, chunk->data));
        return;
    }

    QByteArray bytes = chunk->data;
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString text = StringUtil::convertNewlines(
        TextCodec::likelyCodecOfData(bytes)->decode_E(bytes, -1, false, TextCodec::Drop), LineBreakType::Lf);
    if (text.trimmed().isEmpty())
        return;

    switch (field->conversion) {
    case RiffInfoConversion::Comment:
        tag->appendTagItem(new CommentTagItem(text, QString(), QLocale::English));
        break;
    case RiffInfoConversion::Date: {
        const PartialDateTime date(text, QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz"));
        if (date.year() < 0) {
            // No date in it: kept as text, so that a save does not drop the chunk.
            tag->appendTagItem(new UnknownRiffStringTagItem(chunk->id, text));
            break;
        }
        auto *item = static_cast<DateTimeTagItem *>(TagItem::create(field->type, tag));
        item->setDateTime(date);
        tag->appendTagItem(item);
        break;
    }
    case RiffInfoConversion::Integer: {
        bool ok = false;
        const int number = text.trimmed().toInt(&ok, 10);
        auto *item = static_cast<IntegerTagItem *>(TagItem::create(field->type, tag));
        item->setIntValue(ok && number >= 0 ? number : 0);
        tag->appendTagItem(item);
        break;
    }
    case RiffInfoConversion::Language:
        tag->appendTagItem(new LanguageTagItem(LocaleUtil::codeToLanguage(text.trimmed())));
        break;
    case RiffInfoConversion::DiscToc:
        try {
            tag->appendTagItem(DiscTocTagItem::fromTocString_E(text, tag));
        } catch (const Exception &) {
            Logger::warning(0x0372ba07_msg, {stream->identifier()});
            throw;
        }
        break;
    case RiffInfoConversion::NumberPair:
        tag->appendNumberString(text, field->type, field->secondType);
        break;
    case RiffInfoConversion::UnknownString:
        tag->appendTagItem(new UnknownRiffStringTagItem(chunk->id, text));
        break;
    case RiffInfoConversion::UnknownData: // taken before the text
        break;
    case RiffInfoConversion::Text: {
        TagItem *item = TagItem::create(field->type, tag);
        item->setValue(text);
        tag->appendTagItem(item);
        break;
    }
    }
}

QList<AudioTag *> RiffStreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                           const AudioTaggingOptions *options, QObject *parent) const
{
    const bool wantsRiff = riffStreamIoWantsRiff(types);
    const bool wantsId3v2 = riffStreamIoWantsId3v2(types);
    if (!wantsRiff && !wantsId3v2)
        return {};

    ScopeOwner owner;
    QSysInfo::Endian endian;
    const QList<RiffChunk *> chunks = riffStreamIoReadTree_E(stream, &owner, endian, 0x94645165_msg, RiffTreeUse::Tags);
    return readTreeTags_E(stream, chunks, types, options, parent);
}

IAudioStreamIo::TagsAndAttributes RiffStreamIo::readTagsAndAudioAttributes_E(IoStream *stream,
                                                                            const QList<AudioTagType> &types,
                                                                            const AudioTaggingOptions *options,
                                                                            QObject *parent, const ICodecIo *) const
{
    ScopeOwner owner;
    QSysInfo::Endian endian;
    const QList<RiffChunk *> chunks =
        riffStreamIoReadTree_E(stream, &owner, endian, 0x94645165_msg, RiffTreeUse::TagsAndAttributes);
    return withMeasuredAttributes(stream, readTreeTags_E(stream, chunks, types, options, parent),
                                  [&] { return readTreeAudioAttributes_E(stream, chunks, endian); });
}

QList<AudioTag *> RiffStreamIo::readTreeTags_E(IoStream *stream, const QList<RiffChunk *> &chunks,
                                               const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                               QObject *parent)
{
    const bool wantsRiff = riffStreamIoWantsRiff(types);
    const bool wantsId3v2 = riffStreamIoWantsId3v2(types);
    const AudioTaggingOptions *effective = options ? options : &AudioTaggingOptions::defaultOptions();
    ScopeOwner owner;
    auto *riffTag = new AudioTag(&owner);
    QList<AudioTag *> id3v2Tags;
    QList<const RiffChunk *> lists;
    qint64 dataOffset = -1;
    for (const RiffChunk *child : qAsConst(chunks.first()->children)) {
        if (wantsRiff && child->id == QLatin1String("LIST")) {
            if (!riffStreamIoIsInfoList(child))
                continue;
            lists.append(child);
            for (const RiffChunk *text : child->children) {
                try {
                    readInfoChunk_E(stream, text, riffTag);
                } catch (const Exception &) {
                    // Logged where it was raised; the chunk is kept as it stands.
                    riffTag->appendTagItem(new UnknownRiffDataTagItem(text->id, text->data));
                }
            }
            continue;
        }
        if (wantsId3v2 && riffStreamIoIsId3Id(child->id)) {
            MemoryStream memory(child->data, QIODevice::ReadWrite);
            memory.setName(stream->name());
            TagInfo *info = Id3v2TagIo::instance()->locateTag_E(&memory, true, &owner);
            if (info) {
                memory.seek_E(info->bodyOffset());
                AudioTag *tag = Id3v2TagIo::instance()->readTag_E(&memory, info, effective, &owner);
                // From the chunk's bytes to the file's offsets.
                info->move(child->streamOffset + 8);
                info->setPrepended(dataOffset < 0);
                id3v2Tags.append(tag);
            }
            continue;
        }
        if (child->id == QLatin1String("data") && dataOffset < 0)
            dataOffset = child->streamOffset;
    }

    QList<AudioTag *> result;
    if (wantsRiff && !riffTag->tagItems().isEmpty()) {
        auto *info = new TagInfo;
        info->setTagType(int(AudioTagType::Riff));
        qint64 offset = lists.first()->streamOffset;
        qint64 size = 0;
        QByteArray data;
        for (const RiffChunk *list : qAsConst(lists)) {
            offset = qMin(offset, list->streamOffset);
            size += list->totalSize;
            data += list->data;
        }
        info->setData(data);
        info->setOffset(offset);
        info->setSize(int(qMin<qint64>(size, std::numeric_limits<int>::max())));
        if (dataOffset >= 0)
            info->setPrepended(offset < dataOffset);
        riffTag->setInfo(info);
        ThreadUtil::setParentOfOwn(riffTag, parent);
        result.append(riffTag);
    }
    for (AudioTag *tag : qAsConst(id3v2Tags)) {
        if (tag->tagItems().isEmpty())
            continue;
        ThreadUtil::setParentOfOwn(tag, parent);
        result.append(tag);
    }
    return result;
}

void RiffStreamIo::appendInfoTextChunk_E(RiffChunk *list, const QString &id, const QList<TagItem *> &items)
{
    if (items.isEmpty())
        return;
    const TagItem *item = items.first();
    QString text;
    if (item->dataType() == TagItemDataType::DateTime)
        text = item->toString(QStringLiteral("yyyy-MM-dd"));
    else if (item->type() == TagItemType::Language)
        text = item->toString(LanguageTagItem::iso639Part2T);
    else if (item->type() == TagItemType::DiscToc)
        text = static_cast<const DiscTocTagItem *>(item)->toTocString(DiscTocTagItem::HexAllTracks);
    else
        text = item->toString(QString());
    if (text.trimmed().isEmpty())
        return;
    list->appendChild(RiffChunk::createTextChunk_E(id, text, list));
}

void RiffStreamIo::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options) const
{
    const bool wantsRiff = riffStreamIoWantsRiff(types);
    const bool wantsId3v2 = riffStreamIoWantsId3v2(types);
    if (!wantsRiff && !wantsId3v2)
        return;
    const AudioTaggingOptions &effective = options ? *options : AudioTaggingOptions::defaultOptions();

    ScopeOwner owner;
    QSysInfo::Endian endian;
    const QList<RiffChunk *> chunks = riffStreamIoReadTree_E(
        stream, &owner, endian, 0xcf6650fb_msg, wantsRiff ? RiffTreeUse::WholeButInfo : RiffTreeUse::Whole);
    RiffChunk *root = chunks.first();
    riffStreamIoCheckClaims_E(stream, root, endian);

    // From the last child to the first, so that the first "data" chunk of the file wins and the
    // space freed in front of it is known.
    RiffChunk *dataChunk = nullptr;
    qint64 freeSpace = 0;
    for (int i = root->children.size() - 1; i >= 0; --i) {
        RiffChunk *child = root->children.at(i);
        bool remove = false;
        if (wantsRiff && riffStreamIoIsInfoList(child)) {
            remove = true;
        } else if (child->id == QLatin1String("JUNK") || child->id == QLatin1String("PAD ")) {
            remove = true;
        } else if (wantsId3v2 && riffStreamIoIsId3Id(child->id)) {
            MemoryStream memory(child->data, QIODevice::ReadWrite);
            memory.setName(stream->name());
            remove = Id3v2TagIo::instance()->locateTag_E(&memory, true, &owner) != nullptr;
            // A tag too damaged to locate stays, and a second tag chunk beside it, which other
            // readers would not take, is not written: the save is refused.
            if (!remove && child->data.startsWith("ID3"))
                throw Exception(0x4caf34e2_msg, {stream->identifier(), StreamPartName::id3v2Tag(), child->streamOffset});
        }
        if (remove) {
            if (dataChunk)
                freeSpace += child->totalSize + (child->totalSize & 1);
            root->removeChild(i);
        } else if (child->id == QLatin1String("data")) {
            dataChunk = child;
        }
    }

    if (wantsRiff && tag) {
        RiffChunk *list = RiffChunk::createInfoListChunk_E(root);
        const QMap<TagItemType, QList<TagItem *>> groups = tag->tagItemGroups();
        for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
            try {
                if (group.key() == TagItemType::UnknownRiffData) {
                    for (const TagItem *item : group.value()) {
                        const auto *unknown = static_cast<const UnknownDataTagItem *>(item);
                        list->appendChild(new RiffChunk(unknown->key(), unknown->data(), list));
                    }
                } else if (group.key() == TagItemType::UnknownRiffString) {
                    for (const TagItem *item : group.value()) {
                        const auto *unknown = static_cast<const UnknownStringTagItem *>(item);
                        list->appendChild(RiffChunk::createTextChunk_E(unknown->key(), unknown->text(), list));
                    }
                } else {
                    const QString id = riffStreamIoWrittenIds().value(group.key());
                    if (!id.isEmpty())
                        appendInfoTextChunk_E(list, id, group.value());
                }
            } catch (const Exception &) {
                // Logged where it was raised; the other groups are still written.
            }
        }
        root->appendChild(list);
    }
    if (wantsId3v2 && tag)
        root->appendChild(RiffChunk::createId3Chunk_E(stream, tag, &effective.riff, root));
    if (dataChunk && freeSpace > 0 && freeSpace <= effective.riff.maximumPaddingSize)
        root->insertChild(root->children.indexOf(dataChunk), RiffChunk::createJunkChunk_E(int(freeSpace), root));

    // The whole layout first: nothing in the file changes before every chunk is built and placed.
    qint64 offset = 0;
    for (RiffChunk *chunk : chunks)
        chunk->prepareToWrite_E(stream, offset);
    QVector<UnloadedRange> ranges;
    for (const RiffChunk *chunk : chunks)
        chunk->unloadedRanges(ranges);
    moveUnloadedRangesInPlace_E(*stream, ranges);
    stream->seek_E(0);
    for (const RiffChunk *chunk : chunks)
        chunk->writeToStream_E(stream, endian);
    stream->resize_E(stream->device()->pos());
}

void RiffStreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                const AudioTaggingOptions *options) const
{
    writeTags_E(stream, nullptr, types, options);
}

AudioAttributes RiffStreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *) const
{
    ScopeOwner owner;
    QSysInfo::Endian endian;
    const QList<RiffChunk *> chunks = riffStreamIoReadTree_E(stream, &owner, endian, 0xcb3bee4f_msg, RiffTreeUse::Attributes);
    return readTreeAudioAttributes_E(stream, chunks, endian);
}

AudioAttributes RiffStreamIo::readTreeAudioAttributes_E(IoStream *stream, const QList<RiffChunk *> &chunks,
                                                        QSysInfo::Endian endian)
{
    const RiffChunk *data = nullptr;
    const RiffChunk *format = nullptr;
    for (const RiffChunk *child : qAsConst(chunks.first()->children)) {
        if (!data && child->id == QLatin1String("data"))
            data = child;
        if (!format && child->id == QLatin1String("fmt "))
            format = child;
    }
    if (!format)
        throw Exception(0x0cf95901_msg, {stream->identifier()});
    if (format->data.size() < 16)
        throw Exception(0xace2a5e6_msg, {stream->identifier()});

    const qint64 audioSize = data ? data->dataSize : 0;
    const qint64 audioStart = data ? data->streamOffset + 8 : 0;
    const char *fields = format->data.constData();
    const quint32 formatTag = riffStreamIoNumber(fields, 2, endian);

    AudioAttributes attributes;
    attributes.valid = true;
    if (formatTag == 0x50 || formatTag == 0x55) {
        stream->seek_E(audioStart);
        attributes = MpegCodecIo::instance()->readAudioAttributes_E(stream, audioSize);
    } else {
        attributes.streamSize = stream->device()->size();
        attributes.audioSize = audioSize;
        attributes.channels = int(riffStreamIoNumber(fields + 2, 2, endian));
        attributes.sampleRate = AudioAttributes::clampedInt(riffStreamIoNumber(fields + 4, 4, endian));
        if (formatTag == 1) {
            attributes.codecFullName = QStringLiteral("Pulse Code Modulation");
            attributes.codecName = QStringLiteral("PCM");
            attributes.codec = AudioCodecType::Pcm;
            attributes.bitrateType = BitrateType::Constant;
            attributes.compressionType = CompressionType::Lossless;
            attributes.bitsPerSample = int(riffStreamIoNumber(fields + 14, 2, endian));
            const qint64 bitsPerFrame = qint64(attributes.channels) * attributes.bitsPerSample;
            const qint64 samples = bitsPerFrame == 0 ? 0 : audioSize * 8 / bitsPerFrame;
            if (attributes.sampleRate != 0)
                attributes.duration = AudioAttributes::clampedInt(samples / (attributes.sampleRate / 1000.0));
        } else {
            const quint32 byteRate = riffStreamIoNumber(fields + 8, 4, endian);
            if (byteRate != 0) {
                attributes.bitrate = AudioAttributes::clampedInt(byteRate * 8.0);
                attributes.duration = AudioAttributes::clampedInt(audioSize * 8 / (byteRate * 8.0 / 1000.0));
            }
        }
        if (formatTag == 1 && attributes.duration != 0)
            attributes.bitrate = AudioAttributes::clampedInt(audioSize * 8 / (attributes.duration / 1000.0));
    }
    attributes.containerType = AudioContainerType::Riff;
    return attributes;
}

QList<TagItemType> RiffStreamIo::supportedTags() const
{
    static const QList<TagItemType> types = [] {
        QList<TagItemType> result = Id3v2TagIo::instance()->supportedTags();
        result << TagItemType::UnknownRiffData << TagItemType::UnknownRiffString;
        return result;
    }();
    return types;
}
