#include "tagutil/streamio/AiffStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/TextCodec.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/AiffChunk.h"
#include "tagutil/streamio/AiffCompressionTable.h"
#include "tagutil/streamio/StreamPartName.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QtEndian>

#include <iterator>

namespace {

const QString aiffSoundId = QStringLiteral("SSND");
const QString aiffCommonId = QStringLiteral("COMM");
const QString aiffCommentsId = QStringLiteral("COMT");

// The text chunks of the AIFF tag and the items they hold.
struct AiffTextChunk
{
    const char *id;
    TagItemType type;
};
constexpr AiffTextChunk aiffTextChunks[] = {
    {"NAME", TagItemType::Title},
    {"AUTH", TagItemType::Artist},
    {"(c) ", TagItemType::Copyright},
    {"ANNO", TagItemType::Comment},
};

bool aiffStreamIoIsId3Chunk(const QString &id)
{
    return id.startsWith(QLatin1String("id3"), Qt::CaseInsensitive);
}

// The text chunk entry for an id in any letter case, or null.
const AiffTextChunk *aiffStreamIoTextChunk(const QString &id)
{
    for (const AiffTextChunk &chunk : aiffTextChunks) {
        if (id.compare(QLatin1String(chunk.id), Qt::CaseInsensitive) == 0)
            return &chunk;
    }
    return nullptr;
}

bool aiffStreamIoTagChunkFilter(const QString &id)
{
    return id == aiffCommentsId || aiffStreamIoTextChunk(id) || aiffStreamIoIsId3Chunk(id);
}

bool aiffStreamIoCommonChunkFilter(const QString &id)
{
    return id == aiffCommonId;
}

// A load reads the tags and measures the audio from one tree.
bool aiffStreamIoTagAndCommonChunkFilter(const QString &id)
{
    return aiffStreamIoTagChunkFilter(id) || aiffStreamIoCommonChunkFilter(id);
}

bool aiffStreamIoAllZero(const QByteArray &bytes)
{
    for (char byte : bytes) {
        if (byte != '\0')
            return false;
    }
    return true;
}

// Whether the data starts with an ID3v2 tag. A tag too damaged to locate is not the writer's to
// drop: the chunk and what it holds stay (and the save is refused when it begins as a tag).
bool aiffStreamIoHoldsId3Tag(const IoStream *stream, const QByteArray &data)
{
    MemoryStream memory(data, QIODevice::ReadOnly);
    memory.setName(stream->name());
    ScopeOwner owner;
    try {
        return Id3v2TagIo::instance()->locateTag_E(&memory, true, &owner) != nullptr;
    } catch (const Exception &) {
        return false;
    }
}

quint16 aiffStreamIoReadUInt16_E(IoStream *stream)
{
    return qFromBigEndian<quint16>(stream->read_E(2).constData());
}

quint32 aiffStreamIoReadUInt32_E(IoStream *stream)
{
    return qFromBigEndian<quint32>(stream->read_E(4).constData());
}

void aiffStreamIoReadComments_E(const AiffChunk *chunk, AudioTag *tag)
{
    MemoryStream memory(chunk->data, QIODevice::ReadOnly);
    const int count = aiffStreamIoReadUInt16_E(&memory);
    for (int i = 0; i < count; ++i) {
        memory.read_E(4); // time stamp
        const quint16 marker = aiffStreamIoReadUInt16_E(&memory);
        const int length = aiffStreamIoReadUInt16_E(&memory);
        const QString text = memory.readString_E(nullptr, SizeFieldType::None, length, length, false, false);
        // A comment attached to a marker belongs to the marker.
        if (marker == 0)
            tag->appendTagItem(new CommentTagItem(text, QString(), QLocale::English));
        // The last pad byte may be missing; the text is whole without it.
        if ((length & 1) && memory.device()->pos() < memory.device()->size())
            memory.seek_E(memory.device()->pos() + 1);
    }
}

TagItem *aiffStreamIoTextItem(TagItemType type, const QString &text)
{
    switch (type) {
    case TagItemType::Title:
        return new TitleTagItem(text);
    case TagItemType::Artist:
        return new ArtistTagItem(text);
    case TagItemType::Copyright:
        return new CopyrightTagItem(text);
    default:
        return new CommentTagItem(text, QString(), QLocale::English);
    }
}

// The ID3v2 tag at the start of the chunk's data, with its offsets moved from the chunk data to the
// file; null when the data holds none.
AudioTag *aiffStreamIoReadId3Chunk_E(IoStream *stream, const AiffChunk *chunk, qint64 soundOffset,
                                     const AudioTaggingOptions *options, QObject *owner)
{
    MemoryStream memory(chunk->data, QIODevice::ReadWrite);
    memory.setName(stream->name());
    TagInfo *info = Id3v2TagIo::instance()->locateTag_E(&memory, true, owner);
    if (!info)
        return nullptr;
    memory.seek_E(info->bodyOffset());
    AudioTag *tag = Id3v2TagIo::instance()->readTag_E(&memory, info, options, owner);
    TagInfo *tagInfo = tag->info();
    if (tagInfo) {
        const qint64 dataOffset = chunk->streamOffset + 8;
        tagInfo->setOffset(tagInfo->offset() + dataOffset);
        tagInfo->setBodyOffset(tagInfo->bodyOffset() + dataOffset);
        tagInfo->setPrepended(soundOffset == -1);
    }
    return tag;
}

// The tree of the file from the stream position, after the header check at 0; throws messageId
// when there is no FORM chunk with children, the first chunk of the list.
QList<AiffChunk *> aiffStreamIoReadTree_E(IoStream *stream, QObject *owner, AiffChunkFilter filter,
                                          quint32 messageId)
{
    const qint64 position = stream->device()->pos();
    checkAiffHeader_E(stream);
    stream->seek_E(position);
    const QList<AiffChunk *> tree = readAiffChunkTree_E(stream, stream->device()->size(), owner, filter);
    // Bytes at the end of the FORM that hold no chunk are no chunk.
    if (tree.isEmpty() || tree.first()->children.isEmpty() || tree.first()->children.first()->headerless)
        throw Exception(messageId, {stream->identifier()});
    return tree;
}

// Throws on a chunk inside the FORM whose size field claims more than the FORM holds (cut when it
// was read): written again cut, the rest would be lost or taken as chunks of their own. Only the
// sound data may run past the end of the file.
void aiffStreamIoCheckClaims_E(IoStream *stream, const AiffChunk *container)
{
    for (const AiffChunk *chunk : container->children) {
        if (chunk->headerless || chunk->streamOffset < 0 || chunk->id == aiffSoundId)
            continue;
        stream->seek_E(chunk->streamOffset + 4);
        const QByteArray size = stream->read_E(4);
        if (qint64(qFromBigEndian<quint32>(size.constData())) != chunk->totalSize - 8)
            throw Exception(0x4caf34e2_msg, {stream->identifier(), StreamPartName::aiffChunk(chunk->id),
                                             chunk->streamOffset});
        aiffStreamIoCheckClaims_E(stream, chunk);
    }
}

} // namespace

