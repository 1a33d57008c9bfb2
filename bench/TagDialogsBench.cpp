// Measures the dialogs over a large selection: the file and tag information dialog built over
// every file, against the same fifteen values of every file computed as the table computes its
// cells; and the multi tag editor dialog with its first page loaded, against the editors of that
// category loaded alone, as the tag editor dock does. Each with its peak memory.
//
//   bench_tagdialogs FOLDER [--limit 5000] [--threads T]
//
// The files are read beforehand (not measured) through the program's reader threads.
#include "app/dialogs/FileInfoDialog.h"
#include "app/dialogs/MultiTagEditorDialog.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataProvider.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "tagutil/AudioFile.h"
#include "tagutil/TagItemCategory.h"
#include "tagutil/TagItemType.h"

#include "BenchApp.h"
#include "BenchCorpus.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

struct TagDialogsBenchFigure
{
    double milliseconds = 0;
    qint64 peakKiB = -1; // above the resident memory before; -1 when not measurable
};

TagDialogsBenchFigure tagDialogsBenchMeasure(const std::function<void()> &work)
{
    const bool peakKnown = benchResetPeakMemory();
    const qint64 before = benchResidentMemoryKiB();
    QElapsedTimer timer;
    timer.start();
    work();
    TagDialogsBenchFigure figure;
    figure.milliseconds = timer.nsecsElapsed() / 1e6;
    const qint64 peak = benchPeakMemoryKiB();
    if (peakKnown && peak >= 0 && before >= 0)
        figure.peakKiB = peak - before;
    return figure;
}

void tagDialogsBenchPrint(const char *what, const TagDialogsBenchFigure &ours, const char *peer,
                          const TagDialogsBenchFigure &theirs)
{
    std::printf("%s: %.0f ms, peak memory +%lld KiB; %s: %.0f ms, peak memory +%lld KiB; ratio %.2f\n", what,
                ours.milliseconds, static_cast<long long>(ours.peakKiB), peer, theirs.milliseconds,
                static_cast<long long>(theirs.peakKiB),
                theirs.milliseconds > 0 ? ours.milliseconds / theirs.milliseconds : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchSetUpApplication();

    BenchArguments arguments;
    if (!benchParseArguments(app.arguments().mid(1), "bench_tagdialogs", 5000, &arguments))
        return 2;
    const QStringList paths = benchCorpusAudioFiles(arguments.folder, arguments.limit);

    // The readers read the audio attributes with the tags, as the program loads files.
    QObject owner;
    const QList<AudioFile *> files = benchReadAudioFiles(paths, arguments.threadCount, &owner);

    AudioFileModelData store;
    OperationQueue queue;
    AudioFileModel model(&store);
    AudioFileProxyModel proxy(&model);
    auto *insert = new ModelInsertOperation(AudioFileSelection(&proxy));
    insert->setAudioFiles(files);
    queue.apply(insert);
    AudioFileSelection selection(&proxy);
    for (const AudioFile *file : files)
        selection.unite(file, ModelDataType(TagItemType::Title));
    std::printf("files: %d\n", int(files.size()));

    // The peers first, so that neither side profits from what the other left in the caches.
    const TagDialogsBenchFigure cells = tagDialogsBenchMeasure([&] {
        for (const AudioFile *file : files) {
            for (const ModelDataType &type : FileInfoDialog::fileInfoDataTypes())
                ModelDataProvider::data(file, type, Qt::DisplayRole);
        }
    });
    const TagDialogsBenchFigure info = tagDialogsBenchMeasure([&] { FileInfoDialog dialog(selection); });
    tagDialogsBenchPrint("file information dialog", info, "the same 15 values of every file as table cells", cells);

    const TagDialogsBenchFigure editors = tagDialogsBenchMeasure([&] {
        MultiTagEditorWidget widget;
        widget.addCategory(TagItemCategory::BasicTags);
        widget.setSelection(TagItemCategory::BasicTags, selection);
    });
    const TagDialogsBenchFigure multi =
        tagDialogsBenchMeasure([&] { MultiTagEditorDialog dialog(selection, &queue); });
    tagDialogsBenchPrint("multi tag editor dialog, first page", multi, "the basic tag editors alone", editors);
    return 0;
}
