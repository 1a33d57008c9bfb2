/*
 * Loads, compares and serialises the tagging settings. Reading starts from a copy of the default
 * record and overwrites its fields from keys below one group, handing each container and tag
 * format its own key. The written tag types are stored as differences: parsing applies the stored
 * entries to a copy of the built-in map, and writing emits just the entries whose update type
 * departs from it. Both directions therefore depend on the built-in map, which is built from the
 * stream descriptions on first use.
 */
#include "tagutil/AudioTaggingOptions.h"

#include "coreutil/Settings.h"
#include "tagutil/AudioStream.h"

// These texts are parts of stored keys, so changing one cuts off the values saved under the old
// key.
const QString AudioTaggingOptions::writtenTagTypesSetting = QStringLiteral("writtenTagTypes");
const QString AudioTaggingOptions::multipleArtistsInExtraFieldOnlySetting = QStringLiteral("multiArtistsInExtraField");
const QString AudioTaggingOptions::updateTaggingDateSetting = QStringLiteral("updateTaggingDate");
const QString AudioTaggingOptions::updateWriteProtectedFilesSetting = QStringLiteral("updateWriteProtectedFiles");
const QString AudioTaggingOptions::aiffSetting = QStringLiteral("aiff");
const QString AudioTaggingOptions::asfSetting = QStringLiteral("asf");
const QString AudioTaggingOptions::flacSetting = QStringLiteral("flac");
const QString AudioTaggingOptions::mp4Setting = QStringLiteral("mp4");
const QString AudioTaggingOptions::riffSetting = QStringLiteral("riff");
const QString AudioTaggingOptions::opusSetting = QStringLiteral("opus");
const QString AudioTaggingOptions::speexSetting = QStringLiteral("speex");
const QString AudioTaggingOptions::vorbisSetting = QStringLiteral("vorbis");
const QString AudioTaggingOptions::id3v1Setting = QStringLiteral("id3v1");
const QString AudioTaggingOptions::id3v2Setting = QStringLiteral("id3v2");
const QString AudioTaggingOptions::vorbisCommentSetting = QStringLiteral("vorbisComment");

AudioTaggingOptions::AudioTaggingOptions()
    : writtenTagTypes(defaultWrittenTagTypes())
{
}

AudioTaggingOptions AudioTaggingOptions::readFromSettings(const QString &group)
{
    // For the group "tagging", the FLAC options are read with the key "tagging/flac".
    const QString prefix = group + QLatin1Char('/');
    AudioTaggingOptions options = defaultOptions();
    options.writtenTagTypes = readTagTypesFromSettings(prefix + writtenTagTypesSetting);
    options.multipleArtistsInExtraFieldOnly = Settings::boolValue(prefix + multipleArtistsInExtraFieldOnlySetting);
    options.updateTaggingDate = Settings::boolValue(prefix + updateTaggingDateSetting);
    options.updateWriteProtectedFiles = Settings::boolValue(prefix + updateWriteProtectedFilesSetting);
    options.aiff = ChunkContainerOptions::readFromSettings(prefix + aiffSetting);
    options.asf = AsfStreamIoOptions::readFromSettings(prefix + asfSetting);
    options.flac = ContainerPaddingOptions::readFromSettings(prefix + flacSetting);
    options.mp4 = ContainerPaddingOptions::readFromSettings(prefix + mp4Setting);
    options.riff = ChunkContainerOptions::readFromSettings(prefix + riffSetting);
    options.opus = ContainerPaddingOptions::readFromSettings(prefix + opusSetting);
    options.speex = CoverArtOptions::readFromSettings(prefix + speexSetting);
    options.vorbis = CoverArtOptions::readFromSettings(prefix + vorbisSetting);
    options.id3v1 = Id3v1TagIo::Options::readFromSettings(prefix + id3v1Setting);
    options.id3v2 = Id3v2TagIoOptions::readFromSettings(prefix + id3v2Setting);
    options.vorbisComment = VorbisCommentTagIoOptions::readFromSettings(prefix + vorbisCommentSetting);
    return options;
}

const AudioTaggingOptions::WrittenTagTypeMap &AudioTaggingOptions::defaultWrittenTagTypes()
{
    // The first call runs the lambda; later calls return the same map, so the reference stays
    // valid until static objects are destroyed.
    static const WrittenTagTypeMap map = [] {
        WrittenTagTypeMap result;
        // A stream type with an empty list gets no entry, which makes parsing ignore stored
        // entries for it.
        for (const AudioStream::StreamDescription *description : AudioStream::streamDescriptions())
            if (!description->writtenTagTypes.isEmpty())
                result.insert(description->type, description->writtenTagTypes);
        return result;
    }();
    return map;
}

