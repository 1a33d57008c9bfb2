// Measures the dialogs over a large selection: the file and tag information dialog built over
// every file (its audio attributes read for the first time), against a plain loop that reads the
// same attributes of a second copy of the files; and the multi tag editor dialog with its first
// page loaded, against the editors of that category loaded alone, as the tag editor dock does.
// Each with its peak memory.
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
#include "app/model/ModelInsertOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "coreutil/Exception.h"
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

    // Two copies of every file: the dialog and its peer each read the attributes for the first time.
    QObject owner;
    const QList<AudioFile *> files = benchReadAudioFiles(paths, arguments.threadCount, &owner);
    const QList<AudioFile *> peerFiles = benchReadAudioFiles(paths, arguments.threadCount, &owner);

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

    const TagDialogsBenchFigure info = tagDialogsBenchMeasure([&] { FileInfoDialog dialog(selection); });
    const TagDialogsBenchFigure attributes = tagDialogsBenchMeasure([&] {
        for (const AudioFile *file : peerFiles) {
            try {
                file->attributes_E();
            } catch (const Exception &) {
            }
        }
    });
    tagDialogsBenchPrint("file information dialog", info, "reading the attributes alone", attributes);

    const TagDialogsBenchFigure multi =
        tagDialogsBenchMeasure([&] { MultiTagEditorDialog dialog(selection, &queue); });
    const TagDialogsBenchFigure editors = tagDialogsBenchMeasure([&] {
        MultiTagEditorWidget widget;
        widget.addCategory(TagItemCategory::BasicTags);
        widget.setSelection(TagItemCategory::BasicTags, selection);
    });
    tagDialogsBenchPrint("multi tag editor dialog, first page", multi, "the basic tag editors alone", editors);
    return 0;
}
