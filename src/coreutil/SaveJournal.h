#pragma once

#include "coreutil/EditStream.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class IoStream;

// The journal of a save that edits a file in place: written and flushed before the first byte of
// the file changes, it names the file (its path through no symbolic link, device, inode), its old
// and new size, the plan (the pieces of the new content: base ranges with their old offsets, and
// new bytes, which the journal holds), and the progress of the moves. A save and a recovery run the
// same plan, rolling forward: base ranges move chunk by chunk in an order that never overwrites
// bytes still to be moved; a chunk that overlaps its own source has its bytes recorded in the
// journal first, any other chunk only its number, so that the last recorded chunk can always be
// done again and the rest goes on from there. Then the new bytes go into the file, the file is cut
// to its new size and flushed, and the journal goes. A journal without its complete mark belongs to
// a save that never touched the file. The journal file stays locked (flock) while its save runs, so
// that a recovery never touches it. A save without a journal (a scratch file) runs the same plan.
//
// Whether a journal may run is decided from the file's bytes, never from its times or names: the
// plan holds what every byte that the run writes holds before it and after it, and a file that the
// journal's own save left, killed or torn anywhere, shows each of them in one of the states that its
// writes pass through (CONTRIBUTING, "Safety of files", has them as a table, and
// SaveJournalDecision.cpp the same one, from which decide_E takes its verdict). New bytes are written
// front to back, piece by piece, before one flush, and a write may stop at any byte (a short write
// that the stream continues, on a network or FUSE file system); the kernel writes the pages back in
// any order, and a power cut leaves each sector of them written or not. The journal holds each
// piece's old bytes besides its new ones, and each granule of 512 bytes of the new bytes must show
// them, in write order, new up to some byte and old from there (all new, or all old); where nothing
// moves, the unchanged bytes of every granule that a piece touches, and of the granules around a
// cut, must be as they were.
// A chunk of a move lands by pages and, after a power cut, by disk sectors (whole granules): the
// plan holds the checksum of each chunk's source and of each granule of its target as it was, so
// that the chunks before the last recorded one show their moved bytes, the last one each granule
// moved or not, and every later one its target and its source as they were. The bytes past a cut
// are as they were while the file is longer than its new size. A file that shows anything else was
// written by someone else, and the journal is not run. The journal also names the file by the
// handle the file system gives it (which tells a new file that got the inode of a removed one) and
// by its birth time where the file system keeps one. Journals of the third version hold checksums of
// granules alone, which are still read; those of the first two versions hold no checks (the second
// one's stamp of the file's change time is still read, see decide_E).
//
// Everything read from a journal file is input: a journal is only taken for one when it is a
// regular file of one link that the running user owns and nobody else may write, and its plan is
// only run when every size and offset in it adds up without overflow and fits the file it names.
class SaveJournal
{
public:
    // The largest chunk of a move: two records of the largest chunk that overlaps its source (at
    // most this size) make the most room a journal takes beyond its plan and new bytes. Each chunk
    // costs two flushes, and most chunks of a move by less than their size are written twice
    // (journal and file): 4 MiB took a hard-linked 50 MB file 490 ms where 1 MiB took 750 ms.
    // Where the disk has no room for records that large the journal takes the small size.
    static constexpr qint64 stepSize = 4 * 1024 * 1024;
    static constexpr qint64 smallStepSize = 1024 * 1024;

    // What open found.
    enum class Found
    {
        Journal, // the user's own journal, open and locked
        Gone,    // no file of that name
        Held,    // a running save holds it, or it changed or went while it was opened
        Foreign, // not a regular file of the user's own that nobody else may write: never used
        NotJournal, // the user's own file, but neither named as a journal nor holding a journal's
                    // mark (or the cleared place of one): never used, never removed
    };

