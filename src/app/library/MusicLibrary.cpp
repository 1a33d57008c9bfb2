/*
 * Loads, stores and looks up the configured music libraries, whose settings are the lasting copy
 * and whose objects sit in one registry keyed by id. The registry is built from the settings on
 * the first call of libraryMap() and owns what it holds. An id of -1 marks a library that is not
 * stored: writeToSettings() gives it an id, registers it and writes its entry, and
 * removeFromSettings() undoes this. Entries are numbered by position, not by id, so settingsKey()
 * has to search for the one that belongs to a library.
 */
#include "app/library/MusicLibrary.h"

#include "app/library/FsMusicLibrary.h"
#include "app/script/DefaultNames.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"

#include <QStandardPaths>

#include <limits>

namespace {

// The registry's libraries live as long as the process; they go with it at exit.
struct MusicLibraryRegistry
{
    QMap<int, MusicLibrary *> map;

    // Runs inside the initialization of the static in libraryMap(), so nothing called from here,
    // readData() included, may call libraryMap() again.
    MusicLibraryRegistry()
    {
        const int count = Settings::count(MusicLibrary::librariesSetting);
        for (int i = 0; i < count; ++i) {
            const QString key = MusicLibrary::entryKey(i);
            const QString type = Settings::stringValue(key + '/' + MusicLibrary::typeSetting);
            // An entry of another type is skipped but stays in the settings, so its id is taken
            // although the map does not contain it.
            if (type != FsMusicLibrary::typeIdConstant) {
                Logger::warning(0x62ab1031_msg, {type});
                continue;
            }
            auto *library = new FsMusicLibrary(nullptr);
            library->readData(key);
            // A later entry of the same id takes the place of the earlier one.
            delete map.value(library->id());
            map.insert(library->id(), library);
        }
    }

    ~MusicLibraryRegistry() { qDeleteAll(map); }
};

} // namespace

MusicLibrary::MusicLibrary(QObject *parent) : QObject(parent) {}

MusicLibrary::~MusicLibrary() = default;

// Overwrites the id along with the other fields and leaves the registry alone; a caller that wants
// to keep its id must save it first.
void MusicLibrary::readData(const QString &key)
{
    const QString prefix = key + '/';
    _id = Settings::intValue(prefix + idSetting);
    _name = Settings::stringValue(prefix + nameSetting);
    _rootPath = Settings::stringValue(prefix + rootPathSetting);
    _singleArtistAlbumsPattern = NamingPattern::readFromSettings(prefix + singleArtistAlbumsPatternSetting);
    _variousArtistAlbumsPattern = NamingPattern::readFromSettings(prefix + variousArtistAlbumsPatternSetting);
    _nonAlbumTracksPattern = NamingPattern::readFromSettings(prefix + nonAlbumTracksPatternSetting);
    _retagFiles = Settings::boolValue(prefix + retagFilesSetting);
    _duplicateDetectionStrategy = Settings::intValue(prefix + duplicateDetectionStrategySetting);
    // The loop below appends, so conditions from an earlier read would otherwise pile up.
    _duplicateResolutionConditions.clear();
    const int count = Settings::count(prefix + duplicateResolutionConditionsSetting);
    for (int n = 0; n < count; ++n) {
        _duplicateResolutionConditions.append(DuplicateResolutionCondition::readFromSettings(
            QStringLiteral("%1/%2[%3]").arg(key, duplicateResolutionConditionsSetting).arg(n)));
    }
    _duplicateResolutionStrategy = Settings::intValue(prefix + duplicateResolutionStrategySetting);
    _duplicateSubfolderPath = Settings::stringValue(prefix + duplicateSubfolderPathSetting);
}

// Expects the children of the key to be gone already: after a cut from three conditions to one,
// the old [1] and [2] would not be overwritten.
void MusicLibrary::writeData(const QString &key) const
{
    const QString prefix = key + '/';
    Settings::setIntValue(prefix + idSetting, _id);
    Settings::setValue(prefix + typeSetting, typeId());
    Settings::setValue(prefix + nameSetting, _name);
    Settings::setValue(prefix + rootPathSetting, _rootPath);
    NamingPattern::writeToSettings(_singleArtistAlbumsPattern, prefix + singleArtistAlbumsPatternSetting);
    NamingPattern::writeToSettings(_variousArtistAlbumsPattern, prefix + variousArtistAlbumsPatternSetting);
    NamingPattern::writeToSettings(_nonAlbumTracksPattern, prefix + nonAlbumTracksPatternSetting);
    Settings::setBoolValue(prefix + retagFilesSetting, _retagFiles);
    Settings::setIntValue(prefix + duplicateDetectionStrategySetting, _duplicateDetectionStrategy);
    for (int n = 0; n < _duplicateResolutionConditions.size(); ++n) {
        DuplicateResolutionCondition::writeToSettings(
            _duplicateResolutionConditions.at(n),
            QStringLiteral("%1/%2[%3]").arg(key, duplicateResolutionConditionsSetting).arg(n));
    }
    Settings::setIntValue(prefix + duplicateResolutionStrategySetting, _duplicateResolutionStrategy);
    Settings::setValue(prefix + duplicateSubfolderPathSetting, _duplicateSubfolderPath);
}

