// Measures the audio file table with a large collection loaded, as the main window builds it: the
// file store under the table model under the sorting proxy, a table view (offscreen) over the
// proxy, the operation queue whose changes let the store release unreferenced files, and the
// modified-file tracker whose reports set the modified highlight.
//
//   bench_tablemodel FOLDER [--limit N] [--repeat 5] [--threads 6]
//
// 1. One title edit of one file through the queue: the time until the view's model reports the
//    changed cell (dataChanged), and the time of the whole step (store update, tree rebuild,
//    garbage collection, tracker and highlight), best and median of --repeat edits.
// 2. Sorting by the title column, ascending and descending: the proxy's sort, and in the same run
//    the peer: the toolkit's sort proxy (ExtSortFilterProxyModel, the proxy's base) over the same
//    model with the same sort role and locale-aware comparison, which asks the model and the
//    collator on every comparison. Prints both and the ratio, and checks the two orders agree.
// 3. The title edits again while the table is sorted by title, so that the proxy moves the row.
//
// The files are read beforehand with --threads reader threads (tags only). Make a corpus with
// bench/make-corpus (with --seconds 0.5, 50,000 files take about 1.5 GB).
#include "app/AppResources.h"
#include "app/main/QuaveroApp.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "coreutil/CoreUtilResources.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtSortFilterProxyModel.h"
#include "guiutil/GuiUtilResources.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"
#include "tagutil/TagUtilResources.h"

