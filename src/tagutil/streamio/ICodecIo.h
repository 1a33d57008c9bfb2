#pragma once

#include "tagutil/AudioAttributes.h"

#include <QtGlobal>

class IoStream;

// A probe that measures raw audio without a container of its own (MPEG audio, Monkey's Audio,
// MusePack, OptimFROG, TAK, True Audio, WavPack). It is handed the byte range of the audio data and
// never sees tags. Implementations are stateless singletons shared by all threads.
class ICodecIo
{
public:
    // The stream is open for reading and stands on the first audio byte; size is the number of
    // audio bytes from there. Returns valid attributes; data the probe does not recognise throws.
    virtual AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const = 0;

protected:
    // The singletons are never deleted through the interface.
    ~ICodecIo() = default;
};
