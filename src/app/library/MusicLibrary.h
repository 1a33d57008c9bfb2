#pragma once

#include "app/library/DuplicateResolutionCondition.h"
#include "app/script/NamingPattern.h"
#include "tagutil/AudioTaggingOptions.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class AudioFile;
class CombinedProgressObject;
class MusicLibraryProcessingData;

// A music library ("destination folder"): a folder into which files are organised by naming
// patterns, with its duplicate rules; and the process-wide registry of the libraries stored in the
// settings. Registered libraries have no Qt parent; the registry keeps them until the process ends.
// The registry is used on the GUI thread; add runs read a library from their worker thread.
class MusicLibrary : public QObject
{
    Q_OBJECT

public:
    struct AddFileOptions
    {
        bool move = false;
        bool includeRelatedFiles = false;
        // Only with move: source folders that the run leaves empty are removed.
        bool removeEmptySourceFolders = false;
    };

    struct RemoveFileOptions
    {
        // A folder whose remaining files are all related files loses them.
        bool removeRelatedFiles = false;
        bool removeEmptyFolders = false;
    };

    inline static const QString libraryDefaultSettingsSetting = QStringLiteral("library/defaultSettings");
    inline static const QString librariesSetting = QStringLiteral("libraries/library");
    inline static const QString librariesNextIdSetting = QStringLiteral("libraries/nextId");
    inline static const QString librariesDefaultLibrarySetting = QStringLiteral("libraries/defaultLibrary");
    inline static const QString idSetting = QStringLiteral("id");
    inline static const QString typeSetting = QStringLiteral("type");
    inline static const QString nameSetting = QStringLiteral("name");
    inline static const QString rootPathSetting = QStringLiteral("rootPath");
    inline static const QString singleArtistAlbumsPatternSetting = QStringLiteral("pattern/singleArtistAlbums");
    inline static const QString variousArtistAlbumsPatternSetting = QStringLiteral("pattern/variousArtistAlbums");
    inline static const QString nonAlbumTracksPatternSetting = QStringLiteral("pattern/nonAlbumTracks");
    inline static const QString retagFilesSetting = QStringLiteral("retagFiles");
    // Declared for completeness: the tagging options are never stored with a library.
    inline static const QString taggingOptionsSetting = QStringLiteral("tagging");
    inline static const QString duplicateDetectionStrategySetting = QStringLiteral("duplicate/detection/strategy");
    inline static const QString duplicateResolutionConditionsSetting =
        QStringLiteral("duplicate/resolution/conditions/condition");
    inline static const QString duplicateResolutionStrategySetting = QStringLiteral("duplicate/resolution/strategy");
    inline static const QString duplicateSubfolderPathSetting = QStringLiteral("duplicate/subfolder");

    // Bit of the detection strategy: duplicates by planned destination path.
    static constexpr int detectByDestinationPath = 1;

    explicit MusicLibrary(QObject *parent = nullptr);
    ~MusicLibrary() override;

