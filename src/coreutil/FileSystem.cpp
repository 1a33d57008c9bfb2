#include "coreutil/FileSystem.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PlatformUtil.h"
#include "coreutil/ProgressObject.h"
#include "coreutil/StringIterator.h"
#include "coreutil/SystemErrorText.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// -------------------------------------------------------------------------------------------------
// Paths and names
// -------------------------------------------------------------------------------------------------

namespace {

const QString slash = QStringLiteral("/");
const QString home = QStringLiteral("~");
const QString homePrefix = QStringLiteral("~/");

// Never in a file name, besides the control characters.
constexpr char invalidPrintables[] = {'/', '\\', '?', '*', ':', '|', '"', '<', '>'};

// The path without one trailing "/", unless it is the root.
QString withoutTrailingSlash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')) && !FileSystem::isRoot(path))
        return path.left(path.size() - 1);
    return path;
}

// Whether the path starts with "/" and is already in the form that cleaning gives it: no empty, "."
// or ".." segment and no trailing "/" (the root aside). Such a path is its own absolute form, which
// readers ask for once per file.
bool isCleanAbsolute(const QString &path)
{
    const int size = path.size();
    if (size == 0 || path.at(0) != QLatin1Char('/'))
        return false;
    const QChar *chars = path.constData();
    int start = 1;
    for (int i = 1; i <= size; ++i) {
        if (i < size && chars[i] != QLatin1Char('/'))
            continue;
        const int length = i - start;
        if (length == 0)
            return size == 1;
        if (chars[start] == QLatin1Char('.') && (length == 1 || (length == 2 && chars[start + 1] == QLatin1Char('.'))))
            return false;
        start = i + 1;
    }
    return true;
}

// joinPath(path, part) in place, so that joining many parts grows one string instead of copying
// it once per part.
void appendToPath(QString &path, const QString &part)
{
    if (part.isEmpty())
        return;
    if (path.isEmpty() || FileSystem::isAbsolute(part)) {
        path = part;
        return;
    }
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += part;
}

} // namespace

QString FileSystem::cleanPath(QString path)
{
    if (path == home)
        path = QDir::homePath();
    else if (path.startsWith(homePrefix))
        path = joinPath(QDir::homePath(), path.mid(2));
    return QDir::cleanPath(path);
}

QString FileSystem::joinPath(const QString &a, const QString &b)
{
    QString result = a;
    appendToPath(result, b);
    return result;
}

QString FileSystem::joinPath(const QStringList &parts)
{
    QString result;
    for (const QString &part : parts)
        appendToPath(result, part);
    return result;
}

bool FileSystem::isAbsolute(const QString &path)
{
    return path.startsWith(slash) || path == home || path.startsWith(homePrefix);
}

bool FileSystem::isRoot(const QString &path)
{
    return path == slash;
}

QString FileSystem::pathWithTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + slash;
}

QString FileSystem::parentPath(const QString &path)
{
    if (path.isEmpty() || isRoot(path))
        return QString();
    return cleanPath(joinPath(path, QStringLiteral("..")));
}

