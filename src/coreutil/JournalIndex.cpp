/*
 * Builds, follows and parses the names by which a journal can be found from the device and inode
 * of its file. One form is a symbolic link in the state folder, which add makes, move renames and
 * remove drops; the other is the name a staying journal itself bears. Builders and parsers share
 * the marks and the lower-case hexadecimal fields, so a change to one side needs the same change
 * on the other. No state is held in memory: the links are the index, and remove and move read
 * where a link leads before they touch it.
 */
#include "coreutil/JournalIndex.h"

#include "coreutil/FileSystem.h"
#include "coreutil/SaveJournal.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Ends the name of each entry; parse finds the end of the last hexadecimal field by it, from its
// leading dot.
const char indexMark[] = ".quavero-index";
const char stayingMark[] = ".quavero-staying-";
constexpr size_t stayingLetters = 6;

// The entry's name: the device, the inode and a checksum of the journal's path, in hexadecimal.
QByteArray entryName(const QString &journalPath, quint64 device, quint64 inode)
{
    const QByteArray path = QFile::encodeName(journalPath);
    // The checksum gives journals at different paths entries of their own for one device and
    // inode. Two paths can still share a sum, so a matching name alone does not prove whose entry
    // it is.
    const auto sum = quint32(::crc32(0, reinterpret_cast<const Bytef *>(path.constData()), uInt(path.size())));
    // Device 2049 and inode 255 give a name that starts with .801-ff- and goes on with the
    // checksum and the mark.
    return '.' + QByteArray::number(device, 16) + '-' + QByteArray::number(inode, 16) + '-'
           + QByteArray::number(sum, 16) + indexMark;
}

QByteArray entryPath(const QString &journalPath, quint64 device, quint64 inode)
{
    return QFile::encodeName(SaveJournal::stateFolder()) + '/' + entryName(journalPath, device, inode);
}

// A hexadecimal field of at most 16 digits that ends at end: its value.
bool takeHex(const char *&at, const char *end, char stop, quint64 *value)
{
    const char *start = at;
    *value = 0;
    while (at < end && *at != stop) {
        const char c = *at;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        // Sixteen digits fill the 64 bits of the value, so a seventeenth is refused before it
        // could push the first one out. Upper-case digits are refused too, as the names are
        // written in lower case.
        if (digit < 0 || at - start >= 16)
            return false;
        *value = *value * 16 + quint64(digit);
        ++at;
    }
    // An empty field fails, and so does one whose stop character never came before end.
    if (at == start || at == end)
        return false;
    // Steps over the stop character, so that the next call starts at the next field.
    ++at;
    return true;
}

} // namespace

