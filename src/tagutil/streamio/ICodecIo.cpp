/*
 * Gives codec probes their cautious defaults, which claim no stream start or cut block, and header
 * reads bounded by end.
 */
#include "tagutil/streamio/ICodecIo.h"

#include "coreutil/IoStream.h"

#include <QIODevice>

#include <algorithm>

bool ICodecIo::startsAudioInsideTag_E(IoStream *stream, qint64, qint64 end, bool *atTagEnd) const
{
    if (atTagEnd)
        *atTagEnd = false;
    return startsStream_E(stream, end);
}

bool ICodecIo::startsStream_E(IoStream *, qint64) const
{
    return false;
}

ICodecIo::CutBlock ICodecIo::cutBlock_E(IoStream *, qint64) const
{
    return {};
}

QByteArray readCodecHead_E(IoStream *stream, qint64 count, qint64 end)
{
    // With 2 bytes left before end, a count of 4 reads 2; a position past end gives 0, never a
    // negative count.
    return stream->read_E(std::min(count, std::max<qint64>(0, end - stream->device()->pos())));
}

bool startsWithMagic_E(IoStream *stream, qint64 end, std::initializer_list<const char *> magics)
{
    // Four bytes are read, so a longer magic never matches.
    const QByteArray head = readCodecHead_E(stream, 4, end);
    for (const char *magic : magics)
        if (head.startsWith(magic))
            return true;
    return false;
}