QString FileSystem::parentDirName(const QString &path)
{
    if (path.isEmpty() || isRoot(path))
        return QString();
    const QString cleaned = cleanPath(path);
    const int last = cleaned.lastIndexOf(QLatin1Char('/'));
    if (last <= 0)
        return QString();
    const int before = cleaned.lastIndexOf(QLatin1Char('/'), last - 1);
    const QString name = cleaned.mid(before + 1, last - before - 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QString FileSystem::fileName(const QString &path)
{
    return QFileInfo(cleanPath(path)).fileName();
}

QString FileSystem::fileSuffix(const QString &path)
{
    // QFileInfo's rule, without making one per file: the text behind the last dot of the last
    // segment, null without a dot, and empty (not null) for an empty path.
    const QString name = withoutTrailingSlash(path);
    if (name.isEmpty())
        return QLatin1String("");
    for (int i = name.size() - 1; i >= 0 && name.at(i) != QLatin1Char('/'); --i) {
        if (name.at(i) == QLatin1Char('.'))
            return name.mid(i + 1);
    }
    return QString();
}

QString FileSystem::fileCompleteBaseName(const QString &path)
{
    return QFileInfo(withoutTrailingSlash(path)).completeBaseName();
}

QString FileSystem::fileCompleteBasePath(const QString &path)
{
    const int last = withoutTrailingSlash(path).lastIndexOf(QLatin1Char('/'));
    return joinPath(path.left(last + 1), fileCompleteBaseName(path));
}

QString FileSystem::absolutePath(const QString &path)
{
    if (isCleanAbsolute(path))
        return path;
    return QFileInfo(cleanPath(path)).absoluteFilePath();
}

QString FileSystem::relativePath(const QString &baseDir, const QString &path)
{
    return QDir(absolutePath(baseDir)).relativeFilePath(absolutePath(path));
}

bool FileSystem::exists(const QString &path)
{
    return QFileInfo::exists(cleanPath(path));
}

bool FileSystem::isDir(const QString &path)
{
    return QFileInfo(cleanPath(path)).isDir();
}

bool FileSystem::isFile(const QString &path)
{
    return QFileInfo(cleanPath(path)).isFile();
}

bool FileSystem::isReadable(QString path)
{
    return QFileInfo(cleanPath(path)).isReadable();
}

bool FileSystem::isExecutable(QString path)
{
    return QFileInfo(cleanPath(path)).isExecutable();
}

QString FileSystem::applicationDataDir(bool userScope)
{
    if (userScope)
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    return locations.size() >= 2 ? locations.at(1) : QString();
}

const QList<UnicodeChar> &FileSystem::invalidCharacters()
{
    static const QList<UnicodeChar> characters = [] {
        QList<UnicodeChar> list;
        for (uint c = 0; c < 0x20; ++c)
            list << UnicodeChar(c);
        for (const char c : invalidPrintables)
            list << UnicodeChar(uint(c));
        return list;
    }();
    return characters;
}

bool FileSystem::isInvalidCharacter(uint c)
{
    // A table rather than the list: names are checked a character at a time.
    static const std::array<bool, 0x80> invalid = [] {
        std::array<bool, 0x80> table{};
        for (uint control = 0; control < 0x20; ++control)
            table[control] = true;
        for (const char printable : invalidPrintables)
            table[uchar(printable)] = true;
        return table;
    }();
    return c < 0x80 && invalid[c];
}

bool FileSystem::holdsControlCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

bool FileSystem::holdsLoneSurrogate(const QString &path)
{
    for (int i = 0; i < path.size();) {
        int units = 1;
        if (QChar::isSurrogate(StringIterator::decodeAt(path, i, &units)))
            return true;
        i += units;
    }
    return false;
}

namespace {

// Refuses a path that would name another file than its text.
void checkNamesItself_E(const QString &path)
{
    if (FileSystem::holdsControlCharacter(path))
        throw Exception(0xad4217ab_msg, {QDir::toNativeSeparators(path)});
    if (FileSystem::holdsLoneSurrogate(path))
        throw Exception(0x7e2f732a_msg, {QDir::toNativeSeparators(path)});
}

} // namespace

const UnicodeChar &FileSystem::nativeSeparator()
{
    static const UnicodeChar separator(QDir::separator().unicode());
    return separator;
}

QString FileSystem::validateName(const QString &name)
{
    // Code points are decoded as everywhere else in this code base: a high surrogate joins only a
    // low surrogate. Letting it join any unit would hide the unit behind it, a "/" included, from
    // the test for invalid characters.
    int start = 0;
    while (start < name.size()) {
        int units = 1;
        if (!UnicodeChar(StringIterator::decodeAt(name, start, &units)).isSpace())
            break;
        start += units;
    }
    int end = name.size();
    while (end > start) {
        int units = 1;
        const uint c = StringIterator::decodeBefore(name, end, &units);
        if (c != '.' && !UnicodeChar(c).isSpace())
            break;
        end -= units;
    }
    QString result;
    result.reserve(end - start);
    for (int i = start; i < end;) {
        int units = 1;
        const uint c = StringIterator::decodeAt(name, i, &units);
        // Half of a surrogate pair (a text cut inside a character, a damaged tag) has no form in
        // the system's encoding: Qt writes it as "?", so two names that differ only there would
        // land on one file. It becomes the replacement character before the name is compared.
        if (QChar::isSurrogate(c))
            result += QChar(QChar::ReplacementCharacter);
        else if (!isInvalidCharacter(c))
            result += name.midRef(i, units);
        i += units;
    }
    return result;
}

QString FileSystem::validatePath(const QString &path)
{
    QString result;
    int fixed = 0;
    if (isAbsolute(path)) {
        if (path.startsWith(slash))
            result = slash;
        fixed = 1;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (fixed > 0 || part == QLatin1String(".") || part == QLatin1String("..")) {
            appendToPath(result, part);
            --fixed;
        } else {
            appendToPath(result, validateName(part));
        }
    }
    return path.endsWith(slash) ? pathWithTrailingSlash(result) : result;
}

namespace {

int utf8Bytes(uint c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

int utf8Bytes(const QString &text)
{
    int bytes = 0;
    for (int i = 0; i < text.size();) {
        int units = 1;
        bytes += utf8Bytes(StringIterator::decodeAt(text, i, &units));
        i += units;
    }
    return bytes;
}

} // namespace

QString FileSystem::shortenName(const QString &name, bool keepSuffix, int maxBytes)
{
    if (utf8Bytes(name) <= maxBytes)
        return name;
    QString base = name;
    QString suffix;
    const int dot = keepSuffix ? name.lastIndexOf(QLatin1Char('.')) : -1;
    if (dot > 0 && utf8Bytes(name.mid(dot)) < maxBytes) {
        base = name.left(dot);
        suffix = name.mid(dot);
    }
    const int room = maxBytes - utf8Bytes(suffix);
    int end = 0;
    for (int bytes = 0; end < base.size();) {
        int units = 1;
        const int next = utf8Bytes(StringIterator::decodeAt(base, end, &units));
        if (bytes + next > room)
            break;
        bytes += next;
        end += units;
    }
    const int cut = end;
    while (end > 0) {
        int units = 1;
        const uint c = StringIterator::decodeBefore(base, end, &units);
        if (c != '.' && !UnicodeChar(c).isSpace())
            break;
        end -= units;
    }
    if (end == 0)
        return suffix.isEmpty() ? base.left(cut) : shortenName(name, false, maxBytes);
    return base.left(end) + suffix;
}

QString FileSystem::safeName(const QString &name)
{
    // Shortened first: a cut can leave "~" behind.
    const QString valid = shortenName(validateName(name), false);
    if (valid == home || valid == QLatin1String(".") || valid == QLatin1String(".."))
        return QString(valid.size(), QLatin1Char('_'));
    return valid;
}

QString FileSystem::safeRelativePath(const QString &path)
{
    QString result;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts)
        result = joinPath(result, safeName(part));
    return path.endsWith(slash) ? pathWithTrailingSlash(result) : result;
}

bool FileSystem::liesUnder(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return false;
    const QString base = pathWithTrailingSlash(absolutePath(root));
    const QString target = absolutePath(path);
    return target.size() > base.size() && target.startsWith(base, Qt::CaseSensitive);
}

// -------------------------------------------------------------------------------------------------
// Files and folders
// -------------------------------------------------------------------------------------------------

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isCanceled(const ProgressObject *progress)
{
    return progress && progress->isCanceled();
}

void finish(ProgressObject *progress)
{
    if (progress)
        progress->finish();
}

// Whether path lies inside folder or is folder itself, by the text and the file system's case
// sensitivity; the trailing "/" keeps '/a/bc' from counting as inside '/a/b'.
bool isInsideOrSame(const QString &path, const QString &folder)
{
    return FileSystem::pathWithTrailingSlash(path).startsWith(FileSystem::pathWithTrailingSlash(folder),
                                                              FileSystem::caseSensitivity());
}

// What the file system tells of a cleaned path that must exist; missingId names the question.
QFileInfo existingInfo_E(const QString &cleaned, quint32 missingId)
{
    QFileInfo info(cleaned);
    if (!info.exists())
        throw Exception(missingId, {native(cleaned)});
    return info;
}

const QDir::Filters everyEntry = QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Whether there is an item at the path itself: a symbolic link counts also when it leads nowhere.
bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

// The text a symbolic link holds, as it was written (a relative target stays relative).
QByteArray linkText(const QString &path, int *error)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray buffer(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(encoded.constData(), buffer.data(), size_t(buffer.size()));
        if (length < 0) {
            *error = errno;
            return QByteArray();
        }
        if (length < buffer.size()) {
            buffer.truncate(int(length));
            *error = 0;
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Renames without ever replacing what is at the target; the errno of the failure, 0 on success.
int renameNoReplace(const QString &source, const QString &target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // A file system that cannot promise not to replace: test first, then rename.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat status;
    if (::lstat(to.constData(), &status) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

struct FileSystem::ListingState
{
    QStringList nameFilters;
    QDir::Filters filters;
    QDir::SortFlags sort;
    bool recursive;
    bool absolute;
    ProgressObject *progress;
    QStringList result;
    // The canonical paths of the folders on the way down to the one being listed: a symbolic link
    // back to one of them would make the walk run away.
    QSet<QString> ancestors;
    // Name filters that all read "*.suffix" in a files-only listing in QDir's name order: the
    // suffixes (case folded unless QDir::CaseSensitive), matched per entry of one walk per folder.
    // QDir compiles one expression per filter for every folder it lists, which costs more than
    // reading the folder when the filters are many.
    bool bySuffix = false;
    QSet<QString> suffixes;
};

namespace {

// The suffix of a filter that matches exactly the names ending in "." and that suffix, or an
// empty string for any other filter.
QString plainSuffixOfFilter(const QString &filter)
{
    if (filter.size() < 3 || !filter.startsWith(QLatin1String("*.")))
        return QString();
    const QString suffix = filter.mid(2);
    for (const QChar c : suffix) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QString();
    }
    return suffix;
}

QString suffixKey(const QString &suffix, bool caseSensitive)
{
    return caseSensitive ? suffix : suffix.toCaseFolded();
}

// Sorts names as QDir sorts them by default (by name, ignoring case), including its unstable order
// of names that differ in case only: the same algorithm over the same comparisons.
void sortAsQDir(QStringList &names)
{
    if (names.size() < 2)
        return;
    struct Item
    {
        QString lower;
        QString name;
    };
    std::vector<Item> items;
    items.reserve(size_t(names.size()));
    for (const QString &name : qAsConst(names))
        items.push_back({name.toLower(), name});
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.lower.compare(b.lower) < 0; });
    for (int i = 0; i < names.size(); ++i)
        names[i] = items[size_t(i)].name;
}

} // namespace

struct FileSystem::CopyRecord
{
    ProgressObject *progress = nullptr;
    // Absolute paths in creation order. Folders that existed before are in neither list.
    QStringList createdFiles;
    QStringList createdFolders;
    // A link that the caller names itself in a plain copy is copied as what it leads to: a song
    // reached through a link becomes a song of its own. Every other link is copied as the link,
    // whatever it leads to, so that a link to a folder elsewhere never brings that folder along.
    QString followedLink;
    // Every copied file flushed to disk before it counts as copied: a move removes the source
    // afterwards.
    bool synchronize = false;
};

QStringList FileSystem::entryList_E(const QString &path, const QStringList &nameFilters, QDir::Filters filters,
                                    QDir::SortFlags sort, bool recursive, bool absolute, ProgressObject *progress)
{
    ListingState state{nameFilters, filters, sort, recursive, absolute, progress, {}, {}, false, {}};
    const bool caseSensitive = filters.testFlag(QDir::CaseSensitive);
    state.bySuffix = !nameFilters.isEmpty() && filters != QDir::NoFilter && sort == QDir::NoSort
                     && !(filters & (QDir::Dirs | QDir::AllDirs));
    for (const QString &filter : nameFilters) {
        if (!state.bySuffix)
            break;
        const QString suffix = plainSuffixOfFilter(filter);
        state.bySuffix = !suffix.isEmpty();
        state.suffixes.insert(suffixKey(suffix, caseSensitive));
    }
    entryListRecursive_E(cleanPath(path), QString(), state);
    finish(progress);
    return state.result;
}

QStringList FileSystem::entryList_E(const QString &path, QDir::Filters filters, QDir::SortFlags sort, bool recursive,
                                    bool absolute, ProgressObject *progress)
{
    return entryList_E(path, QDir(cleanPath(path)).nameFilters(), filters, sort, recursive, absolute, progress);
}

void FileSystem::entryListRecursive_E(const QString &folder, const QString &prefix, ListingState &state)
{
    if (!exists(folder) || !isDir(folder) || !isReadable(folder))
        throw Exception(0xd4a59819_msg, {native(folder)});
    const QDir dir(folder);
    QStringList names;
    QStringList subfolders;
    if (state.bySuffix) {
        // One walk gives the files and the subfolders. A folder passes the same hidden, system,
        // link and access flags as in the separate listing below; Dirs and NoDot* touch folders only.
        const bool caseSensitive = state.filters.testFlag(QDir::CaseSensitive);
        QDirIterator it(folder, state.recursive ? state.filters | QDir::Dirs | QDir::NoDotAndDotDot : state.filters);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            if (it.fileInfo().isDir()) {
                subfolders.append(name);
                continue;
            }
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0 && state.suffixes.contains(suffixKey(name.mid(dot + 1), caseSensitive)))
                names.append(name);
        }
        sortAsQDir(names);
        sortAsQDir(subfolders);
    } else {
        names = dir.entryList(state.nameFilters, state.filters, state.sort);
    }
    for (const QString &name : qAsConst(names))
        state.result.append(joinPath(state.absolute ? folder : prefix, name));
    if (state.progress) {
        if (state.progress->isCanceled()) {
            state.result.clear();
            return;
        }
        state.progress->setTextArgs({native(folder), state.result.size()});
    }
    if (!state.recursive)
        return;

    if (!state.bySuffix) {
        // Folders only, without the name filters, keeping the caller's hidden, system, link and
        // access flags. QDir::NoFilter sets every bit and stands for QDir's default instead.
        const QDir::Filters kept =
            state.filters == QDir::NoFilter
                ? QDir::Filters()
                : state.filters & ~(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDot | QDir::NoDotDot);
        subfolders = dir.entryList(kept | QDir::Dirs | QDir::NoDot | QDir::NoDotDot, QDir::NoSort);
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    state.ancestors.insert(canonical);
    for (const QString &name : subfolders) {
        if (isCanceled(state.progress)) {
            state.result.clear();
            break;
        }
        const QString subfolder = joinPath(folder, name);
        if (state.ancestors.contains(QFileInfo(subfolder).canonicalFilePath()))
            continue;
        // One closed folder must not cost the caller the rest of the tree.
        if (!isReadable(subfolder) || !isExecutable(subfolder)) {
            Logger::warning(0x6b3f612b_msg, {native(subfolder)});
            continue;
        }
        entryListRecursive_E(subfolder, joinPath(prefix, name), state);
    }
    state.ancestors.remove(canonical);
}

QStringList FileSystem::allEntries_E(const QString &path)
{
    return entryList_E(path, everyEntry, QDir::NoSort, false, false, nullptr);
}

int FileSystem::entryCount_E(const QString &path)
{
    const QString cleaned = cleanPath(path);
    // One look at the path answers both whether it is there and whether it is a folder.
    const QFileInfo info(cleaned);
    if (!info.isDir() || !info.isReadable())
        throw Exception(0xe819ac7f_msg, {native(cleaned)});
    return int(QDir(cleaned).count());
}

bool FileSystem::isEmptyDir(const QString &path)
{
    if (!isDir(path))
        return false;
    try {
        return allEntries_E(path).isEmpty();
    } catch (const Exception &) {
        return false;
    }
}

Qt::CaseSensitivity FileSystem::caseSensitivity()
{
    static const Qt::CaseSensitivity sensitivity = [] {
        const QString root = QDir::rootPath();
        QStringList names;
        try {
            names = entryList_E(root, everyEntry, QDir::NoSort, false, false, nullptr);
        } catch (const Exception &) {
            return Qt::CaseInsensitive;
        }
        const QSet<QString> set(names.cbegin(), names.cend());
        // The first variant of a name in other letter case that the folder does not list tells:
        // when the file system still finds it, letter case does not matter.
        for (const QString &name : qAsConst(names)) {
            for (int i = 0; i < name.size(); ++i) {
                const QString candidate = name.left(i).toUpper() + name.at(i).toLower() + name.mid(i + 1).toUpper();
                if (set.contains(candidate))
                    continue;
                return exists(joinPath(root, candidate)) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            }
        }
        return Qt::CaseInsensitive;
    }();
    return sensitivity;
}

QString FileSystem::canonicalPath_E(const QString &path)
{
    const QString cleaned = cleanPath(path);
    const QString canonical = QFileInfo(cleaned).canonicalFilePath();
    const QString result = caseSensitivity() == Qt::CaseSensitive ? canonical : storedCasePath(canonical);
    if (result.isEmpty())
        throw Exception(0xfdb4497e_msg, {native(cleaned)});
    return result;
}

QString FileSystem::storedCasePath(const QString &canonical)
{
    QString current = cleanPath(canonical);
    QString tail;
    auto meaningful = [](const QString &text) {
        for (const QChar c : text) {
            if (c != QLatin1Char('/') && c != QLatin1Char('.'))
                return true;
        }
        return false;
    };
    while (!isRoot(current) && meaningful(current)) {
        const QString name = fileName(current);
        const QString parent = parentPath(current);
        // The entries whose name equals this one regardless of case, listed the way QDir lists by
        // default (hidden entries are not listed).
        QString stored;
        try {
            QStringList matches;
            const QStringList entries = entryList_E(parent, QDir::NoFilter, QDir::NoSort, false, false, nullptr);
            for (const QString &entry : entries) {
                if (entry.compare(name, Qt::CaseInsensitive) == 0)
                    matches.append(entry);
            }
            if (matches.size() == 1)
                stored = matches.first();
        } catch (const Exception &) {
        }
        if (stored.isEmpty()) {
            Logger::warning(0xf7408919_msg, {joinPath(parent, name)});
            stored = name;
        }
        tail = joinPath(stored, tail);
        current = parent;
    }
    return cleanPath(joinPath(current, tail));
}

qint64 FileSystem::size_E(const QString &path)
{
    const QString cleaned = cleanPath(path);
    const QFileInfo info = existingInfo_E(cleaned, 0x5afa3b1c_msg);
    if (!info.isFile())
        throw Exception(0x88845292_msg, {native(cleaned)});
    return info.size();
}

QDateTime FileSystem::dateCreated_E(const QString &path)
{
    return existingInfo_E(cleanPath(path), 0x818e37e3_msg).birthTime();
}

QDateTime FileSystem::dateLastModified_E(const QString &path)
{
    return existingInfo_E(cleanPath(path), 0x7e7c2ef2_msg).lastModified();
}

bool FileSystem::permission_E(const QString &path, QFileDevice::Permissions permissions)
{
    return existingInfo_E(cleanPath(path), 0x43b302df_msg).permission(permissions);
}

void FileSystem::setPermissions_E(const QString &path, QFileDevice::Permissions permissions)
{
    const QString cleaned = cleanPath(path);
    QFile file(cleaned);
    if (!file.setPermissions(permissions))
        throw Exception(0x32a9fd80_msg, {native(cleaned), SystemErrorText::ofDevice(&file)});
}

void FileSystem::createDir_E(const QString &path)
{
    checkNamesItself_E(path);
    const QString cleaned = cleanPath(path);
    if (!QDir().mkpath(cleaned))
        throw Exception(0xbcd351a7_msg, {native(cleaned)});
}

void FileSystem::rename_E(const QString &path, const QString &newName)
{
    checkNamesItself_E(newName);
    const QString source = absolutePath(path);
    const QString target = joinPath(parentPath(source), newName);
    QFile file(source);
    if (!file.rename(target))
        throw Exception(0xad76986d_msg, {native(source), native(target), SystemErrorText::ofDevice(&file)});
}

void FileSystem::synchronize_E(const QString &path)
{
    const QString cleaned = cleanPath(path);
    if (isFile(cleaned))
        PlatformUtil::synchronizeFile_E(cleaned);
    else if (isDir(cleaned))
        PlatformUtil::synchronizeDirectory_E(cleaned);
    else
        throw Exception(0x853e224c_msg, {native(cleaned)});
    const QString parent = parentPath(cleaned);
    if (isDir(parent) && !isRoot(parent))
        PlatformUtil::synchronizeDirectory_E(parent);
}

bool FileSystem::openInFileManager(const QString &path)
{
    const QString absolute = absolutePath(path);
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        const QDBusConnectionInterface *busInterface = bus.interface();
        const bool available = busInterface
                               && (busInterface->isServiceRegistered(service).value()
                                   || busInterface->activatableServiceNames().value().contains(service));
        if (available) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                               service, QStringLiteral("ShowItems"));
            call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
            if (bus.send(call))
                return true;
        }
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    const QString parent = isRoot(absolute) ? absolute : parentPath(absolute);
    return QProcess::startDetached(opener, {parent});
}

