#include "coreutil/KeptJournalFile.h"

#include "coreutil/FileCommit.h"
#include "coreutil/SaveJournal.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

KeptJournalFile *KeptJournalFile::tryAcquire()
{
    static KeptJournalFile file;
    if (!file._mutex.tryLock())
        return nullptr;
    if (file._handle < 0 && !file._failed) {
        const QString folder = SaveJournal::stateFolder();
        int error = 0;
        if (QDir().mkpath(folder))
            file._handle = FileCommit::createTemporary(folder, QStringLiteral("kept"), &file._path, &error,
                                                       FileCommit::TemporaryKind::KeptJournal);
        // Tried once: saves go on with journals of their own.
        file._failed = file._handle < 0;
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

void KeptJournalFile::abandon()
{
#ifdef Q_OS_UNIX
    ::close(_handle);
#endif
    _handle = -1;
    _failed = true;
    _mutex.unlock();
}

KeptJournalFile::~KeptJournalFile()
{
#ifdef Q_OS_UNIX
    if (_handle >= 0) {
        ::unlink(QFile::encodeName(_path).constData());
        ::close(_handle);
    }
#endif
}
