#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class AudioFile;
class FsMusicLibrary;
class MusicLibrary;
class QObject;
class QTemporaryDir;
class UserNotification;

namespace TestSupport {

// The tag values of a track for music library tests; empty values and a track number of 0 are
// left out of the tag.
struct LibraryTrack
{
    QString album;
    QString albumArtist;
    QString artist;
    QString title;
    int trackNumber = 0;
    QString year;
    bool compilation = false;
};

// A copy of the fixture at the path (folders made as needed) as an audio file whose combined tag
// is set in memory from the values. Null when the fixture cannot be copied.
AudioFile *libraryTrack(const QString &fixture, const QString &path, const LibraryTrack &tags,
                        QObject *parent = nullptr);
// A copy of the fixture at the path, its tags read from the file as the fixture has them.
AudioFile *libraryFixture(const QString &fixture, const QString &path, QObject *parent = nullptr);
// The file at the path with its tags read; null when they cannot be read.
AudioFile *loadedFile(const QString &path, QObject *parent = nullptr);

// Stores a naming pattern in its settings form under the key: one part per folder level and one
// part for the file name.
void storeNamingPattern(const QString &key, const QString &subfolder, const QStringList &folderLevels,
                        const QString &file);
// A folder library at the root read from the settings (under "test/library"), with plain patterns:
// albums "Artists/%albumArtist%/%album%" and "%trackNumber% %title%", compilations
// "Compilations/%album%" and "%trackNumber% %artist% - %title%", single tracks
// "Artists/%artist%" and "%artist% - %title%"; detection on, one condition (file size, keep the
// larger), duplicate folder "Duplicates", resolution strategy as given, retagging on.
FsMusicLibrary *plainLibrary(const QString &root, int strategy, QObject *parent = nullptr);

// A folder library with the defaults, the name and the root folder (not made), stored in the
// settings and so in the registry of libraries.
FsMusicLibrary *storedLibrary(const QString &name, const QString &root);
// A stored library as storedLibrary makes it, its root folder made, and a symbolic link to that
// folder at the link path (what stood there goes). Null when the folder or the link cannot be made.
FsMusicLibrary *storedLibraryWithLink(const QString &name, const QString &root, const QString &link);
// Takes the libraries out of the registry and the settings, and deletes them.
void removeStoredLibraries(const QList<MusicLibrary *> &libraries);
// The texts of the error notifications among them, in order.
QStringList errorTexts(const QList<UserNotification> &notifications);

// Registers the meta types and loads the default settings and the English texts library code needs.
void prepareLibraryTests();
// Makes the folders "source" and "library" in the temporary folder; false when it cannot.
bool makeLibraryFolders(const QTemporaryDir &dir, QString *source, QString *root);
// The files as the library's planning takes them.
QList<const AudioFile *> constFiles(const QList<AudioFile *> &files);

// Every file below the folder, relative to it, sorted; hidden files included.
QStringList filesBelow(const QString &folder);

} // namespace TestSupport