AiffStreamIo *AiffStreamIo::instance()
{
    static AiffStreamIo *const object = new AiffStreamIo;
    return object;
}

QList<AudioTag *> AiffStreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                           const AudioTaggingOptions *options, QObject *parent) const
{
    const bool readAiff = types.isEmpty() || types.contains(AudioTagType::Aiff);
    const bool readId3 = types.isEmpty() || types.contains(AudioTagType::Id3v2);
    if (!readAiff && !readId3)
        return {};

    ScopeOwner owner;
    const AiffChunk *form =
        aiffStreamIoReadTree_E(stream, &owner, aiffStreamIoTagChunkFilter, 0xd09c0137_msg).first();
    return readTreeTags_E(stream, form, types, options, parent);
}

IAudioStreamIo::TagsAndAttributes AiffStreamIo::readTagsAndAudioAttributes_E(IoStream *stream,
                                                                            const QList<AudioTagType> &types,
                                                                            const AudioTaggingOptions *options,
                                                                            QObject *parent, const ICodecIo *) const
{
    ScopeOwner owner;
    const AiffChunk *form =
        aiffStreamIoReadTree_E(stream, &owner, aiffStreamIoTagAndCommonChunkFilter, 0xd09c0137_msg).first();
    return withMeasuredAttributes(stream, readTreeTags_E(stream, form, types, options, parent),
                                  [&] { return readTreeAudioAttributes_E(stream, form); });
}