    int id() const { return _id; }
    void setId(int id) { _id = id; }
    const QString &name() const { return _name; }
    void setName(const QString &name) { _name = name; }
    const QString &rootPath() const { return _rootPath; }
    void setRootPath(const QString &path) { _rootPath = path; }
    const NamingPattern &singleArtistAlbumsPattern() const { return _singleArtistAlbumsPattern; }
    void setSingleArtistAlbumsPattern(const NamingPattern &pattern) { _singleArtistAlbumsPattern = pattern; }
    const NamingPattern &variousArtistAlbumsPattern() const { return _variousArtistAlbumsPattern; }
    void setVariousArtistAlbumsPattern(const NamingPattern &pattern) { _variousArtistAlbumsPattern = pattern; }
    const NamingPattern &nonAlbumTracksPattern() const { return _nonAlbumTracksPattern; }
    void setNonAlbumTracksPattern(const NamingPattern &pattern) { _nonAlbumTracksPattern = pattern; }
    bool retagFiles() const { return _retagFiles; }
    void setRetagFiles(bool retag) { _retagFiles = retag; }
    const AudioTaggingOptions &taggingOptions() const { return _taggingOptions; }
    void setTaggingOptions(const AudioTaggingOptions &options) { _taggingOptions = options; }
    int duplicateDetectionStrategy() const { return _duplicateDetectionStrategy; }
    void setDuplicateDetectionStrategy(int strategy) { _duplicateDetectionStrategy = strategy; }
    const QList<DuplicateResolutionCondition> &duplicateResolutionConditions() const
    {
        return _duplicateResolutionConditions;
    }
    void setDuplicateResolutionConditions(const QList<DuplicateResolutionCondition> &conditions)
    {
        _duplicateResolutionConditions = conditions;
    }
    int duplicateResolutionStrategy() const { return _duplicateResolutionStrategy; }
    void setDuplicateResolutionStrategy(int strategy) { _duplicateResolutionStrategy = strategy; }
    const QString &duplicateSubfolderPath() const { return _duplicateSubfolderPath; }
    void setDuplicateSubfolderPath(const QString &path) { _duplicateSubfolderPath = path; }

    // Every stored field from under the key; missing values read as empty, 0 or false. Neither
    // the type nor the tagging options are touched.
    virtual void readData(const QString &key);
    // Every stored field under the key, without removing anything first.
    virtual void writeData(const QString &key) const;
    virtual QString typeId() const = 0;
    // Carries out the plan; returns the planned files that were handled without error. Those of
    // them that the duplicate rules left where they were also go into leftInPlace when given. A
    // moved file that failed and could not go back to where it was goes into stranded (when
    // given) with the path where it is now. The number of related files that could not follow
    // goes into relatedFilesFailed when given.
    virtual QList<const AudioFile *> addFiles(const MusicLibraryProcessingData *data, const AddFileOptions &options,
                                              CombinedProgressObject *progress,
                                              QList<const AudioFile *> *leftInPlace = nullptr,
                                              QHash<const AudioFile *, QString> *stranded = nullptr,
                                              int *relatedFilesFailed = nullptr) = 0;
    virtual QList<const AudioFile *> updateFiles(const MusicLibraryProcessingData *data,
                                                 CombinedProgressObject *progress) = 0;
    // Returns the files that were removed.
    virtual QList<const AudioFile *> removeFiles(const QList<const AudioFile *> &files,
                                                 const RemoveFileOptions &options,
                                                 CombinedProgressObject *progress) = 0;

    // The registry by id, built from the settings on the first call and then only changed by
    // writeToSettings and removeFromSettings.
    static QMap<int, MusicLibrary *> &libraryMap();
    // The key of the first stored entry of the id; empty when there is none.
    static QString settingsKey(int id);
    // The key of the stored entry at the position.
    static QString entryKey(int index);
    static MusicLibrary *defaultLibrary();
    // Null removes the setting. False when the settings store refuses.
    static bool setDefaultLibrary(MusicLibrary *library);

    // Stores the library under its entry, a new one at the end with the next free id; a new
    // library joins the registry and leaves its Qt parent.
    void writeToSettings();
    // Leaves the registry and the settings and goes to the new parent; the id becomes -1.
    void removeFromSettings(QObject *newParent);
    // The template of a new library, keeping the id; the root is a folder of the template's name
    // in the user's music folder.
    void restoreDefaultSettings();

private:
    int _id = -1;
    QString _name;
    QString _rootPath;
    NamingPattern _singleArtistAlbumsPattern;
    NamingPattern _variousArtistAlbumsPattern;
    NamingPattern _nonAlbumTracksPattern;
    bool _retagFiles = true;
    AudioTaggingOptions _taggingOptions;
    int _duplicateDetectionStrategy = 0;
    QList<DuplicateResolutionCondition> _duplicateResolutionConditions;
    int _duplicateResolutionStrategy = 0;
    QString _duplicateSubfolderPath;
};
