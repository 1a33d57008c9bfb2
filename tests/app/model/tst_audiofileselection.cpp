// Selections of table cells: uniting, subtracting, the two indexes kept in step, and both walks of
// the iterator.
#include "support/TestMain.h"

#include "app/model/AudioFileSelection.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/TagItemType.h"

#include <QRandomGenerator>
#include <QSet>

#include <memory>
#include <vector>

namespace AudioFileSelectionTests {

// Exercises a selection of table cells, each a pair of an audio file and a data type, through its
// two indexes and its iterator. The helpers flatten a selection into plain cells, by index or by
// walk, and the tests compare these with cells written out by hand. The last test does the same
// with random changes, mirrored in a simple set. The files are created once and shared by the
// tests, while each test builds its own selections. Failed comparisons print a data type as its
// category and type number through the conversion here.
char *toString(const ModelDataType &dataType)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(int(dataType.category())).arg(dataType.type()));
}

namespace {

using Cell = QPair<const AudioFile *, ModelDataType>;

// The cells of a selection as its file index lists them, checked against its data type index: both
// hold the same cells and no key with an empty set.
QSet<Cell> cellsOf(const AudioFileSelection &selection, QString *problem)
{
    QSet<Cell> byFile;
    for (auto it = selection.fileIndex().cbegin(); it != selection.fileIndex().cend(); ++it) {
        // An empty set adds no cell, so the comparison of the two cell sets below could not notice
        // such a key; it needs a check of its own.
        if (it.value().isEmpty())
            *problem = QStringLiteral("a file with no data types");
        for (const ModelDataType &type : it.value())
            byFile.insert({it.key(), type});
    }
    QSet<Cell> byType;
    for (auto it = selection.dataTypeIndex().cbegin(); it != selection.dataTypeIndex().cend(); ++it) {
        if (it.value().isEmpty())
            *problem = QStringLiteral("a data type with no files");
        for (const AudioFile *file : it.value())
            byType.insert({file, it.key()});
    }
    // The text is only ever set here, never cleared, so callers pass an empty string and a later
    // problem replaces an earlier one.
    if (byFile != byType)
        *problem = QStringLiteral("the indexes disagree");
    return byFile;
}

// The cells as the walk file by file visits them; each file and each of its data types once.
QList<Cell> walkByFile(const AudioFileSelection &selection)
{
    // A list rather than a set, so that a cell visited twice stays visible to callers that compare
    // the size.
    QList<Cell> cells;
    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        const AudioFile *file = it.nextAudioFile();
        // Once a file has been taken, the data types offered are those of that file; the loop uses
        // them up before the next file is asked for.
        while (it.hasNextDataType())
            cells.append({file, it.nextDataType()});
    }
    return cells;
}

// Moves the caller's own iterator and leaves it at its end, which lets a test walk on from a reset
// iterator and check afterwards that it is used up.
QList<Cell> walkByDataType(AudioFileSelection::Iterator &it)
{
    QList<Cell> cells;
    while (it.hasNextDataType()) {
        const ModelDataType type = it.nextDataType();
        while (it.hasNextAudioFile())
            cells.append({it.nextAudioFile(), type});
    }
    return cells;
}

QList<Cell> walkByDataType(const AudioFileSelection &selection)
{
    // A named iterator is needed because the other overload takes a non-const reference, which
    // cannot bind to a temporary.
    AudioFileSelection::Iterator it(selection);
    return walkByDataType(it);
}

// Drops order and duplicates, so a comparison through it shows only which cells were met; tests
// that care about repeats compare the list sizes as well.
QSet<Cell> toSet(const QList<Cell> &cells)
{
    return QSet<Cell>(cells.cbegin(), cells.cend());
}

} // namespace

class TestAudioFileSelection : public QObject
{
    Q_OBJECT

private:
    // Owns the files for the life of the test object; selections are given the raw pointers.
    std::vector<std::unique_ptr<AudioFile>> _files;
    // A model is only carried along, never asked: any distinct address serves.
    char _modelPlace = 0;
    // A second address lets the tests see that uniting with or subtracting another selection keeps
    // the receiver's own model.
    char _otherModelPlace = 0;
    // The three come from different enumerations, and their order here is the sorted order that
    // the tests of orders and walks expect.
    const ModelDataType t1 = TagItemType::Title;
    const ModelDataType t2 = FileAttributeType::FileName;
    const ModelDataType t3 = AudioAttributeType::AudioBitrate;

