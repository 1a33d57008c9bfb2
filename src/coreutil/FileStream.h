#pragma once

#include "coreutil/FileBlockCache.h"
#include "coreutil/IoStream.h"

#include <QFile>

#include <utility>
#include <vector>

// The stream on a file, named by its cleaned absolute path (a relative one taken from the working
// folder when the stream is made). It starts closed: open it with open_E.
struct stat;

class FileStream : public IoStream
{
    Q_OBJECT

public:
    // The device below a FileStream. Readers and writers of tags make many small reads and seeks,
    // and ask for the size again and again; on a plain QFile each seek and each size is a system
    // call, and a seek backwards drops the bytes it had read ahead. On a regular file this device
    // takes the size once per open and keeps it by its own writes and resizes, seeks without a
    // system call, reads and writes at the position (pread, pwrite), and keeps the blocks of the
    // file that were read (as FileBlockCache chooses them) up to date with its own writes and
    // resizes until it is closed. It has no read-ahead buffer that could go stale. Other files
    // (pipes, devices) behave as a plain QFile, unbuffered.
    // The blocks also outlive a close for a next open of the same, unchanged file (a save right
    // after the load), as long as the device is among the last few closed ones.
    class Device : public QFile
    {
    public:
        explicit Device(const QString &name, QObject *parent = nullptr);
        ~Device() override;

        bool open(OpenMode mode) override;
        void close() override;
        bool isSequential() const override;
        qint64 size() const override;
        bool seek(qint64 offset) override;
        bool atEnd() const override;
        bool resize(qint64 size) override;

