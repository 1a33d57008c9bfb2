#pragma once

#include <QMutex>
#include <QString>

// The one journal file of this process for saves that only write new bytes over old ones: made
// once in the state folder, kept open and locked while the process lives, and cleared after each
// save instead of removed, since a file made and removed for every save of a title costs several
// times the save itself. One save at a time uses it; others make journals of their own.
class KeptJournalFile
{
public:
    // The file, held for the calling thread until release(); nullptr where another save holds it
    // or it cannot be made.
    static KeptJournalFile *tryAcquire();
    void release();
    // Gives the file up, as it is, to a recovery (with its lock), and releases it: saves from now
    // on make journals of their own.
    void abandon();

    int handle() const { return _handle; }
    QString path() const { return _path; }

    ~KeptJournalFile();

private:
    KeptJournalFile() = default;

    QMutex _mutex;
    int _handle = -1;
    QString _path;
    bool _failed = false;
};
