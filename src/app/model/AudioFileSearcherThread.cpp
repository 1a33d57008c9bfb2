/*
 * Lists several folders on a worker thread and gathers the files in one path list. run first makes
 * a child progress for each folder, then lists the folders in order, each listing reporting to its
 * own child. A slot copies the text of the reporting child to the combined progress. The path list
 * has no lock, so it is handed out only while the thread is not running.
 */
#include "app/model/AudioFileSearcherThread.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"


#include <memory>

AudioFileSearcherThread::AudioFileSearcherThread(const QStringList &folders, bool recursive, QObject *parent)
    : ProgressThread(parent), _folders(folders), _recursive(recursive)
{
}

AudioFileSearcherThread::~AudioFileSearcherThread() = default;

QStringList AudioFileSearcherThread::foundPaths() const
{
    if (isRunning())
        return {};
    return _foundPaths;
}

void AudioFileSearcherThread::run()
{
    CombinedProgressObject *combined = progressObject();
    const QString text = UiString(0x67a71f83_msg).toString(true);
    QList<ProgressObject *> children;
    for (int i = 0; i < _folders.size(); ++i) {
        auto child = std::make_unique<CombinedProgressObject>();
        child->setText(text);
        connect(child.get(), &ProgressObject::progressUpdated, this, &AudioFileSearcherThread::onProgressUpdated);
        combined->addChildProgress(child.get(), 1.0, true);
        // Not taken (canceled before the start): nothing to search.
        if (child->parent() != combined)
            return;
        // The combined progress is now the parent and deletes the child; up to here the unique_ptr
        // frees it on the early return.
        children.append(child.release());
    }

    for (int i = 0; i < _folders.size(); ++i) {
        if (combined->isCanceled())
            break;
        try {
            // A throw skips the append, so paths from earlier folders stay.
            _foundPaths += FileSystem::entryList_E(_folders.at(i), AudioFile::supportedFileNameFilters(), QDir::Files,
                                                   QDir::NoSort, _recursive, true, children.at(i));
        } catch (const Exception &) {
            // Logged by the listing; the other folders are still searched.
        }
    }
    // No partial result after a cancel: the paths of folders already listed go too.
    if (combined->isCanceled())
        _foundPaths.clear();
    // Also reached without folders, when both loops do nothing.
    combined->finish();
}

void AudioFileSearcherThread::onProgressUpdated()
{
    const auto *progress = qobject_cast<const ProgressObject *>(sender());
    if (!progress)
        return;
    const QString text = progress->text();
    CombinedProgressObject *combined = progressObject();
    // setText emits the update when the text changed, under the object's lock.
    combined->setText(text);
}
