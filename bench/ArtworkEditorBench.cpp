// Measures the album cover editor over large selections: setSelection (which builds every
// position's state) plus updateGui, over 2,000 files sharing one cover of about 500 KB and over
// 2,000 files with covers of their own; and a resize of one 3,000 x 3,000 cover shared by 200
// files. The peers do the least the same work needs: reading every file's cover bytes and
// comparing them with the first, and scaling and encoding the cover once. Prints best and median
// of --repeat runs, the ratios, and the peak memory of the process.
//
//   bench_artworkeditor [--repeat 5]
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/ArtworkResizeDialog.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "coreutil/FileStream.h"
#include "guiutil/CodedImage.h"
#include "guiutil/ExtSpinBox.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"

#include "BenchApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// getrusage gives the high-water mark of the whole process, which Linux counts in KiB. The mark
// does not fall when memory is freed, so a figure read in a later run still includes the peak of
// the earlier ones.
long benchPeakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Noise compresses badly: a PNG of side x side noise pixels.
CodedImage benchNoiseCover(int side, quint32 seed)
{
    // The seed fixes the pixels, so a given side and seed make the same cover in each run of the
    // program.
    QRandomGenerator random(seed);
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        // The or sets the top byte to 0xff, as Format_RGB32 expects, and leaves 24 random bits per
        // pixel. A side of 410 thus holds 410 x 410 x 3 = 504,300 bytes of noise, which is where
        // the shared cover's size of about 500 KB comes from.
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return CodedImage(image, QStringLiteral("PNG"), -1);
}

// Files with never opened streams whose tags hold the covers given.
std::vector<std::unique_ptr<AudioFile>> benchFiles(int count, const std::function<CodedImage(int)> &cover)
{
    std::vector<std::unique_ptr<AudioFile>> files;
    // cover is called once per file with the file's index, so the caller decides whether the files
    // share one image or get their own.
    for (int i = 0; i < count; ++i) {
        auto file = std::make_unique<AudioFile>(new FileStream(QStringLiteral("/bench/%1.mp3").arg(i)));
        auto *tag = new AudioTag;
        tag->appendTagItem(new ArtworkTagItem(cover(i)));
        file->setTag(tag, AudioTagType::All);
        files.push_back(std::move(file));
    }
    return files;
}

// The selection is built from raw pointers while the vector keeps ownership, so files must outlive
// the selection and an editor that shows it.
AudioFileSelection benchSelection(const std::vector<std::unique_ptr<AudioFile>> &files)
{
    AudioFileSelection selection;
    for (const auto &file : files)
        selection.unite(file.get(), ModelDataType(TagItemType::Artwork));
    return selection;
}

// Times the editor and the peer over the same files. files must not be empty, because the peer
// takes the first file's cover unchecked, and repeat must be at least 1, because benchMeasure
// reads the first of its times.
void benchSelectionRun(const char *name, const std::vector<std::unique_ptr<AudioFile>> &files, int repeat)
{
    const AudioFileSelection selection = benchSelection(files);
    // Made outside the timed part and used again by each run, so the cost of building the widget
    // is not in the figures.
    std::unique_ptr<TagEditorWidget> editor(TagEditorWidget::create(TagItemType::Artwork, TagEditorType::DockPanel, nullptr));
    const long before = benchPeakKib();
    const BenchFigures editorFigures = benchMeasure(repeat, [&] {
        editor->setSelection(selection);
        static_cast<ArtworkTagEditorWidget *>(editor.get())->updateGui();
    });
    // Read before the peer runs, so that the peer's own memory cannot raise the editor's figure.
    const long after = benchPeakKib();
    int equal = 0;
    const BenchFigures peerFigures = benchMeasure(repeat, [&] {
        // The lambda runs repeat times. Without this reset, 2,000 equal covers would be counted as
        // 10,000 after five runs. The first file is compared with itself too, so distinct covers
        // still give 1.
        equal = 0;
        const QByteArray first = static_cast<const ArtworkTagItem *>(
                                     files.front()->tag(AudioTagType::All)->tagItems(TagItemType::Artwork).first())
                                     ->image()
                                     .data();
        for (const auto &file : files) {
            const auto *cover = static_cast<const ArtworkTagItem *>(
                file->tag(AudioTagType::All)->tagItems(TagItemType::Artwork).first());
            if (cover->image().data() == first)
                ++equal;
        }
    });
    std::printf("%s: %zu files, %d share the first cover\n", name, files.size(), equal);
    std::printf("  setSelection + updateGui: best %.2f ms, median %.2f ms\n", editorFigures.best, editorFigures.median);
    std::printf("  peer (read and compare):  best %.2f ms, median %.2f ms, ratio (median) %.1f\n", peerFigures.best,
                peerFigures.median, peerFigures.median > 0 ? editorFigures.median / peerFigures.median : 0.0);
    std::printf("  peak memory %ld KiB before, %ld KiB after\n", before, after);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    benchSetUpApplication();
    const QStringList arguments = QCoreApplication::arguments();
    const int repeat = benchRepeatArgument(arguments, 5);

    {
        // The block ends the life of these files before the next set is built, so the sets are not
        // in memory together.
        const CodedImage shared = benchNoiseCover(410, 1);
        std::printf("shared cover: %d bytes\n", shared.data().size());
        const auto files = benchFiles(2000, [&shared](int) { return shared; });
        benchSelectionRun("one shared cover", files, repeat);
    }
    {
        // The seeds run from 2 to 2001, so no two files use the same one, and seed 1 stays with
        // the shared cover.
        const auto files = benchFiles(2000, [](int i) { return benchNoiseCover(48, quint32(i + 2)); });
        benchSelectionRun("distinct covers", files, repeat);
    }
    {
        QImage big(3000, 3000, QImage::Format_RGB32);
        big.fill(Qt::darkBlue);
        const CodedImage cover(big, QStringLiteral("JPEG"), 90);
        const auto files = benchFiles(200, [&cover](int) { return cover; });
        const AudioFileSelection selection = benchSelection(files);
        // The dialog works on the editor, so each run builds a new one and loads the selection
        // again. That set-up is part of the editor's time, while the peer has none.
        const BenchFigures resize = benchMeasure(repeat, [&] {
            std::unique_ptr<TagEditorWidget> editor(
                TagEditorWidget::create(TagItemType::Artwork, TagEditorType::AllItems, nullptr));
            editor->setSelection(selection);
            ArtworkResizeDialog dialog(static_cast<ArtworkTagEditorWidget *>(editor.get()));
            // Only the width is entered here; the height in the printed line relies on the dialog
            // deriving it from the square cover.
            dialog.widthSpinBox()->setValue(1500);
            // accept is called directly, without exec, so no event loop waits for a user.
            dialog.accept();
        });
        const BenchFigures peer = benchMeasure(repeat, [&] {
            // The new image goes into a copy, so each run scales the full 3,000 pixel cover again.
            // The peer scales once whatever the number of files: a ratio near 1 means the editor
            // does too, while work repeated per file would push it towards 200.
            CodedImage result = cover;
            result.setImage(cover.image().scaled(1500, 1500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        });
        std::printf("resize of one 3000 x 3000 cover shared by %zu files to 1500 x 1500:\n", files.size());
        std::printf("  editor: best %.2f ms, median %.2f ms\n", resize.best, resize.median);
        std::printf("  peer (scale and encode once): best %.2f ms, median %.2f ms, ratio (median) %.2f\n", peer.best,
                    peer.median, peer.median > 0 ? resize.median / peer.median : 0.0);
    }
    std::printf("peak memory %ld KiB\n", benchPeakKib());
    return 0;
}
