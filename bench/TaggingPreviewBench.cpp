// Measures the tagging preview's refill (updateGui) of 500 files x 20 tag columns: every cell asks
// the operation whether it changes and which items it shows, and the table reuses its items. The
// peer in the same run: a plain QTableWidget of the same size whose existing items get the same
// display texts and backgrounds, then its columns sized to their contents: the table work alone.
//
//   bench_taggingpreview [--files 500] [--repeat 20]
//
// The files are made in memory (tags only, nothing on disk): 12 basic tags each, and an operation
// that changes eight more fields of every file and the titles of every second one. Prints the
// first fill, the best and median refill in milliseconds, and whether a refill made new items.
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/widgets/TaggingPreviewTableWidget.h"
#include "app/widgets/TaggingPreviewWidget.h"
#include "coreutil/FileStream.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/LayoutUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include "BenchApp.h"

#include <QApplication>
#include <QBrush>
#include <QElapsedTimer>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double previewBenchMilliseconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

double previewBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int previewBenchOption(const QStringList &arguments, const QString &name, int fallback)
{
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Every item of the table, to tell whether a refill replaced any.
std::vector<const QTableWidgetItem *> previewBenchItems(const QTableWidget *table)
{
    std::vector<const QTableWidgetItem *> items;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
            items.push_back(table->item(row, column));
    }
    return items;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchSetUpApplication();
    const QStringList arguments = QCoreApplication::arguments();
    const int fileCount = std::max(1, previewBenchOption(arguments, QStringLiteral("--files"), 500));
    const int repeat = std::max(1, previewBenchOption(arguments, QStringLiteral("--repeat"), 20));

    const QList<TagItemType> basic = TagItem::byCategory(TagItemCategory::BasicTags);
    const QList<TagItemType> changedTypes = {TagItemType::Composer,  TagItemType::Conductor, TagItemType::Lyricist,
                                             TagItemType::Comment,   TagItemType::Mood,      TagItemType::Copyright,
                                             TagItemType::Isrc,      TagItemType::ComposerSortName};
    QObject owner;
    QList<AudioFile *> files;
    AudioFileSelection selection;
    for (int i = 0; i < fileCount; ++i) {
        auto *file = new AudioFile(new FileStream(QStringLiteral("/bench/%1/track%2.mp3").arg(i / 10).arg(i)), &owner);
        auto *tag = new AudioTag;
        for (TagItemType type : basic) {
            // Texts where the field takes them, else a number (track, disc, rating), else a year.
            if (tag->setTagValue(type, QStringLiteral("%1 %2").arg(int(type)).arg(i), 0) < 0
                && tag->setTagValue(type, i % 5 + 1, 0) < 0)
                tag->setTagValue(type, QStringLiteral("2001"), 0);
        }
        file->setTag(tag, AudioTagType::All);
        files.append(file);
        selection.unite(file, ModelDataType(TagItemType::Title));
    }
    ModelUpdateOperation operation(selection);
    for (int i = 0; i < fileCount; ++i) {
        AudioTag *tag = operation.newAudioTag(files.at(i));
        for (TagItemType type : changedTypes)
            tag->setTagValue(type, QStringLiteral("new %1").arg(i), 0);
        if (i % 2 == 0)
            tag->setTagValue(TagItemType::Title, QStringLiteral("new title %1").arg(i), 0);
    }

    TaggingPreviewWidget widget;
    QElapsedTimer timer;
    timer.start();
    widget.setOperation(&operation);
    const double firstFill = previewBenchMilliseconds(timer);
    const QTableWidget *table = widget.previewTable()->table();
    const std::vector<const QTableWidgetItem *> before = previewBenchItems(table);

    std::vector<double> refills;
    for (int i = 0; i < repeat; ++i) {
        timer.restart();
        widget.updateGui();
        refills.push_back(previewBenchMilliseconds(timer));
    }
    const bool sameItems = previewBenchItems(table) == before;

    // The peer: the same cells' texts and backgrounds set on the items of a plain table.
    QTableWidget peer(table->rowCount(), table->columnCount());
    std::vector<QString> texts;
    std::vector<bool> highlighted;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 1; column < table->columnCount(); ++column) {
            texts.push_back(table->item(row, column)->text());
            highlighted.push_back(table->item(row, column)->data(Qt::BackgroundRole).isValid());
            peer.setItem(row, column, new QTableWidgetItem());
        }
    }
    const QBrush brush = TaggingPreviewTableWidget::modifiedBrush();
    std::vector<double> peerRefills;
    for (int i = 0; i < repeat; ++i) {
        timer.restart();
        size_t cell = 0;
        for (int row = 0; row < peer.rowCount(); ++row) {
            for (int column = 1; column < peer.columnCount(); ++column, ++cell) {
                QTableWidgetItem *item = peer.item(row, column);
                // Alternating values, so that every round changes every cell as a refill may.
                item->setData(Qt::DisplayRole, i % 2 ? QVariant(texts[cell]) : QVariant());
                item->setData(Qt::BackgroundRole, highlighted[cell] ? QVariant(brush) : QVariant());
            }
        }
        LayoutUtil::resizeColumnsToContents(&peer);
        peerRefills.push_back(previewBenchMilliseconds(timer));
    }

    const double best = *std::min_element(refills.begin(), refills.end());
    const double median = previewBenchMedian(refills);
    const double peerMedian = previewBenchMedian(peerRefills);
    std::printf("tagging preview: %d files x %d tag columns\n", table->rowCount(), table->columnCount() - 1);
    std::printf("first fill (setOperation): %.1f ms\n", firstFill);
    std::printf("refill (updateGui): best %.1f ms, median %.1f ms over %d runs; new items made: %s\n", best, median,
                repeat, sameItems ? "none" : "some");
    std::printf("peer (texts, backgrounds and column sizes of a plain table): median %.1f ms; ratio %.2f\n", peerMedian,
                peerMedian > 0 ? median / peerMedian : 0.0);
    return sameItems ? 0 : 1;
}
