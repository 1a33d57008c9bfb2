// The evaluation stage: the measures of a file set, the per-file steps on hand-made segments of
// real files in real folder trees, and whole runs in a worker thread with votes across files and
// cancelling.
#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdCapsAndTypoHandler.h"
#include "app/identification/IdConsistentArtistHandler.h"
#include "app/identification/IdEvaluationEntry.h"
#include "app/identification/IdEvaluationHandler.h"
#include "app/identification/IdGroupingHandler.h"
#include "app/identification/IdInterpretationResult.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentGroup.h"
#include "app/identification/IdSegmentHandler.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdTrackNumberGroup.h"
#include "app/identification/IdTrackNumberGroupEntry.h"
#include "app/identification/IdWord.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/MessageId.h"
#include "coreutil/ProgressThread.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <climits>
#include <functional>

namespace IdEvaluationTests {

using Interp = IdSegmentInterpretation;
using TestSupport::Fixtures;

namespace {

// Runs a piece of work in a worker thread with a linear progress object of its own.
class EvaluationThread : public ProgressThread
{
    Q_OBJECT

public:
    // Takes the work but no progress object: linearProgress has to be set between construction and
    // start(), or the work is called with a null pointer.
    explicit EvaluationThread(std::function<void(LinearProgressObject *)> work) : _work(std::move(work)) {}

    // Handed to the work as it stands when run() begins. The thread does not delete it.
    LinearProgressObject *linearProgress = nullptr;

protected:
    // finish() comes after the work has returned, whether the work went through to its end or
    // stopped early on a cancel, so the thread's own progress object is finished in both cases.
    void run() override
    {
        _work(linearProgress);
        progressObject()->finish();
    }

private:
    // Runs in the worker. The lambda that cancel() passes captures locals by reference, so those
    // locals have to outlive the thread's run.
    std::function<void(LinearProgressObject *)> _work;
};

// Cancels a progress object once it has counted a number of files. It runs in the worker while the
// object's lock is held (a blocking hand-over to the test thread would deadlock on that lock), so
// the cancel falls at an exact file.
class Canceller : public QObject
{
    Q_OBJECT

public:
    Canceller(LinearProgressObject *progress, int at) : _progress(progress), _at(at) {}

public slots:
    // Tests for equality, not for "at least", so the count has to be reported at exactly this
    // value for the cancel to happen. A progress that jumped from 2 to 4 would pass a limit of 3
    // unnoticed.
    void check()
    {
        if (_progress->currentValue() == _at)
            _progress->cancel();
    }

private:
    // Not owned. The object has to stay alive as long as its signal can reach check().
    LinearProgressObject *_progress;
    int _at;
};

} // namespace

// The step tests share one pattern: makeFile() builds a file, makeSegments() or makeSegment() lays
// segments over its strings, entryFor() wraps it in an entry, and one static step of
// IdEvaluationHandler runs on that entry. The scores it leaves on the segments are then read back
// with score() and fileInterpretation(). The later tests use runStages() instead, which lets the
// earlier stages make the segments.
class TestIdEvaluation : public QObject
{
    Q_OBJECT

    QTemporaryDir *_dir = nullptr;
    // Parent of the objects a test makes without an owner of its own. Deleting it in cleanup()
    // frees them together, so tests do not delete files or sequences one by one.
    QObject *_root = nullptr;

    // A real (empty) file under the test folder with a combined tag holding the values given as
    // "artist=...", "album=...", "title=...", "track=...", "disc=...".
    IdAudioFile *makeFile(const QString &relativePath, const QStringList &tags = {}, QObject *owner = nullptr)
    {
        // A caller that builds several file sets in one test passes an owner, so that each set can
        // have its own lifetime; siblingsVoteForTheAlbum() does this.
        QObject *parent = owner ? owner : _root;
        const QString path = _dir->filePath(relativePath);
        // Opening a file for writing does not create missing folders, so the folder tree is made
        // first. The folders matter beyond storage, as their names become the folder strings of
        // the file.
        QDir().mkpath(QFileInfo(path).path());
        // The temporary QFile creates the file, or empties one of the same name, and closes it
        // again at the end of the statement when it is destroyed.
        QFile(path).open(QIODevice::WriteOnly);
        auto *audio = new AudioFile(new FileStream(path), parent);
        if (!tags.isEmpty()) {
            // Without tag values no tag is set at all, which differs from setting an empty one.
            // The map is built once, on the first call that has tags.
            static const QMap<QString, TagItemType> types{
                {QStringLiteral("artist"), TagItemType::Artist}, {QStringLiteral("album"), TagItemType::Album},
                {QStringLiteral("title"), TagItemType::Title},   {QStringLiteral("track"), TagItemType::TrackNumber},
                {QStringLiteral("disc"), TagItemType::DiscNumber}};
            auto *tag = new AudioTag();
            for (const QString &entry : tags) {
                // The first "=" divides key and value, so a value may itself contain one. A key
                // missing from the map does not stop the test here: value() then returns the
                // enum's zero value.
                const int equals = entry.indexOf(QLatin1Char('='));
                TagItem *item = TagItem::create(types.value(entry.left(equals)), tag);
                item->setValue(entry.mid(equals + 1));
                tag->appendTagItem(item);
            }
            audio->setTag(tag, AudioTagType::All);
        }
        // The audio file and its identification file are siblings under the same parent, so the
        // audio file stays available for as long as that parent lives.
        return new IdAudioFile(audio, parent);
    }

    // A segment over the first run of words of the string that spells the text; its words get the
    // segment type, the cardinality and the word group first, as the finding stages leave them.
    static IdSegment *makeSegment(IdAudioFile *file, IdStringType type, int index, const QString &text,
                                  int segmentType = 1, int cardinality = 1, IdGroup *group = nullptr)
    {
        // A missing list or an index past its end gives null instead of an assertion. Callers
        // therefore check the result, or the number of segments, before they use it.
        const IdStringList *list = file->stringList(type);
        if (!list || index >= list->strings().size())
            return nullptr;
        IdString *string = list->strings().at(index);
        const QList<IdWord *> words = string->words();
        // Tries each word as a start. Looking for "Night Song" in "07 - Night Song", the run from
        // "07" grows until it is at least ten characters long without a match, and the search goes
        // on with the next word until it starts at "Night".
        for (int first = 0; first < words.size(); ++first) {
            QString spelled;
            // Word texts are joined without anything in between, so spaces and dashes in the
            // wanted text have to come from words of the string themselves. The run stops growing
            // once it is as long as the text, since a longer one cannot match.
            for (int last = first; last < words.size() && spelled.size() < text.size(); ++last) {
                spelled += words.at(last)->stringData();
                if (spelled != text)
                    continue;
                const QList<IdWord *> run = words.mid(first, last - first + 1);
                for (IdWord *word : run) {
                    word->setSegmentType(segmentType);
                    word->setCardinality(cardinality);
                    // Without a group the words keep the one they have. A word that makeSequence()
                    // has put into a sequence stays in it when a segment is laid over it later.
                    if (group)
                        word->setGroup(group);
                }
                // The first match wins, so of a text that stands twice in the string the later
                // occurrence cannot be reached.
                return new IdSegment(string, run, file);
            }
        }
        return nullptr;
    }

    // Segments from specs "type:index:text[:segmentType[:cardinality]]", set on the file in order.
    static QList<IdSegment *> makeSegments(IdAudioFile *file, const QStringList &specs)
    {
        QList<IdSegment *> segments;
        for (const QString &spec : specs) {
            // The colon is the separator, so a text in a spec cannot contain one.
            const QStringList f = spec.split(QLatin1Char(':'));
            // The type is the number of the IdStringType: 0 folder names, 1 file name, 2 artist, 3
            // album, 4 title, 5 track number and 6 disc number tag. "1:0:Night Song" is thus the
            // first file-name string, with segment type 1 and cardinality 1 by default.
            IdSegment *segment = makeSegment(file, static_cast<IdStringType>(f.at(0).toInt()), f.at(1).toInt(), f.at(2),
                                             f.value(3, QStringLiteral("1")).toInt(), f.value(4, QStringLiteral("1")).toInt());
            // One text that is not found drops the whole list and leaves the file's segments
            // unset. That is why callers compare the returned size with the number of specs.
            if (!segment)
                return {};
            segments.append(segment);
        }
        file->setSegments(segments);
        return segments;
    }

    // A file named by its parts joined with " - ", one file-name segment per part given as
    // "text|segmentType|cardinality".
    IdAudioFile *makeNamedFile(const QStringList &parts, QList<IdSegment *> *segments)
    {
        QStringList texts;
        QStringList specs;
        for (const QString &part : parts) {
            // The three fields are needed; at() asserts on a part that has fewer. The bar is used
            // here because the colon already separates the fields of the spec built from them.
            const QStringList f = part.split(QLatin1Char('|'));
            texts.append(f.at(0));
            // The three-argument form replaces the markers in one pass, so a percent sign and
            // digit inside a part's text would not be taken for a marker.
            specs.append(QStringLiteral("1:0:%1:%2:%3").arg(f.at(0), f.at(1), f.at(2)));
        }
        // Without parts the file is called "x.mp3" and gets no segments, which is what the "no
        // parts" row needs; joining an empty list would leave a file name without a base.
        IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/%1.mp3").arg(texts.isEmpty() ? QStringLiteral("x") : texts.join(QStringLiteral(" - "))));
        *segments = makeSegments(file, specs);
        return file;
    }

    // A track-number sequence over the first word of each file name (numbers 1, 2, ...).
    static IdTrackNumberGroup *makeSequence(const QList<IdAudioFile *> &files, QObject *parent)
    {
        auto *group = new IdTrackNumberGroup(parent);
        // Numbers come from the position in the list and not from the names. They agree with the
        // names because the callers number their files 01, 02 and so on in the same order.
        int number = 0;
        for (IdAudioFile *file : files) {
            IdWord *word = file->stringList(IdStringType::FileName)->strings().first()->words().first();
            // The link is made in both directions: the word knows its group, and the group's entry
            // knows the word. A segment over this word can then lead to the sequence and through
            // it to the other files.
            word->setGroup(group);
            group->appendEntry(new IdTrackNumberGroupEntry(word, ++number, group));
        }
        return group;
    }

