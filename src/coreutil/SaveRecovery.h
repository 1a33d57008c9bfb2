#pragma once

#include <QString>

// Finishes the saves in place that were interrupted (a kill, a crash, a power cut), from the
// journals they left (SaveJournal): a complete journal is run to its end over the file it names,
// one that is not complete belongs to a save that never changed the file and just goes. Each step
// is logged. A journal that a running save holds is left alone.
//
// A journal is run only when it is the user's own (SaveJournal::open), its plan adds up, and it
// names a file that it may name: one in its own folder (the same folder as opened, not the same
// text), or, for a journal in the state folder, any file. The file is reached from the root folder
// by folder, without following a symbolic link, and must be the one the journal names (device and
// inode) at a size the plan can leave. Any other journal is left as it is and logged once.
class SaveRecovery
{
public:
    enum class Outcome
    {
        Settled, // finished, removed, or gone already: nothing left to do
        Held,    // a running save holds it
        Stays,   // the file could not be finished or reached now: the journal stays for a later try
        Refused, // not one to run (another user's, or naming a file it may not name): left alone
    };

    // Recovers from the journal at journalPath.
    static Outcome recover(const QString &journalPath);
    // Finishes the journals of the state folder (at start-up, before any file is read).
    static void finishStateFolder();
};
