#pragma once

class IdAudioFile;
class IdSegment;
class IdTaggingPool;

// What the evaluation steps of one file share: the file, the run's tagging pool, the measures of
// the whole file set and what the first steps find out about the file's context. A plain value,
// alive for one evaluation call; later steps only read it.
class IdEvaluationEntry
{
public:
    IdEvaluationEntry() = default;
    IdEvaluationEntry(IdAudioFile *file, IdTaggingPool *taggingPool, int fileCount, int overlapPercent,
                      int setCoherence);

    IdAudioFile *file = nullptr;         // not owned
    IdTaggingPool *taggingPool = nullptr; // not owned; one per call
    bool firstPass = true;
    int fileCount = 0;
    int overlapPercent = 0;  // 0 to 100
    int overlapPermille = 0; // 10 x overlapPercent
    int setCoherence = 0;    // 0 to 1000

    // Recomputed by the context steps on each pass.
    int baseCardinality = 0;
    IdSegment *trackSegment = nullptr; // the segment of a track-number group with most recurrences
    int artistTagCoverage = 0;         // 1 to 45
    int albumTagCoverage = 0;
    int titleTagCoverage = 0;
    int averageTagCoverage = 0;
    bool variousArtists = false;
};
