#pragma once

#include "tagutil/WrittenTagType.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class AudioTag;
class AudioTaggingOptions;
class IoStream;
class ITagIo;

namespace TestSupport {

// The tag of the format that begins at position (atStart) or ends right before it, located and
// read as the free-stream code does: seek, locate, seek to the body, read. Null when the locator
// finds none. The tag owns its TagInfo; a TagInfo whose read throws stays with the stream.
std::unique_ptr<AudioTag> readTagAt_E(const ITagIo *format, IoStream *stream, qint64 position, bool atStart = false);

// The bytes the format writes for the tag into an empty memory stream with the given name (the
// audio file's path, against which linked covers resolve). Fails hard when the writer does not
// leave the stream at the end of what it wrote.
QByteArray writtenTag_E(const ITagIo *format, const AudioTag &tag, const AudioTaggingOptions *options = nullptr,
                        const QString &name = QString());

// What a save does with each free-stream tag type, as "S" save or "R" remove, in the order
// ID3v2, APE, ID3v1 (Lyrics3 is always removed).
QList<WrittenTagType> freeStreamWrittenTypes(const QString &plan);

} // namespace TestSupport
