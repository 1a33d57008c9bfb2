#include "app/model/AudioFileBrowsingNode.h"

AudioFileBrowsingNode::AudioFileBrowsingNode(const QString &name, const QString &text, const QIcon &icon,
                                             QObject *parent)
    : BrowsingNode(name, text, icon, parent)
{
}

AudioFileBrowsingNode::~AudioFileBrowsingNode() = default;

void AudioFileBrowsingNode::addAudioFiles(const QList<const AudioFile *> &files)
{
    for (const AudioFile *file : files)
        _audioFiles.insert(file);
}
