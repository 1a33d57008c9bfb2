#pragma once

#include "tagutil/streamio/IAudioStreamIo.h"

#include <QString>

// Stands in the stream type table for a container reader-writer that this build does not have yet:
// every operation throws "not supported yet" naming the file and the missing reader-writer, so a
// file of that kind fails clearly instead of seeming to work. StreamIoRegistry hands these out.
class PendingStreamIo : public IAudioStreamIo
{
public:
    explicit PendingStreamIo(const QString &className);

    QString className() const { return _className; }

    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const override;
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    QList<TagItemType> supportedTags() const override;

    // The exception every operation throws for the stream.
    [[noreturn]] static void throwNotSupported_E(const IoStream *stream, const QString &className);

private:
    QString _className;
};
