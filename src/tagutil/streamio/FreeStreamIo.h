#pragma once

#include "tagutil/streamio/IAudioStreamIo.h"

class FreeStreamTagManager;
class ITagIo;
class MemoryStream;

// The reader-writer of free streams: raw audio data (MPEG audio, Monkey's Audio, MusePack, WavPack,
// OptimFROG, TAK, True Audio, raw AAC) with ID3v2 and APE tags before it and ID3v2, APE, Lyrics3
// and ID3v1 tags after it. It also handles such tags around a container's own data, which other
// programs put there. The tags are found and moved by a FreeStreamTagManager and coded by the tag
// formats; the audio properties come from the stream type's codec probe, handed the bytes between
// the tags. Stateless: one instance serves every thread.
class FreeStreamIo : public IAudioStreamIo
{
public:
    static FreeStreamIo *instance();

    // The order of the tags before the audio (ID3v2, APE) and after it (ID3v2, APE, Lyrics3,
    // ID3v1), first to last in the stream.
    static const QList<AudioTagType> &prependedTagOrder();
    static const QList<AudioTagType> &appendedTagOrder();

    // Every free-stream tag of the types, in stream order. Never throws: a tag that fails to read is
    // left out (its exception was logged).
    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const noexcept override;
    // The tags as readTags_E reads them, and the probe's result for the bytes between them, from one
    // search for the tags. The tags are read whatever the measuring does.
    TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                   const AudioTaggingOptions *options, QObject *parent,
                                                   const ICodecIo *codec) const override;
    // Writes the tag as each requested free-stream type (all four when types is empty) in place.
    // A null tag throws: removal goes through deleteTags_E.
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    // Removes every free-stream tag of the types (all when types is empty).
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    // Writes the tag as each of writeTypes and removes every tag of removeTypes (an empty list
    // does nothing here) in one pass over the stream's tags: they are located once, and when any
    // step fails every step before it is taken back, so the stream is left as it was. A null tag
    // with write types throws.
    // With the stream's codec (null for a container's surrounding tags and for raw AAC), a save is
    // refused where an ID3v2 tag's size, alone or together with its last frame's, reaches into the
    // audio, and where raw AAC's first frame does not follow the tags in front of it (see
    // FreeStreamTagManager::checkAudioBoundsKnown_E), and where the bytes behind the audio would
    // change while a block of the audio runs past its end, a stream cut short (see
    // FreeStreamTagManager::checkAudioEndWhole_E).
    void updateTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &writeTypes,
                      const QList<AudioTagType> &removeTypes, const AudioTaggingOptions *options,
                      const ICodecIo *codec = nullptr) const;
    // Whether the stream holds any free-stream tag, readable or not: one look for the tags, none
    // read. Saving a container asks this before it keeps and removes the tags around it.
    bool hasTags_E(IoStream *stream) const;
    // The probe's result for the bytes between the tags before and after the audio; requires a probe.
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    // Free streams have no tag format of their own.
    QList<TagItemType> supportedTags() const override;

private:
    FreeStreamIo() = default;
};

// Writes the tag in one format at its place in the manager's chain: over the first tag of that
// format on its side of the audio (removing further ones), else inserted where the side's order puts
// it; a tag of the format on the other side goes. The tag is written into scratch first, an open
// memory stream whose content it replaces, so that the formats of one save share one.
void writeFreeStreamTag_E(FreeStreamTagManager *manager, const AudioTag *tag, const ITagIo *tagIo,
                          const AudioTaggingOptions *options, MemoryStream *scratch);
