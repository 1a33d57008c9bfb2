/*
 * Lends one open journal file to one save at a time, so that saves need not each create their own.
 * A successful tryAcquire returns with the mutex locked, and the caller ends the loan with exactly
 * one call of release or abandon. The file is made on first need and made anew when the state
 * folder changes. Its path has a second mutex, so isHeldHere can answer while a save holds the
 * file.
 */
#include "coreutil/KeptJournalFile.h"

#include "coreutil/FileCommit.h"
#include "coreutil/SaveJournal.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

KeptJournalFile &KeptJournalFile::instance()
{
    static KeptJournalFile file;
    return file;
}

// Never waits: null means that another caller holds the file or that there is none to lend, and
// the mutex is then not held, so release must not follow.
KeptJournalFile *KeptJournalFile::tryAcquire()
{
    KeptJournalFile &file = instance();
    if (!file._mutex.tryLock())
        return nullptr;
    const QString folder = SaveJournal::stateFolder();
    if (folder != file._folder) {
        // The folder of journals is another one now (its environment changed): a recovery looks
        // there, so the file goes there too. The old one holds no plan between saves.
        file.closeFile(true);
        // A failure in the old folder says nothing about the new one, which gets a try of its own.
        file._failed = false;
        file._folder = folder;
    }
    if (file._handle < 0 && !file._failed) {
        int error = 0;
        if (SaveJournal::makeStateFolder())
            file._handle = FileCommit::createTemporary(folder, QStringLiteral("kept"), &file._path, &error,
                                                       FileCommit::TemporaryKind::KeptJournal);
        // Tried once: saves go on with journals of their own.
        file._failed = file._handle < 0;
        if (file._handle >= 0) {
            QMutexLocker locker(&file._heldPathMutex);
            // Kept in cleaned form because isHeldHere compares cleaned paths as text.
            file._heldPath = QDir::cleanPath(file._path);
        }
    }
    if (file._handle < 0) {
        file._mutex.unlock();
        return nullptr;
    }
    return &file;
}

void KeptJournalFile::release()
{
    _mutex.unlock();
}

bool KeptJournalFile::isHeldHere(const QString &path)
{
    const KeptJournalFile &file = instance();
    QMutexLocker locker(&file._heldPathMutex);
    return !file._heldPath.isEmpty() && file._heldPath == QDir::cleanPath(path);
}

// Leaves the file on the disk and gives up its handle. With the failure noted, tryAcquire returns
// null until the state folder changes.
void KeptJournalFile::abandon()
{
    closeFile(false);
    _failed = true;
    _mutex.unlock();
}

void KeptJournalFile::closeFile(bool remove)
{
    {
        QMutexLocker locker(&_heldPathMutex);
        // Cleared before the file is closed, so isHeldHere stops claiming the path first.
        _heldPath.clear();
    }
#ifdef Q_OS_UNIX
    if (_handle >= 0) {
        if (remove)
            ::unlink(QFile::encodeName(_path).constData());
        ::close(_handle);
    }
#endif
    // Marks the file as closed, so a second call, such as the destructor's after abandon, neither
    // closes nor removes anything.
    _handle = -1;
}

KeptJournalFile::~KeptJournalFile()
{
    closeFile(true);
}
