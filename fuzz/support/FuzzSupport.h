#pragma once

#include "tagutil/AudioTagType.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

class IAudioStreamIo;
class IoStream;
class MemoryStream;

// What every fuzz target shares. The process set-up (LLVMFuzzerInitialize, in FuzzSupport.cpp)
// makes an application object, sets the English locale, registers the modules' resources so that
// messages are looked up as in the program, and silences Qt's own messages, which would otherwise
// flood the fuzzer's output.
namespace FuzzSupport {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// A memory stream (read-only unless said otherwise) over the input that bears a file name inside an empty folder of its
// own, so that readers that resolve linked covers against the stream's name find nothing on disk.
MemoryStream *memoryStream(const QByteArray &input, const QString &fileName = QStringLiteral("fuzz.bin"),
                           QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The fuzz process's own folder (made on first use, removed at exit): files a target writes and
// the base of the names memoryStream gives.
QString workDir();

// Defined (returning true) by a target that needs a GUI application (offscreen) instead of a core
// one; the others leave it undefined.
bool needsGuiApplication() __attribute__((weak));

// After a write the writer accepted: the stream must read again with io and give the title back;
// anything else is a failure reported as success, and the process aborts.
void requireTitleReadsBack(const IAudioStreamIo *io, IoStream *stream, const QString &title,
                           const QList<AudioTagType> &types);

// A whole file of io's container over the input, as a load reads it and a save writes it: the tags
// and the audio attributes end in results or an Exception; a file whose tags read takes a small new
// tag in a copy, which must then read back with it (requireTitleReadsBack).
void readAndRewriteFile(const IAudioStreamIo *io, const QByteArray &input, const QString &fileName);

// The first byte of the input as a choice among count cases (0 for an empty input), and the rest.
int choose(QByteArray &input, int count);

} // namespace FuzzSupport
