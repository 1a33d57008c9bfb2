#include "tagutil/streamio/FreeStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/FreeStreamTagManager.h"
#include "tagutil/streamio/ICodecIo.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2TagIo.h"
#include "tagutil/tagio/Lyrics3TagIo.h"

#include <QIODevice>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// The format that reads and writes a free-stream tag type; null for any other type.
const ITagIo *tagIoOf(AudioTagType type)
{
    switch (type) {
    case AudioTagType::Id3v1:
        return Id3v1TagIo::instance();
    case AudioTagType::Id3v2:
        return Id3v2TagIo::instance();
    case AudioTagType::Lyrics3:
        return Lyrics3TagIo::instance();
    case AudioTagType::Ape:
        return ApeTagIo::instance();
    default:
        return nullptr;
    }
}

// Whether a save changes the bytes behind the audio: a tag of a kind written there, a tag there
// that is written anew in front or removed, or a side out of order that is rewritten.
bool changesBytesBehindAudio(const FreeStreamTagManager &manager, const QList<AudioTagType> &writeTypes,
                             const QList<AudioTagType> &removeTypes)
{
    for (AudioTagType type : writeTypes)
        if (const ITagIo *tagIo = tagIoOf(type); tagIo && !tagIo->isPrepended())
            return true;
    for (const TagInfo *info : manager.tagInfos())
        if (!info->isPrepended() && (writeTypes.contains(info->tagType()) || removeTypes.contains(info->tagType())))
            return true;
    bool startOutOfOrder = false;
    bool endOutOfOrder = false;
    manager.outOfOrderSides(&startOutOfOrder, &endOutOfOrder);
    return endOutOfOrder;
}

} // namespace

FreeStreamIo *FreeStreamIo::instance()
{
    static FreeStreamIo *const io = new FreeStreamIo;
    return io;
}

const QList<AudioTagType> &FreeStreamIo::prependedTagOrder()
{
    static const QList<AudioTagType> order = {AudioTagType::Id3v2, AudioTagType::Ape};
    return order;
}

const QList<AudioTagType> &FreeStreamIo::appendedTagOrder()
{
    static const QList<AudioTagType> order = {AudioTagType::Id3v2, AudioTagType::Ape, AudioTagType::Lyrics3,
                                              AudioTagType::Id3v1};
    return order;
}

namespace {

// The tags of the types that the manager located, in stream order; a tag that fails to read is
// left out (its exception was logged). The tags are made without a parent and given theirs at the
// end: nothing escapes this function that could lose them on the way.
QList<AudioTag *> readLocatedTags(IoStream *stream, const FreeStreamTagManager &manager,
                                  const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                  QObject *parent) noexcept
{
    QList<AudioTag *> tags;
    try {
        for (TagInfo *info : manager.tagInfos()) {
            const AudioTagType type = info->tagType();
            if (!types.isEmpty() && !types.contains(type))
                continue;
            try {
                stream->seek_E(info->bodyOffset());
                const ITagIo *tagIo = tagIoOf(type);
                if (!tagIo)
                    throw Exception(0x45b3ecf5_msg, {stream->identifier(), static_cast<int>(type)});
                // Held until the list has it: a list that cannot grow must not lose the tag.
                std::unique_ptr<AudioTag> tag(tagIo->readTag_E(stream, info, options, nullptr));
                tags << tag.get();
                tag.release();
            } catch (const Exception &) {
                // Logged where it was raised; only this tag is lost.
            } catch (const std::bad_alloc &) {
                // Only this tag is lost here too; the Exception is made to be logged.
                Exception(0x8e0a4f37_msg, {stream->identifier()});
            }
        }
    } catch (const std::bad_alloc &) {
        Exception(0x8e0a4f37_msg, {stream->identifier()});
    }
    for (AudioTag *tag : std::as_const(tags))
        tag->setParent(parent);
    return tags;
}

// The probe's result for the bytes between the located tags before and after the audio. The
// callers report a stream type without a probe themselves.
AudioAttributes measureBetweenTags_E(IoStream *stream, const FreeStreamTagManager &manager, const ICodecIo &codec)
{
    const qint64 size = stream->device()->size();
    const qint64 begin = manager.leadingTagsEnd();
    const qint64 end = manager.trailingTagsStart();
    if (end < begin || end > size)
        throw Exception(0xe918012a_msg, {stream->identifier(), begin, end, size});
    stream->seek_E(begin);
    return codec.readAudioAttributes_E(stream, end - begin);
}

} // namespace

