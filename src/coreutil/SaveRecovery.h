#pragma once

#include <QString>

// Finishes the saves in place that were interrupted (a kill, a crash, a power cut), from the
// journals they left (SaveJournal): a complete journal is run to its end over the file it names,
// one that is not complete belongs to a save that never changed the file and just goes. Each step
// is logged. A journal that a running save holds is left alone.
class SaveRecovery
{
public:
    enum class Outcome
    {
        Settled, // finished, removed, or gone already: nothing left to do
        Held,    // a running save holds it
        Stays,   // the file could not be finished: the journal stays for a later try
    };

    // Recovers from the journal at journalPath.
    static Outcome recover(const QString &journalPath);
};
