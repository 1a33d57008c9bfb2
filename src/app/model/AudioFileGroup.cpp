/*
 * Holds a finished group of files as plain values, and splits a list into such groups through a
 * temporary index.
 */
#include "app/model/AudioFileGroup.h"

#include "app/model/AudioFileGroupIndex.h"

AudioFileGroup::AudioFileGroup(const QList<const AudioFile *> &files, int type, const QString &artist,
                               const QString &album, QObject *parent)
    : QObject(parent), _audioFiles(files), _type(type), _artist(artist), _album(album)
{
}

QList<AudioFileGroup *> AudioFileGroup::createFromAudioFiles(const QList<const AudioFile *> &files, QObject *parent)
{
    AudioFileGroupIndex index;
    index.insertOrUpdate(files);
    // The groups hold copies and outlive the index.
    return index.groups(parent);
}
