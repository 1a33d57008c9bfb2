#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Finishes the saves in place that were interrupted (a kill, a crash, a power cut), from the
// journals they left (SaveJournal): a complete journal is run to its end over the file it names,
// one that is not complete belongs to a save that never changed the file and just goes. Each step
// is logged. A journal that a running save holds is left alone.
//
// A journal is run only when it is the user's own (SaveJournal::open), its plan adds up, and it
// names a file that it may name: one in its own folder (the same folder as opened, not the same
// text), or, for a journal in the state folder, any file. The file is reached from the root folder
// by folder, without following a symbolic link, and must be the one the journal names (device and
// inode) at a size the plan can leave, and unchanged since the save stopped (SaveJournal's stamp).
// Any other journal is left as it is and logged once.
//
// A journal that stays (its file cannot be reached now, or its run failed) waits for something to
// change: the nearest folder on the way to its file that is there (a folder renamed back into it,
// a disk mounted), or, after a failed run, the file and the room on its disk. Until that changes,
// and while the journal file is as it was, a later try of this process looks at both (two stats)
// instead of opening the journal again, and tells nothing again. A read or a save of the file it
// names by another path finishes it first there (finishStayingOf).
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

    // What a journal that stays waits for: a folder or file as it stood (device, inode, times,
    // size, mode, owner), and for a run that failed for want of room, the room it needed.
    struct Wait
    {
        QByteArray path; // empty: a wait that tells no change, so the journal is tried at every look
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0;
        qint64 changed = 0;
        qint64 size = 0;
        quint32 mode = 0;
        quint32 owner = 0;
        quint32 group = 0;
        qint64 room = 0; // more free room than this on the disk of path lets the run go on

        bool isSet() const { return !path.isEmpty(); }
        // Whether what it waits for still stands as it did (false for a wait that is not set).
        bool holds() const;
        bool operator<(const Wait &other) const;
    };

    // Recovers from the journal at journalPath; for one that stays, *wait (where given) is what it
    // waits for.
    static Outcome recover(const QString &journalPath, Wait *wait = nullptr);
    // Finishes the journals that stayed here (their file could not be reached by the path they
    // name, or not finished) and name the open file (its device and inode) on that file, reached
    // by the path it was opened at, through no symbolic link, under the same rules as recover
    // (a journal beside audio files only over a file of its own folder). For a read or a save of
    // the file before it is read: the journals that still stay and name it (empty for none), and
    // in settled whether one was finished or removed (the file may have changed).
    static QStringList finishStayingOf(int fileHandle, bool *settled = nullptr);
    // The journals that stayed and name the open file (none without a look, at no cost).
    static QStringList stayingOf(int fileHandle);
    // Finishes the journals of the state folder (at start-up, before any file is read).
    static void finishStateFolder();
};