    // The moments of a run between two writes, where a test's stage hook stops it as a kill would.
    enum class Stage
    {
        MidMove,    // a chunk of a move recorded and half written
        MovesDone,  // the record that the moves are done written, no new byte yet
        NewBytes,   // a piece of new bytes written, another still to come
        BeforeCut,  // every new byte written, the file not yet cut to its size
        // Every write and flush of the file, for kills at each of them: a write stopped where a
        // kill can stop it (see MidWrite and MidMove), one done, a flush done.
        Started,  // the journal complete, nothing of the file written
        MidWrite, // a write of new bytes stopped after its first half and a byte
        Written,  // a write (a growth, a chunk, new bytes, the cut) done
        Flushed,  // a flush of the journal or of the file done
    };
    using StageHook = void (*)(Stage);
    // Called at each stage of every run while set (tests and the kill-check tool).
    static void setStageHook(StageHook hook);
    // Whether the handles of the file system of the open file (or folder) name a file across
    // mounts: not those of FUSE (node ids start again at each mount) nor any that holds no
    // generation of its inode. Where they do not, a handle proves neither that a file is the
    // journal's nor that it is gone.
    static bool handlesPersist(int handle);
    // Tests stand in for a file system whose handles start again at each mount: while a mount
    // number (above 0) is set, every file counts as on such a file system, its handle holds the
    // number, and a handle taken under another number opens nothing.
    static void setRestartingMount(int mount);
    // The name the system gives the open file: the path it is reached by now, through no symbolic
    // link, or empty where there is none.
    static QString nameOfOpenFile(int handle);

    SaveJournal() = default;
    ~SaveJournal();
    SaveJournal(const SaveJournal &) = delete;
    SaveJournal &operator=(const SaveJournal &) = delete;

