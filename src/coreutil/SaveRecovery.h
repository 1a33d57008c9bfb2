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
// names a file that it may name: by its own path, one in its own folder (the same folder as
// opened, not the same text), or, for a journal in the state folder, any file. The file is reached
// from the root folder by folder, without following a symbolic link, and must be the very file
// the journal was made for (device, inode, and the handle or birth time the file system gives
// it), at a size the plan can leave, with bytes that its save can have left (SaveJournal::bytesOf):
// a file that someone else wrote since is never run over, whatever its times say.
//
// A journal whose file cannot be reached by its path (the file or a folder above it renamed, a
// disk not mounted) stays, and is found by the device and inode of its file: a read or a save of
// that file by any name finishes it there first (finishStayingOf). Journals kept beside their
// files are found so by other processes too, through entries in the state folder
// (JournalIndex). A journal goes as gone only where the file system proves its file gone (it no
// longer opens it by its handle, or its inode now holds another file), never because its path
// leads elsewhere. A journal that stayed is not opened again by a later listing of its folder
// while it is the same file: its file finds it.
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
    // Notes the journal at journalPath that stays (named so: JournalIndex::stayingName) for the
    // file of that device and inode: a read of that file finds it.
    static void noteStayingJournal(const QString &journalPath, quint64 device, quint64 inode);
    // Notes the index entry at entryPath (JournalIndex) that names a journal of the file of that
    // device and inode: a read of that file finds the journal. An entry whose journal is gone goes.
    static void noteIndexEntry(const QString &entryPath, quint64 device, quint64 inode);
    // Finishes the journals that stayed here (their file could not be reached by the path they
    // name, or not finished) and name the open file (its device and inode) on that file, reached
    // by the path it was opened at, through no symbolic link, under the same rules as recover
    // (only a journal that can tell its file and its bytes). For a read or a save of
    // the file before it is read: the journals that still stay and name it (empty for none), and
    // in settled whether one was finished or removed (the file may have changed).
    static QStringList finishStayingOf(int fileHandle, bool *settled = nullptr);
    // The journals that stayed and name the open file (none without a look, at no cost).
    static QStringList stayingOf(int fileHandle);
    // Finishes the journals of the state folder (at start-up, before any file is read).
    static void finishStateFolder();
};