        // Whether the file is open and read and written at the position (a regular file).
        bool isPositional() const { return _positional; }
        // Whether the file still is as this device knows it, its own writes included: its name
        // still leads to it, its size, the bytes of every block it keeps and of the larger reads of
        // this open, and, where a load took it (takeReadAsKnown), the file that load read: the same
        // device and inode, the same size and the same bytes where it read them. Another program may
        // have written or replaced it since; a save that holds the file's lock asks before it trusts
        // what it read, also in an open of its own after the load's.
        bool isAsKnown() const;
        // Whether the open file is still as its open found it (the same size and stamps): false
        // where it changed since, and the device knows a size it no longer has. True while not
        // positional.
        bool isUnchangedSinceOpen() const;
        // Makes what this open read of the file (its device and inode, its size, and checksums of
        // the bytes it read) what the file is known to be, for the saves of later opens (a load at
        // its end). Nothing while not positional.
        void takeReadAsKnown();
        // A range a save wrote: its offset and length, and its bytes where the save held them in
        // memory (its new bytes; null where it copied old ones).
        struct WrittenRange
        {
            qint64 offset;
            qint64 count;
            const char *bytes;
        };
        // After a save that changed the file under its lock: the file known is the one the handle
        // leads to now (a save beside put a new one there), with the known ranges and the written
        // ones, so that the next save compares with what this one left. Bytes the save held in
        // memory are summed there, not read again. A save that kept every old byte at its offset
        // (offsetsKept) wrote through this device: its blocks and the known ranges it did not touch
        // tell without a read. Nothing where no load made the file known.
        void takeSavedAsKnown(const std::vector<WrittenRange> &written, bool offsetsKept);
        // What the check under a save's lock (isAsKnown) found besides: whether the file's name is
        // the file itself (no symbolic link), and its birth time in nanoseconds (-1 where its file
        // system keeps none); false where no check of this open told.
        bool isNamedDirectly() const { return _namedDirectly; }
        bool birthTime(qint64 *nanoseconds) const
        {
            *nanoseconds = _birthTime;
            return _birthTimeKnown;
        }
        // Whether a save took its lock right at the open (nothing was left to finish before it):
        // the commit then holds it already, and the close lets it go. Taken once: true only for the
        // first ask after the note.
        void noteSaveLockTaken() { _saveLocked = true; }
        bool takeSaveLock() { return std::exchange(_saveLocked, false); }
        // Asks the next open for reading to try the shared lock of a read (FileCommit::tryLockForRead)
        // before it looks at the file: what it then finds stays so for every save that locks, and the
        // read needs no second look once locked. An open that finds the lock held goes on without it.
        void lockReadAtNextOpen() { _lockReadAtNextOpen = true; }
        // Whether this open holds the read's lock since before it looked at the file.
        bool isReadLockedSinceOpen() const { return _readLockedSinceOpen; }
        // Lets that lock go (the close does as well).
        void releaseReadLockOfOpen();
        // The device and inode of the open file, as its open found them; false while not positional.
        bool fileId(quint64 *device, quint64 *inode) const
        {
            *device = _identity.device;
            *inode = _identity.inode;
            return _positional;
        }
        // Whether device is such a file: it keeps the blocks it read, so views and windows of
        // their own over it would only read it twice.
        static bool isPositional(const QIODevice *device)
        {
            const auto *file = dynamic_cast<const Device *>(device);
            return file && file->isPositional();
        }
        // Up to count bytes at offset, without moving the position: the count read (short at the
        // end), -1 on an error. Only while positional.
        qint64 readAt(qint64 offset, char *data, qint64 count);
        // Writes count zero bytes at offset, without moving the position. Only while positional.
        bool writeZerosAt(qint64 offset, qint64 count);
        // Up to count bytes at offset of an open file descriptor, read on where a signal cut the
        // read short: the count read (short at the end, or up to an error), -1 when nothing could
        // be read. *error is set to the error number when a read failed and left alone otherwise.
        static qint64 readDescriptor(int handle, qint64 offset, char *data, qint64 count, int *error);
        // Writes count bytes at offset of an open file descriptor, writing on where a signal or a
        // short write cut it: 0, or the error number of the failure (ENOSPC for a write that took
        // nothing). *written, when given, gets the count written.
        static int writeDescriptor(int handle, qint64 offset, const char *data, qint64 count,
                                   qint64 *written = nullptr);
        // The clock that times the changes of files, now, in nanoseconds and the resolution of
        // their stamps: a change after this call gets a later time than a stamp before it.
        static qint64 fileClockNow();
        // Whether the file system of the open handle (or, for a handle below 0, of the path) stamps
        // every change with that clock to the nanosecond, so that a change after a tick of it always
        // gets a later change time. FAT keeps 2 seconds and network shares take the server's clock:
        // there a file or folder changed again soon after can keep its stamps, and none is trusted.
        // The times are measured on the file (status, where the caller has it already).
        static bool stampsChangesFinely(int handle, const QByteArray &encodedPath,
                                        const struct ::stat *status = nullptr);

    protected:
        qint64 readData(char *data, qint64 maxSize) override;
        qint64 writeData(const char *data, qint64 maxSize) override;
        qint64 readLineData(char *data, qint64 maxSize) override;

    private:
        // What tells whether a file changed since it was opened: any write changes its change
        // time, and with it mostly its size and modification time.
        struct Identity
        {
            quint64 device = 0;
            quint64 inode = 0;
            qint64 size = -1;
            qint64 modified = 0;
            qint64 changed = 0;

            bool operator==(const Identity &other) const;
        };
        static Identity identityOf(const struct ::stat &status);

        // What an open found out of the file goes; forget drops the blocks too.
        void resetOpenState();
        void forget();
        // Whether the file's stamps now (status, taken under the save's lock) prove that it is the
        // very file this open found: the same identity, and stamps that a change after the open
        // would have moved.
        bool unchangedByStamps(const struct ::stat &status) const;
        // The status of the open file (fstat), noting its birth time where one call tells both.
        bool statusWithBirth(struct ::stat *status) const;
        // Puts the blocks among those of the last closed devices, where the first that does not
        // fit drops its own.
        void keepBlocks();
        // Takes the device out of those: whether its blocks were still kept.
        bool takeKeptBlocks();
        // stampsChangesFinely for the open file, whose file system is the one of the device number.
        static bool deviceStampsChangesFinely(quint64 device, int handle);
        qint64 readFile(qint64 offset, char *data, qint64 count);
        static qint64 readBlocks(void *device, qint64 offset, char *data, qint64 count);
        qint64 writeFile(qint64 offset, const char *data, qint64 count);
        void failed(int error);

