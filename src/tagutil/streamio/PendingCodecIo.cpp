/*
 * Answers every request to measure audio with the shared "not supported" exception, naming the
 * stored class.
 */
#include "tagutil/streamio/PendingCodecIo.h"

#include "tagutil/streamio/PendingStreamIo.h"

PendingCodecIo::PendingCodecIo(const QString &className)
    : _className(className)
{
}

AudioAttributes PendingCodecIo::readAudioAttributes_E(IoStream *stream, qint64) const
{
    PendingStreamIo::throwNotSupported_E(stream, _className);
}
