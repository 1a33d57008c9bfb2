#pragma once

#include "coreutil/ProgressThread.h"

#include <QString>
#include <QStringList>

class LinearProgressObject;
class ProgressObject;

// Moves everything below a music library's old root folder into its new root folder. A new root
// inside the old one takes the old folder as a whole (that run cannot be canceled); otherwise the
// entries move one by one after a check that none of them meets a file at the new root, and a
// cancel stops the run between two files. A symbolic link moves as the link. A run that is
// canceled or fails part way moves the files it moved back, newest first, so that the library
// stays whole below its old root; where that fails too, the library takes the root that holds
// most of its files, and the log says what lies where.
class LibraryRelocationThread : public ProgressThread
{
    Q_OBJECT

public:
    // What lies below a root folder, relative to it: every folder, parents first, and every other
    // entry (files and links; a link to a folder is an entry, never entered).
    struct Listing
    {
        QStringList folders;
        QStringList files;
    };

    // Both paths absolute. The run lists the old root itself.
    LibraryRelocationThread(const QString &oldRootPath, const QString &newRootPath, QObject *parent);
    // The run takes the listing of the old root that was made for asking the user, instead of
    // walking the tree a second time. Moving entry by entry, a file that has gone since is left
    // out of the move and its count, and one that has come since stays where it is, which the run
    // logs. A whole folder takes along whatever it holds by then; its result names the listed
    // count.
    LibraryRelocationThread(const QString &oldRootPath, const QString &newRootPath, const Listing &listing,
                            QObject *parent);

    // Whether the new root lies inside the old root (or is it): then the old folder moves as a whole.
    static bool movesWholeFolder(const QString &oldRootPath, const QString &newRootPath,
                                 Qt::CaseSensitivity caseSensitivity);

    // Walks the tree below the root folder, folder by folder, for a run to move. With a progress
    // object (else null), whose text takes the folder at hand and the count of files found so
    // far, a cancel ends the walk between two folders with what was found until then. Throws when
    // a folder cannot be listed.
    static Listing listing_E(const QString &rootPath, ProgressObject *progress);
    using ListingHook = void (*)(const QString &folder, ProgressObject *progress);
    // Called in the walking thread after each folder a listing has read, with the listing's
    // progress object, while set (tests).
    static void setListingHook(ListingHook hook);
    // The message a run that moved every file logs: "Moved %1 files from %2 to %3." by the count.
    static unsigned int resultId(int fileCount);

    // Whether the library's root is now the new one: every file arrived below it (a run canceled
    // too late to stop still gets there, and one that failed only while removing the emptied old
    // folders got there too), or moving back after a cancel or failure left most files there.
    // Read after the thread has ended.
    bool isRelocated() const { return _relocated; }

protected:
    void run() override;

private:
    void moveWholeFolder_E();
    // False when the run was canceled or failed part way; the moved files have been moved back.
    // Files of the listing that are gone leave it.
    bool moveEntries_E(LinearProgressObject *steps);
    // Moves the first moved files back, newest first, and removes the folders made below the new
    // root (given parents first) where they are empty again; logs the outcome.
    void moveBack(const QStringList &files, int moved, const QStringList &createdFolders, bool canceled);
    // Puts the renamed old folder back after a failure of the whole-folder move.
    void restoreOldFolder(const QString &renamedPath) const;

    // Cleaned, each with a trailing slash.
    QString _oldRootPath;
    QString _newRootPath;
    bool _wholeFolder;
    // Of the old root; made by the run unless given.
    Listing _listing;
    bool _listed = false;
    // Written by the run, read after it has ended.
    bool _relocated = false;
};
