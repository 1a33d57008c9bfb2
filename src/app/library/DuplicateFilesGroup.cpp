/*
 * Picks the file to keep in each duplicate set by a single pass that holds the best file so far.
 * Each further file challenges it through DuplicateResolutionCondition::verdict() on raw model
 * values.
 */
#include "app/library/DuplicateFilesGroup.h"

#include "app/library/DuplicateResolutionCondition.h"
#include "app/model/ModelDataProvider.h"
#include "guiutil/IconProvider.h"

void DuplicateFilesGroup::resolveDuplicates(const QList<DuplicateResolutionCondition> &conditions,
                                            const QList<const AudioFile *> &newFiles)
{
    for (DuplicateFileSet &set : fileSets()) {
        if (set.files.isEmpty()) {
            // An empty set has no first file to start from, so it stays without a kept file.
            set.keptFile = nullptr;
            continue;
        }
        const AudioFile *best = set.files.first();
        for (int i = 1; i < set.files.size(); ++i) {
            const AudioFile *candidate = set.files.at(i);
            int verdict = 0;
            for (const DuplicateResolutionCondition &condition : conditions) {
                verdict = condition.verdict(
                    ModelDataProvider::data(candidate, condition.dataType, ModelDataProvider::rawValueRole),
                    ModelDataProvider::data(best, condition.dataType, ModelDataProvider::rawValueRole));
                // The first condition that decides ends the search; later ones only break ties.
                if (verdict != 0)
                    break;
            }
            // On a tie, only a library file facing a new one takes over. With new A, library B and
            // library C all tied, B replaces A and C does not replace B.
            if (verdict > 0 || (verdict == 0 && !newFiles.contains(candidate) && newFiles.contains(best)))
                best = candidate;
        }
        set.keptFile = best;
    }
}

QIcon DuplicateFilesGroup::icon() const
{
    return IconProvider::icon("folder");
}
