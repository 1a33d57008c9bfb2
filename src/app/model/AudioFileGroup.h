#pragma once

#include <QList>
#include <QObject>
#include <QString>

class AudioFile;

// Files that belong together by their tags: an album of one artist, an album of various artists,
// or the single tracks of one artist. The file browser's tree and the planning of music libraries
// are built from them. The files are not owned.
class AudioFileGroup : public QObject
{
public:
    enum Type : int {
        SingleArtistAlbum = 0,
        VariousArtistsAlbum = 1,
        SingleTracks = 2,
    };

    // The fewest files that make an album; smaller albums count as single tracks.
    static constexpr int minimumAlbumSize = 4;

    AudioFileGroup(const QList<const AudioFile *> &files, int type, const QString &artist, const QString &album,
                   QObject *parent = nullptr);

    const QList<const AudioFile *> &audioFiles() const { return _audioFiles; }
    int type() const { return _type; }
    // Empty for an album of various artists.
    const QString &artist() const { return _artist; }
    // Empty for single tracks.
    const QString &album() const { return _album; }

    // Splits the files (each counted once) into groups by their combined tags: the albums of one
    // artist first, then the albums of various artists, then the single tracks of each artist.
    // The order within a type and within a group is unspecified. The groups get the parent.
    static QList<AudioFileGroup *> createFromAudioFiles(const QList<const AudioFile *> &files, QObject *parent);

private:
    QList<const AudioFile *> _audioFiles;
    int _type;
    QString _artist;
    QString _album;
};
