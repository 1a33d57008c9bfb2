// Journals of saves in place as a recovery reads them: opened, checked, and their plan run over
// the file they name, here in memory at its old size. Every size and offset in a journal is input.
#include "support/FuzzSupport.h"

#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/SaveJournal.h"

#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The largest file a run here makes: plans of larger ones are read but not run.
constexpr qint64 savejournalFileBound = 4 * 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The journal is a file in memory: it records the steps of its run into it as into a file.
    const int handle = ::memfd_create("journal", MFD_CLOEXEC);
    if (handle < 0)
        return 0;
    if (::write(handle, data, size) != ssize_t(size)) {
        ::close(handle);
        return 0;
    }
    SaveJournal journal;
    journal.read(handle, qint64(size));
    if (!journal.isComplete() || journal.oldSize() > savejournalFileBound
        || journal.newSize() > savejournalFileBound)
        return 0;
    MemoryStream file(QByteArray(int(journal.oldSize()), 'x'), QIODevice::ReadWrite);
    try {
        journal.run_E(file, -1);
    } catch (const Exception &) {
        return 0;
    }
    // A run that succeeds leaves the size its plan promised.
    if (file.device()->size() != journal.newSize())
        std::abort();
    return 0;
}
