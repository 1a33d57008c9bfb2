#include "coreutil/FileSystem.h"

#include "coreutil/StringIterator.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// -------------------------------------------------------------------------------------------------
// Paths and names
// -------------------------------------------------------------------------------------------------

namespace {

const QString slash = QStringLiteral("/");
const QString home = QStringLiteral("~");
const QString homePrefix = QStringLiteral("~/");

// The path without one trailing "/", unless it is the root.
QString withoutTrailingSlash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')) && !FileSystem::isRoot(path))
        return path.left(path.size() - 1);
    return path;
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
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    if (isAbsolute(b))
        return b;
    return pathWithTrailingSlash(a) + b;
}

QString FileSystem::joinPath(const QStringList &parts)
{
    QString result;
    for (const QString &part : parts)
        result = joinPath(result, part);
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
    return QFileInfo(withoutTrailingSlash(path)).suffix();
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
        for (const char c : {'/', '\\', '?', '*', ':', '|', '"', '<', '>'})
            list << UnicodeChar(uint(c));
        return list;
    }();
    return characters;
}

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
    const QList<UnicodeChar> &invalid = invalidCharacters();
    QString result;
    result.reserve(end - start);
    for (int i = start; i < end;) {
        int units = 1;
        const uint c = StringIterator::decodeAt(name, i, &units);
        if (!invalid.contains(UnicodeChar(c)))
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
            result = joinPath(result, part);
            --fixed;
        } else {
            result = joinPath(result, validateName(part));
        }
    }
    return path.endsWith(slash) ? pathWithTrailingSlash(result) : result;
}

QString FileSystem::safeName(const QString &name)
{
    const QString valid = validateName(name);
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
