#pragma once

#include "tagutil/streamio/ICodecIo.h"

class IoStream;

// The probe of MPEG-1, MPEG-2 and MPEG-2.5 audio, Layers I to III. It reads version, layer, sample
// rate and channels from the first frame header and the length from a Xing/Info or VBRI header of
// the first frame; without one it walks the frame headers: about ten seconds of frames decide a
// constant bitrate, a varying bitrate is walked to the end of the range.
class MpegCodecIo : public ICodecIo
{
public:
    static MpegCodecIo *instance();

    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override;
    bool startsAudio_E(IoStream *stream, qint64 end) const override;
    // A frame header whose frames follow one another from there across tagEnd, and at least two of
    // them: audio that a tag took in runs on into the bytes behind it. A free-format frame has no
    // length to follow and never counts.
    bool startsAudioInsideTag_E(IoStream *stream, qint64 tagEnd, qint64 end, bool *atTagEnd = nullptr) const override;
    bool startsStream_E(IoStream *stream, qint64 end) const override;

private:
    MpegCodecIo() = default;
};

// Places the stream on the next frame header at or after its position, searching at most 16 KiB;
// false when there is none (only read errors throw).
bool findMpegHeader_E(IoStream *stream);
// The same, throwing when there is no header.
void locateMpegHeader_E(IoStream *stream);
