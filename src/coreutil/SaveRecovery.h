#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Finishes the saves in place that were interrupted (a kill, a crash, a power cut), from the
// journals they left (SaveJournal): a complete journal is run to its end over the file it names,
// one that is not complete belongs to a save that never changed the file and just goes. Each step
// is logged. A journal that a running save holds is left alone.
//
// Nothing but a journal is ever removed, renamed or run: a file that proves itself one
// (SaveJournal::open: a journal's name and mark), and, where an entry of the index or a name that
// stays led to it, a whole journal of the very file it was found for; any other is left as it is
// and told about once, and an index entry that leads elsewhere goes.
//
// A journal is run only when it is the user's own (SaveJournal::open), its plan adds up, and it
// names a file that it may name: by its own path, one in its own folder (the same folder as
// opened, not the same text), or, for a journal in the state folder, any file. The file is reached
// from the root folder by folder, without following a symbolic link, and must be the very file
// the journal was made for (device, inode, and the handle or birth time the file system gives
// it), at a size the plan can leave, with bytes that its save can have left (SaveJournal::decide_E):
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
    // device and inode: a read of that file finds the journal. An entry whose journal is gone goes,
    // and so does one that leads to anything but a journal's name on that file's device.
    static void noteIndexEntry(const QString &entryPath, quint64 device, quint64 inode);
    // Finishes the journals that stayed here (their file could not be reached by the path they
    // name, or not finished) and name the open file (its device and inode) on that file, reached
    // by the path it was opened at, through no symbolic link, under the same rules as recover
    // (only a journal that can tell its file and its bytes). For a read or a save of
    // the file before it is read: the journals it tried that still stay and name it (empty for
    // none; a journal of an older version that waits for a read by its own path is not tried), and
    // in settled whether one was finished or removed (the file may have changed).
    static QStringList finishStayingOf(int fileHandle, bool *settled = nullptr);
    // A read that tried them all and left them all is not repeated while the file, and the path it
    // is read by, stay as they were: journals that stay cost a later read one look, whatever
    // their number.
    //
    // The first journal that stayed and names the open file and is still there (none without a
    // look, at no cost).
    static QStringList stayingOf(int fileHandle);
    // Whether any journal stays for a file of its own (noteStayingJournal, noteIndexEntry): none
    // mostly, and then no open file has one to finish.
    static bool anyStaying();
    // Refuses a save of the open file (named fileName in messages) while a journal that stayed
    // names it: once that journal's path is back, it would run over this save.
    static void refuseSaveWhileStaying_E(int fileHandle, const QString &fileName);
    // Finishes the journals of the state folder (at start-up, before any file is read).
    static void finishStateFolder();
};
