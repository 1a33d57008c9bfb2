#pragma once

#include "tagutil/AudioAttributes.h"

#include <QtGlobal>

#include <initializer_list>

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
    // Whether the audio begins at the stream position: the stream's magic stands there (for MPEG, a
    // frame header that the next frames follow). Nothing at or past end is taken; read errors throw.
    virtual bool startsAudio_E(IoStream *stream, qint64 end) const = 0;

protected:
    // The singletons are never deleted through the interface.
    ~ICodecIo() = default;
};

// Whether one of the magics stands at the stream position, before end.
bool startsWithMagic_E(IoStream *stream, qint64 end, std::initializer_list<const char *> magics);
