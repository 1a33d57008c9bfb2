#pragma once

#include "coreutil/UnicodeChar.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one place where paths are composed, cleaned, split and checked, and where file system
// questions are asked. Paths use "/" as their only separator on every platform; "~" alone and a
// leading "~/" stand for the home folder. Static functions only.
class FileSystem
{
public:
    FileSystem() = delete;

    // ---------------------------------------------------------------------------------------------
    // Paths and names: functions of the path text, and single questions to the file system.
    // None of them throws; all may be called from any thread.
    // ---------------------------------------------------------------------------------------------

    // The home shorthand expanded, then duplicate separators, "." and ".." resolved and a trailing
    // separator dropped (QDir::cleanPath).
    static QString cleanPath(QString path);
    // b as a further segment of a; an absolute b replaces a. Nothing is cleaned.
    static QString joinPath(const QString &a, const QString &b);
    static QString joinPath(const QStringList &parts);
    static bool isAbsolute(const QString &path);
    // Exactly "/", before any cleaning.
    static bool isRoot(const QString &path);
    static QString pathWithTrailingSlash(const QString &path);
    static QString parentPath(const QString &path);
    // The name of the folder that holds the path, empty when that is the root or unknown.
    static QString parentDirName(const QString &path);
    static QString fileName(const QString &path);
    static QString fileSuffix(const QString &path);
    static QString fileCompleteBaseName(const QString &path);
    // The path without the suffix of its last segment.
    static QString fileCompleteBasePath(const QString &path);
    static QString absolutePath(const QString &path);
    static QString relativePath(const QString &baseDir, const QString &path);

    static bool exists(const QString &path);
    static bool isDir(const QString &path);
    static bool isFile(const QString &path);

    // The application's data folder of the user (true) or the first shared one (false, empty when
    // the platform lists none).
    static QString applicationDataDir(bool userScope);

    // The characters that are never allowed in a file or folder name.
    static const QList<UnicodeChar> &invalidCharacters();
    static const UnicodeChar &nativeSeparator();

    // Arbitrary text made valid as one file or folder name: leading white space and trailing white
    // space and dots trimmed, invalid characters dropped.
    static QString validateName(const QString &name);
    // Every segment of the path made valid. "." and ".." segments, a leading "/" and a leading "~"
    // are kept as they are, so the result may point anywhere: for text from tags or file contents
    // use safeName and safeRelativePath instead.
    static QString validatePath(const QString &path);

    // A name from outside (a tag value, file contents) made valid and harmless as one segment:
    // validateName, and a result that would still mean something special when joined ("~" is the
    // home folder, "." and "..") has its characters replaced by "_".
    static QString safeName(const QString &name);
    // A path from outside made into a relative path that stays below the folder it is joined to:
    // every segment through safeName, so no segment is ".", ".." or "~" and the result never
    // starts with "/" or "~". Empty segments vanish; a trailing "/" stays.
    static QString safeRelativePath(const QString &path);
    // Whether path, cleaned and made absolute, lies strictly below root, cleaned and made absolute.
    // Only the text is compared (symbolic links are not resolved), with case sensitivity, so a
    // differently cased path is taken as lying outside. Empty root or path: false.
    static bool liesUnder(const QString &root, const QString &path);

private:
    static bool isReadable(QString path);
    static bool isExecutable(QString path);
};