QMap<int, MusicLibrary *> &MusicLibrary::libraryMap()
{
    static MusicLibraryRegistry registry;
    return registry.map;
}

QString MusicLibrary::entryKey(int index)
{
    return QStringLiteral("%1[%2]").arg(librariesSetting).arg(index);
}

// Returns an empty string when no entry has the id. The count check keeps an entry without an id
// from matching through whatever value a missing setting reads as.
QString MusicLibrary::settingsKey(int id)
{
    const int count = Settings::count(librariesSetting);
    for (int i = 0; i < count; ++i) {
        const QString key = entryKey(i);
        if (Settings::count(key + '/' + idSetting) > 0 && Settings::intValue(key + '/' + idSetting) == id)
            return key;
    }
    return QString();
}

// Null when no default is set, and also when the stored id is not in the registry, as with an
// entry of a skipped type.
MusicLibrary *MusicLibrary::defaultLibrary()
{
    if (Settings::count(librariesDefaultLibrarySetting) == 0)
        return nullptr;
    return libraryMap().value(Settings::intValue(librariesDefaultLibrarySetting), nullptr);
}

// Null clears the default. Only the id is stored, so a new library must go through
// writeToSettings() first; with -1, defaultLibrary() would not find it.
bool MusicLibrary::setDefaultLibrary(MusicLibrary *library)
{
    if (library)
        return Settings::setIntValue(librariesDefaultLibrarySetting, library->id());
    return Settings::remove(librariesDefaultLibrarySetting);
}

void MusicLibrary::writeToSettings()
{
    // The registry deletes its libraries at exit, so a QObject parent must not own this one as
    // well.
    setParent(nullptr);
    QString key;
    if (_id == -1) {
        int next = 1;
        if (Settings::count(librariesNextIdSetting) > 0)
            next = qMax(Settings::intValue(librariesNextIdSetting), 1);
        // A counter edited by hand may name a stored library, whose entry would then be written over.
        while (next < std::numeric_limits<int>::max() && (libraryMap().contains(next) || !settingsKey(next).isEmpty()))
            ++next;
        _id = next;
        Settings::setValue(librariesNextIdSetting, QString::number(qint64(next) + 1));
        // Must come before writeData(): a registry first built after the entry exists would load a
        // second object for the same id.
        libraryMap().insert(_id, this);
        // Positions start at 0, so the count is the first free one: with two entries stored, the
        // new one is [2].
        key = entryKey(Settings::count(librariesSetting));
    } else {
        key = settingsKey(_id);
    }
    if (key.isEmpty())
        return;
    Settings::removeChilds(key);
    writeData(key);
}

// Takes the library out of the registry without deleting it; newParent owns it from then on, or
// the caller if that is null. The id is reset last because the map and the key are looked up by
// it, and a later writeToSettings() then stores the library as a new one.
void MusicLibrary::removeFromSettings(QObject *newParent)
{
    setParent(newParent);
    if (_id == -1)
        return;
    libraryMap().remove(_id);
    const QString key = settingsKey(_id);
    if (!key.isEmpty())
        Settings::remove(key);
    _id = -1;
}

// Changes only the object; the stored entry stays as it is until writeToSettings().
void MusicLibrary::restoreDefaultSettings()
{
    const int id = _id;
    readData(libraryDefaultSettingsSetting);
    _id = id;
    // The defaults name folders in English; a new library takes them in the interface language.
    _name = DefaultNames::localized(_name);
    for (NamingPattern *pattern : {&_singleArtistAlbumsPattern, &_variousArtistAlbumsPattern, &_nonAlbumTracksPattern}) {
        pattern->subfolderPath = DefaultNames::localized(pattern->subfolderPath);
        for (QStringList &level : pattern->folderPattern.levels) {
            for (QString &part : level)
                part = DefaultNames::localizedPart(part);
        }
    }
    _duplicateSubfolderPath = DefaultNames::localized(_duplicateSubfolderPath);
    // Replaces the root path just read from the defaults and needs the localized name, so it has
    // to follow the translation above.
    _rootPath = FileSystem::joinPath(QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                     FileSystem::validateName(_name));
}
