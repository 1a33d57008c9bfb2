// Measures loading a large collection as the program does: the paths to read (supported suffixes,
// one per disk file, sorted), dealt over reader threads sharing one folder-cover cache, the files
// handed to the GUI thread and inserted into the model chain (file store, table model, sorting
// proxy, operation queue, modified-file tracker) as one operation.
//
//   bench_loading FOLDER [--limit N] [--threads T]
//
// Prints the seconds until the rows are in the model and the peak resident memory; then loads
// again, cancels after a quarter of that time, and prints how long the readers took to stop and
// how many files a reader finished after the cancel besides the one in hand (the aim: none).
// T defaults to QThread::idealThreadCount(). Make a corpus with bench/make-corpus.
#include "app/AppResources.h"
#include "app/model/AudioFileDealer.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/AudioFileReaderThread.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/CoreUtilResources.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/GuiUtilResources.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/FolderArtworkCache.h"
#include "tagutil/TagUtilResources.h"

#include "BenchApp.h"
#include "BenchCorpus.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchSetUpApplication();

    BenchArguments arguments;
    if (!benchParseArguments(app.arguments().mid(1), "bench_loading", 0, &arguments))
        return 2;
    const QString folder = arguments.folder;
    const int limit = arguments.limit;
    const int threadCount = arguments.threadCount;

    AudioFileModelData store;
    OperationQueue queue;
    AudioFileModel model(&store);
    AudioFileProxyModel proxy(&model);
    QObject::connect(&queue, &OperationQueue::changed, &store, [&](Operation *) { store.garbageCollect(&queue); });
    ModifiedSelectionTracker tracker(&proxy, &queue);

    benchResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const QStringList paths = AudioFileDealer::pathsToRead(benchCorpusAudioFiles(folder, limit), {});
    QObject owner;
    const QList<AudioFileReaderThread *> readers = benchStartReaders(paths, threadCount, &owner);
    QList<AudioFile *> files;
    for (AudioFileReaderThread *reader : readers) {
        reader->wait();
        files.append(reader->takeAudioFiles(&owner));
    }
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    auto *insert = new ModelInsertOperation(AudioFileSelection(&proxy));
    insert->setAudioFiles(files);
    queue.apply(insert);
    QApplication::processEvents();
    const double loadSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("paths: %d, files read: %d, rows: %d, threads: %d\n", int(paths.size()), int(files.size()),
                proxy.rowCount(), int(readers.size()));
    std::printf("read in %.2f s, in the model after %.2f s, peak memory %.0f MiB\n", readSeconds, loadSeconds,
                benchPeakMemoryKiB() / 1024.0);

    // A second load, canceled after a quarter of the first one's reading time.
    QObject cancelOwner;
    const QList<AudioFileReaderThread *> canceled = benchStartReaders(paths, threadCount, &cancelOwner);
    QThread::msleep(static_cast<unsigned long>(std::max(1.0, readSeconds * 250)));
    // Each reader counts the files it finished in its progress object (its one child); after the
    // cancel it ends the file in hand and counts no more.
    auto finishedFiles = [](AudioFileReaderThread *reader) {
        auto *files = static_cast<LinearProgressObject *>(reader->progressObject()->childProgress(0));
        return files ? files->currentValue() : 0;
    };
    QList<int> atCancel;
    QElapsedTimer stopTimer;
    stopTimer.start();
    for (AudioFileReaderThread *reader : canceled) {
        atCancel.append(finishedFiles(reader));
        reader->progressObject()->cancel();
    }
    for (AudioFileReaderThread *reader : canceled)
        reader->wait();
    const double stopMilliseconds = stopTimer.nsecsElapsed() / 1e6;
    int mostCounted = 0;
    for (int i = 0; i < canceled.size(); ++i)
        mostCounted = std::max(mostCounted, finishedFiles(canceled.at(i)) - atCancel.at(i));
    const double fileMilliseconds = paths.isEmpty() ? 0 : readSeconds * 1000 * readers.size() / paths.size();
    std::printf("cancel: every reader stopped within %.1f ms (one file takes a reader %.2f ms on average); "
                "most files a reader counted after the cancel: %d\n",
                stopMilliseconds, fileMilliseconds, mostCounted);
    return 0;
}
