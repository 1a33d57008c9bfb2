/*
 * Refuses each read, write, delete and measurement through one shared throwing function, before
 * touching the stream, so the file stays unchanged. PendingCodecIo uses the same function.
 */
#include "tagutil/streamio/PendingStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"

PendingStreamIo::PendingStreamIo(const QString &className)
    : _className(className)
{
}

QList<AudioTag *> PendingStreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &,
                                              const AudioTaggingOptions *, QObject *) const
{
    // No return is needed after this call, as it is declared [[noreturn]].
    throwNotSupported_E(stream, _className);
}

void PendingStreamIo::writeTags_E(IoStream *stream, const AudioTag *, const QList<AudioTagType> &,
                                  const AudioTaggingOptions *) const
{
    throwNotSupported_E(stream, _className);
}

void PendingStreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &,
                                   const AudioTaggingOptions *) const
{
    throwNotSupported_E(stream, _className);
}

AudioAttributes PendingStreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *) const
{
    throwNotSupported_E(stream, _className);
}

QList<TagItemType> PendingStreamIo::supportedTags() const
{
    // The one query that does not throw: callers can ask for the supported tags and get none.
    return {};
}

void PendingStreamIo::throwNotSupported_E(const IoStream *stream, const QString &className)
{
    // A null stream is allowed and leaves the file name in the message empty.
    throw Exception(0xee28b266_msg, {stream ? stream->identifier() : QString(), className});
}
