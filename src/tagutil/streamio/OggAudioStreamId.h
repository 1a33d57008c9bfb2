#pragma once

#include <QtGlobal>

class IOggAudioStreamIo;

// Names one logical stream of an Ogg file: the codec that reads it and its serial number. Granule
// searches match pages by the serial number alone.
struct OggAudioStreamId
{
    const IOggAudioStreamIo *streamIo = nullptr;
    quint32 serialNumber = 0;
};
