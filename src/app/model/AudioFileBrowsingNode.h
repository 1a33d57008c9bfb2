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
    void setAudioFiles(const QSet<const AudioFile *> &files);
    // Unites the files into the node's set.
    void addAudioFiles(const QList<const AudioFile *> &files);
    void addAudioFile(const AudioFile *file);
    void removeAudioFile(const AudioFile *file);
    // Counts the changes of the file set, so that a holder of an earlier copy knows whether it
    // still has the node's files without comparing them.
    quint64 revision() const { return _revision; }

private:
    QSet<const AudioFile *> _audioFiles;
    quint64 _revision = 0;
};
