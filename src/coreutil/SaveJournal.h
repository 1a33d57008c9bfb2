#pragma once

#include "coreutil/EditStream.h"

#include <QByteArray>
#include <QString>

#include <vector>

class IoStream;

// The journal of a save that edits a file in place: written and flushed before the first byte of
// the file changes, it names the file (path, device, inode), its old and new size, the plan (the
// pieces of the new content: base ranges with their old offsets, and new bytes, which the journal
// holds), and the progress of the moves. A save and a recovery run the same plan, rolling forward:
// base ranges move chunk by chunk in an order that never overwrites bytes still to be moved; a chunk
// that overlaps its own source has its bytes recorded in the journal first, any other chunk only
// its number, so that the last recorded chunk can always be done again and the rest goes on from
// there. Then the new bytes go into the file, the file is cut to its new size and flushed, and the
// journal goes. A journal without its complete mark belongs to a save that never touched the file.
// The journal file stays locked (flock) while its save runs, so that a recovery never touches it.
class SaveJournal
{
public:
    // The largest chunk of a move: two records of this size make the most room a journal takes
    // beyond its plan and new bytes. Each chunk costs two flushes, and most chunks of a move by
    // less than their size are written twice (journal and file): 4 MiB took a hard-linked 50 MB
    // file 490 ms where 1 MiB took 750 ms. Where the disk has no room for records that large the
    // journal takes the small size.
    static constexpr qint64 stepSize = 4 * 1024 * 1024;
    static constexpr qint64 smallStepSize = 1024 * 1024;

    SaveJournal() = default;
    ~SaveJournal();
    SaveJournal(const SaveJournal &) = delete;
    SaveJournal &operator=(const SaveJournal &) = delete;

    // Plans the edits of the open file at targetPath (the path its journal names) and writes the
    // journal into folder, taking all its room first: 0 on success, else the error number of a
    // journal that could not be made (nothing is left of it then). Throws when the edits' new bytes
    // cannot be read. With flushed, the journal, each step and the finished file reach the disk
    // before the next step, so that a power cut too leaves what a recovery can finish; without it
    // the order of the page cache protects against a kill or a crash of the program.
    int create_E(const QString &folder, const QString &targetPath, EditStream &edits, int fileHandle,
                 bool flushed = true);
    // create_E into an open and locked journal file that stays after the save (remove() clears it):
    // saves that make and remove a journal file each pay for it in the file system. Never flushed.
    int createIn_E(int handle, const QString &path, const QString &targetPath, EditStream &edits, int fileHandle);
    // Opens and locks a journal that a save left: false when a running save holds it, it is gone,
    // or it is not a journal.
    bool open(const QString &journalPath);
    // Whether the journal holds its whole plan (else its save never changed the file).
    bool isComplete() const { return _complete; }
    // Whether the journal file holds no plan at all (a kept one between saves, or one whose save
    // never got to write a plan).
    bool isIdle() const { return _idle; }
    QString targetPath() const { return _targetPath; }
    QString path() const { return _path; }
    // Whether the open file is the one the journal names.
    bool names(int fileHandle) const;
    // Applies the plan to the file (open for reading and writing, with fileHandle below it) from
    // where the journal says it stopped, and flushes it; the journal stays until remove().
    void run_E(IoStream &file, int fileHandle);
    // Removes the journal and lets go of its lock; clears a kept one.
    void remove();

    // The folder that takes the journals of files whose own folder is not writable.
    static QString stateFolder();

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
    std::vector<Move> moves() const;
    qint64 planSize() const;
    qint64 slotOffset(qint64 step) const;
    QByteArray encodePlan() const;
    bool decodePlan(const QByteArray &bytes);
    // The last step the journal records (-1 for none), with the bytes it holds.
    qint64 lastStep(QByteArray *bytes) const;
    void recordStep_E(qint64 step, const QByteArray &bytes);
    int write_E(EditStream &edits, int fileHandle);
    void syncJournal_E();

    int _handle = -1;
    QString _path;
    QString _targetPath;
    quint64 _device = 0;
    quint64 _inode = 0;
    qint64 _oldSize = 0;
    qint64 _newSize = 0;
    // Base pieces keep their old offset as source; new bytes have theirs in the journal's data.
    std::vector<EditStream::Piece> _pieces;
    qint64 _dataOffset = 0;
    // The journal's bytes as this object wrote them with one write (empty for a larger one or
    // one that was opened): the new bytes of the plan from _dataOffset on.
    QByteArray _written;
    qint64 _dataSize = 0;
    qint64 _stepSize = stepSize;
    bool _complete = false;
    bool _idle = false;
    // Whether the journal file is this object's to close and remove.
    bool _owned = true;
    // A recovery always flushes: it is rare, and its file was left in the middle of a save.
    bool _flushed = true;
};