#include "BenchApp.h"
#include "BenchCorpus.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QSet>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Reads the files' tags on worker threads and hands the files to the GUI thread.
QList<AudioFile *> readFiles(const QStringList &paths, int threadCount, int *failures)
{
    std::vector<AudioFile *> files(size_t(paths.size()), nullptr);
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    QThread *guiThread = QThread::currentThread();
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < paths.size(); i = next++) {
                auto *file = new AudioFile(new FileStream(paths.at(i)));
                try {
                    file->readTag_E(AudioTagType::All, true);
                } catch (const Exception &) {
                    ++failed;
                }
                file->moveToThread(guiThread);
                files[size_t(i)] = file;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    *failures = failed;
    return QList<AudioFile *>(files.begin(), files.end());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double best(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double milliseconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchSetUpApplication();

    QStringList arguments = app.arguments().mid(1);
    int limit = 0;
    int repeat = 5;
    int threadCount = 6;
    QString folder;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--limit") && i + 1 < arguments.size())
            limit = arguments.at(++i).toInt();
        else if (argument == QLatin1String("--repeat") && i + 1 < arguments.size())
            repeat = std::max(1, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--threads") && i + 1 < arguments.size())
            threadCount = std::max(1, arguments.at(++i).toInt());
        else
            folder = argument;
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: bench_tablemodel FOLDER [--limit N] [--repeat 5] [--threads 6]\n");
        return 2;
    }

    const QStringList paths = benchCorpusAudioFiles(folder, limit);
    QElapsedTimer timer;
    timer.start();
    int failures = 0;
    const QList<AudioFile *> files = readFiles(paths, threadCount, &failures);
    std::printf("files: %d (%d without tags: their tags failed to read), read in %.0f ms with %d threads\n", int(files.size()), failures,
                milliseconds(timer), threadCount);
    if (files.isEmpty())
        return 1;

    AudioFileModelData store;
    OperationQueue queue;
    AudioFileModel model(&store);
    AudioFileProxyModel proxy(&model);
    QObject::connect(&queue, &OperationQueue::changed, &store, [&](Operation *) { store.garbageCollect(&queue); });
    ModifiedSelectionTracker tracker(&proxy, &queue);
    QObject::connect(&tracker, &ModifiedSelectionTracker::modifiedSelectionChanged, &proxy, [&] {
        proxy.setHighlight(AudioFileHighlightType::Modified, proxy.itemSelection(tracker.modifiedSelection()));
    });
    const ModelDataType title(TagItemType::Title);
    proxy.setColumns({title, ModelDataType(TagItemType::Artist), ModelDataType(TagItemType::Album),
                      ModelDataType(TagItemType::Genre), ModelDataType(FileAttributeType::FileName),
                      ModelDataType(FileAttributeType::FolderName)});
    QTableView view;
    view.setModel(&proxy);
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();

    timer.restart();
    auto *insert = new ModelInsertOperation(AudioFileSelection(&proxy));
    insert->setAudioFiles(files);
    queue.apply(insert);
    QApplication::processEvents();
    std::printf("rows: %d, inserted through the queue in %.0f ms\n", proxy.rowCount(), milliseconds(timer));

    // 1. Title edits of files spread over the table, each through the queue.
    QElapsedTimer editTimer;
    bool reached = false;
    double reachedAt = 0;
    QObject::connect(&proxy, &QAbstractItemModel::dataChanged, &proxy, [&] {
        if (!reached) {
            reached = true;
            reachedAt = milliseconds(editTimer);
        }
    });
    int editCount = 0;
    auto measureEdits = [&](const char *what) {
        std::vector<double> untilDataChanged;
        std::vector<double> wholeStep;
        const QList<AudioFile *> rows = proxy.rows();
        const AudioFile *file = nullptr;
        QString value;
        for (int round = 0; round < repeat; ++round) {
            file = rows.at(int((qint64(round) * 7919 + rows.size() / 2) % rows.size()));
            value = QStringLiteral("Edited title %1").arg(editCount++);
            auto *edit = new ModelUpdateOperation(AudioFileSelection(&proxy));
            AudioTag *tag = edit->newAudioTag(file);
            tag->removeTagItems(TagItemType::Title);
            tag->setTagValue(TagItemType::Title, value, 0);
            reached = false;
            editTimer.start();
            queue.apply(edit);
            wholeStep.push_back(milliseconds(editTimer));
            untilDataChanged.push_back(reached ? reachedAt : -1);
            QApplication::processEvents();
        }
        const int lastRow = proxy.rows().indexOf(const_cast<AudioFile *>(file));
        if (proxy.index(lastRow, 0).data().toString() != value) {
            std::printf("edit: the table does not show the edited title\n");
            return false;
        }
        std::printf("title edit through the queue%s, until the view's dataChanged: best %.2f ms, median %.2f ms\n",
                    what, best(untilDataChanged), median(untilDataChanged));
        std::printf("title edit through the queue%s, whole step (store, tree, garbage collection, tracker, "
                    "highlight): best %.2f ms, median %.2f ms\n",
                    what, best(wholeStep), median(wholeStep));
        return true;
    };
    if (!measureEdits(""))
        return 1;

    // 2. Sorting by the title column, against the toolkit's sort proxy with the same comparison
    //    that asks the model and compares the texts locale-aware on every comparison.
    ExtSortFilterProxyModel peer;
    peer.setSourceModel(&model);
    peer.setSortRole(Qt::UserRole + 1);
    peer.setSortLocaleAware(true);
    peer.setDynamicSortFilter(false);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < repeat; ++round) {
        const Qt::SortOrder order = round % 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
        timer.restart();
        proxy.sort(0, order);
        ours.push_back(milliseconds(timer));
        timer.restart();
        peer.sort(0, order);
        theirs.push_back(milliseconds(timer));
        QApplication::processEvents();
    }
    for (int row = 0; row < std::min(proxy.rowCount(), 1000); ++row) {
        if (proxy.index(row, 0).data(Qt::UserRole + 1) != peer.index(row, 0).data(Qt::UserRole + 1)) {
            std::printf("sort: the orders differ at row %d\n", row);
            return 1;
        }
    }
    std::printf("sort by title: best %.0f ms, median %.0f ms; toolkit's proxy: best %.0f ms, median %.0f ms; "
                "ratio %.2f\n",
                best(ours), median(ours), best(theirs), median(theirs), best(ours) / std::max(best(theirs), 1e-9));
    // 3. The same edits while the table is sorted by the edited column: the proxy moves the row.
    proxy.sort(0, Qt::AscendingOrder);
    if (!measureEdits(" (sorted by title)"))
        return 1;
    return 0;
}