QByteArray FileSystem::readFile_E(const QString &path)
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    return stream.readAll_E();
}

QString FileSystem::readTextFile_E(const QString &path, const TextCodec *codec)
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    return stream.readString_E(codec, SizeFieldType::None, -1, -1, false, false);
}

void FileSystem::writeFile_E(const QString &path, const QByteArray &data)
{
    checkNamesItself_E(path);
    const QString shown = native(absolutePath(path));
    QSaveFile file(path);
    // Where no file can be made beside it (a folder that is not writable), the file is written
    // in place as before.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(0x2506396d_msg, {shown, SystemErrorText::ofDevice(&file)});
    if (file.write(data) != data.size() || !file.commit())
        throw Exception(0xa4c43d49_msg, {shown, SystemErrorText::ofDevice(&file)});
}

void FileSystem::writeTextFile_E(const QString &path, const QString &text, const TextCodec *codec)
{
    MemoryStream stream(QByteArray(), QIODevice::WriteOnly);
    stream.writeString_E(text, codec, SizeFieldType::None, -1, -1, true, false);
    writeFile_E(path, stream.data_E());
}

void FileSystem::copy_E(const QString &source, const QString &destination, ProgressObject *progress)
{
    CopyRecord record;
    record.followedLink = absolutePath(source);
    copyTree_E(source, destination, progress, record);
    finish(progress);
}

