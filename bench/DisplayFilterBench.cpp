// Measures the file browser dock's rebuild of its tree over a large collection: 10,000 files in
// 800 albums of 200 artists (tags in memory, no disk files needed), as the store builds the
// browsing tree. In the same run the peer fills a plain QTreeWidget with the same nodes (text,
// icon, path, expanded), which is the floor of any rebuild. Prints best and median of --repeat
// rebuilds for both, and the ratio.
//
//   bench_displayfilter [--repeat 9]
#include "app/mainwindow/DisplayFilterDockWidget.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/BrowsingNode.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include "BenchApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int benchFileCount = 10000;
constexpr int benchAlbumCount = 800;
constexpr int benchArtistCount = 200;

void benchAddPeerItem(QTreeWidgetItem *parent, const BrowsingNode *node)
{
    auto *item = new QTreeWidgetItem;
    item->setData(0, Qt::DisplayRole, node->text());
    item->setData(0, Qt::DecorationRole, node->icon());
    item->setData(0, Qt::UserRole, node->path());
    parent->addChild(item);
    item->setExpanded(true);
    for (const BrowsingNode *child : node->childNodes())
        benchAddPeerItem(item, child);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    benchSetUpApplication();
    const QStringList arguments = QCoreApplication::arguments();
    const int repeat = benchRepeatArgument(arguments, 9);

    AudioFileModelData store;
    QList<AudioFile *> files;
    for (int i = 0; i < benchFileCount; ++i) {
        const int albumIndex = i % benchAlbumCount;
        // Streams that are never opened: the tree needs only the tags.
        auto *file = new AudioFile(new FileStream(QStringLiteral("/bench/%1/%2.mp3").arg(albumIndex).arg(i)));
        auto *tag = new AudioTag;
        tag->setTagValue(TagItemType::Album, QStringLiteral("Album %1").arg(albumIndex), 0);
        tag->setTagValue(TagItemType::Artist, QStringLiteral("Artist %1").arg(albumIndex % benchArtistCount), 0);
        tag->setTagValue(TagItemType::Title, QStringLiteral("Track %1").arg(i), 0);
        file->setTag(tag, AudioTagType::All);
        files.append(file);
    }
    store.insert(files);

    DisplayFilterDockWidget dock;
    dock.addToFilterTree(&store);
    dock.updateTree();
    dock.setPath({AudioFileModelData::pathPrefix});
    int items = 0;
    for (QTreeWidgetItemIterator it(dock.treeWidget()); *it; ++it)
        ++items;

    const BenchFigures rebuild = benchMeasure(repeat, [&] { dock.updateTree(); });
    QTreeWidget peer;
    const BenchFigures fill = benchMeasure(repeat, [&] {
        peer.clear();
        for (const BrowsingNode *node : store.rootNodes())
            benchAddPeerItem(peer.invisibleRootItem(), node);
    });

    std::printf("files %d, albums %d, tree entries %d, repeat %d\n", benchFileCount, benchAlbumCount, items, repeat);
    std::printf("updateTree:          best %.2f ms, median %.2f ms\n", rebuild.best, rebuild.median);
    std::printf("QTreeWidget filling: best %.2f ms, median %.2f ms\n", fill.best, fill.median);
    std::printf("ratio (median): %.2f\n", fill.median > 0 ? rebuild.median / fill.median : 0.0);
    return 0;
}