QString JournalIndex::add(const QString &journalPath, quint64 device, quint64 inode, bool flushed)
{
#ifdef Q_OS_UNIX
    if (!SaveJournal::makeStateFolder())
        return {};
    const QByteArray entry = entryPath(journalPath, device, inode);
    const QByteArray target = QFile::encodeName(journalPath);
    // One that a killed save left for the same journal path leads to a journal of that name again.
    if (::symlink(target.constData(), entry.constData()) != 0
        && !(errno == EEXIST && ::unlink(entry.constData()) == 0 && ::symlink(target.constData(), entry.constData()) == 0))
        return {};
    // The link is a record in the folder, so it is the folder that has to be flushed for the entry
    // to outlast a power cut.
    if (flushed) {
        const int folder =
            ::open(QFile::encodeName(SaveJournal::stateFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return QFile::decodeName(entry);
#else
    Q_UNUSED(journalPath)
    Q_UNUSED(device)
    Q_UNUSED(inode)
    Q_UNUSED(flushed)
    return {};
#endif
}

void JournalIndex::remove(const QString &journalPath, quint64 device, quint64 inode)
{
#ifdef Q_OS_UNIX
    const QByteArray entry = entryPath(journalPath, device, inode);
    // Only an entry that leads to this journal: another of the same name is another journal's.
    if (journalOf(QFile::decodeName(entry)) == journalPath)
        ::unlink(entry.constData());
#else
    Q_UNUSED(journalPath)
    Q_UNUSED(device)
    Q_UNUSED(inode)
#endif
}

// The entry's name holds a checksum of the journal's path, so a new path needs a link of a new
// name, not just a new target. Nothing is made when the old entry is absent, leads elsewhere or
// cannot be removed.
void JournalIndex::move(const QString &journalPath, const QString &newPath, quint64 device, quint64 inode)
{
#ifdef Q_OS_UNIX
    const QByteArray entry = entryPath(journalPath, device, inode);
    if (journalOf(QFile::decodeName(entry)) != journalPath || ::unlink(entry.constData()) != 0)
        return;
    (void)::symlink(QFile::encodeName(newPath).constData(), entryPath(newPath, device, inode).constData());
#else
    Q_UNUSED(journalPath)
    Q_UNUSED(newPath)
    Q_UNUSED(device)
    Q_UNUSED(inode)
#endif
}

// The values behind device and inode count only when this returns true: a name that fails in a
// later field has already overwritten them.
bool JournalIndex::parse(const char *name, size_t length, quint64 *device, quint64 *inode)
{
    const size_t markLength = strlen(indexMark);
    if (length < 1 + markLength + 6 || name[0] != '.' || memcmp(name + length - markLength, indexMark, markLength) != 0)
        return false;
    const char *at = name + 1;
    const char *end = name + length - markLength;
    quint64 sum = 0;
    // The last field ends where the mark begins: read up to the mark's dot.
    return takeHex(at, end, '-', device) && takeHex(at, end, '-', inode) && takeHex(at, end + 1, '.', &sum)
           && at == end + 1;
}

// Compares names only, in the encoding of the file system; the link is not read, so the entry need
// not exist any more.
bool JournalIndex::isEntryOf(const QString &entryPath, const QString &journalPath, quint64 device, quint64 inode)
{
    return QFile::encodeName(FileSystem::fileName(entryPath)) == entryName(journalPath, device, inode);
}

QString JournalIndex::journalOf(const QString &entryPath)
{
#ifdef Q_OS_UNIX
    // readlink writes no terminating zero, so the length it returns is what bounds the path below.
    char target[4097];
    const ssize_t length = ::readlink(QFile::encodeName(entryPath).constData(), target, sizeof target - 1);
    // add is given absolute paths, so a link with a relative target is none of its entries and
    // counts as leading nowhere.
    if (length <= 0 || target[0] != '/')
        return {};
    return QFile::decodeName(QByteArray(target, int(length)));
#else
    Q_UNUSED(entryPath)
    return {};
#endif
}

// Device 2049, inode 255 and letters ending in abcXYZ give .801-ff.quavero-staying-abcXYZ. With
// fewer than six letters the name would be one that parseStaying refuses.
QByteArray JournalIndex::stayingName(quint64 device, quint64 inode, const QByteArray &letters)
{
    return '.' + QByteArray::number(device, 16) + '-' + QByteArray::number(inode, 16) + stayingMark
           + letters.right(int(stayingLetters));
}

bool JournalIndex::parseStaying(const char *name, size_t length, quint64 *device, quint64 *inode)
{
    const size_t markLength = strlen(stayingMark);
    // The shortest name has the dot, three characters for two one-digit fields and their dash, the
    // mark and the letters. Checking this first keeps the pointers below inside the name.
    if (length < 1 + 3 + markLength + stayingLetters || name[0] != '.')
        return false;
    const char *letters = name + length - stayingLetters;
    if (memcmp(letters - markLength, stayingMark, markLength) != 0)
        return false;
    // The letters are checked one by one against plain ASCII ranges, so the locale has no say in
    // which names are accepted.
    for (size_t i = 0; i < stayingLetters; ++i) {
        const char c = letters[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    const char *at = name + 1;
    const char *end = letters - markLength;
    // The last field ends where the mark begins: read up to the mark's dot.
    return takeHex(at, end, '-', device) && takeHex(at, end + 1, '.', inode) && at == end + 1;
}