QString FileSystem::storedName_E(const QString &path)
{
    if (!QFileInfo(path).isSymLink())
        return fileName(canonicalPath_E(path));
    const QString inParent = joinPath(canonicalPath_E(parentPath(path)), fileName(path));
    return fileName(caseSensitivity() == Qt::CaseSensitive ? inParent : storedCasePath(inParent));
}

void FileSystem::copyTree_E(const QString &source, const QString &destination, ProgressObject *progress,
                            CopyRecord &record)
{
    const QString s = absolutePath(source);
    QString d = absolutePath(destination);
    if (!itemExists(s))
        throw Exception(0x04c1aa6d_msg, {native(s), native(d)});
    if (!isRoot(d) && !exists(parentPath(d)))
        throw Exception(0x1dff14d2_msg, {native(s), native(d)});
    if (exists(d)) {
        if (!isDir(d))
            throw Exception(0xc6e6983c_msg, {native(s), native(d)});
        d = joinPath(d, storedName_E(s));
    }
    if (isDir(s) && isInsideOrSame(d, s))
        throw Exception(0x037e7452_msg, {native(s), native(d)});

    record.progress = progress;
    try {
        copyRecursive_E(s, d, record);
    } catch (const Exception &) {
        undoCopy(record);
        throw;
    }
}

