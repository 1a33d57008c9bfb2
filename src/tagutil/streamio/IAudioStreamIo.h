#pragma once

#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QList>

#include <functional>

class AudioTag;
class AudioTaggingOptions;
class ICodecIo;
class IoStream;
class QObject;

// The reader and writer of one container kind: finds and decodes the tags of a stream, writes and
// removes them in place, measures the audio and names the tag item types its tag format holds.
// Implementations are stateless singletons (a static instance()) that serve every thread at once;
// everything a call works on comes in through its arguments. AudioStream is their only caller: it
// opens the stream before a call and closes the device afterwards.
class IAudioStreamIo
{
public:
    // The tags of the requested types (every type the container knows when types is empty), each a
    // child of parent and carrying a TagInfo whose tag type says what it is. An empty list means the
    // stream is of this kind and holds no such tag. Throws when the stream is not of this kind or
    // is damaged. Null options stand for AudioTaggingOptions::defaultOptions().
    virtual QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                         const AudioTaggingOptions *options, QObject *parent) const = 0;
    // Writes the tag in place as each requested type; a null tag removes those types. The stream is
    // open for reading and writing and stands at 0. Throws on any failure.
    virtual void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                             const AudioTaggingOptions *options) const = 0;
    // Removes the tags of the requested types in place.
    virtual void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                              const AudioTaggingOptions *options) const = 0;
    // The audio properties; the stream is open for reading, at 0 for a free stream and, for a
    // container, at the end of the tags other programs put in front of its data (0 without such
    // tags). codec is the stream type's probe (null for containers, which read their own headers). A result that is not valid, or an
    // exception, makes the caller try the next reader-writer.
    virtual AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const = 0;
    // What readTagsAndAudioAttributes_E read: the tags, and whether it measured the audio too (its
    // result then stands in attributes, valid or not).
    struct TagsAndAttributes
    {
        QList<AudioTag *> tags;
        AudioAttributes attributes;
        bool measured = false;
    };
    // readTags_E for a caller that wants the audio properties of the same stream too (a load):
    // a reader-writer whose two reads share their work (one box tree, one search for the tags)
    // measures the audio in the same pass, as readAudioAttributes_E would from the same position;
    // its failure to do so leaves the tags read and is logged. The default only reads the tags.
    virtual TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                           const AudioTaggingOptions *options, QObject *parent,
                                                           const ICodecIo *codec) const
    {
        (void)codec;
        TagsAndAttributes result;
        result.tags = readTags_E(stream, types, options, parent);
        return result;
    }
    // The tag item types the container's own tag format can store.
    virtual QList<TagItemType> supportedTags() const = 0;

protected:
    // The singletons are never deleted through the interface.
    ~IAudioStreamIo() = default;

    // What a readTagsAndAudioAttributes_E that shares its read gives: the tags read, and the audio
    // properties that measure takes from the same read. A measurement that fails (logged where it
    // was raised, or here when memory ran out) leaves the tags read.
    static TagsAndAttributes withMeasuredAttributes(IoStream *stream, QList<AudioTag *> tags,
                                                    const std::function<AudioAttributes()> &measure);
};