    // Starts an entry at neutral values, of which a test overrides the ones it is about. Coverage
    // 45 is what tagCoverage() gives for a file without a track segment, so tag scores are not
    // lowered unless a test lowers the coverage.
    static IdEvaluationEntry entryFor(IdAudioFile *file, bool firstPass = true)
    {
        IdEvaluationEntry entry(file, nullptr, 1, 0, 1000);
        entry.firstPass = firstPass;
        entry.baseCardinality = 1;
        entry.artistTagCoverage = entry.albumTagCoverage = entry.titleTagCoverage = entry.averageTagCoverage = 45;
        return entry;
    }

    // Interpretations appear as numbers in the data tables: 1 artist, 2 album, 3 title, 4 track
    // number, 5 track count and 6 disc number. The cast turns them back, without checking the
    // range.
    static int score(IdSegment *segment, int interpretation)
    {
        return segment->interpretationValue(static_cast<Interp>(interpretation));
    }

    // A 0 in the expected lists means that the step left the segment's interpretation open.
    static int fileInterpretation(const IdSegment *segment)
    {
        return segment->hasFileInterpretation() ? static_cast<int>(segment->fileInterpretation()) : 0;
    }

    // A missing result goes through a default-made IdArtistName instead of failing, so a test that
    // must tell "no artist" from a wrong name has to check the stored value first, as
    // oneArtistAlbum() does.
    static QString artistResult(const IdAudioFile *file)
    {
        return file->identificationResults().value(Interp::Artist).value<IdArtistName>().name(false);
    }

private slots:
    // Qt Test calls this before each data row as well, so rows can reuse the same relative paths
    // without meeting the files or objects of the row before.
    void init()
    {
        _dir = new QTemporaryDir;
        QVERIFY(_dir->isValid());
        _root = new QObject;
    }

    // Called after a failed test too. The objects go first because they were built on files inside
    // the folder; removing the folder first would pull those files away from under them.
    void cleanup()
    {
        delete _root;
        _root = nullptr;
        delete _dir;
        _dir = nullptr;
    }

    // ---- Measures of the file set ------------------------------------------------------------

    void setCoherence_data()
    {
        // The expected values fit 1000 minus the whole part of 3.6 * n * n, not below 0, where n
        // is the file count reduced by the overlap. Ten files give 1000 - 360 = 640. An overlap of
        // 10 leaves n = 9 and 1000 - 291 = 709. For 17 files 1000 - 1040 is negative and becomes
        // 0.
        QTest::addColumn<qint64>("fileCount");
        QTest::addColumn<int>("overlapPercent");
        QTest::addColumn<int>("expected");
        QTest::newRow("no files") << qint64(0) << 0 << 1000;
        QTest::newRow("one file") << qint64(1) << 0 << 997;
        QTest::newRow("ten files without overlap") << qint64(10) << 0 << 640;
        QTest::newRow("ten files of cardinality 1") << qint64(10) << 10 << 709;
        QTest::newRow("17 files") << qint64(17) << 0 << 0;
        QTest::newRow("full overlap") << qint64(5000) << 100 << 1000;
        QTest::newRow("two million files, full overlap") << qint64(2000000) << 100 << 1000;
        QTest::newRow("two million files, overlap 99") << qint64(2000000) << 99 << 0;
        // The count is 64 bits wide for rows like this: INT_MAX * 100 is about 2.1e11 and would
        // wrap in a 32-bit product. With full overlap nothing is left to count against the set, so
        // the result has to be 1000.
        QTest::newRow("largest int") << qint64(INT_MAX) << 100 << 1000;
    }

    void setCoherence()
    {
        QFETCH(qint64, fileCount);
        QFETCH(int, overlapPercent);
        QFETCH(int, expected);
        QCOMPARE(IdEvaluationHandler::measureSetCoherence(fileCount, overlapPercent), expected);
    }

    void overlapPercent_data()
    {
        // The rows fit the larger part cardinality divided by the file count: 1 of 10 files gives
        // 10, 5 of 10 gives 50. With no files the result is 0, so the division must not be
        // reached.
        QTest::addColumn<int>("twoPartFiles");
        QTest::addColumn<int>("onePartFiles");
        QTest::addColumn<int>("cardinality");
        QTest::addColumn<int>("expected");
        QTest::newRow("no files") << 0 << 0 << 1 << 0;
        QTest::newRow("ten files whose words never recur") << 10 << 0 << 1 << 10;
        QTest::newRow("numbered files without title") << 0 << 4 << 1 << 100;
        // Three of four files hold nothing but a number, and that is enough for 100, the same as
        // when no file has a second part.
        QTest::newRow("three quarters numbered") << 1 << 3 << 1 << 100;
        // Half is not enough for that, so the cardinality counts again: 1 in 4 files is 25.
        QTest::newRow("half numbered") << 2 << 2 << 1 << 25;
        QTest::newRow("words recurring in five files") << 10 << 0 << 5 << 50;
        QTest::newRow("words recurring everywhere") << 10 << 0 << 10 << 100;
    }

    void overlapPercent()
    {
        QFETCH(int, twoPartFiles);
        QFETCH(int, onePartFiles);
        QFETCH(int, cardinality);
        QFETCH(int, expected);
        QList<IdAudioFile *> files;
        // The first twoPartFiles indexes get an artist and a title, the rest a padded number such
        // as "03" as their whole name. The number i in the names keeps words from recurring by
        // accident.
        for (int i = 0; i < twoPartFiles + onePartFiles; ++i) {
            const bool twoParts = i < twoPartFiles;
            const QString name = twoParts ? QStringLiteral("Artist %1 - Title %1").arg(i) : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/%1.mp3").arg(name));
            // The cardinality under test goes to the first part; the title keeps the default 1. In
            // the row with 5 the two values are 5 and 1, and the expected 50 shows that the larger
            // one counts.
            const QStringList specs = twoParts
                ? QStringList{QStringLiteral("1:0:Artist %1:1:%2").arg(i).arg(cardinality), QStringLiteral("1:0:Title %1").arg(i)}
                : QStringList{QStringLiteral("1:0:%1").arg(name)};
            QCOMPARE(makeSegments(file, specs).size(), specs.size());
            files.append(file);
        }
        QCOMPARE(IdEvaluationHandler::measureOverlapPercent(files, files.size()), expected);
    }

    // The state is compared with Idle, so a run that started the progress object before it noticed
    // the empty list would fail here.
    void emptyRun()
    {
        LinearProgressObject progress;
        IdEvaluationHandler::evaluateFiles({}, &progress, 0);
        QCOMPARE(progress.targetValue(), 0);
        QCOMPARE(progress.currentValue(), 0);
        QCOMPARE(progress.state(), ProgressObject::Idle);
    }

    // ---- The file context --------------------------------------------------------------------

    void baseCardinality_data()
    {
        // The expected value is one more than the smallest cardinality that counts: 5 and 4 give
        // 5, and 3 alone gives 4. Where nothing counts, the 1 set by entryFor() has to remain.
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<int>("expected");
        QTest::newRow("no parts") << QStringList{} << 1;
        QTest::newRow("smallest of album and title") << QStringList{"Harbour Lights|1|5", "Night Song|1|4"} << 5;
        QTest::newRow("three") << QStringList{"Harbour Lights|1|3"} << 4;
        QTest::newRow("seven is too many") << QStringList{"Harbour Lights|1|7"} << 1;
        QTest::newRow("track word ends the search") << QStringList{"Track|13|1", "Harbour Lights|1|4"} << 1;
        // The 2 ends the search although the part after it recurs 3 times and would give 4 by
        // itself. Together with the row of 7 this shows the limits: 3 is accepted, 2 and 7 are
        // not.
        QTest::newRow("a short part ends the search") << QStringList{"Harbour Lights|1|6", "Night Song|1|2", "Ada Quill|1|3"} << 1;
        QTest::newRow("larger skipped, numbers ignored") << QStringList{"Harbour Lights|1|4", "Night Song|1|6", "07|1|1"} << 5;
        // "CD 2" has segment type 5 and cardinality 1. If it were read like an ordinary part, its
        // 1 would end the search as a short part does.
        QTest::newRow("other segment types ignored") << QStringList{"CD 2|5|1", "Harbour Lights|1|4"} << 5;
    }

    void baseCardinality()
    {
        QFETCH(QStringList, parts);
        QFETCH(int, expected);
        QList<IdSegment *> segments;
        IdAudioFile *file = makeNamedFile(parts, &segments);
        // An empty list here would mean that a part was not found in the name, and the step would
        // then quietly run on a file without segments.
        QCOMPARE(segments.size(), parts.size());
        IdEvaluationEntry entry = entryFor(file);
        IdEvaluationHandler::determineBaseCardinality(entry);
        QCOMPARE(entry.baseCardinality, expected);
    }

    void tagCoverage_data()
    {
        // Coverage rises with the share of tagged files in the sequence: none of 8 gives 1 and not
        // 0, two give 12, four give 34, and six already reach 45, the same as all eight. The title
        // is tagged in all files, so it stays at 45.
        QTest::addColumn<int>("artistTagged");
        QTest::addColumn<int>("albumTagged");
        QTest::addColumn<QList<int>>("expected"); // artist, album, title
        QTest::newRow("two of eight with artist") << 2 << 0 << QList<int>{12, 1, 45};
        QTest::newRow("four of eight with album") << 0 << 4 << QList<int>{1, 34, 45};
        QTest::newRow("six of eight") << 6 << 6 << QList<int>{45, 45, 45};
    }

    void tagCoverage()
    {
        QFETCH(int, artistTagged);
        QFETCH(int, albumTagged);
        QFETCH(QList<int>, expected);
        QList<IdAudioFile *> files;
        for (int i = 0; i < 8; ++i) {
            QStringList tags{QStringLiteral("title=Song %1").arg(i)};
            if (i < artistTagged)
                tags << QStringLiteral("artist=The Lanterns");
            if (i < albumTagged)
                tags << QStringLiteral("album=Harbour Lights");
            files.append(makeFile(QStringLiteral("Music/Folder/%1 - Song %2.mp3").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i), tags));
        }
        IdTrackNumberGroup *sequence = makeSequence(files, _root);
        // Cardinality 8 matches the eight files of the sequence, and the sequence is passed as the
        // word group so that the segment leads to it.
        IdSegment *track = makeSegment(files.first(), IdStringType::FileName, 0, QStringLiteral("01"), 2, 8, sequence);
        QVERIFY(track);
        files.first()->setSegments({track});
        IdEvaluationEntry entry = entryFor(files.first());
        // Has to run before the coverages are measured: they are taken over the files of the track
        // segment's sequence, and without that segment the result is 45 whatever the tags say.
        IdEvaluationHandler::findTrackSegment(entry);
        QCOMPARE(entry.trackSegment, track);
        const QList<int> coverages{IdEvaluationHandler::tagCoverage(entry, IdStringType::Artist),
                                   IdEvaluationHandler::tagCoverage(entry, IdStringType::Album),
                                   IdEvaluationHandler::tagCoverage(entry, IdStringType::Title)};
        QCOMPARE(coverages, expected);