AudioTaggingOptions::WrittenTagTypeMap AudioTaggingOptions::parseWrittenTagTypes(const QString &text)
{
    // Edits go to this copy; QMap detaches it on the first non-const access, so the shared
    // built-in map stays as it is.
    WrittenTagTypeMap map = defaultWrittenTagTypes();
    if (text.isEmpty())
        return map;
    for (const QString &entry : text.split(QLatin1Char(','))) {
        const QStringList fields = entry.split(QLatin1Char(':'));
        // "2:3" and "2:3:1:0" are both skipped here, and the entries after them still count.
        if (fields.size() != 3)
            continue;
        bool streamOk = false;
        bool tagOk = false;
        bool updateOk = false;
        const int streamType = fields.at(0).toInt(&streamOk, 10);
        const int tagType = fields.at(1).toInt(&tagOk, 10);
        const int updateType = fields.at(2).toInt(&updateOk, 10);
        if (!streamOk || !tagOk || !updateOk)
            continue;
        const auto list = map.find(static_cast<AudioStreamType>(streamType));
        // Stored text can't add a stream type, only change one the built-in map has.
        if (list == map.end())
            continue;
        // Changes the update type in place, so the list keeps its order and its tag types. If
        // stream 2 lists tags 3 and 5, "2:5:0" sets the update type of tag 5 to 0 and leaves tag 3
        // alone; a tag that isn't listed matches nothing.
        for (WrittenTagType &written : *list)
            if (static_cast<int>(written.tagType) == tagType)
                written.updateType = static_cast<WrittenTagUpdateType>(updateType);
    }
    return map;
}

QString AudioTaggingOptions::writtenTagTypesText(const WrittenTagTypeMap &map)
{
    const WrittenTagTypeMap &builtIn = defaultWrittenTagTypes();
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // A stream type without a built-in list yields an empty one here and so adds nothing to
        // the text. Likewise a tag type found in just one of the two lists leaves no trace: the
        // text carries changed update types, not added or removed tags.
        const QList<WrittenTagType> defaults = builtIn.value(it.key());
        for (const WrittenTagType &written : it.value())
            for (const WrittenTagType &original : defaults)
                if (original.tagType == written.tagType && original.updateType != written.updateType)
                    entries << QStringLiteral("%1:%2:%3")
                                   .arg(static_cast<int>(it.key()))
                                   .arg(static_cast<int>(written.tagType))
                                   .arg(static_cast<int>(written.updateType));
    }
    return entries.join(QLatin1Char(','));
}

AudioTaggingOptions::WrittenTagTypeMap AudioTaggingOptions::readTagTypesFromSettings(const QString &key)
{
    return parseWrittenTagTypes(Settings::stringValue(key));
}

void AudioTaggingOptions::writeTagTypesToSettings(const WrittenTagTypeMap &map, const QString &key)
{
    const QString text = writtenTagTypesText(map);
    // Without a stored key, the stream types follow the built-in map, even if that map changes
    // later.
    if (text.isEmpty())
        Settings::remove(key);
    else
        Settings::setValue(key, text);
}

const AudioTaggingOptions &AudioTaggingOptions::defaultOptions()
{
    // Constructing this record calls defaultWrittenTagTypes(), so that function must not call back
    // into this one.
    static const AudioTaggingOptions options;
    return options;
}

bool operator==(const AudioTaggingOptions &a, const AudioTaggingOptions &b)
{
    // A new field has to be added here and in readFromSettings(), or a difference in it goes
    // unnoticed. The order of tag types within a list counts too, since QList compares element by
    // element.
    return a.writtenTagTypes == b.writtenTagTypes
           && a.multipleArtistsInExtraFieldOnly == b.multipleArtistsInExtraFieldOnly
           && a.updateTaggingDate == b.updateTaggingDate && a.updateWriteProtectedFiles == b.updateWriteProtectedFiles
           && a.aiff == b.aiff && a.asf == b.asf && a.flac == b.flac && a.mp4 == b.mp4 && a.riff == b.riff
           && a.opus == b.opus && a.speex == b.speex && a.vorbis == b.vorbis && a.id3v1 == b.id3v1
           && a.id3v2 == b.id3v2 && a.vorbisComment == b.vorbisComment;
}
