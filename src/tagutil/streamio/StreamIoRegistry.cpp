#include "tagutil/streamio/StreamIoRegistry.h"

#include "tagutil/streamio/PendingCodecIo.h"
#include "tagutil/streamio/PendingStreamIo.h"

#include <QHash>
#include <QStringList>

namespace {

// The reader-writers still to come, by class name. Built once, never destroyed: the table holds
// plain pointers to them for the life of the process.
const QHash<QString, IAudioStreamIo *> &pendingStreamIos()
{
    static const QHash<QString, IAudioStreamIo *> ios = [] {
        QHash<QString, IAudioStreamIo *> result;
        for (const char *name : {"FreeStreamIo", "OggStreamIo", "FlacStreamIo", "SpeexStreamIo",
                                 "AsfStreamIo", "Mp4StreamIo", "RiffStreamIo", "AiffStreamIo"})
            result.insert(QString::fromLatin1(name), new PendingStreamIo(QString::fromLatin1(name)));
        return result;
    }();
    return ios;
}

const QHash<QString, ICodecIo *> &pendingCodecIos()
{
    static const QHash<QString, ICodecIo *> ios = [] {
        QHash<QString, ICodecIo *> result;
        for (const char *name : {"MpegCodecIo", "MonkeysAudioCodecIo", "MusePackCodecIo", "WavPackCodecIo",
                                 "OptimFrogCodecIo", "TakCodecIo", "TrueAudioCodecIo"})
            result.insert(QString::fromLatin1(name), new PendingCodecIo(QString::fromLatin1(name)));
        return result;
    }();
    return ios;
}

} // namespace

IAudioStreamIo *StreamIoRegistry::streamIo(const QString &className)
{
    return pendingStreamIos().value(className);
}

ICodecIo *StreamIoRegistry::codecIo(const QString &className)
{
    return pendingCodecIos().value(className);
}

IAudioStreamIo *StreamIoRegistry::freeStreamIo()
{
    return streamIo(QStringLiteral("FreeStreamIo"));
}
