// Measures the main table with many files: the time from inserting the files through the queue
// until the table view has painted them, and a full scroll from the first page to the last, each
// page painted. The peer in the same run: a plain QTableView over a QStandardItemModel holding the
// same cell texts, filled and painted the same way (each view's deferred layout done before a paint,
// so that both scroll through all their pages).
//
//   bench_tableview FOLDER [--limit 10000] [--threads T]
//
// The files are read beforehand (not measured) through the program's reader threads.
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
#include "app/widgets/AudioFileTableView.h"
#include "coreutil/CoreUtilResources.h"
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
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

double tableBenchMilliseconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Lets the view lay out what it was told (a view sets its scroll range in a deferred layout),
// then paints its visible rows now (offscreen there is no window system to ask for it).
void paintNow(QTableView *view)
{
    QApplication::processEvents();
    view->viewport()->repaint();
}

// Every page from the first to the last, each painted; the time in milliseconds, and the pages.
double scrollThrough(QTableView *view, int *pages)
{
    QElapsedTimer timer;
    timer.start();
    QScrollBar *bar = view->verticalScrollBar();
    *pages = 0;
    for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        bar->setValue(value);
        paintNow(view);
        ++*pages;
    }
    bar->setValue(bar->maximum());
    paintNow(view);
    return tableBenchMilliseconds(timer);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchSetUpApplication();

    BenchArguments arguments;
    if (!benchParseArguments(app.arguments().mid(1), "bench_tableview", 10000, &arguments))
        return 2;
    const QString folder = arguments.folder;
    const int limit = arguments.limit;
    const int threadCount = arguments.threadCount;

    // Read the files (not measured).
    QObject owner;
    const QList<AudioFile *> files = benchReadAudioFiles(benchCorpusAudioFiles(folder, limit), threadCount, &owner);

    AudioFileModelData store;
    OperationQueue queue;
    AudioFileModel model(&store);
    AudioFileProxyModel proxy(&model);
    QObject::connect(&queue, &OperationQueue::changed, &store, [&](Operation *) { store.garbageCollect(&queue); });
    ModifiedSelectionTracker tracker(&proxy, &queue);
    const QList<ModelDataType> columns{ModelDataType(FileAttributeType::FileName), ModelDataType(TagItemType::Title),
                                       ModelDataType(TagItemType::Artist), ModelDataType(TagItemType::Album),
                                       ModelDataType(TagItemType::TrackNumber), ModelDataType(TagItemType::Genre)};
    proxy.setColumns(columns);
    AudioFileTableView view(&queue, &proxy);
    view.resize(1600, 1000);
    view.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    auto *insert = new ModelInsertOperation(AudioFileSelection(&proxy));
    insert->setAudioFiles(files);
    queue.apply(insert);
    paintNow(&view);
    const double ourFirstPaint = tableBenchMilliseconds(timer);
    int ourPages = 0;
    const double ourScroll = scrollThrough(&view, &ourPages);

    // The peer: the same cell texts in a standard item model.
    QStandardItemModel standard(0, columns.size());
    QTableView plain;
    plain.setModel(&standard);
    plain.resize(1600, 1000);
    plain.show();
    QApplication::processEvents();
    QList<QList<QStandardItem *>> rows;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        QList<QStandardItem *> items;
        for (int column = 0; column < columns.size(); ++column)
            items.append(new QStandardItem(proxy.index(row, column).data().toString()));
        rows.append(items);
    }
    timer.restart();
    for (const QList<QStandardItem *> &items : rows)
        standard.appendRow(items);
    paintNow(&plain);
    const double plainFirstPaint = tableBenchMilliseconds(timer);
    int plainPages = 0;
    const double plainScroll = scrollThrough(&plain, &plainPages);

    std::printf("rows: %d\n", proxy.rowCount());
    std::printf("inserted until painted: %.0f ms; plain table over a standard item model: %.0f ms; ratio %.2f\n",
                ourFirstPaint, plainFirstPaint, plainFirstPaint > 0 ? ourFirstPaint / plainFirstPaint : 0.0);
    std::printf("full scroll, every page painted: %.0f ms over %d pages; plain table: %.0f ms over %d pages; "
                "ratio %.2f\n",
                ourScroll, ourPages, plainScroll, plainPages, plainScroll > 0 ? ourScroll / plainScroll : 0.0);
    return 0;
}