    // Plans the edits of the open file (named targetPath, its path through symbolic links where it
    // cannot be told from the handle) and writes the journal into folder, or beside the file for
    // an empty folder, taking all its room first: 0 on success, else the error number of a journal
    // that could not be made (nothing is left of it then). Throws when the edits' new bytes cannot
    // be read. With flushed, the journal, each step and the finished file reach the disk before the
    // next step, so that a power cut too leaves what a recovery can finish; without it the order of
    // the page cache protects against a kill or a crash of the program.
    int create_E(const QString &folder, const QString &targetPath, EditStream &edits, int fileHandle,
                 bool flushed = true);
    // create_E into an open and locked journal file that stays after the save (remove() clears it):
    // saves that make and remove a journal file each pay for it in the file system. Never flushed.
    int createIn_E(int handle, const QString &path, const QString &targetPath, EditStream &edits, int fileHandle);
    // Opens and locks the journal at journalPath, which lies in the open folder folderHandle,
    // without following a symbolic link, and reads it when it is the user's own. Only a file that
    // proves itself a journal is taken for one: a name that a save gives its journal (or that a
    // journal that stays takes, holding the device and inode its plan names), and a journal's mark
    // at its start, or that place cleared (a journal whose save never finished its plan). It may
    // have more than one link (journalLinks).
    Found open(int folderHandle, const QString &journalPath);
    // Whether the journal file open as handle begins with the mark of a plan of the third version
    // that names the file of that device and inode (a journal kept beside its file, which an entry
    // of the index leads to).
    static bool beginsAsJournalOf(int handle, quint64 device, quint64 inode);
    // Reads a journal from an open file of size bytes as open does, whoever's it is (the fuzz
    // target); the journal takes the handle over and closes it when it goes.
    void read(int handle, qint64 size);
    // Whether the journal holds its whole plan (else its save never changed the file).
    bool isComplete() const { return _complete; }
    // Whether the journal holds a plan that cannot be run: a size or an offset that overflows, a
    // range past the end of the old file, pieces that do not add up.
    bool isRefused() const { return _refused; }
    // Whether the journal file holds no plan at all (a kept one between saves, or one whose save
    // never got to write a plan).
    bool isIdle() const { return _idle; }
    QString targetPath() const { return _targetPath; }
    QString path() const { return _path; }
    qint64 oldSize() const { return _oldSize; }
    qint64 newSize() const { return _newSize; }
    quint64 device() const { return _device; }
    quint64 inode() const { return _inode; }
    // The journal file's own device, inode and modification time (nanoseconds), as open found them:
    // a rename of the journal keeps its modification time.
    quint64 journalDevice() const { return _journalDevice; }
    // The journal file's links as open found them: a backup by hard links gives it more than one.
    quint64 journalLinks() const { return _journalLinks; }
    quint64 journalInode() const { return _journalInode; }
    qint64 journalModifiedTime() const { return _journalModifiedTime; }
    // Whether the open file is the one the journal names.
    bool names(int fileHandle) const;
    // Whether the journal may run over its file (open as fileHandle, of size bytes, its status
    // changed last at changeTime in nanoseconds), from the file's size and bytes alone: Run, each
    // range the plan writes or cuts is in a state that the journal's own save could have left where
    // its records say it stopped; Foreign, one is not (someone else wrote the file); SizeOutside,
    // a size that no run of the plan passes through. A journal of the two oldest versions, without
    // checks, runs where its new bytes are all in the file, else by the second one's stamp of the
    // file's change time. Throws where the file or the journal cannot be read.
    enum class Verdict { Run, Foreign, SizeOutside };
    Verdict decide_E(int fileHandle, qint64 size, qint64 changeTime) const;
    // Whether the open file is the very file the journal was made for, as far as the file system
    // tells: the same handle (where the file system's handles survive a mount) and birth time where
    // the journal holds them. A new file that got the inode of a removed one is not.
    bool isItsFile(int fileHandle) const;
    // Whether the journal holds checks of the file's bytes and the file's identity (the third
    // version on).
    bool hasChecks() const { return _checks != Checks::None; }
    // Whether the file system no longer opens the journal's file by its handle, asked through the
    // open folder of a path on the file's device: the file is gone for good. Only a process with the
    // right to open files by their handles gets an answer; any other finds nothing proven, and so
    // does a journal that holds no handle.
    bool fileProvenGone(int folder) const;
    // The size of the granules the checks of a plan cover: a disk sector, the smallest unit in
    // which a power cut leaves a write.
    static constexpr qint64 granuleSize = 512;
    // Applies the plan to the file (open for reading and writing, with fileHandle below it, or -1
    // for no flush) from where the journal says it stopped, and flushes it; the journal stays until
    // remove(). A run that fails before it changed a byte leaves the file as it was. It grows the
    // file to its new size at most, and refuses before its first write a move from past the file's
    // end and a growth that the disk's room or the process's file size limit cannot take.
    void run_E(IoStream &file, int fileHandle);
    // Whether a run changed a byte of the file (a failed one too).
    bool changedFile() const { return _changedFile; }
    // Removes the journal and lets go of its lock; clears a kept one.
    void remove();
    // Gives a journal that stays (one that open found) a name that holds the device and inode of
    // its file (JournalIndex::stayingName), where its folder takes it, so that a listing knows it
    // without opening it; its entry in the state folder follows it. Its path, as it is then.
    QString markStaying();

    // Applies the edits to a file that needs no journal (a scratch file): the same plan, unrecorded.
    static void applyUnjournaled_E(EditStream &edits, IoStream &file);

    // The folder that takes the journals of files whose own folder is not writable.
    static QString stateFolder();
    // Makes the state folder where it is missing and gives it the mode 0700: false where it cannot
    // be made or belongs to another user. A symbolic link in its place counts as the folder it
    // leads to, here, in isStateFolder and in every look at the folder.
    static bool makeStateFolder();
    // Whether the open folder is the state folder, the user's own, and nobody else may write it.
    static bool isStateFolder(int folderHandle);

private:
    struct Move
    {
        qint64 source;
        qint64 target;
        qint64 length;
    };

