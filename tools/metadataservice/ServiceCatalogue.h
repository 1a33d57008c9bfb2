#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace metadataservice {

// The stand-in's music database, read from a folder of XML files: "service.xml" (the latest
// application release, the search limit and artists without release groups) and one file per
// release group ("group-*.xml") with its artists, credits, releases, release events, mediums,
// tracks, album covers and the metadata its answers carry. Album covers come from one source image
// each (below "covers/"), scaled to the size asked for. Read once; afterwards only read.
class ServiceCatalogue
{
public:
    // A metadata element of an answer: key and value.
    struct Metadata
    {
        int key = 0;
        QString value;
    };

    struct Artist
    {
        int id = 0;
        QString name;
        QString comment;
        int score = 0;
        QString sortName;
    };

    struct Credit
    {
        int id = 0;
        QString text;
        QList<int> artists;
    };

    struct Track
    {
        int id = 0;
        int position = 0;
        QString name;
        int length = 0; // milliseconds
        int credit = 0;
        QList<Metadata> metadata;
    };

    struct Medium
    {
        int position = 0;
        int format = 0;
        QString title;
        QList<Track> tracks;
    };

    struct Event
    {
        QString country;
        QString date; // "yyyy-MM-dd", leading parts of it
    };

    struct CoverSize
    {
        int width = -1;
        int height = -1;
        QString id;
        QString text;
    };

    struct Cover
    {
        QString id;
        int type = 8;
        QString provider;
        QString comment;
        bool marked = false;
        QString source; // file name below covers/
        QList<CoverSize> sizes;
    };

    struct Release
    {
        int id = 0;
        QString name;
        int status = 0;
        int credit = 0;
        QList<Event> events;
        QList<Medium> mediums;
        QList<Cover> covers;
        QList<Metadata> metadata;

        QList<Track> tracks() const;
    };

    struct ReleaseGroup
    {
        int id = 0;
        QString name;
        int type = 11;
        QList<int> contentTypes;
        int status = 0;
        QString firstReleaseDate;
        int credit = 0;
        QList<Credit> credits;
        QList<Release> releases;
        QList<Metadata> metadata;
        QString file;

        const Credit *findCredit(int id) const;
    };

    // The largest side of an image the stand-in scales a cover to.
    static constexpr int maxImageSide = 4096;

    // Reads the folder; false with a message naming the file and the problem.
    bool load(const QString &folder, QString *error);

    QString folder() const { return _folder; }
    int versionMajor() const { return _versionMajor; }
    int versionMinor() const { return _versionMinor; }
    int versionMicro() const { return _versionMicro; }
    QDate versionDate() const { return _versionDate; }
    // A search that finds more than this many artists or groups answers "too many results".
    int tooManyResults() const { return _tooManyResults; }

    const QList<Artist> &artists() const { return _artists; }
    const QList<ReleaseGroup> &groups() const { return _groups; }
    const Artist *findArtist(int id) const;
    const ReleaseGroup *findGroup(int id) const;
    const Cover *findCover(const QString &id) const;
    // The path of a size of a cover, below the service's root: "/covers/<id>/<width>x<height>.jpg".
    static QString coverPath(const QString &coverId, int width, int height);

    // The cover's source image scaled to the size, encoded as JPEG or PNG by the suffix; empty
    // when the cover is unknown or the size out of range. Thread-safe.
    QByteArray coverImage(const QString &coverId, int width, int height, const QString &suffix) const;

private:
    bool loadService(const QString &path, QString *error);
    bool loadGroup(const QString &path, QString *error);
    bool addArtist(const Artist &artist, const QString &file, QString *error);

    QString _folder;
    int _versionMajor = 0;
    int _versionMinor = 0;
    int _versionMicro = 0;
    QDate _versionDate;
    int _tooManyResults = 0;
    QList<Artist> _artists;
    QList<ReleaseGroup> _groups;

    mutable QMutex _imageMutex;
    mutable QHash<QString, QByteArray> _imageCache;
};

} // namespace metadataservice