void FileSystem::copyRecursive_E(const QString &source, const QString &target, CopyRecord &record)
{
    const QFileInfo info(source);
    if (info.isSymLink() && (source != record.followedLink || !info.exists())) {
        // The link itself, as it reads; nothing behind it is read.
        if (record.progress) {
            if (record.progress->isCanceled())
                return;
            record.progress->setTextArgs({native(source)});
        }
        copyLink_E(source, target, record);
        return;
    }
    if (!isReadable(source))
        throw Exception(0x25b67c78_msg, {native(source), native(target)});
    if (info.isDir()) {
        if (isCanceled(record.progress))
            return;
        if (!exists(target)) {
            createDir_E(target);
            record.createdFolders.append(target);
        }
        const QStringList entries = allEntries_E(source);
        if (!entries.isEmpty() && !isExecutable(source))
            throw Exception(0x6fafd5b6_msg, {native(source), native(target)});
        for (const QString &entry : entries)
            copyRecursive_E(joinPath(source, entry), joinPath(target, entry), record);
        return;
    }
    if (record.progress) {
        if (record.progress->isCanceled())
            return;
        record.progress->setTextArgs({native(source)});
    }
    // A FIFO, socket or device would block the copy or never end.
    if (!info.isFile())
        throw Exception(0x7d24d616_msg, {native(source), native(target)});
    copyFile_E(source, target, record);
}

