// Measures the file-system preview's rebuild over a large copy or move: 10,000 target paths in 500
// album folders of 100 artist folders. In the same run the peer fills a plain QTreeWidget with the
// same folder and file items (text and icon, sorted, the folders opened), the floor of any
// rebuild. Prints best and median of --repeat rebuilds for both, and the ratio.
//
//   bench_filesystempreview [--repeat 9]
#include "app/widgets/FileSystemPreviewWidget.h"
#include "guiutil/IconProvider.h"

#include "BenchApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int benchPathCount = 10000;
constexpr int benchAlbumCount = 500;
constexpr int benchArtistCount = 100;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    benchSetUpApplication();
    const QStringList arguments = QCoreApplication::arguments();
    const int repeat = benchRepeatArgument(arguments, 9);

    QStringList paths;
    for (int i = 0; i < benchPathCount; ++i) {
        const int album = i % benchAlbumCount;
        paths.append(QStringLiteral("Artist %1/Album %2/%3 - Track.mp3").arg(album % benchArtistCount).arg(album).arg(i));
    }
    const QString root = QStringLiteral("/bench/destination");

    FileSystemPreviewWidget preview;
    // Each run is a new preview: the same paths below another root, so nothing is kept.
    int run = 0;
    const BenchFigures rebuild = benchMeasure(repeat, [&] {
        preview.setPreview(paths, root + QString::number(run++));
    });
    int items = 0;
    for (QTreeWidgetItemIterator it(&preview); *it; ++it)
        ++items;

    const QIcon folderIcon = IconProvider::icon("folder");
    const QIcon fileIcon = IconProvider::icon("audioFile");
    QTreeWidget peer;
    const BenchFigures fill = benchMeasure(repeat, [&] {
        peer.clear();
        auto *top = new QTreeWidgetItem;
        top->setText(0, root);
        top->setIcon(0, folderIcon);
        QHash<QString, QTreeWidgetItem *> folders;
        for (const QString &path : qAsConst(paths)) {
            const int slash = path.lastIndexOf(QLatin1Char('/'));
            const QString folderPath = path.left(slash);
            QTreeWidgetItem *folder = folders.value(folderPath);
            if (!folder) {
                const QString artistPath = folderPath.section(QLatin1Char('/'), 0, 0);
                QTreeWidgetItem *artist = folders.value(artistPath);
                if (!artist) {
                    artist = new QTreeWidgetItem(top, {artistPath});
                    artist->setIcon(0, folderIcon);
                    folders.insert(artistPath, artist);
                }
                folder = new QTreeWidgetItem(artist, {folderPath.section(QLatin1Char('/'), 1)});
                folder->setIcon(0, folderIcon);
                folders.insert(folderPath, folder);
            }
            auto *file = new QTreeWidgetItem(folder, {path.mid(slash + 1)});
            file->setIcon(0, fileIcon);
        }
        peer.addTopLevelItem(top);
        peer.sortItems(0, Qt::AscendingOrder);
        top->setExpanded(true);
        for (int i = 0; i < top->childCount(); ++i)
            top->child(i)->setExpanded(true);
    });

    std::printf("paths %d, folders %d, tree items %d, repeat %d\n", benchPathCount, benchAlbumCount, items, repeat);
    std::printf("setPreview:          best %.2f ms, median %.2f ms\n", rebuild.best, rebuild.median);
    std::printf("QTreeWidget filling: best %.2f ms, median %.2f ms\n", fill.best, fill.median);
    std::printf("ratio (median): %.2f\n", fill.median > 0 ? rebuild.median / fill.median : 0.0);
    return 0;
}
