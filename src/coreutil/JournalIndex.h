#pragma once

#include <QString>

#include <cstddef>

// The entries of the state folder that name the journals kept beside their files, by the device
// and inode of the file each journal names: a read of that file by another name (a hard link in
// another folder, a symbolic link, the file or a folder above it renamed) finds the journal there
// at the cost of the look at the state folder that every read takes. An entry is a symbolic link
// that leads to the journal, named after the device, the inode and the journal's path.
//
// A journal whose file could not be reached by its path takes a name of its own that holds the
// device and inode of its file, in the folder it lies in: a listing of that folder (at start-up,
// the state folder) knows it without opening it, and a read of its file finds it.
class JournalIndex
{
public:
    // Adds the entry of the journal at journalPath (an absolute path) that names the file of that
    // device and inode, flushed to the disk with its folder where asked: its path, or empty where
    // the state folder takes none.
    static QString add(const QString &journalPath, quint64 device, quint64 inode, bool flushed);
    // Removes the entry of the journal at journalPath, where there is one that leads to it.
    static void remove(const QString &journalPath, quint64 device, quint64 inode);
    // Lets the entry of the journal at journalPath, where there is one, lead to its new path.
    static void move(const QString &journalPath, const QString &newPath, quint64 device, quint64 inode);
    // Whether a file name (in the file system's encoding) is an entry's: then the device and
    // inode it names.
    static bool parse(const char *name, size_t length, quint64 *device, quint64 *inode);
    // Whether the entry at entryPath has the name of the entry of the journal at journalPath for
    // the file of that device and inode (its name holds a checksum of the journal's path).
    static bool isEntryOf(const QString &entryPath, const QString &journalPath, quint64 device, quint64 inode);
    // The journal the entry at entryPath leads to (empty where it is no link).
    static QString journalOf(const QString &entryPath);

    // The name of a journal that stays, for a file of that device and inode, ending in the six
    // letters of its former name.
    static QByteArray stayingName(quint64 device, quint64 inode, const QByteArray &letters);
    // Whether a file name (in the file system's encoding) is one of a journal that stays: then the
    // device and inode of its file.
    static bool parseStaying(const char *name, size_t length, quint64 *device, quint64 *inode);
};