void FileSystem::copyFile_E(const QString &source, const QString &target, CopyRecord &record)
{
    const auto fail = [&](const QString &details) {
        return Exception(0xd2010c73_msg, {native(source), native(target), details});
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw fail(SystemErrorText::ofDevice(&in));
    // Never over something that is there; unbuffered, so that a full disk fails the write that
    // meets it and not a flush nobody looks at.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw fail(SystemErrorText::ofDevice(&out));
    record.createdFiles.append(target);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            throw fail(SystemErrorText::ofDevice(&in));
        if (read == 0)
            break;
        // A write cut short says nothing of why; the next one fails with the reason.
        for (qint64 done = 0; done < read;) {
            const qint64 written = out.write(buffer.constData() + done, read - done);
            if (written <= 0)
                throw fail(SystemErrorText::ofDevice(&out));
            done += written;
        }
        copied += read;
    }
    if (record.synchronize && ::fsync(out.handle()) != 0)
        throw fail(SystemErrorText::of(errno));
    out.close();
    if (out.error() != QFileDevice::NoError)
        throw fail(SystemErrorText::ofDevice(&out));
    const qint64 original = QFileInfo(source).size();
    const qint64 written = QFileInfo(target).size();
    if (written != copied || written != original)
        throw Exception(0xf47be7ca_msg, {native(source), native(target), written, original});
    QFile::setPermissions(target, in.permissions());
}

