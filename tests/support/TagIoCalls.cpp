/*
 * Drives a tag format directly on a stream, without a whole audio file around it. Reading goes
 * through the locator first, because the reader needs the TagInfo it returns; writing goes to a
 * memory stream whose bytes are handed back. A separate helper turns a short plan string into a
 * list of save and remove choices.
 */
#include "support/TagIoCalls.h"

#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagInfo.h"
#include "tagutil/tagio/ITagIo.h"

std::unique_ptr<AudioTag> TestSupport::readTagAt_E(const ITagIo *format, IoStream *stream, qint64 position,
                                                   bool atStart)
{
    stream->seek_E(position);
    TagInfo *info = format->locateTag_E(stream, atStart, stream);
    if (!info)
        return nullptr;
    stream->seek_E(info->bodyOffset());
    return std::unique_ptr<AudioTag>(format->readTag_E(stream, info, nullptr, nullptr));
}

QByteArray TestSupport::writtenTag_E(const ITagIo *format, const AudioTag &tag, const AudioTaggingOptions *options,
                                     const QString &name)
{
    MemoryStream stream;
    if (!name.isEmpty())
        stream.setName(name);
    format->writeTag_E(&stream, &tag, options);
    if (stream.device()->pos() != stream.device()->size())
        qFatal("the tag writer did not leave the stream at the end of the tag");
    return stream.data_E();
}

QList<WrittenTagType> TestSupport::freeStreamWrittenTypes(const QString &plan)
{
    const AudioTagType order[] = {AudioTagType::Id3v2, AudioTagType::Ape, AudioTagType::Id3v1};
    QList<WrittenTagType> result;
    // The plan needs at least three characters. "SRS" saves ID3v2, removes APE and saves ID3v1; a
    // character other than a capital S means remove.
    for (int i = 0; i < 3; ++i)
        result << WrittenTagType{order[i], plan.at(i) == QLatin1Char('S') ? WrittenTagUpdateType::Save
                                                                          : WrittenTagUpdateType::Remove};
    result << WrittenTagType{AudioTagType::Lyrics3, WrittenTagUpdateType::Remove};
    return result;
}
