#pragma once

#include "tagutil/streamio/ICodecIo.h"

class IoStream;

// The probe of True Audio: reads the fixed "TTA1" header at the start of the audio range.
class TrueAudioCodecIo : public ICodecIo
{
public:
    static TrueAudioCodecIo *instance();

    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override;
    bool startsAudio_E(IoStream *stream, qint64 end) const override;
    bool startsStream_E(IoStream *stream, qint64 end) const override;
    CutBlock cutBlock_E(IoStream *stream, qint64 end) const override;

private:
    TrueAudioCodecIo() = default;
};
