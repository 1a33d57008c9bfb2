#pragma once

#include "tagutil/streamio/ICodecIo.h"

class IoStream;

// The probe of Monkey's Audio: reads the fixed header at the start of the audio range (the
// descriptor layout from version 3.98 on, the older header before it) and computes the length from
// frames and blocks; no audio frame is read.
class MonkeysAudioCodecIo : public ICodecIo
{
public:
    static MonkeysAudioCodecIo *instance();

    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override;
    bool startsAudio_E(IoStream *stream, qint64 end) const override;
    bool startsStream_E(IoStream *stream, qint64 end) const override;
    CutBlock cutBlock_E(IoStream *stream, qint64 end) const override;

private:
    MonkeysAudioCodecIo() = default;
};
