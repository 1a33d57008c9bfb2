#include "coreutil/SaveRecovery.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/SaveJournal.h"

#include <QDir>

SaveRecovery::Outcome SaveRecovery::recover(const QString &journalPath)
{
    SaveJournal journal;
    if (!journal.open(journalPath))
        return FileSystem::exists(journalPath) ? Outcome::Held : Outcome::Settled;
    const QString journalName = QDir::toNativeSeparators(journalPath);
    if (!journal.isComplete()) {
        journal.remove();
        // A kept journal file of a program that ended holds nothing to tell.
        if (!journal.isIdle())
            Logger::info(0x9a278e00_msg, {journalName});
        return Outcome::Settled;
    }
    const QString target = QDir::toNativeSeparators(journal.targetPath());
    FileStream file(journal.targetPath());
    try {
        file.open_E(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    } catch (const Exception &) {
        // Logged when made; the file is gone or out of reach.
    }
    const int handle = file.device()->isOpen() ? static_cast<QFile *>(file.device())->handle() : -1;
    if (handle < 0 || !journal.names(handle)) {
        // Another file under the name, or none: the journal describes nothing that is there.
        journal.remove();
        Logger::warning(0x3d7afd49_msg, {journalName, target});
        return Outcome::Settled;
    }
    try {
        journal.run_E(file, handle);
    } catch (const Exception &exception) {
        // The journal stays for the next try.
        Logger::error(0xe9609a00_msg, {target, journalName, exception.message()});
        return Outcome::Stays;
    }
    file.device()->close();
    journal.remove();
    Logger::info(0x713806c7_msg, {target, journalName});
    return Outcome::Settled;
}
