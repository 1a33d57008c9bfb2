#pragma once

#include <QList>
#include <QString>

class AudioFile;
class AudioTag;
class QObject;

namespace TestSupport {

// The grouping values of a track, as an album collection holds them.
struct TrackTags
{
    QString album;
    QString albumArtist;
    QString artist;
    bool compilation = false;
    QString title;
};

// A combined tag holding the non-empty values (and the compilation flag when set).
AudioTag *albumTag(const TrackTags &tags, QObject *parent = nullptr);

// Real audio files for model tests: each a copy of a small MP3 fixture in the folder under its own
// name ("<name>.mp3"), whose combined tag is set in memory from the values, or left without tag
// when untagged is true. Returns null when the fixture cannot be copied (see Fixtures::lastError).
AudioFile *albumFile(const QString &folder, const QString &name, const TrackTags &tags, bool untagged = false,
                     QObject *parent = nullptr);

} // namespace TestSupport
