#pragma once

#include "tagutil/AudioStreamType.h"
#include "tagutil/WrittenTagType.h"
#include "tagutil/streamio/AsfStreamIoOptions.h"
#include "tagutil/streamio/ChunkContainerOptions.h"
#include "tagutil/streamio/ContainerPaddingOptions.h"
#include "tagutil/streamio/CoverArtOptions.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2TagIoOptions.h"
#include "tagutil/tagio/VorbisCommentTagIoOptions.h"

#include <QList>
#include <QMap>
#include <QString>

// The tagging settings that travel with every read and save: which tag types saving writes, keeps
// or removes per stream type, three behaviours of saving, and the options of each container and tag
// format. A plain value: AudioStream holds a copy and hands a pointer to it to every reader-writer;
// a reader-writer given none uses defaultOptions(). A record read from the settings is a snapshot.
class AudioTaggingOptions
{
public:
    using WrittenTagTypeMap = QMap<AudioStreamType, QList<WrittenTagType>>;

    AudioTaggingOptions();

    // The settings keys below the caller's group.
    static const QString writtenTagTypesSetting;
    static const QString multipleArtistsInExtraFieldOnlySetting;
    static const QString updateTaggingDateSetting;
    static const QString updateWriteProtectedFilesSetting;
    static const QString aiffSetting;
    static const QString asfSetting;
    static const QString flacSetting;
    static const QString mp4Setting;
    static const QString riffSetting;
    static const QString opusSetting;
    static const QString speexSetting;
    static const QString vorbisSetting;
    static const QString id3v1Setting;
    static const QString id3v2Setting;
    static const QString vorbisCommentSetting;

    // The options under the group ("tagging" for the application's own), defaults where unset.
    static AudioTaggingOptions readFromSettings(const QString &group);
    // The built-in written tag types: the stream type table's list of every stream type that has a
    // non-empty one. Built once.
    static const WrittenTagTypeMap &defaultWrittenTagTypes();
    // The built-in map changed by the entries stored under key ("stream:tag:update", comma-separated).
    static WrittenTagTypeMap readTagTypesFromSettings(const QString &key);
    // Stores the entries of map that differ from the built-in ones; removes key when none does.
    static void writeTagTypesToSettings(const WrittenTagTypeMap &map, const QString &key);
    // The default record, built once; stands in for null options.
    static const AudioTaggingOptions &defaultOptions();

    // The text of the entries of map that differ from the built-in ones; empty when none does.
    static QString writtenTagTypesText(const WrittenTagTypeMap &map);
    // The built-in map changed by the entries of text; malformed and unknown entries are ignored.
    static WrittenTagTypeMap parseWrittenTagTypes(const QString &text);

    WrittenTagTypeMap writtenTagTypes;
    bool multipleArtistsInExtraFieldOnly = true;
    bool updateTaggingDate = true;
    bool updateWriteProtectedFiles = false;
    ChunkContainerOptions aiff;
    AsfStreamIoOptions asf;
    ContainerPaddingOptions flac;
    ContainerPaddingOptions mp4;
    ChunkContainerOptions riff;
    ContainerPaddingOptions opus;
    CoverArtOptions speex;
    CoverArtOptions vorbis;
    Id3v1TagIo::Options id3v1;
    Id3v2TagIoOptions id3v2;
    VorbisCommentTagIoOptions vorbisComment;

    friend bool operator==(const AudioTaggingOptions &a, const AudioTaggingOptions &b);
    friend bool operator!=(const AudioTaggingOptions &a, const AudioTaggingOptions &b) { return !(a == b); }
};
