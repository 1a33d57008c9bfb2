#pragma once

#include "tagutil/streamio/ICodecIo.h"

class IoStream;

// The probe of TAK: walks the metadata blocks after "tBaK" for the stream information (samples,
// rate, sample size, channels) and the encoder information (the encoder's version).
class TakCodecIo : public ICodecIo
{
public:
    static TakCodecIo *instance();

    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override;
    bool startsAudio_E(IoStream *stream, qint64 end) const override;
    bool startsStream_E(IoStream *stream, qint64 end) const override;

private:
    TakCodecIo() = default;
};
