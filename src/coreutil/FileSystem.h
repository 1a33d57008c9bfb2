#pragma once

#include "coreutil/UnicodeChar.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

class ProgressObject;
class TextCodec;

namespace FileSystemOperationsTests {
class TestFileSystemOperations;
}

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
    static bool isInvalidCharacter(uint c);
    // Whether the path holds a control character (U+0000 to U+001F). The system ends a name at a
    // NUL, so such a path would name another file than the text says; none of them belongs in a
    // name made from a tag or a setting.
    static bool holdsControlCharacter(const QString &path);
    // Whether the path holds half of a surrogate pair. The system's encoding has no form for it:
    // Qt writes it as "?", so such a path too names another file than its text says. Names made
    // by the program never hold one (validateName replaces it).
    static bool holdsLoneSurrogate(const QString &path);
    static const UnicodeChar &nativeSeparator();

    // Arbitrary text made valid as one file or folder name: leading white space and trailing white
    // space and dots trimmed, invalid characters dropped, and half of a surrogate pair (which no
    // file system name can hold) replaced by U+FFFD.
    static QString validateName(const QString &name);
    // Every segment of the path made valid. "." and ".." segments, a leading "/" and a leading "~"
    // are kept as they are, so the result may point anywhere: for text from tags or file contents
    // use safeName and safeRelativePath instead.
    static QString validatePath(const QString &path);

    // The most bytes of one file or folder name in UTF-8 that file systems take.
    static constexpr int maxNameBytes = 255;
    // A name cut to at most maxBytes bytes of UTF-8 on a character boundary, white space and dots
    // at the end of the cut part dropped as validateName drops them. With keepSuffix the text from
    // the last "." on stays whole and the cut falls before it (unless that text alone is too
    // long). A name that fits is returned unchanged.
    static QString shortenName(const QString &name, bool keepSuffix, int maxBytes = maxNameBytes);
    // A name from outside (a tag value, file contents) made valid and harmless as one segment:
    // validateName, and a result that would still mean something special when joined ("~" is the
    // home folder, "." and "..") has its characters replaced by "_"; a longer name than a file
    // system takes is cut at its end (shortenName).
    static QString safeName(const QString &name);
    // A path from outside made into a relative path that stays below the folder it is joined to:
    // every segment through safeName, so no segment is ".", ".." or "~" or too long, and the
    // result never starts with "/" or "~". Empty segments vanish; a trailing "/" stays.
    static QString safeRelativePath(const QString &path);
    // Whether path, cleaned and made absolute, lies strictly below root, cleaned and made absolute.
    // Only the text is compared (symbolic links are not resolved), with case sensitivity, so a
    // differently cased path is taken as lying outside. Empty root or path: false.
    static bool liesUnder(const QString &root, const QString &path);

    // ---------------------------------------------------------------------------------------------
    // Files and folders: listing, sizes, dates, permissions, creating, renaming, the file system's
    // case sensitivity, flushing, the file manager, whole-file reads and writes; copying, moving
    // and removing whole trees. Functions whose name ends in _E throw Exception, which logs itself
    // as an error; its path arguments have native separators. All may be called from any thread.
    // Long work polls an optional progress object for a cancel and shows the item at hand in its
    // text arguments.
    // ---------------------------------------------------------------------------------------------

    // The entries of a folder, filtered and sorted by QDir (-1: QDir's defaults). Recursive: a
    // folder's entries come before those of its subfolders, which are visited depth first in name
    // order; a symbolic link back to a folder above it is not followed again, and a subfolder that
    // cannot be read or entered is skipped with a warning (the listed folder itself must be
    // readable, or the call throws). Relative entries are relative to the listed folder. A cancel
    // empties the result. The progress object is finished at the end (a canceled one stays
    // canceled).
    static QStringList entryList_E(const QString &path, const QStringList &nameFilters, QDir::Filters filters,
                                   QDir::SortFlags sort, bool recursive, bool absolute, ProgressObject *progress);
    static QStringList entryList_E(const QString &path, QDir::Filters filters, QDir::SortFlags sort, bool recursive,
                                   bool absolute, ProgressObject *progress);
    // QDir::count: the entries under QDir's default filter, "." and ".." included.
    static int entryCount_E(const QString &path);
    // False for a file, a missing path and a folder holding anything, hidden entries included.
    static bool isEmptyDir(const QString &path);
    // The case sensitivity of the file system that holds the root folder, found once per process.
    static Qt::CaseSensitivity caseSensitivity();
    // Symbolic links resolved, and on a case-insensitive file system every segment in the letter
    // case that its folder stores.
    static QString canonicalPath_E(const QString &path);
    static qint64 size_E(const QString &path);
    static QDateTime dateCreated_E(const QString &path);
    static QDateTime dateLastModified_E(const QString &path);
    // True only when every given permission is set.
    static bool permission_E(const QString &path, QFileDevice::Permissions permissions);
    static void setPermissions_E(const QString &path, QFileDevice::Permissions permissions);
    // Creates the folder with every missing parent; an existing folder is fine.
    static void createDir_E(const QString &path);
    // Renames within the folder that holds the path; an absolute new name is the target itself.
    static void rename_E(const QString &path, const QString &newName);
    // Flushes a file or folder, and the folder that holds it, to disk.
    static void synchronize_E(const QString &path);
    // Shows the path selected in the desktop's file manager (freedesktop FileManager1 over D-Bus),
    // or else opens the folder that holds it with the desktop's opener. The path is passed as an
    // argument, never as part of a script. False when neither could be started.
    static bool openInFileManager(const QString &path);

    // The whole content of a file.
    static QByteArray readFile_E(const QString &path);
    // The whole file decoded with the codec, a leading byte order mark dropped, line breaks as LF.
    static QString readTextFile_E(const QString &path, const TextCodec *codec);
    // The bytes become the whole new content of the file. They are written beside it and take
    // its place only when complete, so a failure or a crash never leaves the file cut short.
    static void writeFile_E(const QString &path, const QByteArray &data);
    // The text with native line breaks, encoded with the codec after its byte order mark, becomes
    // the whole new content of the file, as writeFile_E writes it.
    static void writeTextFile_E(const QString &path, const QString &text, const TextCodec *codec);

    // Copies a file or folder tree; an existing folder as destination receives the copy. The source
    // itself, when it is a symbolic link, is copied as what it leads to (as a link when it leads
    // nowhere); every link inside a copied folder is copied as the link, with its own text, and
    // never followed. A failure removes everything this call created; a cancel ends it quietly,
    // keeping what was copied.
    static void copy_E(const QString &source, const QString &destination, ProgressObject *progress);
    // Moves or renames (also a change of letter case only); never replaces an existing target.
    // Across file systems it copies every file, flushes it to disk and checks its size, and only
    // then removes the source; a failure or a cancel during that copy removes the partial copy
    // and keeps the source. A symbolic link, the source itself or one inside it, moves as the link
    // with its own text, wherever it leads, also nowhere.
    static void move_E(const QString &source, const QString &destination, ProgressObject *progress);
    // Removes a file or folder tree. A symbolic link is removed itself; what it leads to is never
    // touched. Nothing is removed when some item may not be removed.
    static void remove_E(const QString &path, ProgressObject *progress);

