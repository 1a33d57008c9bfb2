#pragma once

#include <QString>

// Finishes the saves in place that were interrupted (a kill, a crash, a power cut), from the
// journals they left (SaveJournal): a complete journal is run to its end over the file it names,
// one that is not complete belongs to a save that never changed the file and just goes. Each step
// is logged. A journal that a running save holds is left alone.
class SaveRecovery
{
public:
    // Recovers from the journal at journalPath; false when there was nothing to do (held, gone).
    static bool recover(const QString &journalPath);
};
