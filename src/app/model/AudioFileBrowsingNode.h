#pragma once

#include "app/model/BrowsingNode.h"

#include <QSet>

class AudioFile;

// A node of the file store's browsing tree: the files under it, which it does not own.
class AudioFileBrowsingNode : public BrowsingNode
{
    Q_OBJECT

public:
    AudioFileBrowsingNode(const QString &name, const QString &text, const QIcon &icon, QObject *parent = nullptr);
    ~AudioFileBrowsingNode() override;

    const QSet<const AudioFile *> &audioFiles() const { return _audioFiles; }
    void setAudioFiles(const QSet<const AudioFile *> &files) { _audioFiles = files; }
    // Unites the files into the node's set.
    void addAudioFiles(const QList<const AudioFile *> &files);
    void addAudioFile(const AudioFile *file) { _audioFiles.insert(file); }
    void removeAudioFile(const AudioFile *file) { _audioFiles.remove(file); }

private:
    QSet<const AudioFile *> _audioFiles;
};