private:
    static bool isReadable(QString path);
    static bool isExecutable(QString path);

    // ---------------------------------------------------------------------------------------------
    // Files and folders
    // ---------------------------------------------------------------------------------------------
    friend class FileSystemOperationsTests::TestFileSystemOperations;
    struct ListingState;
    struct CopyRecord;

    static void entryListRecursive_E(const QString &folder, const QString &prefix, ListingState &state);
    // Every entry of a folder, hidden and system ones included, bare names.
    static QStringList allEntries_E(const QString &path);
    // The canonical path rebuilt from the end with each segment in the letter case its folder stores.
    static QString storedCasePath(const QString &canonical);
    // The name of the item at path in the letter case that its folder stores; a symbolic link's
    // own name, not that of what it leads to.
    static QString storedName_E(const QString &path);
    static void copyTree_E(const QString &source, const QString &destination, ProgressObject *progress,
                           CopyRecord &record);
    static void copyRecursive_E(const QString &source, const QString &target, CopyRecord &record);
    // One file, never over an existing one; a failure leaves the part written for undoCopy.
    static void copyFile_E(const QString &source, const QString &target, CopyRecord &record);
    // A symbolic link with the same text as the source's.
    static void copyLink_E(const QString &source, const QString &target, CopyRecord &record);
    // The copy and removal of a move whose rename cannot cross file systems.
    static void moveAcrossFileSystems_E(const QString &source, const QString &destination, ProgressObject *progress);
    // Removes what a failed or canceled copy made, newest first; false when something stayed.
    static bool undoCopy(const CopyRecord &record);
    static void removeRecursive_E(const QString &path, ProgressObject *progress);
    static bool isRemovable(const QString &path);
};
