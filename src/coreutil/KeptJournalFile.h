#pragma once

#include <QMutex>
#include <QString>

// The one journal file of this process for saves that only write new bytes over old ones: made
// once in the state folder (again if that folder becomes another one), kept open and locked while
// the process lives, and cleared after each save instead of removed, since a file made and removed
// for every save of a title costs several times the save itself. One save at a time uses it;
// others make journals of their own.
class KeptJournalFile
{
public:
    // The file, held for the calling thread until release(); nullptr where another save holds it
    // or it cannot be made.
    static KeptJournalFile *tryAcquire();
    void release();
    // Gives the file up, as it is and unlocked, to a recovery, and releases it: saves from now on
    // make journals of their own.
    void abandon();

    int handle() const { return _handle; }
    QString path() const { return _path; }
    // The folder of journals it lies in, as SaveJournal::stateFolder named it.
    QString folder() const { return _folder; }

    // Whether path names this process's file while it holds it: a look for the journals of
    // interrupted saves finds it held, as it finds those of saves that still run.
    static bool isHeldHere(const QString &path);

    ~KeptJournalFile();

private:
    KeptJournalFile() = default;
    static KeptJournalFile &instance();
    // Closes the file, if there is one, and with remove unlinks it too.
    void closeFile(bool remove);

    QMutex _mutex; // held by the save that uses the file
    int _handle = -1;
    QString _path;
    QString _folder; // the folder of journals it was made for
    bool _failed = false;
    // The path while the file is held, for isHeldHere: readable while a save holds _mutex.
    mutable QMutex _heldPathMutex;
    QString _heldPath;
};
