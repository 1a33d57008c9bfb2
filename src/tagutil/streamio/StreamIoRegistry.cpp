/*
 * Maps class names to the shared reader-writer and probe objects through two hash tables, one for
 * containers and one for codecs. Each table is filled on the first lookup that needs it and is
 * only read afterwards. The public methods are plain lookups in these tables, so a new class can
 * be found only once it has an entry here.
 */
#include "tagutil/streamio/StreamIoRegistry.h"

#include "tagutil/streamio/AiffStreamIo.h"
#include "tagutil/streamio/AsfStreamIo.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/FreeStreamIo.h"
#include "tagutil/streamio/MonkeysAudioCodecIo.h"
#include "tagutil/streamio/Mp4StreamIo.h"
#include "tagutil/streamio/MpegCodecIo.h"
#include "tagutil/streamio/MusePackCodecIo.h"
#include "tagutil/streamio/OggStreamIo.h"
#include "tagutil/streamio/OptimFrogCodecIo.h"
#include "tagutil/streamio/RiffStreamIo.h"
#include "tagutil/streamio/SpeexStreamIo.h"
#include "tagutil/streamio/TakCodecIo.h"
#include "tagutil/streamio/TrueAudioCodecIo.h"
#include "tagutil/streamio/WavPackCodecIo.h"

#include <QHash>

namespace {

// Every reader-writer of the stream type table by class name, as the process-wide singletons. Built
// once, never destroyed: the table holds plain pointers for the life of the process.
const QHash<QString, IAudioStreamIo *> &streamIos()
{
    // The language runs this initialization once even when several threads make the first call
    // together; later calls share the const table without a lock.
    static const QHash<QString, IAudioStreamIo *> ios = {
        {QStringLiteral("AiffStreamIo"), AiffStreamIo::instance()},
        {QStringLiteral("AsfStreamIo"), AsfStreamIo::instance()},
        {QStringLiteral("FlacStreamIo"), FlacStreamIo::instance()},
        {QStringLiteral("FreeStreamIo"), FreeStreamIo::instance()},
        {QStringLiteral("Mp4StreamIo"), Mp4StreamIo::instance()},
        {QStringLiteral("OggStreamIo"), OggStreamIo::instance()},
        {QStringLiteral("RiffStreamIo"), RiffStreamIo::instance()},
        {QStringLiteral("SpeexStreamIo"), SpeexStreamIo::instance()},
    };
    return ios;
}

// The codec probes, kept apart from the containers because they have another interface: a probe's
// name passed to streamIo finds nothing, and the reverse.
const QHash<QString, ICodecIo *> &codecIos()
{
    static const QHash<QString, ICodecIo *> ios = {
        {QStringLiteral("MonkeysAudioCodecIo"), MonkeysAudioCodecIo::instance()},
        {QStringLiteral("MpegCodecIo"), MpegCodecIo::instance()},
        {QStringLiteral("MusePackCodecIo"), MusePackCodecIo::instance()},
        {QStringLiteral("OptimFrogCodecIo"), OptimFrogCodecIo::instance()},
        {QStringLiteral("TakCodecIo"), TakCodecIo::instance()},
        {QStringLiteral("TrueAudioCodecIo"), TrueAudioCodecIo::instance()},
        {QStringLiteral("WavPackCodecIo"), WavPackCodecIo::instance()},
    };
    return ios;
}

} // namespace

IAudioStreamIo *StreamIoRegistry::streamIo(const QString &className)
{
    // The match is exact and case-sensitive. QHash::value gives a default-constructed value for a
    // missing key, here a null pointer.
    return streamIos().value(className);
}

ICodecIo *StreamIoRegistry::codecIo(const QString &className)
{
    return codecIos().value(className);
}

IAudioStreamIo *StreamIoRegistry::freeStreamIo()
{
    // Depends on the key in streamIos: renaming it only there would make this return null.
    return streamIo(QStringLiteral("FreeStreamIo"));
}