    // The pointer leads to a single char, not to a model: it may be compared but never
    // dereferenced.
    IAudioFileModel *model() { return reinterpret_cast<IAudioFileModel *>(&_modelPlace); }
    IAudioFileModel *otherModel() { return reinterpret_cast<IAudioFileModel *>(&_otherModelPlace); }
    const AudioFile *file(int i) const { return _files.at(i).get(); }

private slots:
    // Qt Test runs this slot once before the tests. It makes six files, from z.mp3 for index 0
    // down to u.mp3 for index 5, so valid indexes are 0 to 5.
    void initTestCase()
    {
        // Files made in reverse name order, so that object identity and name disagree.
        for (int i = 0; i < 6; ++i)
            _files.push_back(std::make_unique<AudioFile>(
                new FileStream(QStringLiteral("/nonexistent/%1.mp3").arg(QChar('z' - i)))));
    }

    void freshSelectionIsEmpty()
    {
        AudioFileSelection selection(model());
        QCOMPARE(selection.model(), model());
        QVERIFY(selection.isEmpty());
        QVERIFY(selection.audioFiles().isEmpty());
        QVERIFY(selection.dataTypes().isEmpty());
        AudioFileSelection::Iterator it(selection);
        QVERIFY(!it.hasNextAudioFile());
        QVERIFY(!it.hasNextDataType());
        QVERIFY(it.dataTypes().isEmpty());
    }

    void uniteCell()
    {
        AudioFileSelection selection(model());
        selection.unite(file(0), t1);
        // The same cell again must change nothing: each index still has one key with one entry.
        selection.unite(file(0), t1);
        QCOMPARE(selection.fileIndex().size(), 1);
        QCOMPARE(selection.fileIndex().value(file(0)), QSet<ModelDataType>{t1});
        QCOMPARE(selection.dataTypeIndex().size(), 1);
        QCOMPARE(selection.dataTypeIndex().value(t1), QSet<const AudioFile *>{file(0)});
        QVERIFY(!selection.isEmpty());
    }

    void uniteCrossProduct()
    {
        AudioFileSelection selection(model());
        // Two files with no data types, or one data type with no files, make no cells, and must
        // not leave a bare key behind either.
        selection.unite({file(0), file(1)}, QList<ModelDataType>());
        selection.unite(QList<const AudioFile *>(), {t1});
        QVERIFY(selection.isEmpty());
        selection.unite({file(0), file(1)}, {t1, t2});
        QString problem;
        // The extra parentheses keep the commas within the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(cellsOf(selection, &problem),
                 (QSet<Cell>{{file(0), t1}, {file(0), t2}, {file(1), t1}, {file(1), t2}}));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void uniteSelection()
    {
        AudioFileSelection other(otherModel());
        other.unite(file(0), t1);
        other.unite(file(1), t2);
        AudioFileSelection empty(model());
        empty.unite(other);
        QCOMPARE(empty.model(), model());
        QString problem;
        QCOMPARE(cellsOf(empty, &problem), cellsOf(other, &problem));

        AudioFileSelection some(model());
        some.unite(file(0), t2);
        // File 0 is on both sides with different data types, so its sets must be merged, not
        // replaced: one cell and two more give three.
        some.unite(other);
        QCOMPARE(some.model(), model());
        QCOMPARE(cellsOf(some, &problem), (QSet<Cell>{{file(0), t1}, {file(0), t2}, {file(1), t2}}));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The other selection is untouched by the change of its shared copy.
        QCOMPARE(cellsOf(other, &problem), (QSet<Cell>{{file(0), t1}, {file(1), t2}}));
        // The selection filled from the other one now grows to three files, while the other must
        // stay at two.
        empty.unite(file(2), t3);
        QCOMPARE(other.audioFiles().size(), 2);
    }

    void subtractFile()
    {
        AudioFileSelection selection(model());
        selection.unite({file(0), file(1)}, {t1});
        selection.unite(file(0), t2);
        selection.subtract(file(0));
        QString problem;
        QCOMPARE(cellsOf(selection, &problem), (QSet<Cell>{{file(1), t1}}));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Only file 0 had t2, so that key must vanish with it; t1 stays because file 1 still has
        // it.
        QCOMPARE(selection.dataTypes(), QList<ModelDataType>{t1});
        // A file that was never selected is subtracted without effect.
        selection.subtract(file(4));
        QCOMPARE(selection.audioFiles(), QList<const AudioFile *>{file(1)});
    }

