#pragma once

#include <QSet>
#include <QString>

// The folders whose leftovers of killed saves (FileCommit::removeLeftoversOnChange) one batch of
// saves has looked at: the first save of the batch in a folder looks, the others trust that look.
// Each save that renames its new file over the old one, or takes and drops a journal beside it,
// changes the folder, and a look at every save would list the whole folder again each time. A
// leftover that another program leaves while the batch runs is seen by the next batch, or by a
// load or save outside one. Used by one thread.
class LeftoverLookBatch
{
public:
    // Looks at folder, unless this batch has done so already.
    void removeLeftoversOnce(const QString &folder);

private:
    QSet<QString> _looked;
};
