#pragma once

#include "coreutil/ProgressThread.h"

#include <QString>

class QStringList;

class LinearProgressObject;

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
    // Both paths absolute.
    LibraryRelocationThread(const QString &oldRootPath, const QString &newRootPath, QObject *parent);

    // Whether the new root lies inside the old root (or is it): then the old folder moves as a whole.
    static bool movesWholeFolder(const QString &oldRootPath, const QString &newRootPath,
                                 Qt::CaseSensitivity caseSensitivity);

    // How many files (links among them) lie below the root folder, at any depth: what a run moves.
    // Throws when a folder cannot be listed.
    static int fileCount_E(const QString &rootPath);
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
    // Every folder and every other entry below the root, relative to it, parents first; a link
    // to a folder is an entry, never entered.
    static void listEntries_E(const QString &rootPath, QStringList *folders, QStringList *files);
    void moveWholeFolder_E();
    // False when the run was canceled or failed part way; the moved files have been moved back.
    // The count of the files to move goes to fileCount.
    bool moveEntries_E(LinearProgressObject *steps, int *fileCount);
    // Moves the first moved files back, newest first, and removes the folders made below the new
    // root (given parents first) where they are empty again; logs the outcome.
    void moveBack(const QStringList &files, int moved, const QStringList &createdFolders, bool canceled);
    // Puts the renamed old folder back after a failure of the whole-folder move.
    void restoreOldFolder(const QString &renamedPath) const;

    // Cleaned, each with a trailing slash.
    QString _oldRootPath;
    QString _newRootPath;
    bool _wholeFolder;
    // Written by the run, read after it has ended.
    bool _relocated = false;
};
