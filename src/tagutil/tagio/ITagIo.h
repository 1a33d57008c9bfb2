#pragma once

#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QList>

class AudioTag;
class AudioTaggingOptions;
class IoStream;
class QObject;
class TagInfo;

// A tag format reader-writer: finds a tag of its format in a byte stream, decodes it into an
// AudioTag and encodes an AudioTag back into the bytes of its format. Formats never open files and
// never decide where a tag goes: the container code positions the stream and moves the bytes.
// Implementations are stateless singletons (a static instance()) shared by every thread.
class ITagIo
{
public:
    // The kind of tag the format reads and writes.
    virtual AudioTagType tagType() const = 0;
    // Whether a newly written tag of the format goes before the audio data (only ID3v2 does).
    virtual bool isPrepended() const = 0;
    // With atStart the tag that begins at the stream position, otherwise the tag that ends right
    // before it: a new TagInfo (child of parent) describing it, or null when there is none. Sets at
    // least the tag type, the raw bytes, offset, size, body offset, body size and the prepended
    // flag (= atStart). May leave the position anywhere; may throw on malformed data.
    virtual TagInfo *locateTag_E(IoStream *stream, bool atStart, QObject *parent) const = 0;
    // Like locateTag_E, for callers that only ask where the tag lies: the raw bytes may be left out,
    // so that a tag of megabytes (a large cover) is not read for its extent.
    virtual TagInfo *locateTagExtent_E(IoStream *stream, bool atStart, QObject *parent) const
    {
        return locateTag_E(stream, atStart, parent);
    }
    // Decodes the tag whose reader begins at the stream position into a new AudioTag, a child of
    // parent. The tag takes tagInfo over only when reading succeeds; on an exception the caller
    // still owns it. Null options stand for AudioTaggingOptions::defaultOptions().
    virtual AudioTag *readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *options,
                                QObject *parent) const = 0;
    // Writes the complete encoded tag at the stream position and leaves the position behind it.
    // The bytes must be found again by locateTag_E(stream, isPrepended(), ...).
    virtual void writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const = 0;
    // The tag item types the format can store, in a fixed order.
    virtual QList<TagItemType> supportedTags() const = 0;

protected:
    // The singletons are never deleted through the interface.
    ~ITagIo() = default;
};
