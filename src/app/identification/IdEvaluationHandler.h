#pragma once

#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdStringType.h"

#include <QList>
#include <QtGlobal>

class IdAudioFile;
class IdEvaluationEntry;
class IdSegment;
class LinearProgressObject;
class QString;

namespace IdEvaluationTests {
class TestIdEvaluation;
}

// The evaluation stage of an identification run: decides file by file which segment of which
// identification string holds which field value. Two passes of the same steps over all files: the
// first collects album patterns and artist and album votes, the second uses them and writes each
// file's results, accuracies and version info.
class IdEvaluationHandler
{
public:
    IdEvaluationHandler() = delete;

    // progress may be null; cancelling it stops the stage after the file being evaluated.
    static void evaluateFiles(const QList<IdAudioFile *> &files, LinearProgressObject *progress, int fileCount);

private:
    friend class IdEvaluationTests::TestIdEvaluation;

    // Measures of the whole file set.
    static int measureOverlapPercent(const QList<IdAudioFile *> &files, int fileCount);
    static int measureSetCoherence(qint64 fileCount, int overlapPercent);

    // The file context.
    static void resetSegmentScores(IdAudioFile *file);
    static void determineBaseCardinality(IdEvaluationEntry &entry);
    static void findTrackSegment(IdEvaluationEntry &entry);
    static int tagCoverage(const IdEvaluationEntry &entry, IdStringType type);
    static void detectVariousArtists(IdEvaluationEntry &entry);

    // Segment scores.
    static void scoreVersionItems(IdAudioFile *file);
    static void scoreByStringType(IdEvaluationEntry &entry);
    static void scoreAgainstTrackSegment(IdEvaluationEntry &entry);
    static void scoreSegmentTypes(IdEvaluationEntry &entry);
    static void scoreMarkedSegments(IdAudioFile *file);
    static void evaluateFolderStructure(IdEvaluationEntry &entry);
    static void scoreTitleTagParts(IdAudioFile *file);

    // Segment groups and the choice of results.
    static void buildSegmentGroups(IdEvaluationEntry &entry);
    static void groupStringTypeSegments(IdEvaluationEntry &entry, IdStringType type, bool forward);
    static void scoreTitleGroups(IdAudioFile *file);
    static void applyTaggingPool(IdEvaluationEntry &entry);
    static void applyInterpretationPatterns(IdEvaluationEntry &entry);
    static void chainSegmentGroups(IdEvaluationEntry &entry);
    static void chooseResults(IdEvaluationEntry &entry);

    // Helpers the steps share.
    static IdSegment *trackNumberSegment(const IdAudioFile *file);
    static bool isFirstFileNameSegment(const QList<IdSegment *> &segments, int index);
    static void scoreAlbumNeighbours(const QList<IdSegment *> &segments, int index);
    // The title bonus of the smallest candidate (cardinality e) over the next smallest (f).
    static int titleBonus(int e, int f);
    // The value of a text of decimal digits of any script with white space around; false when it
    // is not such a text or does not fit an int.
    static bool numericValue(const QString &text, int *value);
    static void assignFileInterpretations(const QList<IdSegment *> &candidates,
                                          const QList<IdSegmentInterpretation> &wanted);
};
