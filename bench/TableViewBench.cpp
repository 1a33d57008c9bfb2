// The main table with many files, side by side with a plain QTableView over a QStandardItemModel
// holding the same texts: the time from inserting the files until the first paint of the table,
// and a full scroll from the top to the bottom, page by page, each page painted.
//
//     bench_tableview [COUNT]      (COUNT files, default 10000; offscreen by default)
#include "app/AppResources.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/OperationQueue.h"
#include "app/script/TsVariable.h"
#include "app/widgets/AudioFileTableView.h"
#include "coreutil/CoreUtilResources.h"
#include "coreutil/FileStream.h"
#include "coreutil/Settings.h"
#include "guiutil/GuiUtilResources.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagUtilResources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextStream>

#include <cstdio>

namespace {

// Counts the paints of a viewport.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Until the view has painted once more.
void waitForPaint(QAbstractItemView *view, PaintCounter *counter)
{
    const int before = counter->paints;
    view->viewport()->repaint();
    for (int i = 0; i < 100 && counter->paints == before; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (counter->paints == before)
        std::fprintf(stderr, "no paint (view visible: %d)\n", int(view->isVisible()));
}

// Page by page from the top to the bottom, each page painted; in milliseconds.
qint64 scrollThrough(QAbstractItemView *view, PaintCounter *counter)
{
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(0);
    waitForPaint(view, counter);
    QElapsedTimer timer;
    timer.start();
    while (bar->value() < bar->maximum()) {
        const int before = bar->value();
        bar->setValue(before + qMax(1, bar->pageStep()));
        view->viewport()->repaint();
        if (bar->value() == before)
            break;
    }
    return timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    CoreUtilResources::registerResources();
    GuiUtilResources::registerResources();
    TagUtilResources::registerResources();
    AppResources::registerResources();
    Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));

    QList<ModelDataType> columns;
    const QString key = QStringLiteral("appMainWindow/columns/column");
    for (int i = 0; i < Settings::count(key); ++i)
        columns.append(TsVariable::modelDataTypeForName(Settings::stringValue(key, i)));

    // The files exist in memory only: their tags are set as if they had been read.
    QList<AudioFile *> files;
    for (int i = 0; i < count; ++i) {
        auto *file = new AudioFile(new FileStream(QStringLiteral("/bench/album-%1/track-%2.mp3").arg(i / 12).arg(i)));
        auto *tag = new AudioTag;
        tag->setTagValue(TagItemType::Title, QStringLiteral("Title of track %1").arg(i), 0);
        tag->setTagValue(TagItemType::Artist, QStringLiteral("Artist %1").arg(i / 120), 0);
        tag->setTagValue(TagItemType::Album, QStringLiteral("Album %1").arg(i / 12), 0);
        tag->setTagValue(TagItemType::TrackNumber, i % 12 + 1, 0);
        tag->setTagValue(TagItemType::Genre, QStringLiteral("Genre %1").arg(i % 7), 0);
        file->setTag(tag, AudioTagType::All);
        files.append(file);
    }

    AudioFileModelData store;
    AudioFileModel model(&store);
    AudioFileProxyModel proxy(&model);
    OperationQueue queue;
    proxy.setColumns(columns);
    AudioFileTableView view(&queue, &proxy);
    view.resize(1600, 1000);
    view.show();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    waitForPaint(&view, &counter);

    QElapsedTimer timer;
    timer.start();
    auto *operation = new ModelInsertOperation(AudioFileSelection(&proxy));
    operation->setAudioFiles(files);
    queue.apply(operation);
    waitForPaint(&view, &counter);
    const qint64 ownInsert = timer.elapsed();
    const qint64 ownScroll = scrollThrough(&view, &counter);

    // The peer: the same texts in a standard item model.
    QStandardItemModel standard(count, columns.size());
    timer.restart();
    QTableView plain;
    plain.resize(1600, 1000);
    plain.show();
    PaintCounter plainCounter;
    plain.viewport()->installEventFilter(&plainCounter);
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < columns.size(); ++column)
            standard.setItem(row, column, new QStandardItem(proxy.index(row, column).data().toString()));
    }
    timer.restart();
    plain.setModel(&standard);
    waitForPaint(&plain, &plainCounter);
    const qint64 peerInsert = timer.elapsed();
    const qint64 peerScroll = scrollThrough(&plain, &plainCounter);

    std::printf("files %d, columns %d\n", count, int(columns.size()));
    std::printf("insert until first paint: table %lld ms, QStandardItemModel %lld ms, ratio %.2f\n",
                static_cast<long long>(ownInsert), static_cast<long long>(peerInsert),
                peerInsert > 0 ? double(ownInsert) / double(peerInsert) : 0.0);
    std::printf("full scroll: table %lld ms, QStandardItemModel %lld ms, ratio %.2f\n",
                static_cast<long long>(ownScroll), static_cast<long long>(peerScroll),
                peerScroll > 0 ? double(ownScroll) / double(peerScroll) : 0.0);
    return 0;
}