    // Names the file and plans the edits: 0, or the error number of a file that cannot be named.
    int describe(const QString &targetPath, EditStream &edits, int fileHandle, bool flushed);
    void plan(EditStream &edits);
    // Reads the plan behind the fixed header; false for one that cannot be run.
    bool readPlan(QByteArray &header, qint64 journalSize);
    std::vector<Move> moves() const;
    qint64 planSize() const;
    qint64 slotOffset(qint64 step) const;
    // The plan, in a buffer with room for room bytes more.
    QByteArray encodePlan(qint64 room) const;
    bool decodePlan(const QByteArray &bytes);
    // The last step of the planned moves that the journal records (-1 for none), with the bytes
    // it holds; a record that does not fit its move counts as none.
    qint64 lastStep(const std::vector<Move> &planned, QByteArray *bytes) const;
    void recordStep_E(qint64 step, const QByteArray &bytes);
    // The most bytes a record of a step of the planned moves holds: the chunks that overlap their
    // source hold theirs, the others none.
    qint64 recordedBytes() const;
    // The checks of the plan that do not depend on the size of the moves' chunks: the granules
    // around the new bytes and the cut where nothing moves, and the bytes past the cut.
    void planChecks_E(EditStream &edits);
    // The checks of the moves' chunks: the checksum of each one's source and of each granule of its
    // target as the file has them.
    void planMoveChecks_E(IoStream &base);
    // The granules of a chunk's target: split at multiples of their size and at the old size.
    template <typename Visit>
    void forEachTargetGranule(const Move &move, Visit visit) const;
    size_t targetGranuleCount(const Move &move) const;
    // Visits the plan's pieces in order: visit(index, piece, at, before), with the offset at which
    // each starts in the new content and, for a new piece, that of its old bytes in the journal,
    // tells whether to go on. Whether every piece was visited.
    template <typename Visit>
    bool forEachPiece(Visit visit) const;
    // Visits the base ranges that move, as a Move each, in the plan's order.
    template <typename Visit>
    void forEachMovedRange(Visit visit) const;
    // The decision (decide_E): the file classified range by range, by the states of a run that
    // each range shows (SaveJournalDecision.cpp has the table). Where the records say the run got
    // to, and the size; then the bytes, by what the journal's version checks.
    struct Classification;
    void classifySize(qint64 size, Classification &shows) const;
    void classify_E(int fileHandle, qint64 size, Classification &shows) const;
    // The chunks' targets and sources (the fourth version).
    void classifyMoves_E(int fileHandle, qint64 size, Classification &shows) const;
    // The new pieces, and the granules around them where nothing moves (the fourth version).
    void classifyNewBytes_E(int fileHandle, qint64 size, unsigned &pieces, unsigned &around) const;
    // The bytes past a cut (the fourth version).
    unsigned pastCutShows_E(int fileHandle, qint64 size) const;
    // The granules of the third version, each as it was or as the save makes it.
    unsigned granulesShow_E(int fileHandle, qint64 size) const;
    // Whether the new bytes are all in the file (the versions without checks).
    bool newBytesThere(int fileHandle, qint64 size) const;
    // For a journal of the second version: whether the file, whose change time (nanoseconds) is
    // given, was written after the journal's save stopped, as its stamp tells.
    bool changedSince(qint64 changeTime) const;
    // The bytes of the journal at offset, count of them, or of the open file: throws on a failure.
    void readJournal_E(qint64 offset, char *data, qint64 count) const;
    void readTarget_E(int fileHandle, qint64 offset, char *data, qint64 count) const;
    // Reads the identity of the file and the checks behind the pieces of a plan of the third
    // version, from offset at of the journal: false for ones that cannot be.
    bool readChecks(QByteArray &header, qint64 journalSize);
    void readStamp();
    // Reads count bytes of the journal at offset while read looks at it: from the bytes it read
    // at once where they hold them, else from the file.
    qint64 readHead(qint64 offset, char *data, qint64 count, int *error) const;
    int write_E(EditStream &edits, int fileHandle);
    void syncJournal_E();
    void runMoves_E(IoStream &file, int fileHandle, const std::vector<Move> &planned, qint64 last,
                    const QByteArray &recorded);
    // Writes the new bytes of the plan's piece at index, which starts at start in the new content.
    void writeNewBytes_E(IoStream &file, size_t index, qint64 start, QByteArray &buffer);
    // The new bytes of the plan's piece at index where the edits hold them in memory: the journal
    // takes them from there, and so does the run. Null for bytes read from a file, and for a
    // journal that was opened.
    const char *newBytesInMemory(size_t index) const;
    // Writes count bytes at at: whether a byte changed is noted, a failed write too. With a stage
    // hook set, the write stops at midStage between two granules as a kill could stop it.
    void writeFile_E(IoStream &file, qint64 at, const char *data, qint64 count, Stage midStage);
    // The file as messages name it.
    QString displayName(const IoStream &file) const;
    // Flushes the file (a flushed run) and reaches the stage that tells it.
    void flushFile_E(IoStream &file, int fileHandle);

