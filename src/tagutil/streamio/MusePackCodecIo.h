#pragma once

#include "tagutil/streamio/ICodecIo.h"

#include <QList>

class IoStream;

// The probe of MusePack: stream version 8 (an "MPCK" stream of packets, whose stream header packet
// gives samples, rate and channels) and stream version 7 (the fixed "MP+" header).
class MusePackCodecIo : public ICodecIo
{
public:
    static MusePackCodecIo *instance();

    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override;
    bool startsAudio_E(IoStream *stream, qint64 end) const override;
    bool startsStream_E(IoStream *stream, qint64 end) const override;
    CutBlock cutBlock_E(IoStream *stream, qint64 end) const override;

    // The sample frequencies by the index the streams store.
    static const QList<int> &_sampleRates();

private:
    MusePackCodecIo() = default;
};

// Reads a size field of a version 8 stream at the stream position: up to 10 bytes of 7 bits each,
// most significant first, a byte with bit 7 clear (or the tenth) ending it. A number that does not
// fit into 63 bits throws.
qint64 readMusePackSize_E(IoStream *stream);