        // A file outside any sequence is fully covered.
        IdEvaluationEntry alone = entryFor(files.last());
        // The last file's first word belongs to the sequence too, but the file was given no
        // segments, so there is nothing from which a track segment could be found.
        IdEvaluationHandler::findTrackSegment(alone);
        QVERIFY(!alone.trackSegment);
        QCOMPARE(IdEvaluationHandler::tagCoverage(alone, IdStringType::Artist), 45);
    }

    // Two segments of type 2 compete with cardinalities 8 and 12, and the second is expected.
    // Taking the first one in the name would pick "01".
    void trackSegmentOfMostRecurrence()
    {
        IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/01 - 12 - Night Song.mp3"));
        auto *shortRun = new IdTrackNumberGroup(_root);
        auto *longRun = new IdTrackNumberGroup(_root);
        IdSegment *first = makeSegment(file, IdStringType::FileName, 0, QStringLiteral("01"), 2, 8, shortRun);
        IdSegment *second = makeSegment(file, IdStringType::FileName, 0, QStringLiteral("12"), 2, 12, longRun);
        // Recurs most of all with 20, but has segment type 1, so it must not be taken for the
        // track segment.
        IdSegment *title = makeSegment(file, IdStringType::FileName, 0, QStringLiteral("Night Song"), 1, 20);
        file->setSegments({first, second, title});
        IdEvaluationEntry entry = entryFor(file);
        IdEvaluationHandler::findTrackSegment(entry);
        QCOMPARE(entry.trackSegment, second);
    }