QList<AudioTag *> FreeStreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                           const AudioTaggingOptions *options, QObject *parent) const noexcept
{
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();
    try {
        const FreeStreamTagManager manager(stream, nullptr);
        return readLocatedTags(stream, manager, types, options, parent);
    } catch (const Exception &) {
        // A file whose written bytes cannot be flushed cannot be searched (logged where raised).
    } catch (const std::bad_alloc &) {
        Exception(0x8e0a4f37_msg, {stream->identifier()});
    }
    return {};
}

IAudioStreamIo::TagsAndAttributes FreeStreamIo::readTagsAndAudioAttributes_E(IoStream *stream,
                                                                             const QList<AudioTagType> &types,
                                                                             const AudioTaggingOptions *options,
                                                                             QObject *parent,
                                                                             const ICodecIo *codec) const
{
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();
    std::unique_ptr<FreeStreamTagManager> manager;
    try {
        manager = std::make_unique<FreeStreamTagManager>(stream, nullptr);
    } catch (const std::bad_alloc &) {
        Exception(0x8e0a4f37_msg, {stream->identifier()});
        return {};
    }
    // The tags were located once: the audio lies between them.
    return withMeasuredAttributes(stream, readLocatedTags(stream, *manager, types, options, parent), [&] {
        // A stream type without a probe (raw AAC) is reported as readAudioAttributes_E reports it,
        // but without a throw: every load of such a file comes here, and unwinding costs more than
        // the rest of the load.
        if (!codec) {
            Exception(0x704c90f7_msg, {stream->identifier()});
            return AudioAttributes();
        }
        return measureBetweenTags_E(stream, *manager, *codec);
    });
}

void writeFreeStreamTag_E(FreeStreamTagManager *manager, const AudioTag *tag, const ITagIo *tagIo,
                          const AudioTaggingOptions *options, MemoryStream *scratch)
{
    IoStream *stream = manager->stream();
    const AudioTagType type = tagIo->tagType();
    const bool prepended = tagIo->isPrepended();
    const auto existing = manager->findTagInfos(type, prepended);

    // The ID3v2 writer keeps the size of the tag it replaces when the new one fits with little
    // room to spare, so that the audio need not move.
    AudioTaggingOptions tagOptions = options ? *options : AudioTaggingOptions::defaultOptions();
    tagOptions.id3v2.existingTagSize = existing.isEmpty() ? 0 : existing.first()->size();

    scratch->setData_E(QByteArray());
    tagIo->writeTag_E(scratch, tag, &tagOptions);
    if (prepended)
        scratch->seek_E(0);
    // Owned here until the manager has taken it over.
    std::unique_ptr<TagInfo> newInfo(tagIo->locateTag_E(scratch, prepended, nullptr));
    if (!newInfo)
        throw Exception(0x9bae0d6a_msg, {stream->identifier()});

    if (existing.isEmpty()) {
        qint64 offset = 0;
        if (prepended) {
            const QList<AudioTagType> &order = FreeStreamIo::prependedTagOrder();
            for (const TagInfo *info : manager->tagInfos())
                if (info->isPrepended() && order.indexOf(info->tagType()) >= 0
                    && order.indexOf(info->tagType()) < order.indexOf(type))
                    offset = std::max(offset, info->offset() + info->size());
        } else {
            const QList<AudioTagType> &order = FreeStreamIo::appendedTagOrder();
            offset = stream->device()->size();
            for (const TagInfo *info : manager->tagInfos())
                if (!info->isPrepended() && order.indexOf(info->tagType()) > order.indexOf(type))
                    offset = std::min(offset, info->offset());
        }
        moveTagInfoTo(newInfo.get(), offset);
        manager->insertTag_E(newInfo.get());
        newInfo.release();
    } else {
        moveTagInfoTo(newInfo.get(), existing.first()->offset());
        manager->replaceTag_E(existing.first(), newInfo.get());
        newInfo.release();
        for (int i = 1; i < existing.size(); ++i)
            manager->deleteTag_E(existing.at(i));
    }
    for (TagInfo *info : manager->findTagInfos(type, !prepended))
        manager->deleteTag_E(info);
}

