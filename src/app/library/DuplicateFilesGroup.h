#pragma once

#include "app/library/DuplicateGroup.h"

// The duplicate sets of one destination folder of a folder library, resolved by the library's
// conditions on the files' values.
class DuplicateFilesGroup : public DuplicateGroup
{
public:
    explicit DuplicateFilesGroup(QObject *parent = nullptr) : DuplicateGroup(parent) {}

    // Per set: the conditions in order decide between the best file so far and each further file;
    // when none decides, a file already in the library is preferred to one being added, and
    // otherwise the earlier file stays.
    void resolveDuplicates(const QList<DuplicateResolutionCondition> &conditions,
                           const QList<const AudioFile *> &newFiles) override;
    QIcon icon() const override;
};
