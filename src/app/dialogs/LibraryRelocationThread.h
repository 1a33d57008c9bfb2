#pragma once

#include "coreutil/ProgressThread.h"

#include <QString>

class LinearProgressObject;

// Moves everything below a music library's old root folder into its new root folder. A new root
// inside the old one takes the old folder as a whole (that run cannot be canceled); otherwise the
// entries move one by one after a check that none of them meets a file at the new root, and a
// cancel stops the run between two files. Nothing is undone: after a failure or a cancel the files
// moved so far are in the new folder and the rest in the old one.
class LibraryRelocationThread : public ProgressThread
{
    Q_OBJECT

public:
    // Both paths absolute.
    LibraryRelocationThread(const QString &oldRootPath, const QString &newRootPath, QObject *parent);

    // Whether the new root lies inside the old root (or is it): then the old folder moves as a whole.
    static bool movesWholeFolder(const QString &oldRootPath, const QString &newRootPath,
                                 Qt::CaseSensitivity caseSensitivity);

    // Whether every file arrived below the new root. Read after the thread has ended: a run
    // canceled too late to stop still gets there, and one that failed only while removing the
    // emptied old folders got there too.
    bool isRelocated() const { return _relocated; }

protected:
    void run() override;

private:
    void moveWholeFolder_E();
    // False when the run was canceled.
    bool moveEntries_E(LinearProgressObject *steps);
    // Puts the renamed old folder back after a failure of the whole-folder move.
    void restoreOldFolder(const QString &renamedPath) const;

    // Cleaned, each with a trailing slash.
    QString _oldRootPath;
    QString _newRootPath;
    bool _wholeFolder;
    // Written by the run, read after it has ended.
    bool _relocated = false;
};
