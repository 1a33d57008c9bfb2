/*
 * Sets the values that hold for the whole evaluation and derives the permille from the percentage,
 * so 75 becomes 750.
 */
#include "app/identification/IdEvaluationEntry.h"

IdEvaluationEntry::IdEvaluationEntry(IdAudioFile *file, IdTaggingPool *taggingPool, int fileCount,
                                     int overlapPercent, int setCoherence)
    : file(file), taggingPool(taggingPool), fileCount(fileCount), overlapPercent(overlapPercent),
      overlapPermille(10 * overlapPercent), setCoherence(setCoherence)
{
}
