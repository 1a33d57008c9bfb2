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
//
//   bench_loading FOLDER --window [--edits 100]
//
// What a user waits for in the real main window with its docks (tag editor, file browser behind
// it, album cover; run under Xvfb, or offscreen when there is no display): the folder added with
// its subfolders as the "add folder" command does it (search, reading, insertion) until the window
// is painted, then a sort by the artist column until repainted, then the first selection change
// (from all files to one) until repainted, then title edits through the table's own editor, each
// from its commit until what it changed is painted (as the event loop paints: the invalidated
// areas only) and until the whole window is repainted besides, with the paint events per kind of
// widget that the edits caused, and the peak memory. The corpus the figures in
// the history were taken on: make-corpus DIR 50000 --seconds 0.2 --per-folder 10 --formats
// mp3,flac (50,000 small files in 5,000 folders).
#include "app/AppResources.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/DisplayFilterDockWidget.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileSearcherThread.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/TagEditorWidget.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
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
#include "tagutil/TagItemType.h"
#include "tagutil/TagUtilResources.h"

#include "BenchApp.h"
#include "BenchCorpus.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

double windowBenchMilliseconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Lets the window handle what is queued (the docks follow the selection queued) and paint what
// that invalidated, as the event loop does: only the widgets and areas that changed.
void paintPending()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// What is queued, then the whole window painted with every visible dock.
void paintWindow(AppMainWindow *window)
{
    paintPending();
    window->repaint();
}

// Counts the paint events of each kind of widget while armed, named by class and by the dock or
// view it sits in: what an edit repaints besides its row.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (armed && event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QRegion &region = static_cast<QPaintEvent *>(event)->region();
            Entry &entry = _entries[placeOf(static_cast<QWidget *>(watched))];
            ++entry.count;
            for (const QRect &rect : region)
                entry.pixels += qint64(rect.width()) * rect.height();
            if (qEnvironmentVariableIsSet("BENCH_RECTS") && !static_cast<QWidget *>(watched)->parentWidget()) {
                for (const QRect &rect : region)
                    std::printf("rect %d,%d %dx%d\n", rect.x(), rect.y(), rect.width(), rect.height());
            }
        }
        return false;
    }

    void print(int edits) const
    {
        QList<QPair<qint64, QByteArray>> byPixels;
        for (auto it = _entries.cbegin(); it != _entries.cend(); ++it)
            byPixels.append({it.value().pixels, it.key()});
        std::sort(byPixels.begin(), byPixels.end(), std::greater<>());
        std::printf("painted per edit (paint events, pixels):\n");
        for (const auto &entry : byPixels) {
            const Entry &counts = _entries.value(entry.second);
            std::printf("  %6.1f %9.0f  %s\n", double(counts.count) / edits, double(counts.pixels) / edits,
                        entry.second.constData());
        }
    }

    bool armed = false;

private:
    struct Entry
    {
        qint64 count = 0;
        qint64 pixels = 0;
    };

    static QByteArray placeOf(const QWidget *widget)
    {
        QByteArray name = widget->metaObject()->className();
        for (const QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
            if (qobject_cast<const QDockWidget *>(above) || qobject_cast<const QAbstractItemView *>(above)
                || !above->parentWidget()) {
                name += QByteArray(" in ") + above->metaObject()->className();
                break;
            }
        }
        return name;
    }

    QMap<QByteArray, Entry> _entries;
};

int columnOf(IAudioFileModel *model, const ModelDataType &type)
{
    return int(model->columns().indexOf(type));
}

struct EditTimes
{
    // From the commit until what it invalidated is painted, as the event loop paints it.
    double painted = -1;
    // Until the whole window is painted again on top of that.
    double wholeWindow = -1;
};

// One title edit through the table's own editor, or no times when no editor opened.
EditTimes editTitle(AppMainWindow *window, int row, int column, const QString &text, PaintCounter *counter)
{
    AudioFileTableView *view = window->tableView();
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    paintWindow(window);
    if (!view->edit(index, QAbstractItemView::EditKeyPressed, nullptr))
        return {};
    QPointer<TagEditorWidget> editor = qobject_cast<TagEditorWidget *>(view->indexWidget(index));
    auto *line = editor ? editor->findChild<QLineEdit *>() : nullptr;
    if (!line)
        return {};
    line->setText(text);
    paintPending();
    EditTimes times;
    QElapsedTimer timer;
    timer.start();
    counter->armed = true;
    emit editor->editingFinished(editor);
    // The delegate commits and closes the editor from the event loop.
    while (editor)
        QApplication::processEvents();
    paintPending();
    times.painted = windowBenchMilliseconds(timer);
    counter->armed = false;
    window->repaint();
    times.wholeWindow = windowBenchMilliseconds(timer);
    return times;
}