void FileSystem::copyLink_E(const QString &source, const QString &target, CopyRecord &record)
{
    int error = 0;
    const QByteArray text = linkText(source, &error);
    if (error == 0 && ::symlink(text.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0)
        throw Exception(0x668854db_msg, {native(source), native(target), SystemErrorText::of(error)});
    record.createdFiles.append(target);
}

bool FileSystem::undoCopy(const CopyRecord &record)
{
    // What this call made is removed directly: a copied read-only file must go too, and the
    // folders it made hold nothing else once their files are gone.
    bool complete = true;
    for (auto it = record.createdFiles.crbegin(); complete && it != record.createdFiles.crend(); ++it)
        complete = QFile::remove(*it);
    for (auto it = record.createdFolders.crbegin(); complete && it != record.createdFolders.crend(); ++it)
        complete = QDir().rmdir(*it);
    if (!complete)
        Logger::error(0x308638b9_msg);
    return complete;
}

void FileSystem::move_E(const QString &source, const QString &destination, ProgressObject *progress)
{
    const QString s = absolutePath(source);
    QString d = absolutePath(destination);
    if (!itemExists(s))
        throw Exception(0x5c8dbc7d_msg, {native(s), native(d)});
    if (isRoot(s))
        throw Exception(0xe31f8c5b_msg, {native(s), native(d)});
    if (!isRoot(d) && !exists(parentPath(d)))
        throw Exception(0xf92c4f50_msg, {native(s), native(d)});

    if (QString::compare(s, d, caseSensitivity()) == 0) {
        // Equal, or differing in letter case only on a case-insensitive file system.
        if (s != d && !QFile::rename(s, d))
            throw Exception(0x5567975a_msg, {native(s), native(d)});
        finish(progress);
        return;
    }
    if (exists(d)) {
        if (!isDir(d))
            throw Exception(0x0a2a4ffb_msg, {native(s), native(d)});
        d = joinPath(d, storedName_E(s));
    }
    if (isDir(s) && isInsideOrSame(d, s))
        throw Exception(0xd8bc3293_msg, {native(s), native(d)});
    if (s != d) {
        const int error = renameNoReplace(s, d);
        if (error == EEXIST)
            throw Exception(0x0a2a4ffb_msg, {native(s), native(d)});
        if (error == EXDEV)
            moveAcrossFileSystems_E(s, d, progress);
        else if (error != 0)
            throw Exception(0x94b6cd7b_msg, {native(s), native(d), SystemErrorText::of(error)});
        if (isCanceled(progress))
            return;
    }
    finish(progress);
}

void FileSystem::moveAcrossFileSystems_E(const QString &source, const QString &destination, ProgressObject *progress)
{
    // Another file system: every file copied, flushed and checked first; the source goes only
    // when the whole copy is there.
    if (!isRemovable(source))
        throw Exception(0xa189d48a_msg, {native(source), native(destination)});
    CopyRecord record;
    record.synchronize = true;
    copyTree_E(source, destination, progress, record);
    if (isCanceled(progress)) {
        // The partial copy goes and the source stays whole.
        undoCopy(record);
        return;
    }
    try {
        // The new names must be on disk too before the old ones go.
        for (const QString &folder : qAsConst(record.createdFolders))
            PlatformUtil::synchronizeDirectory_E(folder);
        const QString parent = parentPath(destination);
        if (!record.createdFolders.contains(parent))
            PlatformUtil::synchronizeDirectory_E(parent);
    } catch (const Exception &) {
        undoCopy(record);
        throw;
    }
    remove_E(source, nullptr);
}

void FileSystem::remove_E(const QString &path, ProgressObject *progress)
{
    const QString p = absolutePath(path);
    if (!itemExists(p))
        throw Exception(0xea989ede_msg, {native(p)});
    if (isRoot(p))
        throw Exception(0x52671066_msg, {native(p)});
    if (!isRemovable(p))
        throw Exception(0xe4e25ff1_msg, {native(p)});
    removeRecursive_E(p, progress);
    finish(progress);
}

void FileSystem::removeRecursive_E(const QString &path, ProgressObject *progress)
{
    const QFileInfo info(path);
    // A symbolic link is removed like a file, never followed: what it leads to lies outside.
    if (info.isDir() && !info.isSymLink()) {
        if (isCanceled(progress))
            return;
        const QStringList entries = allEntries_E(path);
        for (const QString &entry : entries)
            removeRecursive_E(joinPath(path, entry), progress);
        // Canceled part way: the entries left keep the folder; the removal ends quietly.
        if (isCanceled(progress))
            return;
        if (!QDir(parentPath(path)).rmdir(fileName(path)))
            throw Exception(0xcf457582_msg, {native(path)});
        return;
    }
    if (progress) {
        if (progress->isCanceled())
            return;
        progress->setTextArgs({native(path)});
    }
    QFile file(path);
    if (!file.remove())
        throw Exception(0x78903771_msg, {native(path), SystemErrorText::ofDevice(&file)});
}

bool FileSystem::isRemovable(const QString &path)
{
    const QFileInfo info(cleanPath(path));
    // Removing a link takes nothing from it; it is never followed.
    if (info.isSymLink())
        return true;
    if (!info.isWritable())
        return false;
    if (!info.isDir())
        return true;
    if (!isReadable(path))
        return false;
    QStringList entries;
    try {
        entries = allEntries_E(path);
    } catch (const Exception &) {
        return false;
    }
    if (entries.isEmpty())
        return true;
    if (!isExecutable(path))
        return false;
    for (const QString &entry : qAsConst(entries)) {
        if (!isRemovable(joinPath(path, entry)))
            return false;
    }
    return true;
}
