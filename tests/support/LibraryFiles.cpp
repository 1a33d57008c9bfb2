/*
 * Builds the audio files, libraries and settings that music library tests work on. Tracks start as
 * writable copies of fixtures and get their tags either from values in memory or by reading the
 * copy. Libraries are configured through the global Settings, which they read from or write to, so
 * what one test stores there is visible to the next until it is removed. The remaining helpers
 * prepare folders and global state, or turn results into lists that are easy to compare.
 */
#include "support/LibraryFiles.h"

#include "support/Fixtures.h"

#include "app/library/FsMusicLibrary.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CodedImage.h"
#include "guiutil/UserNotification.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// Copies a fixture to the path and reports whether a file that can be read and written stands
// there. An unknown fixture gives an empty source path and stops before the target is touched.
bool copyFixture(const QString &fixture, const QString &path)
{
    const QString source = TestSupport::Fixtures::path(fixture);
    if (source.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QFile::copy refuses to overwrite, so a file left from an earlier call has to go first.
    QFile::remove(path);
    // The copy takes over the permissions of its source, and a fixture may be read-only; setting
    // them lets code under test write tags.
    return QFile::copy(source, path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

AudioFile *TestSupport::libraryTrack(const QString &fixture, const QString &path, const LibraryTrack &tags,
                                     QObject *parent)
{
    if (!copyFixture(fixture, path))
        return nullptr;
    auto *file = new AudioFile(new FileStream(path), parent);
    auto *tag = new AudioTag();
    const QList<QPair<TagItemType, QString>> texts{{TagItemType::Album, tags.album},
                                                   {TagItemType::AlbumArtist, tags.albumArtist},
                                                   {TagItemType::Artist, tags.artist},
                                                   {TagItemType::Title, tags.title}};
    // The text values share one loop; the number, the date and the flag below need their own types
    // and their own test for "not given".
    for (const auto &text : texts) {
        if (!text.second.isEmpty())
            tag->setTagValue(text.first, text.second, 0);
    }
    if (tags.trackNumber > 0)
        tag->setTagValue(TagItemType::TrackNumber, tags.trackNumber, 0);
    // The year text is parsed with the format "yyyy", so "1999" becomes a date that holds a year
    // without month or day.
    if (!tags.year.isEmpty())
        tag->setTagValue(TagItemType::ReleaseDate, QVariant::fromValue(PartialDateTime(tags.year, "yyyy")), 0);
    if (tags.compilation)
        tag->setTagValue(TagItemType::PartOfCompilation, true, 0);
    // The tag is set on the object in memory; the copied file on disk keeps the tags of the
    // fixture.
    file->setTag(tag, AudioTagType::All);
    return file;
}

AudioFile *TestSupport::libraryFixture(const QString &fixture, const QString &path, QObject *parent)
{
    if (!copyFixture(fixture, path))
        return nullptr;
    return loadedFile(path, parent);
}

// Reading reports failure by an exception, which is turned into null here after the half-made
// object is deleted, so a caller has one result to check.
AudioFile *TestSupport::loadedFile(const QString &path, QObject *parent)
{
    auto *file = new AudioFile(new FileStream(path), parent);
    try {
        file->readTag_E(AudioTagType::All, true);
    } catch (const Exception &) {
        delete file;
        return nullptr;
    }
    return file;
}

// Levels are numbered from 0 in the key: {"%albumArtist%", "%album%"} under "k" gives
// "k/folder/level[0]/part" and "k/folder/level[1]/part". An empty list writes no level at all.
void TestSupport::storeNamingPattern(const QString &key, const QString &subfolder, const QStringList &folderLevels,
                                     const QString &file)
{
    // Clears what stood under the key, since a shorter pattern would otherwise keep the deeper
    // levels of a longer one.
    Settings::removeChilds(key);
    Settings::setValue(key + "/subfolderPath", subfolder);
    Settings::setValue(key + "/folder/isSimple", "true");
    for (int i = 0; i < folderLevels.size(); ++i)
        Settings::setValue(QStringLiteral("%1/folder/level[%2]/part").arg(key).arg(i), folderLevels.at(i));
    Settings::setValue(key + "/file/isSimple", "true");
    Settings::setValue(key + "/file/level[0]/part", file);
}

FsMusicLibrary *TestSupport::storedLibrary(const QString &name, const QString &root)
{
    auto *library = new FsMusicLibrary();
    // The defaults come first, so that the name and root set next are not replaced by them.
    library->restoreDefaultSettings();
    library->setName(name);
    library->setRootPath(root);
    library->writeToSettings();
    return library;
}

// Each library is taken out of the settings while it still exists, then deleted; the pointers in
// the caller's list are invalid afterwards.
void TestSupport::removeStoredLibraries(const QList<MusicLibrary *> &libraries)
{
    for (MusicLibrary *library : libraries) {
        library->removeFromSettings(nullptr);
        delete library;
    }
}

FsMusicLibrary *TestSupport::storedLibraryWithLink(const QString &name, const QString &root, const QString &link)
{
    FsMusicLibrary *library = storedLibrary(name, root);
    // QFile::link fails when something already has the link's name. Where that is an older link,
    // remove takes the link itself and leaves its target alone.
    QFile::remove(link);
    if (!QDir().mkpath(root) || !QFile::link(root, link))
        return nullptr;
    return library;
}

QStringList TestSupport::errorTexts(const QList<UserNotification> &notifications)
{
    QStringList texts;
    for (const UserNotification &notification : notifications) {
        if (notification.type == MessageType::Error)
            texts.append(notification.text);
    }
    return texts;
}

// Settings serve as the way in: the whole configuration is written under a scratch key, read once
// by readData, and removed again. The library itself is not written to the settings here.
FsMusicLibrary *TestSupport::plainLibrary(const QString &root, int strategy, QObject *parent)
{
    const QString key = QStringLiteral("test/library");
    // Removing the whole "test" branch before writing keeps values of an earlier use from mixing
    // with these.
    Settings::remove(QStringLiteral("test"));
    Settings::setValue(key + "/name", "Plain");
    Settings::setValue(key + "/rootPath", root);
    storeNamingPattern(key + "/pattern/singleArtistAlbums", "Artists", {"%albumArtist%", "%album%"},
                       "%trackNumber% %title%");
    storeNamingPattern(key + "/pattern/variousArtistAlbums", "Compilations", {"%album%"},
                       "%trackNumber% %artist% - %title%");
    storeNamingPattern(key + "/pattern/nonAlbumTracks", "Artists", {"%artist%"}, "%artist% - %title%");
    Settings::setValue(key + "/retagFiles", "true");
    Settings::setValue(key + "/duplicate/detection/strategy", "1");
    Settings::setValue(key + "/duplicate/resolution/conditions/condition[0]/dataType", "fileSize");
    Settings::setValue(key + "/duplicate/resolution/conditions/condition[0]/type", "1");
    Settings::setIntValue(key + "/duplicate/resolution/strategy", strategy);
    Settings::setValue(key + "/duplicate/subfolder", "Duplicates");
    auto *library = new FsMusicLibrary(parent);
    library->readData(key);
    Settings::remove(QStringLiteral("test"));
    return library;
}

// Links to folders are not followed, because the iterator is not told to. Sorting is needed since
// the iterator promises no order, and tests compare the list as a whole.
QStringList TestSupport::filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

void TestSupport::prepareLibraryTests()
{
    PartialDateTime::registerMetaType();
    CodedImage::registerMetaType();
    Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    UiString::createTranslations_E(english, english);
}

// Both paths are filled in before anything is checked, so they are set even when the result is
// false.
bool TestSupport::makeLibraryFolders(const QTemporaryDir &dir, QString *source, QString *root)
{
    *source = dir.filePath(QStringLiteral("source"));
    *root = dir.filePath(QStringLiteral("library"));
    return dir.isValid() && QDir().mkpath(*source) && QDir().mkpath(*root);
}

// QList<AudioFile *> does not convert to QList<const AudioFile *>, as the two are unrelated types,
// so the pointers are copied one by one. The files stay shared with the input list.
QList<const AudioFile *> TestSupport::constFiles(const QList<AudioFile *> &files)
{
    QList<const AudioFile *> result;
    for (AudioFile *file : files)
        result.append(file);
    return result;
}