        // The checksum of count bytes read at offset.
        struct ReadSum
        {
            qint64 offset = 0;
            qint64 count = 0;
            quint64 sum = 0;

            bool operator==(const ReadSum &other) const
            {
                return offset == other.offset && count == other.count && sum == other.sum;
            }
        };
        // Checksums of the bytes of every block kept, in the order of the file: a run whose range a
        // sum of known covers takes that sum (the run holds what it held when that sum was taken).
        std::vector<ReadSum> keptSums(const std::vector<ReadSum> &known = {}) const;
        // The file as a load read it (takeReadAsKnown).
        struct KnownFile
        {
            bool valid = false;
            quint64 device = 0;
            quint64 inode = 0;
            qint64 size = -1;
            std::vector<ReadSum> sums;
            // The stamps of the file that the load read, where they tell every change after it (a
            // file system that stamps changes finely, the file last changed before the load's tick):
            // the same stamps under a save's lock prove the same bytes without a read. Empty (a
            // change time of 0) where they do not, and after a save.
            qint64 modified = 0;
            qint64 changed = 0;
        };
        // The most bytes of larger reads (those the blocks do not keep) one open notes the checksums
        // of: the tags at the head and the tail, not the audio a save moves.
        static constexpr qint64 maxSummedDirectBytes = 8 * 1024 * 1024;

        // Whether two loads found the file the same: the same file and size, and the same sums
        // where both read the same range.
        static bool sameKnown(const KnownFile &one, const KnownFile &other);
        // The known file, copied under the lock that a save of another device of the same file
        // takes to hand its result on.
        KnownFile known() const;
        void noteDirectRead(qint64 offset, const char *data, qint64 count);
        // Whether the bytes of the file at each of sums still have that checksum; the blocks kept
        // (checked against the file before) serve where they hold a range whole.
        bool sumsMatch(const std::vector<ReadSum> &sums, const std::vector<ReadSum> &passed) const;

        bool _positional = false;
        mutable qint64 _size = -1;
        KnownFile _known;
        // The larger reads of this open, until a save has checked the file under its lock (its own
        // moves of audio after that are no reads of what it edits).
        std::vector<ReadSum> _directSums;
        qint64 _summedDirectBytes = 0;
        mutable bool _summingReads = false;
        // Patched by the device's own writes and cut by its resizes.
        FileBlockCache _blocks;
        // The file as the open found it, and whether the blocks may outlive the close: only while
        // the device wrote nothing and a change after the open must show in the identity.
        Identity _identity;
        bool _keepable = false;
        bool _saveLocked = false;
        bool _lockReadAtNextOpen = false;
        bool _readLockedSinceOpen = false;
        mutable bool _namedDirectly = false;
        mutable bool _birthTimeKnown = false;
        mutable qint64 _birthTime = -1;
    };

    explicit FileStream(const QString &path, QObject *parent = nullptr);
    ~FileStream() override;

    QIODevice *device() const override;
    QString name() const override;
    // A file stream is always named by its path: a new name is ignored.
    void setName(const QString &name) override;
    // Cuts the file or extends it with zero bytes; a position beyond the new end moves to it.
    void resize_E(qint64 size) override;

    // A scratch file is one that nobody else has yet and that its maker discards when a save to it
    // fails (a fresh copy): a save changes it in place, without a second copy or a flush to disk.
    bool isScratch() const { return _scratch; }
    void setScratch(bool scratch) { _scratch = scratch; }

private:
    // A member, not a heap object of its own; still a child, so that it follows the stream into
    // another thread. Destroyed before the QObject below, which therefore never deletes it.
    mutable Device _file;
    bool _scratch = false;
};
