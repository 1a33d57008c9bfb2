// Measures one run of the insert text tool over 5,000 selected title cells (tags in memory,
// streams never opened): a number sequence inserted at the end of every title, applied through the
// queue as one step and undone again between runs. In the same run the peer writes the same
// values straight into an update operation and applies it, the floor of any such edit. Prints best
// and median of --repeat runs for both, and the ratio.
//
//   bench_textprocessing [--repeat 9]
#include "app/dialogs/TextProcessingDialog.h"
#include "app/dialogs/WhatToInsertGroupBox.h"
#include "app/dialogs/WhereToInsertGroupBox.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include "BenchApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int benchCellCount = 5000;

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
    IAudioFileModel *model = window->audioFileModel();
    QList<AudioFile *> files;
    for (int i = 0; i < benchCellCount; ++i) {
        auto *file = new AudioFile(new FileStream(QStringLiteral("/bench/source/%1.mp3").arg(i)));
        auto *tag = new AudioTag;
        tag->setTagValue(TagItemType::Title, QStringLiteral("Title %1").arg(i), 0);
        file->setTag(tag, AudioTagType::All);
        files.append(file);
    }
    auto *insert = new ModelInsertOperation(AudioFileSelection(model));
    insert->setAudioFiles(files);
    window->operationQueue()->apply(insert);
    QAbstractItemModel *itemModel = model->itemModel();
    const int titleColumn = model->columns().indexOf(ModelDataType(TagItemType::Title));
    window->tableView()->selectionModel()->select(
        QItemSelection(itemModel->index(0, titleColumn), itemModel->index(benchCellCount - 1, titleColumn)),
        QItemSelectionModel::ClearAndSelect);
    QCoreApplication::processEvents();

    TextProcessingDialog dialog(TextProcessingDialog::InsertText, window->selection(), window->operationQueue(),
                                window);
    dialog.whatToInsertGroupBox()->numberSequenceButton()->click();
    dialog.whereToInsertGroupBox()->endButton()->click();
    const auto undo = [&] { window->operationQueue()->undo(); };
    const BenchFigures tool = benchMeasure(repeat, [&] { dialog.accept(); }, undo);

    const BenchFigures floor = benchMeasure(
        repeat,
        [&] {
            auto *operation = new ModelUpdateOperation(window->selection());
            for (int row = 0; row < benchCellCount; ++row) {
                const AudioFile *file = model->audioFile(itemModel->index(row, titleColumn));
                AudioTag *tag = operation->newAudioTag(file);
                const QString title = tag->tagStrings(TagItemType::Title, QString()).value(0);
                tag->setTagValues(TagItemType::Title,
                                  {title + QString::number(row + 1).rightJustified(2, QLatin1Char('0'))}, false);
            }
            window->operationQueue()->apply(operation);
        },
        undo);

    std::printf("cells %d, repeat %d\n", benchCellCount, repeat);
    std::printf("insert text tool:      best %.2f ms, median %.2f ms\n", tool.best, tool.median);
    std::printf("direct update:         best %.2f ms, median %.2f ms\n", floor.best, floor.median);
    std::printf("ratio (median): %.2f\n", floor.median > 0 ? tool.median / floor.median : 0.0);
    return 0;
}