    int _handle = -1;
    // The first bytes of the journal, read in one go while read looks at them.
    QByteArray _head;
    QString _path;
    QString _targetPath;
    quint64 _device = 0;
    quint64 _inode = 0;
    quint64 _journalDevice = 0;
    quint64 _journalInode = 0;
    quint64 _journalLinks = 1;
    qint64 _journalModifiedTime = 0;
    qint64 _oldSize = 0;
    qint64 _newSize = 0;
    // Base pieces keep their old offset as source; new bytes have theirs in the journal's data.
    std::vector<EditStream::Piece> _pieces;
    qint64 _dataOffset = 0;
    qint64 _dataSize = 0;
    qint64 _stepSize = stepSize;
    // The bytes a step record holds at most: the step size in a journal of the first version.
    qint64 _slotSize = stepSize;
    // What the journal's version holds, read into the plan in one place (read): no checks (the
    // first two versions), checks of granules (the third), or checks of every byte a run writes
    // and of the moves' chunks, with the old bytes of the new pieces (the fourth); and the room of
    // the stamp of a journal of the second version.
    enum class Checks { None, Granules, Bytes };
    Checks _checks = Checks::Bytes;
    qint64 _stampSize = 0;
    // The stamp of a journal of the second version as read: whether a write may have been under
    // way, and the file's change time after the last write (-1 for none known).
    bool _inFlight = true;
    qint64 _stampedTime = -1;
    // A granule of the file that the plan's new bytes touch, with its checksums before and after.
    struct Granule
    {
        qint64 offset;
        qint64 length;
        quint32 before;
        quint32 after;
    };
    std::vector<Granule> _granules;
    // Of the fourth version: the size of the old bytes of the new pieces (behind their new bytes
    // in the journal's data), the checksum of the bytes past the cut, and the checks of the moves'
    // chunks (each one's source; the granules of their targets in order).
    qint64 _beforeSize = 0;
    quint32 _tailChecksum = 0;
    std::vector<quint32> _sourceChecks;
    std::vector<quint32> _targetChecks;
    // The file's handle as the file system gives it (type and bytes), and its birth time in
    // nanoseconds (-1 where unknown).
    QByteArray _fileHandleId;
    qint64 _birthTime = -1;
    // The entry of the state folder that finds a journal made beside its file (JournalIndex).
    QString _indexPath;
    // The folder open found the journal in (duplicated), through which remove() takes it away.
    int _folderHandle = -1;
    // The edits that the new bytes come from (none for a journal that was opened), and without a
    // journal file the base ranges that the plan takes as new bytes (read before any move), by the
    // index of their piece.
    EditStream *_edits = nullptr;
    std::vector<QByteArray> _reordered;
    bool _complete = false;
    bool _refused = false;
    bool _idle = false;
    // Whether the first bytes are a cleared mark (zeros) or the file is shorter than one: the
    // place of the mark of a journal whose save never finished its plan, or of a cleared kept one.
    bool _markCleared = false;
    bool _changedFile = false;
    // Whether the journal file is this object's to close and remove.
    bool _owned = true;
    // Whether open found it in the state folder (by that folder's path).
    bool _inStateFolder = false;
    // A recovery always flushes: it is rare, and its file was left in the middle of a save.
    bool _flushed = true;
};