    void subtractSelection()
    {
        AudioFileSelection selection(model());
        selection.unite(file(0), t1);
        selection.unite(file(0), t2);
        AudioFileSelection other(otherModel());
        other.unite(file(0), t1);
        other.unite(file(3), t3);
        // Only the shared cell (file 0, t1) goes. The cell (file 3, t3) is not in the selection
        // and is passed over.
        selection.subtract(other);
        QCOMPARE(selection.model(), model());
        QString problem;
        QCOMPARE(cellsOf(selection, &problem), (QSet<Cell>{{file(0), t2}}));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(selection.dataTypes(), QList<ModelDataType>{t2});

        AudioFileSelection empty(model());
        empty.subtract(other);
        QVERIFY(empty.isEmpty());
        // Clearing removes the cells but keeps the model.
        selection.clear();
        QVERIFY(selection.isEmpty());
        QCOMPARE(selection.model(), model());
    }

    void orders()
    {
        AudioFileSelection selection(model());
        selection.unite({file(3), file(0), file(5)}, {t3, t2, t1, ModelDataType(TagItemType::Album)});
        QCOMPARE(selection.dataTypes(), (QList<ModelDataType>{TagItemType::Album, t1, t2, t3}));
        const QList<const AudioFile *> files = selection.audioFiles();
        QCOMPARE(files.size(), 3);
        // Files are ordered by address, not by name. std::less gives a total order even for
        // pointers to unrelated objects, which the plain operator does not promise.
        QVERIFY(std::is_sorted(files.cbegin(), files.cend(), std::less<const AudioFile *>()));
    }

    void walks()
    {
        AudioFileSelection selection(model());
        selection.unite(file(0), t1);
        selection.unite(file(0), t2);
        selection.unite(file(1), t1);
        const QList<const AudioFile *> files = selection.audioFiles();

        const QList<Cell> byFile = walkByFile(selection);
        QCOMPARE(byFile.size(), 3);
        QCOMPARE(toSet(byFile), (QSet<Cell>{{file(0), t1}, {file(0), t2}, {file(1), t1}}));
        // Files come in index order, each file's data types together.
        QList<const AudioFile *> fileRuns;
        // Reduces the walk to its runs of equal files: f0, f0, f1 becomes f0, f1. A file whose
        // cells were split up would appear twice and fail the comparison.
        for (const Cell &cell : byFile) {
            if (fileRuns.isEmpty() || fileRuns.last() != cell.first)
                fileRuns.append(cell.first);
        }
        QCOMPARE(fileRuns, files);

        const QList<Cell> byType = walkByDataType(selection);
        QCOMPARE(byType.size(), 3);
        QCOMPARE(toSet(byType), toSet(byFile));
        // Which file comes first under t1 depends on addresses, so only the data type is checked
        // for the first two cells; the third can only be file 0 with t2.
        QCOMPARE(byType.at(0).second, t1);
        QCOMPARE(byType.at(1).second, t1);
        QCOMPARE(byType.at(2), Cell(file(0), t2));

        // Data types alone, and files alone, walk the whole index.
        AudioFileSelection::Iterator it(selection);
        QList<ModelDataType> types;
        while (it.hasNextDataType())
            types.append(it.nextDataType());
        QCOMPARE(types, (QList<ModelDataType>{t1, t2}));
        AudioFileSelection::Iterator fileIt(selection);
        QList<const AudioFile *> walkedFiles;
        while (fileIt.hasNextAudioFile())
            walkedFiles.append(fileIt.nextAudioFile());
        QCOMPARE(walkedFiles, files);
    }

    void iteratorDataTypes()
    {
        AudioFileSelection selection(model());
        selection.unite(file(0), t1);
        selection.unite(file(0), t2);
        selection.unite(file(1), t3);
        AudioFileSelection::Iterator it(selection);
        // Before any step the iterator reports the data types of the whole selection.
        QCOMPARE(it.dataTypes(), (QSet<ModelDataType>{t1, t2, t3}));
        const AudioFile *first = it.nextAudioFile();
        // The first file depends on addresses, so the expected set, {t1, t2} or {t3}, is looked up
        // instead of written out.
        QCOMPARE(it.dataTypes(), selection.fileIndex().value(first));
        it.toFront();
        // Stepping by data type, unlike stepping by file, does not narrow the reported set.
        it.nextDataType();
        QCOMPARE(it.dataTypes(), (QSet<ModelDataType>{t1, t2, t3}));
    }