    void variousArtists_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("sameArtist");
        QTest::addColumn<bool>("firstPass");
        QTest::addColumn<bool>("expected");
        // The limit lies between 7 and 8 equal artists in 10 files. The remaining files get
        // distinct names "Guest 8", "Guest 9", so no second artist can reach a majority.
        QTest::newRow("first-pass artist on 8 of 10") << "sequence" << 8 << false << false;
        QTest::newRow("first-pass artist on 7 of 10") << "sequence" << 7 << false << true;
        // The same data as the row before with the first-pass flag set. The first-pass results are
        // on the files in this row too, but they must not be used while that pass is still
        // running.
        QTest::newRow("7 of 10 not read in the first pass") << "sequence" << 7 << true << false;
        // Names read "01 - Harbour Lights - Artist 0 - Song 0". One part recurs in all ten files
        // and two recur in one file, which marks a compilation even though the stored artists are
        // all the same.
        QTest::newRow("album beside two short parts") << "album and artists" << 10 << true << true;
        QTest::newRow("various-artists phrase") << "phrase" << 10 << true << true;
        QTest::newRow("featuring in a file alone") << "featuring" << 10 << true << true;
        QTest::newRow("plain file alone") << "plain" << 10 << true << false;
    }

    void variousArtists()
    {
        QFETCH(QString, setup);
        QFETCH(int, sameArtist);
        QFETCH(bool, firstPass);
        QFETCH(bool, expected);
        IdAudioFile *file = nullptr;
        if (setup == QLatin1String("phrase")) {
            file = makeFile(QStringLiteral("Music/Various Artists/Night Song.mp3"));
            // Segment type 11 marks the phrase. It is the type that decides here, as the step
            // tests bypass the stage that would recognise the words.
            QCOMPARE(makeSegments(file, {"0:0:Various Artists:11", "1:0:Night Song"}).size(), 2);
        } else if (setup == QLatin1String("featuring") || setup == QLatin1String("plain")) {
            const QString name = setup == QLatin1String("plain") ? QStringLiteral("Night Song") : QStringLiteral("Night Song feat. Ada Quill");
            file = makeFile(QStringLiteral("Music/Folder/%1.mp3").arg(name));
            QCOMPARE(makeSegments(file, {QStringLiteral("1:0:%1").arg(name)}).size(), 1);
        } else {
            const bool albumParts = setup == QLatin1String("album and artists");
            QList<IdAudioFile *> files;
            for (int i = 0; i < 10; ++i) {
                const QString name = albumParts ? QStringLiteral("%1 - Harbour Lights - Artist %2 - Song %2") : QStringLiteral("%1 - Song %2");
                files.append(makeFile(QStringLiteral("Music/Folder/%1.mp3").arg(name.arg(i + 1, 2, 10, QLatin1Char('0')).arg(i))));
            }
            IdTrackNumberGroup *sequence = makeSequence(files, _root);
            for (int i = 0; i < 10; ++i) {
                IdAudioFile *f = files.at(i);
                // Uses the text of the first word itself, so the segment covers exactly the number
                // to which makeSequence() gave the group. The cardinality 10 is the length of the
                // sequence.
                QList<IdSegment *> segments{makeSegment(f, IdStringType::FileName, 0, f->stringList(IdStringType::FileName)->strings().first()->words().first()->stringData(), 2, 10, sequence)};
                if (albumParts) {
                    segments << makeSegment(f, IdStringType::FileName, 0, QStringLiteral("Harbour Lights"), 1, 10)
                             << makeSegment(f, IdStringType::FileName, 0, QStringLiteral("Artist %1").arg(i));
                }
                segments << makeSegment(f, IdStringType::FileName, 0, QStringLiteral("Song %1").arg(i));
                QVERIFY(!segments.contains(nullptr));
                f->setSegments(segments);
                // Stands in for the result of an earlier pass: sameArtist files share one name and
                // the others differ. The result has no segment group, hence the null pointer.
                IdArtistName name;
                name.setName(i < sameArtist ? QStringLiteral("The Lanterns") : QStringLiteral("Guest %1").arg(i));
                f->setFirstPassResult({{Interp::Artist, new IdInterpretationResult(nullptr, QVariant::fromValue(name))}});
            }
            file = files.first();
        }
        IdEvaluationEntry entry = entryFor(file, firstPass);
        // Fills in the track segment first, because detectVariousArtists() compares the files of
        // its sequence. The phrase, featuring and plain files have no sequence and are judged by
        // their own segments.
        IdEvaluationHandler::findTrackSegment(entry);
        IdEvaluationHandler::detectVariousArtists(entry);
        QCOMPARE(entry.variousArtists, expected);
    }

    // ---- Segment scores ----------------------------------------------------------------------

    void titleBonus_data()
    {
        // e is the cardinality of the candidate and f that of the nearest competitor. The
        // scoreByStringType() rows use some of the same pairs and expect the same title points: 1
        // against 3 gives 40, 3 against 6 gives 18 and 4 against 12 gives 43.
        QTest::addColumn<int>("e");
        QTest::addColumn<int>("f");
        QTest::addColumn<int>("bonus");
        QTest::newRow("1 against 3") << 1 << 3 << 40;
        QTest::newRow("1 against 2") << 1 << 2 << 0;
        // A competitor value of 100 stands for none at all. It is far above the cardinalities in
        // the other rows, so the distance can never be what withholds the bonus.
        QTest::newRow("2 alone") << 2 << 100 << 40;
        QTest::newRow("3 against 5") << 3 << 5 << 0;
        QTest::newRow("3 against 6") << 3 << 6 << 18;
        QTest::newRow("3 against 7") << 3 << 7 << 23;
        QTest::newRow("4 against 7") << 4 << 7 << 27;
        QTest::newRow("4 against 12") << 4 << 12 << 43;
        QTest::newRow("4 against 6") << 4 << 6 << 0;
        // From here on the candidate itself recurs too often: even without a competitor there is
        // no bonus, while 4 can still earn one.
        QTest::newRow("5 alone") << 5 << 100 << 0;
    }

    void titleBonus()
    {
        QFETCH(int, e);
        QFETCH(int, f);
        QFETCH(int, bonus);
        QCOMPARE(IdEvaluationHandler::titleBonus(e, f), bonus);
    }

    void scoreByStringType_data()
    {
        // Both score lists follow the order of the parts: the first value belongs to the first
        // part of the name, not to the best one.
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QList<int>>("titleScores");
        QTest::addColumn<QList<int>>("artistScores");
        // Base cardinality 4: parts of 3 recur too seldom to lose title points.
        QTest::newRow("1 against 3: bonus") << QStringList{"Night Song|1|1", "Harbour Lights|1|3"} << QList<int>{40, 0} << QList<int>{0, 0};
        QTest::newRow("1 against 2: none, no second selection")
            << QStringList{"Night Song|1|1", "Harbour Lights|1|2"} << QList<int>{0, 0} << QList<int>{0, 0};
        // A part loses 9 title points for each recurrence above the base cardinality: 6 is 2 above
        // 4 and gives -18, 12 is 8 above and gives -72. The rarest part gets the bonus of
        // titleBonus().
        QTest::newRow("3 against 6") << QStringList{"Night Song|1|3", "Harbour Lights|1|6"} << QList<int>{18, -18} << QList<int>{0, 0};
        QTest::newRow("4 against 12") << QStringList{"Night Song|1|4", "Harbour Lights|1|12"} << QList<int>{43, -72} << QList<int>{0, 5};
        // 1 against 5 would bring 40 to a text, but a bare number is held at 10. It also gets -50
        // as an artist, and the 5 next to it loses 9 points for being 1 above the base.
        QTest::newRow("numeric best capped at 10")
            << QStringList{"07|1|1", "Harbour Lights|1|5"} << QList<int>{10, -9} << QList<int>{-50, 0};
        QTest::newRow("track word in the name") << QStringList{"Track|13|1", "Night Song|1|3"} << QList<int>{0, 0} << QList<int>{0, 0};
        // 10 against 8 is a clear enough lead for 5 artist points; the next row shows that 9
        // against 8 is not. The title penalties do not depend on that lead: 10 gives -54, 9 gives
        // -45 and 8 gives -36.
        QTest::newRow("artist recurring clearly most")
            << QStringList{"Ada Quill|1|10", "Harbour Lights|1|8", "Night Song|1|1"} << QList<int>{-54, -36, 40} << QList<int>{5, 0, 0};
        QTest::newRow("artist not clearly ahead")
            << QStringList{"Ada Quill|1|9", "Harbour Lights|1|8", "Night Song|1|1"} << QList<int>{-45, -36, 40} << QList<int>{0, 0, 0};
    }

    void scoreByStringType()
    {
        QFETCH(QStringList, parts);
        QFETCH(QList<int>, titleScores);
        QFETCH(QList<int>, artistScores);
        QList<IdSegment *> segments;
        IdAudioFile *file = makeNamedFile(parts, &segments);
        QCOMPARE(segments.size(), parts.size());
        IdEvaluationEntry entry = entryFor(file);
        // Set by hand and not through determineBaseCardinality(), which would give another value
        // for most of these names and with it other penalties.
        entry.baseCardinality = 4;
        IdEvaluationHandler::scoreByStringType(entry);
        QList<int> titles;
        QList<int> artists;
        for (IdSegment *segment : segments) {
            titles << score(segment, 3);
            artists << score(segment, 1);
        }
        QCOMPARE(titles, titleScores);
        QCOMPARE(artists, artistScores);
    }

    void scoreByStringTypeOfSources()
    {
        IdAudioFile *file = makeFile(QStringLiteral("Music/Harbour Lights/Night Song.mp3"),
                                     {"artist=The Lanterns", "album=Harbour Lights", "title=Night Song", "track=5"});
        const QList<IdSegment *> segments = makeSegments(
            file, {"0:0:Harbour Lights", "2:0:The Lanterns", "3:0:Harbour Lights", "4:0:Night Song", "5:0:5"});
        QCOMPARE(segments.size(), 5);
        IdEvaluationEntry entry = entryFor(file);
        // The four coverages differ from one another, so each tag score below shows which of them
        // it was taken from.
        entry.artistTagCoverage = 12;
        entry.albumTagCoverage = 1;
        entry.titleTagCoverage = 45;
        entry.averageTagCoverage = 19;
        entry.setCoherence = 640;
        entry.overlapPermille = 100;
        IdEvaluationHandler::scoreByStringType(entry);
        // Folder name: album (640 + 35) / 69 - 15 - 2, artist (100 + 29) / 58 - 15 - 2.
        QCOMPARE(score(segments.at(0), 2), -8);
        // The divisions drop the remainder: 675 / 69 is 9 and 9 - 17 gives the album's -8; 129 /
        // 58 is 2 and 2 - 17 gives the artist's -15.
        QCOMPARE(score(segments.at(0), 1), -15);
        QCOMPARE(score(segments.at(0), 3), -50);
        // Tag segments score their own coverage for the matching interpretation: 12 for the
        // artist, 1 for the album, 45 for the title. The track number has no coverage of its own
        // and takes the average, 19.
        QCOMPARE(score(segments.at(1), 1), 12);
        QCOMPARE(score(segments.at(2), 2), 1);
        QCOMPARE(score(segments.at(3), 3), 45);
        QCOMPARE(score(segments.at(4), 4), 19);
        QCOMPARE(score(segments.at(4), 1), -50);
    }

    void scoreAgainstTrackSegment_data()
    {
        // The scores fit minus the square of the distance to the sequence's 14, no lower than
        // -100: 11 is 3 below and gives -9, while 2 is 12 below and -144 becomes -100. A part that
        // recurs as often as the sequence, or more often, loses nothing.
        QTest::addColumn<QList<int>>("cardinalities");
        QTest::addColumn<bool>("variousArtists");
        QTest::addColumn<QList<int>>("albumScores");
        QTest::newRow("far below the sequence") << QList<int>{2} << false << QList<int>{-100};
        QTest::newRow("three below") << QList<int>{11} << false << QList<int>{-9};
        QTest::newRow("as long as the sequence") << QList<int>{14} << false << QList<int>{0};
        QTest::newRow("longer than the sequence") << QList<int>{16} << false << QList<int>{0};
        // The single part that recurs like an album gains 30 on top of the penalty: 30 - 9 = 21.
        // In the next row two parts qualify, so neither gains and the plain penalties -4 and -1
        // remain.
        QTest::newRow("the one album of a compilation") << QList<int>{11, 1} << true << QList<int>{21, -100};
        QTest::newRow("two album candidates of a compilation") << QList<int>{12, 13} << true << QList<int>{-4, -1};
    }

    void scoreAgainstTrackSegment()
    {
        QFETCH(QList<int>, cardinalities);
        QFETCH(bool, variousArtists);
        QFETCH(QList<int>, albumScores);
        IdAudioFile *file = makeFile(QStringLiteral("Music/Harbour Lights/07 - Part A - Part B.mp3"));
        IdSegment *track = makeSegment(file, IdStringType::FileName, 0, QStringLiteral("07"), 2, 14, new IdTrackNumberGroup(_root));
        QList<IdSegment *> parts;
        for (int i = 0; i < cardinalities.size(); ++i)
            parts << makeSegment(file, IdStringType::FileName, 0, i == 0 ? QStringLiteral("Part A") : QStringLiteral("Part B"), 1, cardinalities.at(i));
        // Cardinality 1 would cost a file-name part -100. The folder name is expected to stay at
        // 0, as the comparison with the track sequence is not meant for it.
        IdSegment *folder = makeSegment(file, IdStringType::FolderNames, 0, QStringLiteral("Harbour Lights"), 1, 1);
        QVERIFY(track && folder && !parts.contains(nullptr));
        file->setSegments(QList<IdSegment *>{track} + parts + QList<IdSegment *>{folder});
        IdEvaluationEntry entry = entryFor(file);
        // Set directly instead of through findTrackSegment(), so the test depends on this one
        // step.
        entry.trackSegment = track;
        entry.variousArtists = variousArtists;
        IdEvaluationHandler::scoreAgainstTrackSegment(entry);
        QList<int> scores;
        for (IdSegment *part : parts)
            scores << score(part, 2);
        QCOMPARE(scores, albumScores);
        QCOMPARE(score(folder, 2), 0);
    }

    void numberTest_data()
    {
        QTest::addColumn<int>("stringType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("discLike");
        QTest::addColumn<QList<int>>("expected"); // scores 1, 4, 6, 8 and the file interpretation
        // The upper limit is asked for rather than written down, so the rows move along with it
        // and always lie on both sides of it.
        const QString lastYear = QString::number(IdStringHandler::lastPlausibleYear());
        const QString afterLastYear = QString::number(IdStringHandler::lastPlausibleYear() + 1);
        QTest::newRow("07 first in the file name") << 1 << "07" << false << QList<int>{-5, 2, -50, -100, 4};
        // One below the lowest year, so it is scored exactly like "07". From 1900 on the track
        // number score turns from 2 to -100 and the value under 8 from -100 to 5.
        QTest::newRow("1899 in the file name") << 1 << "1899" << false << QList<int>{-5, 2, -50, -100, 4};
        QTest::newRow("1900 in the file name") << 1 << "1900" << false << QList<int>{-5, -100, -50, 5, 8};
        QTest::newRow("last plausible year") << 1 << lastYear << false << QList<int>{-5, -100, -50, 5, 8};
        // Neither a year nor a usable track number: both scores are -100 and the interpretation
        // stays open. Unlike the other numbers in a file name it does not lose artist points.
        QTest::newRow("the year after") << 1 << afterLastYear << false << QList<int>{0, -100, -50, -100, 0};
        QTest::newRow("1999 in a folder name") << 0 << "1999" << false << QList<int>{-5, -100, -50, 5, 0};
        QTest::newRow("12 in a folder name") << 0 << "12" << false << QList<int>{0, -100, -50, -100, 0};
        // Differs from "07" in the disc score alone: 10 instead of -50. What makes it disc-like is
        // that the track segment of the entry is another segment than this leading number.
        QTest::newRow("disc-like leading number") << 1 << "2" << true << QList<int>{-5, 2, 10, -100, 4};
        QTest::newRow("track number tag") << 5 << "5" << false << QList<int>{-5, 0, -50, -100, 0};
        QTest::newRow("year in the track number tag") << 5 << "1999" << false << QList<int>{-5, -100, -50, 0, 0};
        QTest::newRow("disc number tag") << 6 << "2" << false << QList<int>{-5, 2, 0, -100, 0};
    }

    void numberTest()
    {
        QFETCH(int, stringType);
        QFETCH(QString, text);
        QFETCH(bool, discLike);
        QFETCH(QList<int>, expected);
        const QStringList tags{stringType == 5 ? QStringLiteral("track=%1").arg(text) : QStringLiteral("disc=%1").arg(text)};
        // The text is placed in the one string the row is about: the file name for type 1, the
        // folder for type 0, a tag for 5 and 6. The other strings get plain words that cannot be
        // mistaken for numbers.
        const QString name = stringType == 1 ? text : QStringLiteral("Night Song");
        const QString folder = stringType == 0 ? text : QStringLiteral("Folder");
        IdAudioFile *file = makeFile(QStringLiteral("Music/%1/%2.mp3").arg(folder, name), stringType >= 5 ? tags : QStringList{});
        IdSegment *segment = makeSegment(file, static_cast<IdStringType>(stringType), 0, text, 1, 1);
        QVERIFY(segment);
        // The track segment is put on the folder above, index 1, to keep it apart from the segment
        // under test. It is among the file's segments in all rows, but the entry points to it in
        // the disc-like row alone.
        IdSegment *track = makeSegment(file, IdStringType::FolderNames, 1, QStringLiteral("Music"), 2, 1, new IdTrackNumberGroup(_root));
        file->setSegments({segment, track});
        IdEvaluationEntry entry = entryFor(file);
        entry.trackSegment = discLike ? track : nullptr;
        IdEvaluationHandler::scoreSegmentTypes(entry);
        const QList<int> actual{score(segment, 1), score(segment, 4), score(segment, 6), score(segment, 8), fileInterpretation(segment)};
        QCOMPARE(actual, expected);
    }

    void albumNeighbours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("beforeCardinality");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("albumScores"); // before, after
        // A dash belongs to the text of the segment it touches. Where one side has a dash next to
        // "CD 2", the side without it gets the 10 album points; with a dash on both sides or on
        // neither, the dash decides nothing.
        QTest::newRow("dash ends the album") << "Harbour Lights - CD 2 Night Song" << "Harbour Lights -" << 1 << "Night Song" << QList<int>{0, 10};
        QTest::newRow("dash starts the title") << "Harbour Lights CD 2 - Night Song" << "Harbour Lights" << 1 << "- Night Song" << QList<int>{10, 0};
        QTest::newRow("dashes on both sides") << "Harbour Lights - CD 2 - Night Song" << "Harbour Lights -" << 1 << "- Night Song" << QList<int>{0, 0};
        QTest::newRow("no dash") << "Harbour Lights CD 2 Night Song" << "Harbour Lights" << 1 << "Night Song" << QList<int>{0, 0};
        // Without dashes the cardinality decides: 3 against 1 gives the points to the part before.
        // With equal values, as in the row above, nobody gets them.
        QTest::newRow("the longer run") << "Harbour Lights CD 2 Night Song" << "Harbour Lights" << 3 << "Night Song" << QList<int>{10, 0};
        QTest::newRow("a number before") << "07 CD 2 Night Song" << "07" << 1 << "Night Song" << QList<int>{-5, 10};
        // With no part after the disc number there is no competitor, so the part before gets the
        // points in spite of its dash.
        QTest::newRow("only the album before") << "Harbour Lights - CD 2" << "Harbour Lights -" << 1 << "" << QList<int>{10};
    }

    void albumNeighbours()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(int, beforeCardinality);
        QFETCH(QString, after);
        QFETCH(QList<int>, albumScores);
        IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/%1.mp3").arg(name));
        // The disc part has segment type 5 and sits between the two neighbours in the list, as it
        // does in the name. The order of the list is what makes them neighbours.
        QList<IdSegment *> parts{makeSegment(file, IdStringType::FileName, 0, before, 1, beforeCardinality),
                                 makeSegment(file, IdStringType::FileName, 0, QStringLiteral("CD 2"), 5, 1)};
        if (!after.isEmpty())
            parts << makeSegment(file, IdStringType::FileName, 0, after, 1, 1);
        QVERIFY(!parts.contains(nullptr));
        file->setSegments(parts);
        IdEvaluationEntry entry = entryFor(file);
        IdEvaluationHandler::scoreSegmentTypes(entry);
        QList<int> scores{score(parts.first(), 2)};
        if (!after.isEmpty())
            scores << score(parts.last(), 2);
        QCOMPARE(scores, albumScores);
        // The disc number itself scores 40 in all rows, however the album points are shared out
        // around it.
        QCOMPARE(score(parts.at(1), 6), 40);
    }

    void markedSegmentsAndTitleTagParts()
    {
        IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/Night Song.mp3"),
                                     {"title=Ada Quill - Harbour Lights - Night Song - Live"});
        // The title tag is cut into parts with cardinalities 1, 2, 1 and 4. The first three count
        // as short and "Live" as long, which is what the expectations further down rest on. The
        // file name is one segment of type 11.
        const QList<IdSegment *> segments = makeSegments(
            file, {"1:0:Night Song:11", "4:0:Ada Quill:1:1", "4:0:Harbour Lights:1:2", "4:0:Night Song:1:1", "4:0:Live:1:4"});
        QCOMPARE(segments.size(), 5);
        IdEvaluationHandler::scoreMarkedSegments(file);
        // A marked segment loses the same 29 points for both interpretations. The title tag parts
        // have segment type 1 and are left for the next step.
        QCOMPARE(score(segments.at(0), 1), -29);
        QCOMPARE(score(segments.at(0), 7), -29);
        IdEvaluationHandler::scoreTitleTagParts(file);
        // Three short parts: artist, album; one long part: artist.
        QCOMPARE(score(segments.at(1), 1), 3);
        QCOMPARE(score(segments.at(1), 3), -3);
        QCOMPARE(score(segments.at(2), 2), 3);
        // The third short part stands where the title belongs, so it loses nothing, while the
        // first one gives up 3 title points for its 3 artist points.
        QCOMPARE(score(segments.at(3), 3), 0);
        QCOMPARE(score(segments.at(4), 1), 3);
    }

    // ---- Folder structure --------------------------------------------------------------------

    void folderStructure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("others"); // "type:text:cardinality:artist score:album score"
        QTest::addColumn<QStringList>("folders"); // "level:text", expected "artist score:album score"
        QTest::addColumn<bool>("variousArtists");
        QTest::addColumn<QStringList>("expected");
        // The artist tag matches the folder at level 1. That folder gets 33 as the artist, the
        // level below it 33 as the album, and the level above loses 30 in both.
        QTest::newRow("artist/album, artist in the tag")
            << "Music/The Lanterns/Harbour Lights/Night Song.mp3" << QStringList{"artist=The Lanterns"}
            << QStringList{"2:The Lanterns:1:0:0", "1:Night Song:1:0:0"}
            << QStringList{"0:Harbour Lights", "1:The Lanterns", "2:Music"} << false
            << QStringList{"0:33", "33:0", "-30:-30"};
        // The album level is cut in two, so neither part can be sure of being the album: each gets
        // 10 instead of 33. The artist folder keeps its full 33.
        QTest::newRow("album name in two parts")
            << "Music/The Lanterns/Harbour Lights - Live/Night Song.mp3" << QStringList{"artist=The Lanterns"}
            << QStringList{"2:The Lanterns:1:0:0"}
            << QStringList{"0:Harbour Lights", "0:Live", "1:The Lanterns", "2:Music"} << false
            << QStringList{"0:10", "0:10", "33:0", "-30:-30"};
        // The artist is two levels up, so either level between it and the file could be the album,
        // and both get 10.
        QTest::newRow("artist/album/bonus")
            << "The Lanterns/Harbour Lights/Bonus/Night Song.mp3" << QStringList{"artist=The Lanterns"}
            << QStringList{"2:The Lanterns:1:0:0"}
            << QStringList{"0:Bonus", "1:Harbour Lights", "2:The Lanterns"} << false
            << QStringList{"0:10", "0:10", "33:0"};
        // Without a match the usual order of folders is merely suggested, with one point each: the
        // own folder as the album, the one above it as the artist.
        QTest::newRow("no match, two levels")
            << "Music/Ada Quill/Harbour Lights/Night Song.mp3" << QStringList{"artist=Someone Else"}
            << QStringList{"2:Someone Else:1:0:0"}
            << QStringList{"0:Harbour Lights", "1:Ada Quill", "2:Music"} << false
            << QStringList{"0:1", "1:0", "-30:-30"};
        // With a single folder segment there is no album and artist pair to suggest, and the one
        // point goes to the artist.
        QTest::newRow("no match, own folder only")
            << "Music/Ada Quill/Harbour Lights/Night Song.mp3" << QStringList{}
            << QStringList{"1:Night Song:1:0:0"}
            << QStringList{"0:Harbour Lights"} << false
            << QStringList{"1:0"};
        QTest::newRow("album folder matches the album tag")
            << "Music/The Lanterns/Harbour Lights/Night Song.mp3" << QStringList{"album=Harbour Lights"}
            << QStringList{"3:Harbour Lights:1:0:50"}
            << QStringList{"0:Harbour Lights", "1:The Lanterns", "2:Music"} << false
            << QStringList{"0:1", "1:0", "-30:-30"};
        // In a compilation the level above the album is no artist, so it is punished like the
        // folders further up instead of getting the one point.
        QTest::newRow("various artists without match")
            << "Music/Various Artists/Night Drive/Night Song.mp3" << QStringList{}
            << QStringList{"1:Night Song:1:0:0"}
            << QStringList{"0:Night Drive", "1:Various Artists", "2:Music"} << true
            << QStringList{"0:1", "-30:-30", "-30:-30"};
        // The album segment with cardinality 5 counts as a long run, so a strict pass is made and
        // the file-name artist with 4 is left out of it. The folder "The Lanterns" is then not
        // recognised, although the name is the same.
        QTest::newRow("strict pass: only long runs count")
            << "Music/The Lanterns/Harbour Lights/The Lanterns - Night Song.mp3" << QStringList{"album=Harbour Lights"}
            << QStringList{"1:The Lanterns:4:0:0", "3:Harbour Lights:5:0:0"}
            << QStringList{"0:Harbour Lights", "1:The Lanterns", "2:Music"} << false
            << QStringList{"1:0", "-30:-30", "-30:-30"};
        // Same file as above with the album's 5 lowered to 1. No long run matches now, so the
        // shorter ones are let in, and the artist with 4 brings the full 33 and 33.
        QTest::newRow("loose pass when no long run matches")
            << "Music/The Lanterns/Harbour Lights/The Lanterns - Night Song.mp3" << QStringList{"album=Harbour Lights"}
            << QStringList{"1:The Lanterns:4:0:0", "3:Harbour Lights:1:0:0"}
            << QStringList{"0:Harbour Lights", "1:The Lanterns", "2:Music"} << false
            << QStringList{"0:33", "33:0", "-30:-30"};
        // The file name equals the own folder, but its title score of 40 marks it as a title. The
        // match is not used and the single points of an unmatched tree remain.
        QTest::newRow("titles do not match")
            << "Music/Ada Quill/Night Song/Night Song.mp3" << QStringList{}
            << QStringList{"1:Night Song:1:0:0:40"}
            << QStringList{"0:Night Song", "1:Ada Quill", "2:Music"} << false
            << QStringList{"0:1", "1:0", "-30:-30"};
    }

    void folderStructure()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, others);
        QFETCH(QStringList, folders);
        QFETCH(bool, variousArtists);
        QFETCH(QStringList, expected);
        IdAudioFile *file = makeFile(path, tags);
        QList<IdSegment *> all;
        QList<IdSegment *> folderSegments;
        for (const QString &spec : folders) {
            const QStringList f = spec.split(QLatin1Char(':'));
            // The level is the index into the folder names: 0 is the file's own folder, and higher
            // numbers lie further up the tree.
            IdSegment *segment = makeSegment(file, IdStringType::FolderNames, f.at(0).toInt(), f.at(1));
            QVERIFY2(segment, qPrintable(spec));
            folderSegments << segment;
        }
        for (const QString &spec : others) {
            const QStringList f = spec.split(QLatin1Char(':'));
            IdSegment *segment = makeSegment(file, static_cast<IdStringType>(f.at(0).toInt()), 0, f.at(1), 1, f.at(2).toInt());
            QVERIFY2(segment, qPrintable(spec));
            // interpretationValue() gives a reference, so the scores that earlier steps would have
            // left can be written straight into the segment. A sixth field, where present, sets
            // the title score.
            segment->interpretationValue(Interp::Artist) = f.at(3).toInt();
            segment->interpretationValue(Interp::Album) = f.at(4).toInt();
            if (f.size() > 5)
                segment->interpretationValue(Interp::Title) = f.at(5).toInt();
            all << segment;
        }
        // The folder segments are kept in a list of their own as well, since the expected scores
        // are compared for them alone and in the order of the row.
        file->setSegments(folderSegments + all);
        IdEvaluationEntry entry = entryFor(file);
        entry.variousArtists = variousArtists;
        IdEvaluationHandler::evaluateFolderStructure(entry);
        QStringList actual;
        for (IdSegment *segment : folderSegments)
            actual << QStringLiteral("%1:%2").arg(score(segment, 1)).arg(score(segment, 2));
        QCOMPARE(actual, expected);
    }

    void folderLevelOutOfRange()
    {
        IdAudioFile *file = makeFile(QStringLiteral("Music/Ada Quill/Harbour Lights/Night Song.mp3"));
        // A fourth folder name cannot come from the folder climb: the model is inconsistent.
        auto *list = new IdStringList({"Harbour Lights", "Ada Quill", "Music", "Root"}, IdStringType::FolderNames, file);
        // These segments lie on a list made by hand and not on the file's own, because makeFile()
        // could not produce a fourth level. The indexes 0 and 3 are the levels.
        IdSegment *own = new IdSegment(list->strings().at(0), list->strings().at(0)->words(), file);
        IdSegment *fourth = new IdSegment(list->strings().at(3), list->strings().at(3)->words(), file);
        file->setSegments({own, fourth});
        IdEvaluationEntry entry = entryFor(file);
        // Has to exist before the call, so that it is there to take up the error the step reports.
        BufferedLogger logger;
        IdEvaluationHandler::evaluateFolderStructure(entry);
        QCOMPARE(logger.lastError().id(), 0x3aa365fd_msg);
        // The argument is the level counted from 0, so the fourth folder name is reported as 3.
        QCOMPARE(logger.lastError().arguments(), QVariantList{3});
        // The whole step is given up, not just the odd level: by itself the own folder would get a
        // point, as the "own folder only" row shows, but here it stays at 0.
        QCOMPARE(score(own, 1), 0);
        QCOMPARE(score(own, 2), 0);
    }

    // ---- Interpretation patterns -------------------------------------------------------------

    void dominantPattern_data()
    {
        QTest::addColumn<QStringList>("parts");   // file-name parts after the track number
        QTest::addColumn<QList<int>>("preset");   // title score set before the step, per part
        QTest::addColumn<QList<int>>("expected"); // file interpretation per part
        // The sequence's pattern is artist, album, title. Three open parts take it over in that
        // order.
        QTest::newRow("three parts") << QStringList{"Ada Quill", "Harbour Lights", "Night Song"} << QList<int>{0, 0, 0}
                                     << QList<int>{1, 2, 3};
        QTest::newRow("two parts drop the album") << QStringList{"Ada Quill", "Night Song"} << QList<int>{0, 0}
                                                  << QList<int>{1, 3};
        // The preset title score of 10 fixes the title to the middle part. The album has no place
        // between artist and title then, and the part after the title stays open instead of
        // becoming a second one.
        QTest::newRow("a known title in the middle")
            << QStringList{"Ada Quill", "Night Song", "Live"} << QList<int>{0, 10, 0} << QList<int>{1, 3, 0};
    }

    void dominantPattern()
    {
        QFETCH(QStringList, parts);
        QFETCH(QList<int>, preset);
        QFETCH(QList<int>, expected);
        IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/07 - %1.mp3").arg(parts.join(QStringLiteral(" - "))));
        auto *sequence = new IdTrackNumberGroup(_root);
        // Six files against one make this pattern the dominant one. The single title pattern is
        // there so that the step has to choose.
        for (int i = 0; i < 6; ++i)
            sequence->countPattern({Interp::Artist, Interp::Album, Interp::Title});
        sequence->countPattern({Interp::Title});
        QList<IdSegment *> segments{makeSegment(file, IdStringType::FileName, 0, QStringLiteral("07"), 2, 10, sequence)};
        QList<IdSegment *> candidates;
        for (int i = 0; i < parts.size(); ++i) {
            candidates << makeSegment(file, IdStringType::FileName, 0, parts.at(i));
            QVERIFY(candidates.last());
            candidates.last()->interpretationValue(Interp::Title) = preset.at(i);
        }
        file->setSegments(segments + candidates);
        // The second pass: the pattern gathered by the first one is applied.
        IdEvaluationEntry entry = entryFor(file, false);
        IdEvaluationHandler::applyInterpretationPatterns(entry);
        QList<int> actual;
        for (IdSegment *segment : candidates)
            actual << fileInterpretation(segment);
        QCOMPARE(actual, expected);
        // A part given a value by the pattern gains 2 points for it.
        QCOMPARE(score(candidates.first(), 1), 2);
        // The two patterns counted above and no more. In the two-part row a step that also counted
        // would add artist and title as a third.
        QCOMPARE(sequence->patternCounts().size(), 2);
    }

    void assignments_data()
    {
        // These files have no track sequence and so no pattern to follow. Number and order of the
        // parts decide, together with their cardinality and the compilation flag.
        QTest::addColumn<QStringList>("parts"); // "text|segmentType|cardinality"
        QTest::addColumn<bool>("variousArtists");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("one part is the title") << QStringList{"Night Song|1|1"} << false << QList<int>{3};
        QTest::newRow("two parts: artist and title") << QStringList{"Ada Quill|1|1", "Night Song|1|1"} << false << QList<int>{1, 3};
        QTest::newRow("three parts") << QStringList{"Ada Quill|1|1", "Harbour Lights|1|1", "Night Song|1|1"} << false
                                     << QList<int>{1, 2, 3};
        QTest::newRow("a recurring part is the artist") << QStringList{"Ada Quill|1|3", "Night Song|1|1"} << false << QList<int>{1, 3};
        // The same cardinalities, 3 and 1, as in the row before. The flag alone turns the
        // recurring part from the artist into the album, since a compilation has no artist that
        // recurs.
        QTest::newRow("a recurring part of a compilation is the album")
            << QStringList{"Night Drive|1|3", "Night Song|1|1"} << true << QList<int>{2, 3};
        // Segment type 13 is a word such as "Track" that stands where the title would be. The file
        // still needs a title, so the word is accepted as one.
        QTest::newRow("a track word keeps its title") << QStringList{"Ada Quill|1|1", "Track|13|1"} << false << QList<int>{1, 3};
    }

    void assignments()
    {
        QFETCH(QStringList, parts);
        QFETCH(bool, variousArtists);
        QFETCH(QList<int>, expected);
        QList<IdSegment *> segments;
        IdAudioFile *file = makeNamedFile(parts, &segments);
        QCOMPARE(segments.size(), parts.size());
        IdEvaluationEntry entry = entryFor(file);
        entry.variousArtists = variousArtists;
        IdEvaluationHandler::applyInterpretationPatterns(entry);
        QList<int> actual;
        for (IdSegment *segment : segments)
            actual << fileInterpretation(segment);
        QCOMPARE(actual, expected);
    }

    // The counterpart of dominantPattern(): the first pass fills the counts that the second one
    // reads. findTrackSegment() is not called, so the sequence has to be reached through the group
    // on the words of "07".
    void firstPassCountsThePattern()
    {
        IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/07 - Ada Quill - Night Song.mp3"));
        auto *sequence = new IdTrackNumberGroup(_root);
        const QList<IdSegment *> segments{makeSegment(file, IdStringType::FileName, 0, QStringLiteral("07"), 2, 10, sequence),
                                          makeSegment(file, IdStringType::FileName, 0, QStringLiteral("Ada Quill")),
                                          makeSegment(file, IdStringType::FileName, 0, QStringLiteral("Night Song"))};
        QVERIFY(!segments.contains(nullptr));
        file->setSegments(segments);
        IdEvaluationEntry entry = entryFor(file, true);
        IdEvaluationHandler::applyInterpretationPatterns(entry);
        QCOMPARE(sequence->patternCounts().size(), 1);
        // The track number is left out of the pattern; the parts that follow it are what the
        // sequence has to agree on.
        QCOMPARE(sequence->patternCounts().first().pattern, (QList<Interp>{Interp::Artist, Interp::Title}));
    }

    // ---- Groups and the choice of results ----------------------------------------------------

    void chooseResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("groups"); // "type:text:interpretation:score[:segmentType]", one group each
        QTest::addColumn<int>("sequenceMaximum"); // of the track-number group of a segment of type 2
        QTest::addColumn<QVariantMap>("expected"); // interpretation number -> value; absent: no result
        // The track number tag says 10 but the sequence runs up to 12, so the count is raised. In
        // the next row the 14 is above 12 and stays: the larger of the two is taken.
        QTest::newRow("track count from the sequence")
            << "07 - Night Song" << QStringList{"track=10"} << QStringList{"1:07:4:40:2", "5:10:5:40"} << 12
            << QVariantMap{{"4", 7}, {"5", 12}};
        QTest::newRow("a larger track count stays")
            << "07 - Night Song" << QStringList{"track=14"} << QStringList{"1:07:4:40:2", "5:14:5:40"} << 12
            << QVariantMap{{"4", 7}, {"5", 14}};
        // A four-digit number is cut after two digits: 1203 / 100 is 12 for the disc and the
        // remainder 3 is the track.
        QTest::newRow("1203 is disc 12, track 3") << "1203 - Night Song" << QStringList{} << QStringList{"1:1203:4:40"} << 0
                                                  << QVariantMap{{"4", 3}, {"6", 12}};
        // The remainder would be track 0, which does not exist, so the number stays whole and no
        // disc is made from it.
        QTest::newRow("1200 stays") << "1200 - Night Song" << QStringList{} << QStringList{"1:1200:4:40"} << 0
                                    << QVariantMap{{"4", 1200}};
        // A disc number that was already found is kept over the 12 from the split, but the track
        // is still reduced to 3.
        QTest::newRow("1203 beside a disc number")
            << "1203 - Night Song" << QStringList{"disc=2"} << QStringList{"1:1203:4:40", "6:2:6:40"} << 0
            << QVariantMap{{"4", 3}, {"6", 2}};
        QTest::newRow("fullwidth digits") << "０７ - Night Song" << QStringList{} << QStringList{"1:０７:4:40"} << 0
                                          << QVariantMap{{"4", 7}};
        // The number does not fit an int. The expected map is empty, so the group gives no result
        // at all and not a wrapped or zero track number.
        QTest::newRow("number beyond int") << "99999999999 - Night Song" << QStringList{} << QStringList{"1:99999999999:4:40"}
                                           << 0 << QVariantMap{};
        QTest::newRow("weak score leaves the interpretation open")
            << "Night Song" << QStringList{} << QStringList{"1:Night Song:3:-4"} << 0 << QVariantMap{};
        // The album text contains the artist's name and scores 20, so it is dropped as a
        // repetition. The next row raises the score to 30, and the same text is kept.
        QTest::newRow("album repeating the artist")
            << "The Lanterns Live - Night Song" << QStringList{"artist=The Lanterns"}
            << QStringList{"2:The Lanterns:1:40", "1:The Lanterns Live:2:20", "1:Night Song:3:20"} << 0
            << QVariantMap{{"1", "The Lanterns"}, {"3", "Night Song"}};
        QTest::newRow("a strong album stays")
            << "The Lanterns Live - Night Song" << QStringList{"artist=The Lanterns"}
            << QStringList{"2:The Lanterns:1:40", "1:The Lanterns Live:2:30", "1:Night Song:3:20"} << 0
            << QVariantMap{{"1", "The Lanterns"}, {"2", "The Lanterns Live"}, {"3", "Night Song"}};
        // Here the album shares nothing with the artist. It is dropped because it scores 20 while
        // artist and title both score 40; with the title at 20, as in the next row, it stays.
        QTest::newRow("short album beside strong artist and title")
            << "Harbour Lights - Night Song" << QStringList{"artist=The Lanterns"}
            << QStringList{"2:The Lanterns:1:40", "1:Harbour Lights:2:20", "1:Night Song:3:40"} << 0
            << QVariantMap{{"1", "The Lanterns"}, {"3", "Night Song"}};
        QTest::newRow("short album beside a strong artist only")
            << "Harbour Lights - Night Song" << QStringList{"artist=The Lanterns"}
            << QStringList{"2:The Lanterns:1:40", "1:Harbour Lights:2:20", "1:Night Song:3:20"} << 0
            << QVariantMap{{"1", "The Lanterns"}, {"2", "Harbour Lights"}, {"3", "Night Song"}};
    }

    void chooseResults()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, groups);
        QFETCH(int, sequenceMaximum);
        QFETCH(QVariantMap, expected);
        IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/%1.mp3").arg(name), tags);
        auto *sequence = new IdTrackNumberGroup(_root);
        // Two entries are enough: the highest number gives the track count, and both may sit on
        // the same word. With a maximum of 0 the sequence stays empty and no segment refers to it.
        if (sequenceMaximum > 0) {
            IdWord *word = file->stringList(IdStringType::FileName)->strings().first()->words().first();
            sequence->appendEntry(new IdTrackNumberGroupEntry(word, 1, sequence));
            sequence->appendEntry(new IdTrackNumberGroupEntry(word, sequenceMaximum, sequence));
        }
        QList<IdSegment *> segments;
        QList<IdSegmentGroup *> segmentGroups;
        for (const QString &spec : groups) {
            const QStringList f = spec.split(QLatin1Char(':'));
            const int segmentType = f.value(4, QStringLiteral("1")).toInt();
            // The sequence is attached to segments of type 2 alone. The 1203 rows use type 1, so
            // their number stands outside any sequence.
            IdSegment *segment = makeSegment(file, static_cast<IdStringType>(f.at(0).toInt()), 0, f.at(1), segmentType, 1,
                                             segmentType == 2 ? sequence : nullptr);
            QVERIFY2(segment, qPrintable(spec));
            segment->interpretationValue(static_cast<Interp>(f.at(2).toInt())) = f.at(3).toInt();
            // One group for each segment keeps the group's score equal to the score in the spec;
            // with several segments in a group the limits in the rows would no longer be plain to
            // read.
            auto *group = new IdSegmentGroup(file);
            group->addSegment(segment);
            segments << segment;
            segmentGroups << group;
        }
        file->setSegments(segments);
        file->setSegmentGroups(segmentGroups);
        IdEvaluationEntry entry = entryFor(file, false);
        IdEvaluationHandler::chooseResults(entry);

        QVariantMap actual;
        const QMap<Interp, QVariant> &results = file->identificationResults();
        for (auto it = results.cbegin(); it != results.cend(); ++it) {
            // The artist is stored as an IdArtistName, which would not equal the plain text in the
            // expected map, so its name is taken out. The other values are compared as they are,
            // which also checks their type: a track number has to be a number.
            const QVariant value = it.key() == Interp::Artist ? QVariant(it.value().value<IdArtistName>().name(false)) : it.value();
            actual.insert(QString::number(static_cast<int>(it.key())), value);
        }
        QCOMPARE(actual, expected);
        // Values from a group carry its accuracy; values made from other results carry none.
        for (auto it = results.cbegin(); it != results.cend(); ++it) {
            // A track count equal to the sequence's maximum was made from the sequence; the 14
            // differs from 12 and came from its group. A disc number is derived unless the tag
            // supplied it, since it then came from splitting the track number.
            const bool derived = (it.key() == Interp::TrackCount && sequenceMaximum > 0 && it.value().toInt() == sequenceMaximum)
                || (it.key() == Interp::DiscNumber && !tags.contains(QStringLiteral("disc=2")));
            QCOMPARE(file->identificationAccuracies().contains(it.key()), !derived);
        }
    }

    // The same call as in chooseResults(), but with the first-pass flag set, so the choice has to
    // end up in the other store.
    void firstPassResults()
    {
        IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/Night Song.mp3"), {"artist=The Lanterns", "album=Harbour Lights"});
        const QList<IdSegment *> segments = makeSegments(file, {"2:0:The Lanterns", "3:0:Harbour Lights", "1:0:Night Song"});
        QCOMPARE(segments.size(), 3);
        const QList<int> interpretations{1, 2, 3};
        QList<IdSegmentGroup *> groups;
        for (int i = 0; i < 3; ++i) {
            segments.at(i)->interpretationValue(static_cast<Interp>(interpretations.at(i))) = 40;
            groups << new IdSegmentGroup(file);
            groups.last()->addSegment(segments.at(i));
        }
        file->setSegmentGroups(groups);
        IdEvaluationEntry entry = entryFor(file, true);
        IdEvaluationHandler::chooseResults(entry);
        // The final results have to stay empty during the first pass; a later cancel would
        // otherwise leave provisional values looking like final ones.
        QVERIFY(file->identificationResults().isEmpty());
        const auto &firstPass = file->firstPassResult();
        QCOMPARE(firstPass.keys(), (QList<Interp>{Interp::Artist, Interp::Album, Interp::Title}));
        QCOMPARE(firstPass.value(Interp::Album)->value().toString(), QStringLiteral("Harbour Lights"));
        // A first-pass result keeps the group it came from, so the second pass can go back to the
        // segments behind it. The file is its parent and frees it.
        QCOMPARE(firstPass.value(Interp::Album)->segmentGroup(), groups.at(1));
        QCOMPARE(firstPass.value(Interp::Album)->parent(), file);
    }

    void scoreTitleGroups_data()
    {
        // The limits of titleBonus() applied to groups: 1 against 2 is too close, 1 against 3
        // brings 40. With the bonus the segment's interpretation is fixed as the title too.
        QTest::addColumn<int>("otherCardinality");
        QTest::addColumn<int>("titleScore");
        QTest::addColumn<int>("interpretation");
        QTest::newRow("1 against 2: no bonus") << 2 << 0 << 0;
        QTest::newRow("1 against 3: bonus") << 3 << 40 << 3;
    }

    void scoreTitleGroups()
    {
        QFETCH(int, otherCardinality);
        QFETCH(int, titleScore);
        QFETCH(int, interpretation);
        QList<IdSegment *> segments;
        IdAudioFile *file = makeNamedFile({"Night Song|1|1", QStringLiteral("Harbour Lights|1|%1").arg(otherCardinality)}, &segments);
        QCOMPARE(segments.size(), 2);
        QList<IdSegmentGroup *> groups;
        for (IdSegment *segment : segments) {
            groups << new IdSegmentGroup(file);
            groups.last()->addSegment(segment);
        }
        file->setSegmentGroups(groups);
        IdEvaluationHandler::scoreTitleGroups(file);
        QCOMPARE(score(segments.first(), 3), titleScore);
        QCOMPARE(fileInterpretation(segments.first()), interpretation);
        // The recurring part is neither rewarded nor punished by this step, unlike in
        // scoreByStringType().
        QCOMPARE(score(segments.last(), 3), 0);
    }

    void groupsPerSegment()
    {
        // Two file-name parts never share a group; the artist of folder, file name and tag does.
        IdAudioFile *file = makeFile(QStringLiteral("Music/The Lanterns/The Lanterns - Night Song.mp3"), {"artist=The Lanterns"});
        // The file-name parts stand first, and the group of the first one is expected at index 0.
        // Folder and tag come after them and join it rather than opening groups of their own.
        const QList<IdSegment *> segments =
            makeSegments(file, {"1:0:The Lanterns", "1:0:Night Song", "0:0:The Lanterns", "2:0:The Lanterns"});
        QCOMPARE(segments.size(), 4);
        IdEvaluationEntry entry = entryFor(file);
        IdEvaluationHandler::buildSegmentGroups(entry);
        const QList<IdSegmentGroup *> &groups = file->segmentGroups();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0)->segments().size(), 3);
        QCOMPARE(groups.at(0)->stringData(), QStringLiteral("The Lanterns"));
        // Compared as a list and not by size, so the title's group must hold exactly that one
        // segment.
        QCOMPARE(groups.at(1)->segments(), QList<IdSegment *>{segments.at(1)});
        for (IdSegment *segment : segments)
            QVERIFY(segment->segmentGroup());
    }

    // ---- The fixture albums through the stages before --------------------------------------

    // The audio files of a fixture album folder and its subfolders, with their tags.
    QList<AudioFile *> loadFolder(const QString &folder)
    {
        QDirIterator it(QDir(Fixtures::dir()).filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        // QDirIterator promises no order. Sorting makes the file order the same on each platform,
        // which matters where a test counts files from the front, as cancel() does.
        paths.sort();
        QList<AudioFile *> audioFiles;
        for (const QString &path : qAsConst(paths)) {
            auto *audio = new AudioFile(new FileStream(path), _root);
            audio->readTag_E(AudioTagType::All, true);
            audioFiles << audio;
        }
        return audioFiles;
    }

    // The identification model of the files through the stages in the driver's order up to the
    // evaluation; the objects are children of the parent.
    static QList<IdAudioFile *> runStages(const QList<AudioFile *> &audioFiles, QObject *parent,
                                          LinearProgressObject *progress = nullptr)
    {
        // The files and groups are given the same parent, so a caller frees the whole model by
        // deleting that one object. The audio files are not part of it and have to live at least
        // as long.
        QList<IdAudioFile *> files;
        for (const AudioFile *audio : audioFiles)
            files << new IdAudioFile(audio, parent);
        IdConsistentArtistHandler::ensureArtistNameConsistency(files);
        IdCapsAndTypoHandler::fixCapsAndTypos(files, nullptr);
        const QList<IdGroup *> groups = IdGroupingHandler::findGroups(files, parent);
        IdSegmentHandler::findSegments(files, groups);
        IdEvaluationHandler::evaluateFiles(files, progress, files.size());
        return files;
    }

    QList<IdAudioFile *> identifyFolder(const QString &folder) { return runStages(loadFolder(folder), _root); }

    static QString fileTitle(const IdAudioFile *file)
    {
        // Cuts off two digits and " - ", five characters: "07 - Night Song" becomes "Night Song".
        // It holds for names in that form only.
        return file->stringList(IdStringType::FileName)->strings().first()->stringData().mid(5);
    }

    static int fileTrack(const IdAudioFile *file)
    {
        return file->stringList(IdStringType::FileName)->strings().first()->stringData().left(2).toInt();
    }

    void oneArtistAlbum()
    {
        const QList<IdAudioFile *> files = identifyFolder(QStringLiteral("albums/The Lanterns/2004 - Harbour Lights"));
        QCOMPARE(files.size(), 10);
        for (const IdAudioFile *file : files) {
            const QString title = fileTitle(file);
            const auto &results = file->identificationResults();
            // Checked before artistResult(), which turns a missing artist into an empty object and
            // would hide the difference in its message.
            QVERIFY2(results.value(Interp::Artist).canConvert<IdArtistName>(), qPrintable(title));
            QCOMPARE(artistResult(file), QStringLiteral("The Lanterns"));
            QCOMPARE(results.value(Interp::Title).toString(), title);
            QCOMPARE(results.value(Interp::TrackNumber).toInt(), fileTrack(file));
            QCOMPARE(results.value(Interp::TrackCount).toInt(), 10);
            // The year comes from the folder name "2004 - Harbour Lights".
            QCOMPARE(results.value(Interp::ReleaseDate).toInt(), 2004);
            for (Interp interpretation : {Interp::Artist, Interp::Title})
                QVERIFY2(file->identificationAccuracies().value(interpretation) >= IdSegmentAccuracy::Medium, qPrintable(title));
        }
        // Only the odd tracks carry tags; their album tags recur as a run beside the file names'
        // track numbers and give the album. The untagged files have only the folder name, which
        // must keep its spacing through the typo fix so that the album is not cut apart.
        for (const IdAudioFile *file : files)
            QCOMPARE(file->identificationResults().value(Interp::Album).toString(), QStringLiteral("Harbour Lights"));
    }

    void compilation()
    {
        const QList<IdAudioFile *> files = identifyFolder(QStringLiteral("albums/Various Artists/2011 - Night Drive Sessions"));
        QCOMPARE(files.size(), 8);
        for (const IdAudioFile *file : files) {
            QCOMPARE(file->identificationResults().value(Interp::Album).toString(), QStringLiteral("Night Drive Sessions"));
            // The expected artist is read from the file's own tag, so the test needs an artist tag
            // in every file of this album; first() asserts on an empty list.
            const QString tagArtist = file->stringList(IdStringType::Artist)->strings().first()->stringData();
            QCOMPARE(artistResult(file), tagArtist);
        }
    }

    void twoDiscs()
    {
        const QList<IdAudioFile *> files = identifyFolder(QStringLiteral("albums/Ada Quill/2012 - Live at the Granary"));
        QCOMPARE(files.size(), 11);
        for (const IdAudioFile *file : files) {
            // The first folder name is the folder the file lies in, here the disc folder. Any name
            // other than "CD 1" is expected to give disc 2.
            const QString folder = file->stringList(IdStringType::FolderNames)->strings().first()->stringData();
            QCOMPARE(file->identificationResults().value(Interp::DiscNumber).toInt(), folder == QLatin1String("CD 1") ? 1 : 2);
            // Compares the albums with one another: the two disc folders must not split the album
            // into two names.
            QCOMPARE(file->identificationResults().value(Interp::Album), files.first()->identificationResults().value(Interp::Album));
        }
    }

    // ---- Whole runs --------------------------------------------------------------------------

    // Nine files whose album tag says "Harbour Lights", and a tenth without tag whose name holds
    // it beside the title: alone it finds no album, among its siblings it takes theirs.
    void siblingsVoteForTheAlbum()
    {
        // Builds the file set, runs the evaluation and returns the untagged file, which is added
        // last. The owner decides how long the returned file stays valid, so it is declared by the
        // caller.
        auto build = [this](bool withSiblings, QObject *owner) {
            QList<IdAudioFile *> files;
            if (withSiblings) {
                for (int i = 1; i <= 9; ++i) {
                    IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/Song %1.mp3").arg(i),
                                                 {"album=Harbour Lights", QStringLiteral("title=Song %1").arg(i)}, owner);
                    // The siblings have the song name in file name and title tag, and the album in
                    // the tag alone. Nothing in their file names points to "Harbour Lights"; the
                    // vote comes from their tags.
                    makeSegments(file, {QStringLiteral("1:0:Song %1").arg(i), "3:0:Harbour Lights",
                                        QStringLiteral("4:0:Song %1").arg(i)});
                    files << file;
                }
            }
            IdAudioFile *file = makeFile(QStringLiteral("Music/Folder/Night Song - Harbour Lights.mp3"), {}, owner);
            makeSegments(file, {"1:0:Night Song", "1:0:Harbour Lights"});
            files << file;
            IdEvaluationHandler::evaluateFiles(files, nullptr, files.size());
            return files.last();
        };
        // Each run has its own owner, so the file evaluated alone and the one among siblings are
        // different objects although they share a path, and no score of the first run reaches the
        // second.
        QObject alone;
        const IdAudioFile *single = build(false, &alone);
        QVERIFY(single->identificationResults().value(Interp::Album).toString() != QLatin1String("Harbour Lights"));
        QObject run;
        const IdAudioFile *sibling = build(true, &run);
        QCOMPARE(sibling->identificationResults().value(Interp::Album).toString(), QStringLiteral("Harbour Lights"));
        QCOMPARE(sibling->identificationResults().value(Interp::Title).toString(), QStringLiteral("Night Song"));
    }

    void cancel_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<int>("withResults");
        // Two passes over ten files are counted in one go. At 3 the first pass is still running,
        // so there are no final results.
        QTest::newRow("in the first pass") << 3 << 0;
        // 13 is the tenth file of the first pass and three of the second. The file in hand is
        // still completed after the cancel, which makes 4.
        QTest::newRow("in the second pass") << 13 << 4;
    }

    void cancel()
    {
        QFETCH(int, cancelAt);
        QFETCH(int, withResults);
        // The identification objects are made in the worker, as the driver makes them.
        const QList<AudioFile *> audioFiles = loadFolder(QStringLiteral("albums/The Lanterns/2004 - Harbour Lights"));
        QCOMPARE(audioFiles.size(), 10);
        QList<bool> results;
        QList<bool> firstPass;
        auto *progress = new LinearProgressObject;
        // Declared before the thread, so it is destroyed after it and the worker's signals cannot
        // reach a dead object.
        Canceller canceller(progress, cancelAt);
        // A direct connection runs check() in the worker at the moment of the signal. By default
        // the call would be queued to the test thread, and the worker would go on with further
        // files before the cancel arrived.
        connect(progress, &ProgressObject::progressUpdated, &canceller, &Canceller::check, Qt::DirectConnection);
        EvaluationThread thread([&](LinearProgressObject *linear) {
            // Lives on the worker's stack, so the whole model is gone when the work returns. The
            // two lists carry over plain flags because the files themselves cannot be looked at
            // afterwards.
            QObject run;
            const QList<IdAudioFile *> files = runStages(audioFiles, &run, linear);
            for (const IdAudioFile *file : qAsConst(files)) {
                results << !file->identificationResults().isEmpty();
                firstPass << !file->firstPassResult().isEmpty();
            }
        });
        // Set before start(), as run() reads it at once.
        thread.linearProgress = progress;
        thread.progressObject()->addChildProgress(progress, 1, true);
        QSignalSpy ended(&thread, &QThread::finished);
        thread.start();
        // Waits up to a minute for the end of the worker. The flag lists are read after that, when
        // the worker no longer writes to them, so they need no lock.
        QVERIFY(ended.wait(60000));
        QVERIFY(progress->isCanceled());
        // The files evaluated before the cancel keep what they wrote, the others have nothing of
        // that pass; in the second pass the first-pass results of all files are there.
        QCOMPARE(results.count(true), withResults);
        // The files with results stand at the front of the list, since each pass goes through the
        // files in order.
        QCOMPARE(results.mid(0, withResults).count(false), 0);
        // A cancel at 3 leaves 3 + 1 = 4 files with first-pass results, counting the file in hand.
        // At 13 the first pass had already been completed for all ten.
        QCOMPARE(firstPass.count(true), cancelAt < 10 ? cancelAt + 1 : 10);
    }
};

} // namespace IdEvaluationTests

QUAVERO_TEST_GUILESS_MAIN(IdEvaluationTests::TestIdEvaluation)
#include "tst_idevaluation.moc"