// The median, the slowest and the mean of the last ten of times taken in a row.
void printEditFigures(const char *what, const QList<double> &times)
{
    QList<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double lastTen = 0;
    const int tail = std::min(10, int(times.size()));
    for (int i = times.size() - tail; i < times.size(); ++i)
        lastTen += times.at(i) / tail;
    std::printf("edit committed until %s: first %.1f ms; over %d edits in a row: median %.1f ms, max %.1f ms, "
                "mean of the last ten %.1f ms\n",
                what, times.first(), int(times.size()), sorted.at(sorted.size() / 2), sorted.last(), lastTen);
}

int runWindowBench(const QString &folder, int edits)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication::setQuitOnLastWindowClosed(false);
    TagEditorWidgetEventFilter::instance()->setEnabled(true);
    Settings::setBoolValue(QuaveroApp::showAutoTaggerHintSetting, false);
    ModalUtil::setQuestionHook([](QWidget *, const QString &, unsigned int, const QString &,
                                  QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        return QMessageBox::Yes;
    });
    AppMainWindow *window = AppMainWindow::instance();
    window->resize(1600, 1000);
    window->show();
    paintWindow(window);
    IAudioFileModel *model = window->audioFileModel();

    benchResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    AudioFileHandler::addAudioFilesInFolders({folder}, true);
    paintWindow(window);
    const double loadSeconds = timer.nsecsElapsed() / 1e9;
    const qint64 loadPeak = benchPeakMemoryKiB();
    std::printf("rows: %d, browser entries: %d\n", model->itemModel()->rowCount(),
                window->displayFilterDockWidget()->treeWidget()->topLevelItemCount());
    std::printf("loaded and painted in %.2f s, peak memory %.0f MiB\n", loadSeconds, loadPeak / 1024.0);

    timer.restart();
    window->tableView()->sortByColumn(columnOf(model, ModelDataType(TagItemType::Artist)), Qt::AscendingOrder);
    paintWindow(window);
    std::printf("sorted by artist until repainted: %.0f ms\n", windowBenchMilliseconds(timer));

    const int titleColumn = columnOf(model, ModelDataType(TagItemType::Title));
    const int rows = model->itemModel()->rowCount();
    // After the load every file is selected: the first change lets the docks go of all of them.
    if (rows > 0) {
        timer.restart();
        window->tableView()->setCurrentIndex(model->itemModel()->index(rows / 2, titleColumn));
        paintWindow(window);
        std::printf("first selection change after the load until repainted: %.0f ms\n",
                    windowBenchMilliseconds(timer));
    }
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    QList<double> painted;
    QList<double> wholeWindow;
    for (int i = 0; i < edits && rows > 0; ++i) {
        const EditTimes times = editTitle(window, int((qint64(i) * 7919) % rows), titleColumn,
                                          QStringLiteral("Edited title %1").arg(i), &counter);
        if (times.painted < 0) {
            std::printf("edit %d: no editor opened\n", i);
            return 1;
        }
        painted.append(times.painted);
        wholeWindow.append(times.wholeWindow);
    }
    qApp->removeEventFilter(&counter);
    if (!painted.isEmpty()) {
        printEditFigures("what it changed is painted", painted);
        printEditFigures("the whole window is repainted", wholeWindow);
        counter.print(painted.size());
    }
    std::printf("peak memory over the whole run %.0f MiB\n", benchPeakMemoryKiB() / 1024.0);

    // The folder search alone, as the first step of the load ran it (the folders now cached).
    QObject owner;
    auto *searcher = new AudioFileSearcherThread({folder}, true, &owner);
    timer.restart();
    searcher->start();
    searcher->wait();
    std::printf("folder search alone: %.2f s for %d paths\n", timer.nsecsElapsed() / 1e9,
                int(searcher->foundPaths().size()));
    window->hide();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchSetUpApplication();

    QStringList rest = app.arguments().mid(1);
    if (rest.removeAll(QStringLiteral("--window")) > 0) {
        int edits = 100;
        const int at = rest.indexOf(QStringLiteral("--edits"));
        if (at >= 0 && at + 1 < rest.size()) {
            edits = std::max(0, rest.at(at + 1).toInt());
            rest.erase(rest.begin() + at, rest.begin() + at + 2);
        }
        if (rest.size() != 1) {
            std::fprintf(stderr, "usage: bench_loading FOLDER --window [--edits 100]\n");
            return 2;
        }
        return runWindowBench(rest.first(), edits);
    }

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
    // Each reader counts the files it finished in its progress object (its one child), a step a
    // frame; after the cancel it ends the file in hand and counts no more.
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