void FreeStreamIo::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options) const
{
    if (!tag)
        throw Exception(0x42a2aa0e_msg, {stream->identifier()});
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();
    FreeStreamTagManager manager(stream, nullptr);
    manager.checkAudioBoundsKnown_E();
    const QList<const ITagIo *> formats = {Id3v1TagIo::instance(), Id3v2TagIo::instance(), Lyrics3TagIo::instance(),
                                           ApeTagIo::instance()};
    // Each tag is written into memory first; one stream serves every format.
    MemoryStream scratch;
    scratch.setName(stream->name());
    try {
        manager.ensureCorrectTagOrder_E();
        for (const ITagIo *tagIo : formats)
            if (types.isEmpty() || types.contains(tagIo->tagType()))
                writeFreeStreamTag_E(&manager, tag, tagIo, options, &scratch);
    } catch (...) {
        // A step that fails (a full disk refusing the second tag) would leave the first ones
        // written: the file goes back to what it was, and the save fails as a whole.
        manager.rollBack();
        throw;
    }
}

void FreeStreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                const AudioTaggingOptions *) const
{
    FreeStreamTagManager manager(stream, nullptr);
    manager.checkAudioBoundsKnown_E();
    const QList<TagInfo *> infos = manager.tagInfos();
    try {
        for (int i = infos.size() - 1; i >= 0; --i)
            if (types.isEmpty() || types.contains(infos.at(i)->tagType()))
                manager.deleteTag_E(infos.at(i));
        manager.ensureCorrectTagOrder_E();
    } catch (...) {
        manager.rollBack();
        throw;
    }
}

void FreeStreamIo::updateTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &writeTypes,
                                const QList<AudioTagType> &removeTypes, const AudioTaggingOptions *options,
                                const ICodecIo *codec) const
{
    if (!tag && !writeTypes.isEmpty())
        throw Exception(0x42a2aa0e_msg, {stream->identifier()});
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();
    FreeStreamTagManager manager(stream, nullptr);
    manager.checkAudioBoundsKnown_E(codec);
    // A stream cut short keeps what lies behind it: there its last block would take it in.
    if (codec && changesBytesBehindAudio(manager, writeTypes, removeTypes))
        manager.checkAudioEndWhole_E(*codec);
    // An array: a list would be made for every save.
    const ITagIo *const formats[] = {Id3v1TagIo::instance(), Id3v2TagIo::instance(), Lyrics3TagIo::instance(),
                                     ApeTagIo::instance()};
    try {
        if (!writeTypes.isEmpty()) {
            manager.ensureCorrectTagOrder_E();
            MemoryStream scratch;
            scratch.setName(stream->name());
            for (const ITagIo *tagIo : formats)
                if (writeTypes.contains(tagIo->tagType()))
                    writeFreeStreamTag_E(&manager, tag, tagIo, options, &scratch);
        }
        if (!removeTypes.isEmpty()) {
            // The manager has followed every change above: in stream order, its list is what
            // locating anew finds.
            manager.sortInStreamOrder();
            const QList<TagInfo *> infos = manager.tagInfos();
            for (int i = infos.size() - 1; i >= 0; --i)
                if (removeTypes.contains(infos.at(i)->tagType()))
                    manager.deleteTag_E(infos.at(i));
            manager.ensureCorrectTagOrder_E();
        }
    } catch (...) {
        manager.rollBack();
        throw;
    }
}

bool FreeStreamIo::hasTags_E(IoStream *stream) const
{
    const FreeStreamTagManager manager(stream, nullptr, true);
    return !manager.tagInfos().isEmpty();
}

AudioAttributes FreeStreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const
{
    if (!codec)
        throw Exception(0x704c90f7_msg, {stream->identifier()});
    // Where the tags lie, not what they hold: a tag with a large cover is not read again.
    const FreeStreamTagManager manager(stream, nullptr, true);
    return measureBetweenTags_E(stream, manager, *codec);
}

QList<TagItemType> FreeStreamIo::supportedTags() const
{
    return {};
}
