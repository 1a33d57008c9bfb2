#pragma once

#include <QString>
#include <QStringList>

class EditStream;
class FileStream;

// Puts the content an EditStream recorded over a file into that file, so that a save interrupted
// at any moment (a kill, a crash, a full disk) leaves the old file or the new one, never a mix.
// A content that keeps every old byte at its offset (it changes bytes, or grows or shrinks at the
// end) is written in place, each changed range by itself, under a journal where one write could
// leave a mix. Any other goes into a new file beside the old one (created exclusively, with a name that marks it as
// ours), which takes its whole room first, is flushed to the disk, gets the old file's permission
// bits, owner and group where the process may, and extended attributes, and is then renamed over
// the old one, whose blocks a thread of its own lets go of. A symbolic link is saved through to its target and stays a link. Where writing
// beside is not possible or not right (more than one hard link, a folder that is not writable, no
// room for a second copy) the content goes into the file in place under a journal (SaveJournal),
// after one growth to the largest size it needs, so that a full disk refuses it before any old byte
// changes; the reason is logged. A save without room for its journal is refused before the file
// changes. Temporary files that a killed save left are recognised by their names and removed, and
// its journal finished, by the next save or load in their folder.
class FileCommit
{
public:
    enum class Path { Unchanged, InPlace, Beside, InPlaceFallback };
    // A copy of the file written beside it, the journal of a save in place, or the journal file
    // that a process keeps for its saves.
    enum class TemporaryKind { Copy, Journal, KeptJournal };

    // The most bytes of the file one step of a commit holds in memory.
    static constexpr qint64 chunkSize = 4 * 1024 * 1024;
    // The unit in which the kernel copies a write into its page cache: a kill stops a write only
    // between two of them, so one write within one page lands whole or not at all.
    static constexpr qint64 pageSize = 4096;

    // The file must be the open base of the edits, open for reading and writing. Refused before the
    // file changes while a journal of an interrupted save that stayed names the file: once its own
    // path is back, it would run over this save.
    static Path commit_E(EditStream &edits, FileStream &file);
    // Finishes the interrupted saves whose journals stayed and name the open file, which a read or
    // a save reached by another path than theirs (SaveRecovery::finishStayingOf): right after the
    // open, before a byte is read. Whether one was finished or removed: the file may have changed
    // under the open device, which is opened again then.
    // A journal whose run another program's lock of the file held off is waited for as a lock is.
    // Throws the refusal of the read (or of the save, with forSave) where the file stays locked.
    static bool finishStayingJournals(const FileStream &file, bool forSave = false);
    // Takes a lock of the whole open file that other reads share, for the life of its open (the
    // close lets it go), so that no save starts while the file is read; waits as lockFile does.
    // Throws the refusal of the read that names who holds the file. Nothing on a file system
    // without locks. Whether the file changed between its open and the lock (another save ended
    // meanwhile): the stream must be opened again, since it knows the file from its open.
    static bool lockForRead_E(const FileStream &file);
    // One try of that lock on an open handle, made before the open looks at the file
    // (FileStream::Device::lockReadAtNextOpen); false where it is held, or where a journal waits
    // to be finished first, whose run must find the file unlocked.
    static bool tryLockForRead(int handle);
    // Refuses the save of a file that another program changed since its load, as commit_E does,
    // once the file's lock is granted (waiting as a save does, throwing its refusal where the file
    // stays locked): for a save that failed before its commit, on what may have been that
    // program's save half done.
    static void refuseIfChanged_E(FileStream &file);

    // How long a save or a read waits for a running save of the same file, or another program's
    // lock of it, to end.
    static constexpr int saveLockSeconds = 30;

    // How the waits for locks of files on the calling thread end while it lives: a batch of many
    // files takes each one that is free at once (seconds 0) and waits for the others once, at its
    // end, until one common deadline; canceled, asked between two tries, ends a wait at once. The
    // refusals of a wait of 0 seconds are not logged (the batch tries the file again).
    class LockWait
    {
    public:
        explicit LockWait(int seconds, bool (*canceled)(void *) = nullptr, void *context = nullptr);
        ~LockWait();
        LockWait(const LockWait &) = delete;
        LockWait &operator=(const LockWait &) = delete;

        // The milliseconds of the steady clock at which the waits end.
        qint64 deadline() const { return _deadline; }
        bool isCanceled() const { return _canceled && _canceled(_context); }
        bool isQuiet() const { return _quiet; }

    private:
        qint64 _deadline;
        bool (*_canceled)(void *);
        void *_context;
        bool _quiet;
        LockWait *_outer;
    };
    // The seconds of a wait where no LockWait says otherwise (saveLockSeconds); tests shorten it.
    static int lockWaitSeconds();
    static void setLockWaitSeconds(int seconds);
    // Whether an exception is the refusal of a read or a save whose file stayed locked (or whose
    // wait was cancelled): a batch tries such a file again after the others.
    static bool isLockRefusal(unsigned int id);
    // Takes the lock that a save holds on its open file from before it checks the file to its end:
    // an exclusive lock of the whole file that belongs to the open file (an OFD lock), which every
    // save, recovery and read of the file respects, in any process or thread. Waits up to seconds
    // while another holds it: 0, EAGAIN where it is held still, or the error number of a file
    // system that takes no locks (then nothing is held, and a save goes on without).
    static int lockFile(int handle, int seconds);
    static void unlockFile(int handle);
    // Closes the handle of a file that no name leads to any more (a replaced file, a removed
    // journal) on a thread of its own: that last close frees the file's blocks, which on some file
    // systems waits for the disk. Here and now when many wait for that thread already, so that the
    // handles waiting never take up the process's share.
    static void closeUnlinked(int handle);

    // Creates a new file named like a temporary file of a save of fileName in folder, exclusively,
    // and locks it against removal as a leftover: its descriptor, or -1 with *error set.
    static int createTemporary(const QString &folder, const QString &fileName, QString *path, int *error,
                               TemporaryKind kind = TemporaryKind::Copy);
    // Whether a file name is one that createTemporary makes (for a journal, or one that a journal
    // that stays takes).
    static bool isTemporaryName(const QString &fileName, TemporaryKind kind = TemporaryKind::Copy);
    // Removes the temporary files in folder that no running save holds, and finishes the saves in
    // place whose journals are there. False when something stays that a later look must see again:
    // a temporary file or journal of a running save (this process's kept journal file aside), or a
    // journal whose file could not be finished.
    static bool removeLeftovers(const QString &folder);
    // removeLeftovers, unless the folder did not change since this process last looked and the
    // look then left nothing to see again; the folder of journals of files in folders that are
    // not writable is looked at too.
    static void removeLeftoversOnChange(const QString &folder);
    // removeLeftoversOnChange for a folder this process has not looked at yet; for one it has, it
    // only waits until a look another thread is taking has finished the journals there. For the
    // files of a batch after the first of their folder: a system call less each.
    static void removeLeftoversOnFirstLook(const QString &folder);
};
