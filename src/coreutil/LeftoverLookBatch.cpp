/*
 * Remembers folders by their exact string, so two spellings of one are looked at twice.
 */
#include "coreutil/LeftoverLookBatch.h"

#include "coreutil/FileCommit.h"

void LeftoverLookBatch::removeLeftoversOnce(const QString &folder)
{
    if (_looked.contains(folder))
        return;
    FileCommit::removeLeftoversOnChange(folder);
    _looked.insert(folder);
}
