#pragma once

#include <QString>

class IAudioStreamIo;
class ICodecIo;

// Resolves the class names of the stream type table to the process-wide singletons of the container
// reader-writers and codec probes. Unknown names give null. Thread-safe.
class StreamIoRegistry
{
public:
    static IAudioStreamIo *streamIo(const QString &className);
    static ICodecIo *codecIo(const QString &className);
    // The free-stream reader-writer, which also handles the tags around a container's own data.
    static IAudioStreamIo *freeStreamIo();
};
