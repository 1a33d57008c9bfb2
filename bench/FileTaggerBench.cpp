// The file name tagger over 500 files in 50 album folders (the most the tools menu lets it open
// for): the automatic split through the identification stages, once per dialog; and one keystroke
// in the character field, which splits every name again and refills the preview table. Prints
// milliseconds, best and median of --repeat runs.
//
//   QT_QPA_PLATFORM=offscreen bench_filetagger [--repeat 5]
#include "BenchApp.h"
#include "BenchIdentification.h"

#include "app/dialogs/FileTaggerDialog.h"
#include "tagutil/AudioFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void printTimes(const char *what, QList<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("%s: best %.1f ms, median %.1f ms\n", what, milliseconds.first(),
                milliseconds.at(milliseconds.size() / 2));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    benchSetUpApplication();
    const QStringList arguments = app.arguments();
    const int repeat = benchRepeatArgument(arguments, 5);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    BenchAlbumCollection collection;
    collection.folderCount = 50;
    collection.filesPerFolder = 10;
    collection.album = [](int folder) { return QStringLiteral("Harbour Lights Vol. %1").arg(folder); };
    collection.title = [](int track) { return QStringLiteral("Salt and Signal part %1").arg(track); };
    QObject owner;
    const QList<AudioFile *> made = benchMakeAlbumCollection(dir.path(), collection, &owner);
    const QList<const AudioFile *> files(made.cbegin(), made.cend());

    QList<double> automatic;
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<QStringList> parts = FileTaggerDialog::automaticSplit(files);
        automatic.append(double(timer.nsecsElapsed()) / 1e6);
        if (parts.size() != files.size())
            return 1;
    }
    std::printf("%d files\n", int(files.size()));
    printTimes("automatic split", automatic);

    FileTaggerDialog dialog(files, nullptr);
    dialog.splitRadioButton(FileTaggerDialog::SplitByCharacters)->click();
    QLineEdit *edit = dialog.splitLineEdit(FileTaggerDialog::SplitByCharacters);
    QList<double> keystrokes;
    for (int run = 0; run < repeat; ++run) {
        // Alternating texts, so that every keystroke changes the split.
        const QString text = run % 2 == 0 ? QStringLiteral("- ") : QStringLiteral("-");
        QElapsedTimer timer;
        timer.start();
        edit->setText(text);
        keystrokes.append(double(timer.nsecsElapsed()) / 1e6);
    }
    printTimes("one keystroke (split and preview table)", keystrokes);
    std::printf("preview: %d rows, %d columns\n", dialog.previewTable()->rowCount(),
                dialog.previewTable()->columnCount());
    return 0;
}