QList<AudioTag *> AiffStreamIo::readTreeTags_E(IoStream *stream, const AiffChunk *form,
                                               const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                               QObject *parent)
{
    const bool readAiff = types.isEmpty() || types.contains(AudioTagType::Aiff);
    const bool readId3 = types.isEmpty() || types.contains(AudioTagType::Id3v2);
    const AudioTaggingOptions *effective = options ? options : &AudioTaggingOptions::defaultOptions();
    ScopeOwner owner;
    auto *aiffTag = new AudioTag(&owner);
    qint64 soundOffset = -1;
    QList<const AiffChunk *> aiffChunks;
    QList<AudioTag *> id3Tags;
    for (const AiffChunk *chunk : form->children) {
        try {
            if (chunk->id == aiffSoundId) {
                if (soundOffset == -1)
                    soundOffset = chunk->streamOffset;
                continue;
            }
            if (chunk->data.isEmpty() || chunk->headerless)
                continue;
            if (readAiff && chunk->id == aiffCommentsId) {
                aiffStreamIoReadComments_E(chunk, aiffTag);
                aiffChunks.append(chunk);
                continue;
            }
            const AiffTextChunk *text = aiffStreamIoTextChunk(chunk->id);
            if (readAiff && text) {
                MemoryStream memory(chunk->data, QIODevice::ReadOnly);
                const QString value =
                    memory.readString_E(nullptr, SizeFieldType::None, -1, chunk->data.size(), true, false);
                aiffTag->appendTagItem(aiffStreamIoTextItem(text->type, value));
                aiffChunks.append(chunk);
                continue;
            }
            if (readId3 && aiffStreamIoIsId3Chunk(chunk->id)) {
                if (AudioTag *tag = aiffStreamIoReadId3Chunk_E(stream, chunk, soundOffset, effective, &owner))
                    id3Tags.append(tag);
            }
        } catch (const Exception &) {
            // Logged when made; the other chunks still count.
        }
    }

    QList<AudioTag *> result;
    if (readAiff && !aiffTag->tagItems().isEmpty()) {
        auto *info = new TagInfo;
        info->setTagType(int(AudioTagType::Aiff));
        if (!aiffChunks.isEmpty()) {
            QByteArray data;
            qint64 offset = aiffChunks.first()->streamOffset;
            qint64 size = 0;
            for (const AiffChunk *chunk : qAsConst(aiffChunks)) {
                data += chunk->data;
                offset = qMin(offset, chunk->streamOffset);
                size += chunk->totalSize;
            }
            info->setData(data);
            info->setOffset(offset);
            info->setSize(int(size));
            if (soundOffset != -1)
                info->setPrepended(offset < soundOffset);
        }
        aiffTag->setInfo(info);
        ThreadUtil::setParentOfOwn(aiffTag, parent);
        result.append(aiffTag);
    }
    for (AudioTag *tag : qAsConst(id3Tags)) {
        if (!tag->tagItems().isEmpty()) {
            ThreadUtil::setParentOfOwn(tag, parent);
            result.append(tag);
        }
    }
    return result;
}

