// Measures the planning of a large move with its preview: 5,000 selected files (tags in memory,
// streams never opened) in the main window's table, a two-level pattern over artist and album, the
// targets computed relative to a destination and shown in the file-system preview, as the move
// dialog's preview refresh does. In the same run the peer computes the same paths with plain string
// work (no tag script, no disk probes) into a plain tree, the floor of any planning. Prints best and
// median of --repeat runs for both, and the ratio.
//
//   bench_fileoperationplanning [--repeat 9]
#include "app/dialogs/CopyMoveDialog.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/FileSystemPreviewWidget.h"
#include "app/widgets/FolderPatternEditorWidget.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include "BenchApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int benchFileCount = 5000;
constexpr int benchAlbumCount = 250;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    benchSetUpApplication();
    const QStringList arguments = QCoreApplication::arguments();
    const int repeat = benchRepeatArgument(arguments, 9);

    AppMainWindow *window = AppMainWindow::instance();
    QList<AudioFile *> files;
    for (int i = 0; i < benchFileCount; ++i) {
        const int album = i % benchAlbumCount;
        auto *file = new AudioFile(new FileStream(QStringLiteral("/bench/source/%1/%2.mp3").arg(album).arg(i)));
        auto *tag = new AudioTag;
        tag->setTagValue(TagItemType::Artist, QStringLiteral("Artist %1").arg(album % 50), 0);
        tag->setTagValue(TagItemType::Album, QStringLiteral("Album %1").arg(album), 0);
        file->setTag(tag, AudioTagType::All);
        files.append(file);
    }
    auto *insert = new ModelInsertOperation(AudioFileSelection(window->audioFileModel()));
    insert->setAudioFiles(files);
    window->operationQueue()->apply(insert);
    window->tableView()->selectAll();
    QCoreApplication::processEvents();

    const QString destination = home.filePath(QStringLiteral("destination"));
    CopyMoveDialog dialog(false, window);
    dialog.patternEditor()->setRootPath(destination);
    BasicNamingPattern pattern;
    pattern.levels = {{QStringLiteral("%artist%")}, {QStringLiteral("%album%")}};
    dialog.patternEditor()->setPattern(pattern);
    int planned = 0;
    const BenchFigures planning = benchMeasure(repeat, [&] {
        const QStringList paths = dialog.computeTargetPaths(false).values();
        planned = paths.size();
        dialog.previewWidget()->clearPreview();
        dialog.previewWidget()->setPreview(paths, destination);
    });

    QTreeWidget peer;
    const BenchFigures floor = benchMeasure(repeat, [&] {
        QStringList paths;
        for (const AudioFile *file : qAsConst(files)) {
            const AudioTag *tag = file->tag(AudioTagType::All);
            paths.append(tag->tagStrings(TagItemType::Artist, QString()).value(0) + QLatin1Char('/')
                         + tag->tagStrings(TagItemType::Album, QString()).value(0) + QLatin1Char('/')
                         + file->stream()->name().section(QLatin1Char('/'), -1));
        }
        peer.clear();
        QHash<QString, QTreeWidgetItem *> folders;
        for (const QString &path : qAsConst(paths)) {
            const QString folderPath = path.section(QLatin1Char('/'), 0, 1);
            QTreeWidgetItem *folder = folders.value(folderPath);
            if (!folder) {
                folder = new QTreeWidgetItem(&peer, {folderPath});
                folders.insert(folderPath, folder);
            }
            new QTreeWidgetItem(folder, {path.section(QLatin1Char('/'), 2)});
        }
        peer.sortItems(0, Qt::AscendingOrder);
    });

    std::printf("files %d, planned %d, repeat %d\n", benchFileCount, planned, repeat);
    std::printf("planning + preview:   best %.2f ms, median %.2f ms\n", planning.best, planning.median);
    std::printf("plain paths + tree:   best %.2f ms, median %.2f ms\n", floor.best, floor.median);
    std::printf("ratio (median): %.2f\n", floor.median > 0 ? planning.median / floor.median : 0.0);
    return 0;
}