    void iteratorKeepsItsCells()
    {
        AudioFileSelection selection(model());
        selection.unite({file(0), file(1)}, {t1, t2});
        AudioFileSelection::Iterator it(selection);
        const QList<Cell> before = walkByFile(selection);
        // From here the selection differs from what the iterator was made on; the iterator must
        // still visit the four cells it started with.
        selection.subtract(file(0));
        selection.unite(file(2), t3);
        // Taken before the iterator moves, so the copy stands at the front and can later be walked
        // in the other direction.
        const AudioFileSelection::Iterator copy = it;
        QList<Cell> walked;
        while (it.hasNextAudioFile()) {
            const AudioFile *file = it.nextAudioFile();
            while (it.hasNextDataType())
                walked.append({file, it.nextDataType()});
        }
        QCOMPARE(toSet(walked), toSet(before));
        AudioFileSelection::Iterator again = copy;
        QCOMPARE(toSet(walkByDataType(again)), toSet(before));
    }

    void toFrontStartsAgain()
    {
        AudioFileSelection selection(model());
        selection.unite({file(0), file(1), file(2)}, {t1, t3});
        selection.unite(file(4), t2);
        AudioFileSelection::Iterator it(selection);
        QList<Cell> first;
        while (it.hasNextAudioFile()) {
            const AudioFile *file = it.nextAudioFile();
            while (it.hasNextDataType())
                first.append({file, it.nextDataType()});
        }
        QVERIFY(!it.hasNextAudioFile());
        it.toFront();
        // The first walk went by file; going by data type now shows that the reset also forgets
        // the direction. Three files with two data types and one single cell make 7.
        const QList<Cell> second = walkByDataType(it);
        QCOMPARE(second.size(), 7);
        QCOMPARE(toSet(second), toSet(first));
        QVERIFY(!it.hasNextDataType());
        it.toFront();
        QVERIFY(it.hasNextAudioFile());
        QCOMPARE(it.nextAudioFile(), selection.audioFiles().first());
    }

    void randomChangesKeepTheIndexesInStep()
    {
        const QList<ModelDataType> types = {t1, t2, t3, TagItemType::Album, AudioAttributeType::AudioIsLossy};
        // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
        QRandomGenerator random(4711);
        for (int round = 0; round < 40; ++round) {
            AudioFileSelection selection(model());
            // The reference result: a plain set of cells that receives every change made to the
            // selection.
            QSet<Cell> expected;
            for (int step = 0; step < 30; ++step) {
                const AudioFile *f = file(random.bounded(int(_files.size())));
                const ModelDataType type = types.at(random.bounded(types.size()));
                // Two of the five outcomes add a single cell, so that selections tend to fill up
                // enough for the subtractions to find something.
                switch (random.bounded(5)) {
                case 0:
                case 1:
                    selection.unite(f, type);
                    expected.insert({f, type});
                    break;
                case 2: {
                    selection.subtract(f);
                    // Erasing yields the next position, so the loop advances in its body and has
                    // no step of its own.
                    for (auto it = expected.begin(); it != expected.end();)
                        it = it->first == f ? expected.erase(it) : std::next(it);
                    break;
                }
                case 3: {
                    AudioFileSelection other(otherModel());
                    // The second file may be the same as the first, and the cells may be absent
                    // from the selection; both sides must cope alike.
                    const QList<const AudioFile *> files = {f, file(random.bounded(int(_files.size())))};
                    other.unite(files, {type});
                    selection.subtract(other);
                    for (const AudioFile *g : files)
                        expected.remove({g, type});
                    break;
                }
                default: {
                    AudioFileSelection other(otherModel());
                    // The two data types may coincide, which gives one cell instead of two; the
                    // expected cells are therefore read back from the other selection.
                    other.unite({f}, {type, types.at(random.bounded(types.size()))});
                    QString ignored;
                    const QSet<Cell> added = cellsOf(other, &ignored);
                    selection.unite(other);
                    expected.unite(added);
                    break;
                }
                }
                // Fresh for each step, so that a reported problem belongs to the change just made.
                QString problem;
                QCOMPARE(cellsOf(selection, &problem), expected);
                QVERIFY2(problem.isEmpty(), qPrintable(problem));
                QCOMPARE(selection.model(), model());
            }
            QCOMPARE(toSet(walkByFile(selection)), expected);
            // The set comparison hides repeats; equal sizes prove that the walk met each cell just
            // once.
            QCOMPARE(walkByFile(selection).size(), expected.size());
            QCOMPARE(toSet(walkByDataType(selection)), expected);
            QCOMPARE(walkByDataType(selection).size(), expected.size());
        }
    }
};

} // namespace AudioFileSelectionTests

QUAVERO_TEST_GUILESS_MAIN(AudioFileSelectionTests::TestAudioFileSelection)
#include "tst_audiofileselection.moc"
