#pragma once

#include "app/wizards/AddToLibraryPreviewData.h"
#include "coreutil/ProgressThread.h"

#include <QList>
#include <QVariant>

#include <utility>

class AudioFile;
class MusicLibrary;
class MusicLibraryProcessingData;

// Plans an add-to-library run and lists what the library's affected folders hold afterwards, by
// the run's mode and the library's duplicate strategy: a run that moves takes the planned files
// away from where they are now. Changes nothing on disk. The files are handed in on the GUI thread: the worker never reads the main
// window's selection.
class AddToLibraryCreatePreviewThread : public ProgressThread
{
    Q_OBJECT

public:
    AddToLibraryCreatePreviewThread(const MusicLibrary *library, const QList<const AudioFile *> &audioFiles,
                                    bool move, QObject *parent = nullptr);

    const MusicLibrary *library() const { return _library; }

    // Both only after the thread has ended with its progress finished. The plan goes to the
    // parent; null when there is none.
    MusicLibraryProcessingData *takeProcessingDataResult(QObject *parent);
    AddToLibraryPreviewData takePreviewDataResult();

    // The paths below the root, relative to it; others are dropped. An empty root keeps all.
    static QStringList relativePaths(const QStringList &paths, const QString &rootPath);

protected:
    void run() override;

private:
    const MusicLibrary *_library;
    const QList<const AudioFile *> _audioFiles;
    const bool _move;
    // The message that refuses the library, whose root folder overlaps another library's; id 0
    // where none does.
    std::pair<quint32, QList<QVariant>> _rootConflict;
    MusicLibraryProcessingData *_processingDataResult = nullptr;
    AddToLibraryPreviewData _previewDataResult;
};
