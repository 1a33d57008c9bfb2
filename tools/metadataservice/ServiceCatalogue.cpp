/*
 * Loads a folder of XML files into lists of artists and release groups, checks that they fit
 * together, and serves scaled cover images from them. The service file is read first, then the
 * group files, and last come the checks that span several files. While a file is read, problems
 * are recorded in one string that is looked at later, so reading can go on with fallback values
 * and the first problem is the one reported. Lookups return pointers into the lists, which hold
 * until the next load. After loading only the image cache changes, under its own mutex.
 */
#include "ServiceCatalogue.h"

#include "XmlElement.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QSet>

namespace metadataservice {

namespace {

// Reads the attributes of one element, collecting the first problem.
class Reader
{
public:
    Reader(const XmlElement &element, QString *problem) : _element(element), _problem(problem) {}

    QString text(const QString &name, bool required = false)
    {
        if (required && !_element.hasAttribute(name))
            fail(QStringLiteral("<%1> lacks the attribute %2").arg(_element.name, name));
        return _element.attribute(name);
    }

    // Takes base 10 only: "12" gives 12, while "0x10", "1.5", an empty text or a value beyond int
    // is recorded as a problem and gives the fallback. An absent attribute gives the fallback too,
    // but is a problem only when required.
    int number(const QString &name, int fallback, bool required = false)
    {
        if (!_element.hasAttribute(name)) {
            if (required)
                fail(QStringLiteral("<%1> lacks the attribute %2").arg(_element.name, name));
            return fallback;
        }
        bool ok = false;
        const int value = _element.attribute(name).toInt(&ok, 10);
        if (!ok)
            fail(QStringLiteral("<%1 %2=\"%3\"> is no number").arg(_element.name, name, _element.attribute(name)));
        return ok ? value : fallback;
    }

    // Empty parts are skipped, so "1, 2,,3" gives 1, 2 and 3, and an empty text gives an empty
    // list. A bad part is stored as 0, but the problem it records makes loadGroup reject the file.
    QList<int> numbers(const QString &name)
    {
        QList<int> values;
        const QStringList parts = _element.attribute(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            bool ok = false;
            values.append(part.trimmed().toInt(&ok, 10));
            if (!ok)
                fail(QStringLiteral("<%1 %2=\"%3\"> is no list of numbers").arg(_element.name, name, _element.attribute(name)));
        }
        return values;
    }

