/*
 * Keeps a node's set of file pointers and raises the revision on every changing call, even one
 * that leaves the set as it was: an equal revision proves equal files, a higher one does not prove
 * different files.
 */
#include "app/model/AudioFileBrowsingNode.h"

AudioFileBrowsingNode::AudioFileBrowsingNode(const QString &name, const QString &text, const QIcon &icon,
                                             QObject *parent)
    : BrowsingNode(name, text, icon, parent)
{
}

AudioFileBrowsingNode::~AudioFileBrowsingNode() = default;

void AudioFileBrowsingNode::setAudioFiles(const QSet<const AudioFile *> &files)
{
    _audioFiles = files;
    ++_revision;
}

void AudioFileBrowsingNode::addAudioFile(const AudioFile *file)
{
    _audioFiles.insert(file);
    ++_revision;
}

void AudioFileBrowsingNode::removeAudioFile(const AudioFile *file)
{
    _audioFiles.remove(file);
    ++_revision;
}

void AudioFileBrowsingNode::addAudioFiles(const QList<const AudioFile *> &files)
{
    // One step for the whole list, even an empty one.
    ++_revision;
    for (const AudioFile *file : files)
        _audioFiles.insert(file);
}
