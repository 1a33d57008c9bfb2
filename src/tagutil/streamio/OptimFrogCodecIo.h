#pragma once

#include "tagutil/streamio/ICodecIo.h"

class IoStream;

// The probe of OptimFROG: reads the fixed header at the start of the audio range. The lossy
// DualStream variant is told by the stream's suffix "ofs", which its header does not carry.
class OptimFrogCodecIo : public ICodecIo
{
public:
    static OptimFrogCodecIo *instance();

    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override;
    bool startsAudio_E(IoStream *stream, qint64 end) const override;
    bool startsStream_E(IoStream *stream, qint64 end) const override;

private:
    OptimFrogCodecIo() = default;
};