    // Keeps the first message, since later ones may only follow from the fallback value used after
    // the first.
    void fail(const QString &message)
    {
        if (_problem->isEmpty())
            *_problem = message;
    }

private:
    // Neither is copied, so the element and the string must outlive the reader.
    const XmlElement &_element;
    QString *_problem;
};

bool readDocument(const QString &path, XmlElement *root, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QString problem;
    if (!XmlElement::parse(file.readAll(), root, &problem)) {
        *error = QStringLiteral("%1: %2").arg(path, problem);
        return false;
    }
    return true;
}

// Serves groups, releases and tracks alike. A bad key or a missing value goes to the string shared
// with the caller, which rejects the file at its end.
QList<ServiceCatalogue::Metadata> readMetadata(const XmlElement &element, QString *problem)
{
    QList<ServiceCatalogue::Metadata> metadata;
    for (const XmlElement *m : element.childrenNamed(QStringLiteral("m"))) {
        Reader reader(*m, problem);
        metadata.append({reader.number(QStringLiteral("k"), 0, true), reader.text(QStringLiteral("v"), true)});
    }
    return metadata;
}

} // namespace

// Joins the tracks medium by medium in file order. The result is a copy, so pointers into it do
// not outlive it.
QList<ServiceCatalogue::Track> ServiceCatalogue::Release::tracks() const
{
    QList<Track> all;
    for (const Medium &medium : mediums)
        all += medium.tracks;
    return all;
}

// The pointer leads into credits and is lost when that list changes or the group goes away.
const ServiceCatalogue::Credit *ServiceCatalogue::ReleaseGroup::findCredit(int id) const
{
    for (const Credit &credit : credits) {
        if (credit.id == id)
            return &credit;
    }
    return nullptr;
}

bool ServiceCatalogue::load(const QString &folder, QString *error)
{
    QString problem;
    // Lets the helpers write their message without a null check when the caller wants none.
    QString *sink = error ? error : &problem;
    // Kept as an absolute path, so the covers are still found if the working directory changes
    // later.
    _folder = QDir(folder).absolutePath();
    _artists.clear();
    _groups.clear();
    {
        // Images cached from an earlier folder would otherwise be served for the same cover id and
        // size.
        QMutexLocker locker(&_imageMutex);
        _imageCache.clear();
    }
    if (!loadService(QDir(_folder).filePath(QStringLiteral("service.xml")), sink))
        return false;
    // Sorted by name, so the order of the groups and the first error found do not depend on the
    // file system.
    const QStringList files =
        QDir(_folder).entryList({QStringLiteral("group-*.xml")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (!loadGroup(QDir(_folder).filePath(file), sink))
            return false;
    }
    // Every credit names known artists, every cover id is unique and its source exists.
    QSet<QString> coverIds;
    // One set for all groups: a track id may not recur even in another release or group.
    QSet<int> trackIds;
    // These checks wait until all files are read, because a credit may name an artist that only a
    // later group file lists.
    for (const ReleaseGroup &group : qAsConst(_groups)) {
        for (const Credit &credit : group.credits) {
            for (int artist : credit.artists) {
                if (!findArtist(artist)) {
                    *sink = QStringLiteral("%1: credit %2 names the unknown artist %3").arg(group.file).arg(credit.id).arg(artist);
                    return false;
                }
            }
        }
        for (const Release &release : group.releases) {
            for (const Track &track : release.tracks()) {
                if (trackIds.contains(track.id)) {
                    *sink = QStringLiteral("%1: the track id %2 is given twice").arg(group.file).arg(track.id);
                    return false;
                }
                trackIds.insert(track.id);
            }
            for (const Cover &cover : release.covers) {
                if (coverIds.contains(cover.id)) {
                    *sink = QStringLiteral("%1: the cover id %2 is given twice").arg(group.file, cover.id);
                    return false;
                }
                coverIds.insert(cover.id);
                // Only existence is checked here; whether the image can be decoded shows when
                // coverImage reads it.
                if (!QFile::exists(QDir(_folder).filePath(QStringLiteral("covers/") + cover.source))) {
                    *sink = QStringLiteral("%1: the image %2 of cover %3 is missing").arg(group.file, cover.source, cover.id);
                    return false;
                }
            }
        }
    }
    return true;
}

bool ServiceCatalogue::loadService(const QString &path, QString *error)
{
    XmlElement root;
    if (!readDocument(path, &root, error))
        return false;
    QString problem;
    if (root.name != QLatin1String("service"))
        problem = QStringLiteral("the document element is <%1>, not <service>").arg(root.name);
    const XmlElement *version = root.child(QStringLiteral("version"));
    const XmlElement *search = root.child(QStringLiteral("search"));
    if (!version || !search) {
        problem = QStringLiteral("<version> or <search> is missing");
    } else {
        Reader versionReader(*version, &problem);
        _versionMajor = versionReader.number(QStringLiteral("major"), 0, true);
        _versionMinor = versionReader.number(QStringLiteral("minor"), 0, true);
        _versionMicro = versionReader.number(QStringLiteral("micro"), 0, true);
        _versionDate = QDate::fromString(versionReader.text(QStringLiteral("date"), true), Qt::ISODate);
        // A missing date comes here with its own message already recorded, and that one stands.
        if (!_versionDate.isValid())
            versionReader.fail(QStringLiteral("<version date> is no date"));
        Reader searchReader(*search, &problem);
        _tooManyResults = searchReader.number(QStringLiteral("tooManyResults"), 0, true);
    }
    for (const XmlElement *element : root.childrenNamed(QStringLiteral("artist"))) {
        // No further artist is read after a problem; it is reported below the loop.
        if (!problem.isEmpty())
            break;
        Reader reader(*element, &problem);
        Artist artist{reader.number(QStringLiteral("id"), 0, true), reader.text(QStringLiteral("name"), true),
                      reader.text(QStringLiteral("comment")), reader.number(QStringLiteral("score"), 0),
                      reader.text(QStringLiteral("sortName"))};
        // addArtist writes its complete message to error itself, so this returns at once instead
        // of going through problem. The test before it keeps an artist read with fallback values,
        // such as id 0, out of the list.
        if (problem.isEmpty() && !addArtist(artist, path, error))
            return false;
    }
    if (!problem.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(path, problem);
        return false;
    }
    return true;
}

// The same artist may be listed in service.xml and in several group files. A repeat with equal
// fields is accepted and stored once; the same id with, say, another score fails the load. So it
// does not matter which file's listing is kept.
bool ServiceCatalogue::addArtist(const Artist &artist, const QString &file, QString *error)
{
    for (const Artist &known : qAsConst(_artists)) {
        if (known.id != artist.id)
            continue;
        if (known.name == artist.name && known.comment == artist.comment && known.score == artist.score
            && known.sortName == artist.sortName)
            return true; // the same artist, listed again
        *error = QStringLiteral("%1: artist %2 differs from its earlier listing").arg(file).arg(artist.id);
        return false;
    }
    _artists.append(artist);
    return true;
}

// Builds the group in a local object and appends it only after the checks have passed. Artists are
// the exception: they go to the shared list as they are read. Credits must be read before
// releases, because releases and tracks are checked against them.
bool ServiceCatalogue::loadGroup(const QString &path, QString *error)
{
    XmlElement root;
    if (!readDocument(path, &root, error))
        return false;
    QString problem;
    if (root.name != QLatin1String("group")) {
        *error = QStringLiteral("%1: the document element is <%2>, not <group>").arg(path, root.name);
        return false;
    }
    Reader groupReader(root, &problem);
    ReleaseGroup group;
    group.file = QFileInfo(path).fileName();
    group.id = groupReader.number(QStringLiteral("id"), 0, true);
    group.name = groupReader.text(QStringLiteral("name"), true);
    // An absent type gives 11, the default of the ReleaseGroup struct; a malformed one is a
    // problem.
    group.type = groupReader.number(QStringLiteral("type"), 11);
    group.contentTypes = groupReader.numbers(QStringLiteral("contentTypes"));
    group.status = groupReader.number(QStringLiteral("status"), 0);
    group.firstReleaseDate = groupReader.text(QStringLiteral("firstReleaseDate"));
    group.credit = groupReader.number(QStringLiteral("credit"), 0, true);
    group.metadata = readMetadata(root, &problem);
    for (const XmlElement *element : root.childrenNamed(QStringLiteral("artist"))) {
        Reader reader(*element, &problem);
        const Artist artist{reader.number(QStringLiteral("id"), 0, true), reader.text(QStringLiteral("name"), true),
                            reader.text(QStringLiteral("comment")), reader.number(QStringLiteral("score"), 0),
                            reader.text(QStringLiteral("sortName"))};
        if (problem.isEmpty() && !addArtist(artist, path, error))
            return false;
    }
    for (const XmlElement *element : root.childrenNamed(QStringLiteral("credit"))) {
        Reader reader(*element, &problem);
        group.credits.append({reader.number(QStringLiteral("id"), 0, true), reader.text(QStringLiteral("text"), true),
                              reader.numbers(QStringLiteral("artists"))});
    }
    // Has to follow the credit loop: the group's credit id was read above, before the list it
    // refers to.
    if (!group.findCredit(group.credit))
        groupReader.fail(QStringLiteral("the group's credit %1 is not listed").arg(group.credit));
    for (const XmlElement *releaseElement : root.childrenNamed(QStringLiteral("release"))) {
        Reader releaseReader(*releaseElement, &problem);
        Release release;
        release.id = releaseReader.number(QStringLiteral("id"), 0, true);
        release.name = releaseReader.text(QStringLiteral("name"), true);
        release.status = releaseReader.number(QStringLiteral("status"), 0);
        release.credit = releaseReader.number(QStringLiteral("credit"), 0, true);
        release.metadata = readMetadata(*releaseElement, &problem);
        for (const XmlElement *eventElement : releaseElement->childrenNamed(QStringLiteral("event"))) {
            Reader reader(*eventElement, &problem);
            release.events.append({reader.text(QStringLiteral("country"), true), reader.text(QStringLiteral("date"), true)});
        }
        for (const XmlElement *mediumElement : releaseElement->childrenNamed(QStringLiteral("medium"))) {
            Reader mediumReader(*mediumElement, &problem);
            Medium medium;
            medium.position = mediumReader.number(QStringLiteral("position"), 0, true);
            medium.format = mediumReader.number(QStringLiteral("format"), 0, true);
            medium.title = mediumReader.text(QStringLiteral("title"));
            for (const XmlElement *trackElement : mediumElement->childrenNamed(QStringLiteral("track"))) {
                Reader reader(*trackElement, &problem);
                Track track;
                track.id = reader.number(QStringLiteral("id"), 0, true);
                track.position = reader.number(QStringLiteral("position"), 0, true);
                track.name = reader.text(QStringLiteral("name"), true);
                track.length = reader.number(QStringLiteral("length"), 0, true);
                track.credit = reader.number(QStringLiteral("credit"), 0, true);
                track.metadata = readMetadata(*trackElement, &problem);
                // A missing length ends up here as well, through the fallback 0, but its earlier
                // message is the one kept.
                if (track.length <= 0)
                    reader.fail(QStringLiteral("track %1 has no length").arg(track.id));
                // Credit ids are looked up within this group only, so a credit of another file
                // does not satisfy the check.
                if (!group.findCredit(track.credit))
                    reader.fail(QStringLiteral("track %1 names the unknown credit %2").arg(track.id).arg(track.credit));
                medium.tracks.append(track);
            }
            release.mediums.append(medium);
        }
        for (const XmlElement *coverElement : releaseElement->childrenNamed(QStringLiteral("cover"))) {
            Reader coverReader(*coverElement, &problem);
            Cover cover;
            cover.id = coverReader.text(QStringLiteral("id"), true);
            cover.type = coverReader.number(QStringLiteral("type"), 8, true);
            cover.provider = coverReader.text(QStringLiteral("provider"), true);
            cover.comment = coverReader.text(QStringLiteral("comment"));
            // Only the exact text "1" marks a cover; "true" does not.
            cover.marked = coverReader.text(QStringLiteral("marked")) == QLatin1String("1");
            cover.source = coverReader.text(QStringLiteral("source"), true);
            // The name is later joined to the covers folder and must name a file directly in it:
            // "front.jpg" passes, "../front.jpg" and ".front.jpg" do not.
            if (cover.source.contains(QLatin1Char('/')) || cover.source.startsWith(QLatin1Char('.')))
                coverReader.fail(QStringLiteral("the image name %1 is not a plain file name").arg(cover.source));
            for (const XmlElement *sizeElement : coverElement->childrenNamed(QStringLiteral("size"))) {
                Reader reader(*sizeElement, &problem);
                CoverSize size;
                size.width = reader.number(QStringLiteral("width"), -1, true);
                size.height = reader.number(QStringLiteral("height"), -1, true);
                size.id = reader.text(QStringLiteral("id"));
                size.text = reader.text(QStringLiteral("text"));
                // The same range that coverImage accepts, 1 to 4096 on each side, so a listed size
                // is never refused there for its range. A missing side has the fallback -1, which
                // is out of range too.
                if (size.width < 1 || size.height < 1 || size.width > maxImageSide || size.height > maxImageSide)
                    reader.fail(QStringLiteral("cover %1 lists the size %2 x %3").arg(cover.id).arg(size.width).arg(size.height));
                cover.sizes.append(size);
            }
            release.covers.append(cover);
        }
        if (!group.findCredit(release.credit))
            releaseReader.fail(QStringLiteral("release %1 names the unknown credit %2").arg(release.id).arg(release.credit));
        group.releases.append(release);
    }
    // A problem recorded anywhere in the file stops it here, before the group can join the list.
    if (!problem.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(path, problem);
        return false;
    }
    // Compares with the groups of earlier files, as this one is not in the list yet.
    if (findGroup(group.id)) {
        *error = QStringLiteral("%1: the group id %2 is given twice").arg(path).arg(group.id);
        return false;
    }
    _groups.append(group);
    return true;
}

const ServiceCatalogue::Artist *ServiceCatalogue::findArtist(int id) const
{
    for (const Artist &artist : _artists) {
        if (artist.id == id)
            return &artist;
    }
    return nullptr;
}

const ServiceCatalogue::ReleaseGroup *ServiceCatalogue::findGroup(int id) const
{
    for (const ReleaseGroup &group : _groups) {
        if (group.id == id)
            return &group;
    }
    return nullptr;
}

// Cover ids are unique once load has succeeded, so the first match is the only one.
const ServiceCatalogue::Cover *ServiceCatalogue::findCover(const QString &id) const
{
    for (const ReleaseGroup &group : _groups) {
        for (const Release &release : group.releases) {
            for (const Cover &cover : release.covers) {
                if (cover.id == id)
                    return &cover;
            }
        }
    }
    return nullptr;
}

// The cover "c1" at 250 by 200 gives "/covers/c1/250x200.jpg". The suffix is always jpg, though
// coverImage can also encode PNG.
QString ServiceCatalogue::coverPath(const QString &coverId, int width, int height)
{
    return QStringLiteral("/covers/%1/%2x%3.jpg").arg(coverId).arg(width).arg(height);
}

// Takes the image from the cache or else decodes, scales and encodes it. The lock is held
// throughout, so two threads asking for the same new image do the work once, while requests for
// other images wait meanwhile. The returned bytes share their data with the cache and stay valid
// when it is cleared.
QByteArray ServiceCatalogue::coverImage(const QString &coverId, int width, int height, const QString &suffix) const
{
    const Cover *cover = findCover(coverId);
    // Only "png", in upper or lower case, selects PNG; "jpg", "jpeg" and an unknown or empty
    // suffix give JPEG.
    const QString format = suffix.toLower() == QLatin1String("png") ? QStringLiteral("PNG") : QStringLiteral("JPEG");
    if (!cover || width < 1 || height < 1 || width > maxImageSide || height > maxImageSide)
        return QByteArray();
    // Built from the format and not the suffix, so "jpg" and "JPEG" share one entry: "c1", 250,
    // 200 and "jpg" give "c1/250x200.JPEG".
    const QString key = QStringLiteral("%1/%2x%3.%4").arg(coverId).arg(width).arg(height).arg(format);
    QMutexLocker locker(&_imageMutex);
    const auto cached = _imageCache.constFind(key);
    if (cached != _imageCache.cend())
        return *cached;
    const QImage source(QDir(_folder).filePath(QStringLiteral("covers/") + cover->source));
    // This failure is not cached, so the next request tries the file again.
    if (source.isNull())
        return QByteArray();
    // The aspect ratio is given up to meet the size exactly: a source of 600 by 400 asked for at
    // 250 by 250 comes out square, with its content squeezed.
    const QImage scaled = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as a buffer has no file suffix from which QImage could derive
    // it.
    scaled.save(&buffer, format.toLatin1().constData(), 85);
    _imageCache.insert(key, bytes);
    return bytes;
}

} // namespace metadataservice
