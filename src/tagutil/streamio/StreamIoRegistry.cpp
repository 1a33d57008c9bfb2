#include "tagutil/streamio/StreamIoRegistry.h"

#include "tagutil/streamio/AsfStreamIo.h"
#include "tagutil/streamio/AiffStreamIo.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/FreeStreamIo.h"
#include "tagutil/streamio/Mp4StreamIo.h"
#include "tagutil/streamio/MonkeysAudioCodecIo.h"
#include "tagutil/streamio/MpegCodecIo.h"
#include "tagutil/streamio/MusePackCodecIo.h"
#include "tagutil/streamio/OggStreamIo.h"
#include "tagutil/streamio/OptimFrogCodecIo.h"
#include "tagutil/streamio/PendingCodecIo.h"
#include "tagutil/streamio/PendingStreamIo.h"
#include "tagutil/streamio/RiffStreamIo.h"
#include "tagutil/streamio/SpeexStreamIo.h"
#include "tagutil/streamio/TakCodecIo.h"
#include "tagutil/streamio/TrueAudioCodecIo.h"
#include "tagutil/streamio/WavPackCodecIo.h"

#include <QHash>
#include <QStringList>

namespace {

// Every reader-writer of the stream table by class name: the singletons of the classes this build
// has, placeholders for the rest. Built once, never destroyed: the table holds plain pointers for
// the life of the process.
const QHash<QString, IAudioStreamIo *> &streamIos()
{
    static const QHash<QString, IAudioStreamIo *> ios = [] {
        QHash<QString, IAudioStreamIo *> result;
        // The classes this build has, then placeholders for the rest.
        result.insert(QStringLiteral("AsfStreamIo"), AsfStreamIo::instance());
        result.insert(QStringLiteral("AiffStreamIo"), AiffStreamIo::instance());
        result.insert(QStringLiteral("FlacStreamIo"), FlacStreamIo::instance());
        result.insert(QStringLiteral("FreeStreamIo"), FreeStreamIo::instance());
        result.insert(QStringLiteral("Mp4StreamIo"), Mp4StreamIo::instance());
        result.insert(QStringLiteral("OggStreamIo"), OggStreamIo::instance());
        result.insert(QStringLiteral("RiffStreamIo"), RiffStreamIo::instance());
        result.insert(QStringLiteral("SpeexStreamIo"), SpeexStreamIo::instance());
        for (const char *name : {"FreeStreamIo", "OggStreamIo", "FlacStreamIo", "SpeexStreamIo",
                                 "AsfStreamIo", "Mp4StreamIo", "RiffStreamIo", "AiffStreamIo"}) {
            if (!result.contains(QString::fromLatin1(name)))
                result.insert(QString::fromLatin1(name), new PendingStreamIo(QString::fromLatin1(name)));
        }
        return result;
    }();
    return ios;
}

const QHash<QString, ICodecIo *> &codecIos()
{
    static const QHash<QString, ICodecIo *> ios = [] {
        QHash<QString, ICodecIo *> result;
        // The classes this build has, then placeholders for the rest.
        result.insert(QStringLiteral("MpegCodecIo"), MpegCodecIo::instance());
        result.insert(QStringLiteral("MonkeysAudioCodecIo"), MonkeysAudioCodecIo::instance());
        result.insert(QStringLiteral("MusePackCodecIo"), MusePackCodecIo::instance());
        result.insert(QStringLiteral("WavPackCodecIo"), WavPackCodecIo::instance());
        result.insert(QStringLiteral("OptimFrogCodecIo"), OptimFrogCodecIo::instance());
        result.insert(QStringLiteral("TakCodecIo"), TakCodecIo::instance());
        result.insert(QStringLiteral("TrueAudioCodecIo"), TrueAudioCodecIo::instance());
        for (const char *name : {"MpegCodecIo", "MonkeysAudioCodecIo", "MusePackCodecIo", "WavPackCodecIo",
                                 "OptimFrogCodecIo", "TakCodecIo", "TrueAudioCodecIo"}) {
            if (!result.contains(QString::fromLatin1(name)))
                result.insert(QString::fromLatin1(name), new PendingCodecIo(QString::fromLatin1(name)));
        }
        return result;
    }();
    return ios;
}

} // namespace

IAudioStreamIo *StreamIoRegistry::streamIo(const QString &className)
{
    return streamIos().value(className);
}

ICodecIo *StreamIoRegistry::codecIo(const QString &className)
{
    return codecIos().value(className);
}

IAudioStreamIo *StreamIoRegistry::freeStreamIo()
{
    return streamIo(QStringLiteral("FreeStreamIo"));
}