void appendAiffTextChunk_E(AiffChunk *form, const QString &id, const AudioTag *tag, TagItemType type)
{
    const QList<TagItem *> items = tag->tagItems(type);
    if (items.isEmpty())
        return;
    const QString text = items.first()->toString(QString());
    if (text.trimmed().isEmpty())
        return;
    form->appendChild(AiffChunk::createTextChunk_E(id, text, form));
}

void AiffStreamIo::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options) const
{
    const bool writeAiff = types.isEmpty() || types.contains(AudioTagType::Aiff);
    const bool writeId3 = types.isEmpty() || types.contains(AudioTagType::Id3v2);
    if (!writeAiff && !writeId3)
        return;
    const AudioTaggingOptions &effective = options ? *options : AudioTaggingOptions::defaultOptions();

    const qint64 start = stream->device()->pos();
    ScopeOwner owner;
    const QList<AiffChunk *> tree = aiffStreamIoReadTree_E(stream, &owner, nullptr, 0x2d1ec459_msg);
    AiffChunk *form = tree.first();
    aiffStreamIoCheckClaims_E(stream, form);
    QList<AiffChunk *> &children = form->children;

    // From the last chunk to the first: the first COMT in file order gives the old comments, and
    // the bytes freed in front of the sound data are counted as the walk passes it.
    QByteArray oldComments;
    AiffChunk *sound = nullptr;
    qint64 freed = 0;
    for (int i = children.size() - 1; i >= 0; --i) {
        AiffChunk *chunk = children.at(i);
        bool remove = false;
        if (chunk->headerless) {
            // Bytes at the end of the FORM that hold no chunk: kept.
        } else if (writeAiff && chunk->id == aiffCommentsId) {
            oldComments = chunk->data;
            remove = true;
        } else if (writeAiff && [&] {
                       for (const AiffTextChunk &text : aiffTextChunks)
                           if (chunk->id == QLatin1String(text.id))
                               return true;
                       return false;
                   }()) {
            remove = true;
        } else if (chunk->id == QLatin1String("JUNK") || chunk->id == QLatin1String("PAD ")
                   || chunk->id == QLatin1String("VOID")) {
            remove = aiffStreamIoAllZero(chunk->data);
        } else if (writeId3 && chunk->id.toUpper().startsWith(QLatin1String("ID3"))) {
            // A second tag chunk beside a damaged tag that other readers take first would not be read
            // back: the save is refused instead.
            remove = aiffStreamIoHoldsId3Tag(stream, chunk->data);
            if (!remove && chunk->data.startsWith("ID3"))
                throw Exception(0x4caf34e2_msg, {stream->identifier(), StreamPartName::id3v2Tag(), chunk->streamOffset});
        } else if (chunk->id == aiffSoundId) {
            sound = chunk;
        }
        if (remove) {
            if (sound)
                freed += chunk->paddedSize();
            children.removeAt(i);
            delete chunk;
        }
    }

    // New chunks go after all others, but before bytes at the end that hold no chunk.
    AiffChunk *rest = !children.isEmpty() && children.last()->headerless ? children.takeLast() : nullptr;
    if (writeAiff) {
        AiffChunk *comments = AiffChunk::createCommentsChunk_E(oldComments, tag, form);
        if (comments->dataSize > 2)
            form->appendChild(comments);
        else
            delete comments;
        if (tag) {
            for (const AiffTextChunk &text : aiffTextChunks)
                appendAiffTextChunk_E(form, QLatin1String(text.id), tag, text.type);
        }
    }
    if (writeId3 && tag)
        form->appendChild(AiffChunk::createId3Chunk_E(stream, tag, &effective.aiff, form));
    // A file whose only chunks were tags (its sound data, if any, lying inside one of them) would
    // be left as a FORM that no reader takes for one, this one included: refused before writing.
    if (children.isEmpty())
        throw Exception(0x83c53f5d_msg, {stream->identifier()});
    if (rest)
        children.append(rest);

    // Padding keeps the sound data where it is, as long as it stays small.
    if (freed > 0 && freed <= effective.aiff.maximumPaddingSize)
        form->insertChild(children.indexOf(sound), AiffChunk::createJunkChunk_E(stream, int(freed), form));

    writeAiffChunks_E(stream, tree, start);
}

void AiffStreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                const AudioTaggingOptions *options) const
{
    writeTags_E(stream, nullptr, types, options);
}

AudioAttributes AiffStreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *) const
{
    ScopeOwner owner;
    const AiffChunk *form =
        aiffStreamIoReadTree_E(stream, &owner, aiffStreamIoCommonChunkFilter, 0x10154ed4_msg).first();
    return readTreeAudioAttributes_E(stream, form);
}

AudioAttributes AiffStreamIo::readTreeAudioAttributes_E(IoStream *stream, const AiffChunk *form)
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.containerType = AudioContainerType::Aiff;
    attributes.streamSize = stream->device()->size();

    const AiffChunk *common = nullptr;
    for (const AiffChunk *chunk : form->children) {
        if (chunk->headerless)
            continue;
        if (chunk->id == aiffSoundId && attributes.audioSize == 0)
            attributes.audioSize = chunk->dataSize;
        if (chunk->id == aiffCommonId && !common)
            common = chunk;
    }
    if (!common)
        throw Exception(0x03f23c0e_msg, {stream->identifier()});
    if (common->data.size() < 18)
        throw Exception(0x11961b60_msg, {stream->identifier(), common->data.size()});

    MemoryStream memory(common->data, QIODevice::ReadOnly);
    memory.setName(stream->name());
    attributes.channels = aiffStreamIoReadUInt16_E(&memory);
    const quint32 frames = aiffStreamIoReadUInt32_E(&memory);
    attributes.bitsPerSample = aiffStreamIoReadUInt16_E(&memory);
    // A damaged rate can be anything a float holds, infinities and NaN included.
    attributes.sampleRate = AudioAttributes::clampedInt(memory.readFloat80_E(QSysInfo::BigEndian));

    QString compressionType;
    if (common->data.size() >= 24)
        compressionType =
            memory.readString_E(TextCodec::ascii, SizeFieldType::None, 4, 4, false, false).toUpper();
    const AiffCompressionTable::Kind *kind = std::end(AiffCompressionTable::kinds) - 1;
    for (const AiffCompressionTable::Type &type : AiffCompressionTable::types) {
        if (compressionType == QLatin1String(type.type)) {
            kind = &AiffCompressionTable::kinds[type.kind];
            break;
        }
    }
    if (kind->codecName && kind->codecFullName) {
        attributes.codecName = QString::fromLatin1(kind->codecName);
        attributes.codecFullName = QString::fromLatin1(kind->codecFullName);
    } else {
        const int length = quint8(memory.readByte_E());
        const QString name = memory.readString_E(nullptr, SizeFieldType::None, length, length, false, false);
        attributes.codecName = kind->codecName ? QString::fromLatin1(kind->codecName) : name;
        attributes.codecFullName = kind->codecFullName ? QString::fromLatin1(kind->codecFullName) : name;
    }
    attributes.codec = kind->codec;
    attributes.bitrateType = kind->bitrateType;
    attributes.compressionType = kind->compressionType;

    const double sampleFrames = double(frames) * kind->frameFactor;
    if (attributes.sampleRate != 0)
        attributes.duration = AudioAttributes::clampedInt(sampleFrames / (attributes.sampleRate / 1000.0));
    if (attributes.duration != 0)
        attributes.bitrate =
            AudioAttributes::clampedInt(double(attributes.audioSize) * 8 / (attributes.duration / 1000.0));
    return attributes;
}

QList<TagItemType> AiffStreamIo::supportedTags() const
{
    return Id3v2TagIo::instance()->supportedTags();
}
