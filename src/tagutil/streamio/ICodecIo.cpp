#include "tagutil/streamio/ICodecIo.h"

#include "coreutil/IoStream.h"

#include <QIODevice>

#include <algorithm>

bool startsWithMagic_E(IoStream *stream, qint64 end, std::initializer_list<const char *> magics)
{
    const qint64 position = stream->device()->pos();
    const QByteArray head = stream->read_E(std::min<qint64>(4, std::max<qint64>(0, end - position)));
    for (const char *magic : magics)
        if (head.startsWith(magic))
            return true;
    return false;
}
