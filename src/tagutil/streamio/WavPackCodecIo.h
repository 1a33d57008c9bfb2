#pragma once

#include "tagutil/streamio/ICodecIo.h"

#include <QList>

class IoStream;

// The probe of WavPack: format and rate from the first block's header (a rate the index table lacks
// from its sample-rate metadata sub-block), the length from the first block's total or, where that is
// unknown, by walking the block headers.
class WavPackCodecIo : public ICodecIo
{
public:
    static WavPackCodecIo *instance();

    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override;
    bool startsAudio_E(IoStream *stream, qint64 end) const override;
    bool startsAudioInsideTag_E(IoStream *stream, qint64 tagEnd, qint64 end, bool *atTagEnd = nullptr) const override;
    bool startsStream_E(IoStream *stream, qint64 end) const override;
    CutBlock cutBlock_E(IoStream *stream, qint64 end) const override;

    // The sample rates by the index of the block flags; index 15 means a rate given elsewhere.
    static const QList<int> &_sampleRates();

private:
    WavPackCodecIo() = default;
};
