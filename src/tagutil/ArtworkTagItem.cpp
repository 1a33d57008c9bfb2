#include "tagutil/ArtworkTagItem.h"

#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/ThreadUtil.h"
#include "guiutil/ImageUtil.h"

#include <QBitmap>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <memory>
#include <numeric>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// The folder against which relative links of an audio file (or of a folder) resolve.
QString linkFolder(const QString &basePath)
{
    const QString absolute = FileSystem::absolutePath(basePath);
    return FileSystem::isDir(absolute) ? absolute : FileSystem::parentPath(absolute);
}

// What a link's path names, as far as the system lets it be looked at: nothing at all (not even a
// dangling symbolic link), nothing known (hidden by a folder on the way that may not be searched,
// or a link that leads nowhere: reading it says why it fails), no regular file (a device, a FIFO, a
// folder), a file larger than a linked cover may be, or a file.
enum class LinkTarget { Missing, Unknown, NoFile, TooLarge, File };

LinkTarget linkTargetAt(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    if (::stat(encoded.constData(), &info) != 0) {
        // Only a missing name asks again whether a symbolic link stands there.
        if (errno != ENOENT && errno != ENOTDIR)
            return LinkTarget::Unknown;
        return ::lstat(encoded.constData(), &info) == 0 ? LinkTarget::Unknown : LinkTarget::Missing;
    }
    const bool file = S_ISREG(info.st_mode);
    const qint64 size = qint64(info.st_size);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return info.isSymLink() ? LinkTarget::Unknown : LinkTarget::Missing;
    const bool file = info.isFile();
    const qint64 size = info.size();
#endif
    if (!file)
        return LinkTarget::NoFile;
    return size > ArtworkTagItem::maximumLinkedImageSize ? LinkTarget::TooLarge : LinkTarget::File;
}

// The suffixes of the image formats Qt reads, lower case. Folders are listed without name filters
// and matched against these: a name filter costs QDir a regular expression, compiled afresh at
// every listing, and every loaded file lists its folder.
const QSet<QString> &imageSuffixes()
{
    static const QSet<QString> suffixes = [] {
        QSet<QString> set;
        for (const QString &format : ImageUtil::supportedReadFormats())
            set.insert(format.toLower());
        return set;
    }();
    return suffixes;
}

ArtworkTagType folderArtworkType(const QString &name)
{
    if (name.contains(QLatin1String("back"), Qt::CaseInsensitive))
        return ArtworkTagType::BackCover;
    for (const char *word : {"albumart", "cover", "folder", "front"})
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return ArtworkTagType::FrontCover;
    for (const QString &word : StringUtil::tokenize(name, StringUtil::TokenProcessing(63)))
        if (word.compare(QLatin1String("cd"), Qt::CaseInsensitive) == 0
            || word.compare(QLatin1String("disc"), Qt::CaseInsensitive) == 0)
            return ArtworkTagType::Media;
    return ArtworkTagType::FrontCover;
}

// Hands take the name of each entry that QDirIterator(folder, QDir::AllEntries) lists, in its
// order, until take returns false: every entry but hidden ones ("." and ".." stay) and system ones
// (devices, FIFOs, sockets, broken links). A folder that cannot be read lists nothing. On Unix the
// entry types that come with the names spare the look at each entry QDirIterator takes: only links
// and entries of unknown type are looked at.
template <typename Take>
void listFolder(const QString &folder, Take take)
{
#ifdef Q_OS_UNIX
    if (folder.startsWith(QLatin1Char('/'))) {
        QByteArray path = QFile::encodeName(folder);
        DIR *dir = opendir(path.constData());
        if (!dir)
            return;
        if (!path.endsWith('/'))
            path += '/';
        const int folderLength = path.size();
        while (const dirent *entry = readdir(dir)) {
            const char *name = entry->d_name;
            const bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
            if (name[0] == '.' && !dots)
                continue;
            bool listed = entry->d_type == DT_REG || entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                path.truncate(folderLength);
                path += name;
                struct stat info;
                if (lstat(path.constData(), &info) == 0) {
                    if (S_ISLNK(info.st_mode))
                        listed = stat(path.constData(), &info) == 0; // the link leads somewhere
                    else
                        listed = S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
                }
            }
            if (listed && !take(QFile::decodeName(name)))
                break;
        }
        closedir(dir);
        return;
    }
#endif
    QDirIterator it(folder, QDir::AllEntries);
    while (it.hasNext()) {
        it.next();
        if (!take(it.fileName()))
            return;
    }
}

// The image names of a folder whose files hold at most ArtworkTagItem::maximumFolderArtworkSize
// bytes together, in their order: every file is read whole, and a folder of large images would
// take that much memory for each file loaded from it. The largest are left out, with a warning.
QStringList withinFolderArtworkSize(const QString &folder, const QStringList &names)
{
    QVector<qint64> sizes;
    sizes.reserve(names.size());
    qint64 total = 0;
    for (const QString &name : names) {
        const QFileInfo info(FileSystem::joinPath(folder, name));
        sizes.append(info.isFile() ? info.size() : 0);
        total += sizes.last();
    }
    if (total <= ArtworkTagItem::maximumFolderArtworkSize)
        return names;
    QVector<int> largestFirst(names.size());
    std::iota(largestFirst.begin(), largestFirst.end(), 0);
    std::stable_sort(largestFirst.begin(), largestFirst.end(), [&sizes](int a, int b) { return sizes[a] > sizes[b]; });
    QVector<bool> left(names.size(), false);
    for (const int i : qAsConst(largestFirst)) {
        if (total <= ArtworkTagItem::maximumFolderArtworkSize)
            break;
        left[i] = true;
        total -= sizes[i];
        Logger::warning(0xb3d42533_msg, {QDir::toNativeSeparators(FileSystem::joinPath(folder, names.at(i))),
                                         ArtworkTagItem::maximumFolderArtworkSize});
    }
    QStringList kept;
    for (int i = 0; i < names.size(); ++i) {
        if (!left[i])
            kept << names.at(i);
    }
    return kept;
}

} // namespace

ArtworkTagItem::ArtworkTagItem(QObject *parent) : TagItem(parent) {}

ArtworkTagItem::ArtworkTagItem(const CodedImage &image, QObject *parent) : TagItem(parent), _image(image) {}

ArtworkTagItem::ArtworkTagItem(const CodedImage &image, ArtworkTagType type, const QString &description,
                               QObject *parent)
    : TagItem(parent), _image(image), _artworkType(type), _description(description)
{
}

ArtworkTagItem::ArtworkTagItem(const QString &basePath, const QString &link, ArtworkTagType type,
                               const QString &description, QObject *parent)
    : TagItem(parent),
      _image(readLinkedImage(basePath, link)),
      _artworkType(type),
      _description(description),
      _basePath(basePath),
      _link(link)
{
}

QString ArtworkTagItem::imageFilePath(const QString &basePath, const QString &link)
{
    if (FileSystem::isAbsolute(link))
        return link;
    if (basePath.isEmpty())
        return QString();
    return FileSystem::cleanPath(FileSystem::joinPath(linkFolder(basePath), link));
}

// The path comes from a tag: a link to a device, a FIFO or a huge file must not be opened, nor one
// outside the audio file's folder, and bytes that are no image must not become a cover that could
// be embedded or exported elsewhere.
CodedImage ArtworkTagItem::readLinkedImage(const QString &basePath, const QString &link)
{
    const QString path = imageFilePath(basePath, link);
    if (path.isEmpty())
        return CodedImage();
    if (FileSystem::holdsControlCharacter(link)) {
        Logger::warning(0x00876ff3_msg, {link, QDir::toNativeSeparators(basePath)});
        return CodedImage();
    }
    if (!liesInLinkFolder(basePath, path)) {
        Logger::warning(0xc45edbf7_msg, {link, QDir::toNativeSeparators(basePath)});
        return CodedImage();
    }
    const QString cleaned = FileSystem::cleanPath(path);
    const LinkTarget target = linkTargetAt(cleaned);
    if (target == LinkTarget::NoFile || target == LinkTarget::TooLarge) {
        Logger::warning(0x9b5a109d_msg, {QDir::toNativeSeparators(path), maximumLinkedImageSize});
        return CodedImage();
    }
    // A missing file is no failure to read: the link stays, and the cover shows again once the
    // file is back. An unreadable one gives an empty image; the file stream logs the failed open.
    if (target == LinkTarget::Missing) {
        tellMissingImage(path, basePath);
        return CodedImage();
    }
    CodedImage image(cleaned);
    if (!image.data().isEmpty() && image.format().isEmpty()) {
        Logger::warning(0x28176bbd_msg, {QDir::toNativeSeparators(path)});
        return CodedImage();
    }
    return image;
}

namespace {

thread_local ArtworkTagItem::MissingImageNotices *currentMissingImageNotices = nullptr;

} // namespace

ArtworkTagItem::MissingImageNotices::MissingImageNotices() : _outer(currentMissingImageNotices)
{
    currentMissingImageNotices = this;
}

ArtworkTagItem::MissingImageNotices::~MissingImageNotices()
{
    currentMissingImageNotices = _outer;
}

void ArtworkTagItem::tellMissingImage(const QString &path, const QString &basePath)
{
    const QString cleaned = FileSystem::cleanPath(path);
    if (MissingImageNotices *notices = currentMissingImageNotices) {
        if (notices->_told.contains(cleaned))
            return;
        notices->_told.insert(cleaned);
    }
    Logger::warning(0xcdf4ec53_msg, {QDir::toNativeSeparators(cleaned), QDir::toNativeSeparators(basePath)});
}

bool ArtworkTagItem::liesInLinkFolder(const QString &basePath, const QString &path)
{
    if (basePath.isEmpty() || path.isEmpty())
        return false;
    // The folder itself counts as inside: it is no file, which the reader reports as such.
    auto within = [](const QString &root, const QString &target) {
        return FileSystem::absolutePath(target) == FileSystem::absolutePath(root) || FileSystem::liesUnder(root, target);
    };
    const QString folder = linkFolder(basePath);
    // cleanPath expands "~": a link into the home folder is judged by where it really leads.
    const QString cleaned = FileSystem::cleanPath(path);
    if (!within(folder, cleaned))
        return false;
    // The text check cannot see symbolic links, neither the file itself nor a folder on the way.
    const QFileInfo target(cleaned);
    if (!target.exists())
        return !target.isSymLink(); // nothing there to read; a dangling link leads nowhere known
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalFolder.isEmpty() && within(canonicalFolder, target.canonicalFilePath());
}

void ArtworkTagItem::setValue(const CodedImage &image)
{
    if (image.data() != _image.data()) {
        _modified = true;
        _storedFields = StoredFields();
    }
    _image = image;
}

void ArtworkTagItem::link(const QString &link)
{
    if (link != _link) {
        _modified = true;
        _storedFields = StoredFields();
    }
    _link = link;
}

QString ArtworkTagItem::mimeType() const
{
    if (!_storedFields.mimeType.isEmpty())
        return _storedFields.mimeType;
    const QString standard = _image.mimeType();
    if (standard != QLatin1String("image"))
        return standard;
    // Formats that covers come in but the image reader may not know.
    const QByteArray &bytes = _image.data();
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    const QByteArray brand = bytes.mid(4, 8);
    if (brand == "ftypavif" || brand == "ftypavis")
        return QStringLiteral("image/avif");
    return standard;
}

bool ArtworkTagItem::mayWriteLinkedImage(const QString &basePath, const QString &link, const QString &path)
{
    if (basePath.isEmpty() || path.isEmpty() || FileSystem::isAbsolute(link))
        return false;
    const QString folder = linkFolder(basePath);
    if (!FileSystem::liesUnder(folder, path))
        return false;
    // The text check cannot see symbolic links: the folder that receives the file must resolve to
    // the audio file's folder or one below it, and the file itself must be a plain file or absent.
    const QFileInfo target(path);
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalParent = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalParent.isEmpty())
        return false;
    return canonicalParent == canonicalFolder || FileSystem::liesUnder(canonicalFolder, canonicalParent);
}

bool ArtworkTagItem::mayReplaceWithImage(const QString &basePath, const QString &path)
{
    // A link naming the audio file, another audio file or any other document must never have it
    // replaced by image bytes.
    if (!imageSuffixes().contains(FileSystem::fileSuffix(path).toLower()))
        return false;
    const QFileInfo target(path);
    const QFileInfo audio(FileSystem::absolutePath(basePath));
    if (FileSystem::absolutePath(path) == FileSystem::absolutePath(basePath))
        return false;
    if (!target.exists())
        return true;
    if (audio.exists() && target.canonicalFilePath() == audio.canonicalFilePath())
        return false;
    // An existing file is replaced only when it is an image itself.
    if (!target.isFile() || target.size() > maximumLinkedImageSize)
        return false;
    return !CodedImage(target.filePath()).format().isEmpty();
}

bool ArtworkTagItem::linksToNoImage(const QString &basePath) const
{
    if (_link.isEmpty() || FileSystem::holdsControlCharacter(_link))
        return false;
    const QString path = imageFilePath(basePath, _link);
    if (path.isEmpty() || !liesInLinkFolder(basePath, path))
        return false;
    // What cannot be looked at is not taken for no image: the link stays in the saved tag.
    const QString cleaned = FileSystem::cleanPath(path);
    const LinkTarget target = linkTargetAt(cleaned);
    if (target != LinkTarget::File)
        return target == LinkTarget::NoFile;
    // Its head tells: every save asks this of every linked cover, whose file need not be read whole.
    QImageReader reader(cleaned);
    reader.setDecideFormatFromContent(true);
    return reader.format().isEmpty();
}

void ArtworkTagItem::updateLinkedArtwork_E(const QString &newBasePath)
{
    if (_link.isEmpty())
        return;
    const QString oldPath = imageFilePath(_basePath, _link);
    const QString newPath = imageFilePath(newBasePath, _link);
    const QByteArray bytes = _image.data();
    const QFileInfo existing(newPath);
    const bool write = _modified || oldPath != newPath || newPath.isEmpty() || !existing.isFile()
                       || existing.size() != bytes.size();
    if (!write)
        return;
    if (bytes.isEmpty()) {
        // Nothing changed the link of a cover whose image file was missing, or hidden by a folder
        // that may not be searched, and nothing seen is in its way here: it is kept as it stands,
        // and the read said why it has no image.
        if (!_modified && !newPath.isEmpty()) {
            if (const LinkTarget target = linkTargetAt(newPath);
                target == LinkTarget::Missing || target == LinkTarget::Unknown)
                return;
        }
        Logger::warning(0x69b4de62_msg, {_link});
        return;
    }
    if (FileSystem::holdsControlCharacter(_link)) {
        Logger::warning(0x00876ff3_msg, {_link, QDir::toNativeSeparators(newBasePath)});
        return;
    }
    if (!mayWriteLinkedImage(newBasePath, _link, newPath)) {
        Logger::warning(0xa2089fe0_msg, {_link, QDir::toNativeSeparators(newBasePath)});
        return;
    }
    if (!mayReplaceWithImage(newBasePath, newPath)) {
        Logger::warning(0x4ab7cb08_msg, {_link, QDir::toNativeSeparators(newPath)});
        return;
    }
    _modified = false;
    FileSystem::writeFile_E(newPath, bytes);
}

QList<ArtworkTagItem *> ArtworkTagItem::readFolderArtwork_E(const QString &folder, QObject *parent, int maxEntries)
{
    const auto isImageName = [](const QString &name) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        return dot >= 0 && imageSuffixes().contains(name.mid(dot + 1).toLower());
    };
    QStringList names;
    if (maxEntries >= 0) {
        // The listing stops once the limit is passed: a folder of thousands of files costs no more
        // than one of a hundred. The entries and their order are those of the full listing: QDir's
        // default filter ("." and ".." included) and order (by name, ignoring letter case). The
        // folder is not probed first: a folder that lists nothing, not even ".", is missing or
        // unreadable, and the full listing below reports it. Only the images are kept and sorted:
        // a stable sort orders them as it would order them among all the entries.
        int entries = 0;
        bool tooMany = false;
        listFolder(FileSystem::cleanPath(folder), [&](const QString &name) {
            if (entries++ == maxEntries) {
                tooMany = true;
                return false;
            }
            if (isImageName(name))
                names << name;
            return true;
        });
        if (tooMany)
            return {};
        if (entries == 0)
            names = FileSystem::entryList_E(folder, QDir::NoFilter, QDir::NoSort, false, false, nullptr);
        else if (names.size() > 1)
            std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
                return a.toLower().compare(b.toLower()) < 0;
            });
    } else {
        names = FileSystem::entryList_E(folder, QDir::NoFilter, QDir::NoSort, false, false, nullptr);
    }
    QList<ArtworkTagItem *> items;
    if (maxEntries >= 0 && names.size() > maxEntries)
        return items;
    QStringList images;
    for (const QString &name : qAsConst(names)) {
        if (isImageName(name))
            images << name;
    }
    for (const QString &name : withinFolderArtworkSize(folder, images)) {
        // Made in this thread and then given to the parent, which may live in another one (a
        // reader thread's item for a tag of the GUI thread): made as its child at once, the item
        // would be refused that parent and left without an owner.
        std::unique_ptr<ArtworkTagItem> item(new ArtworkTagItem(folder, name, folderArtworkType(name), QString()));
        // Its image could not be read (the reader said why): a link to it would show no cover,
        // and saved into the folder's audio files, it would name none there either.
        if (item->image().isEmpty())
            continue;
        ThreadUtil::setParentOfOwn(item.get(), parent);
        items.append(item.get());
        item.release();
    }
    // Most folders hold one cover or none: the order of the types is made only when there is
    // something to sort.
    if (items.size() > 1) {
        const QList<ArtworkTagType> order = sortedArtworkTagTypes();
        std::stable_sort(items.begin(), items.end(), [&order](const ArtworkTagItem *a, const ArtworkTagItem *b) {
            return order.indexOf(a->artworkType()) < order.indexOf(b->artworkType());
        });
    }
    return items;
}

QList<ArtworkTagType> ArtworkTagItem::sortedArtworkTagTypes()
{
    // Built once: a list of enumerators allocates every element, and each folder read asks for it.
    static const QList<ArtworkTagType> sorted = [] {
        QList<ArtworkTagType> types;
        for (int value = int(ArtworkTagType::FrontCover); value <= int(ArtworkTagType::PublisherLogo); ++value)
            types.append(ArtworkTagType(value));
        types << ArtworkTagType::FileIcon << ArtworkTagType::Icon << ArtworkTagType::Other;
        return types;
    }();
    return sorted;
}

TagItem *ArtworkTagItem::clone(QObject *parent) const
{
    auto *copy = new ArtworkTagItem(_image, _artworkType, _description, parent);
    copy->_basePath = _basePath;
    copy->_link = _link;
    copy->_modified = _modified;
    copy->_storedFields = _storedFields;
    return copy;
}

bool ArtworkTagItem::isEqual(const TagItem *other) const
{
    const auto *cover = asSameType<ArtworkTagItem>(other);
    return cover && _image.data() == cover->_image.data() && _artworkType == cover->_artworkType
           && _description == cover->_description && _link == cover->_link;
}

uint ArtworkTagItem::equalityHash() const
{
    return qHash(_image.data(), qHash(_link, qHash(_description, qHash(int(_artworkType), qHash(type())))));
}

bool ArtworkTagItem::isTruncationOf(const TagItem *other) const
{
    const auto *cover = asSameType<ArtworkTagItem>(other);
    return cover && _description.isEmpty() && !cover->_description.isEmpty() && _artworkType == cover->_artworkType
           && _link == cover->_link && _image.data() == cover->_image.data();
}

bool ArtworkTagItem::isEmpty() const
{
    // A linked cover whose image file is missing still holds its link: dropping it on reading
    // would remove the link from the file at the next save.
    return _image.data().isEmpty() && _link.isEmpty();
}

bool ArtworkTagItem::hasValue() const
{
    return true;
}

QVariant ArtworkTagItem::value() const
{
    return QVariant::fromValue(_image);
}

bool ArtworkTagItem::setValue(const QVariant &value)
{
    const int type = value.userType();
    QImage image;
    if (type == qMetaTypeId<CodedImage>()) {
        setValue(value.value<CodedImage>());
        return true;
    } else if (type == QMetaType::QImage) {
        image = value.value<QImage>();
    } else if (type == QMetaType::QPixmap) {
        image = value.value<QPixmap>().toImage();
    } else if (type == QMetaType::QBitmap) {
        image = value.value<QBitmap>().toImage();
    } else if (type == QMetaType::QIcon) {
        const QIcon icon = value.value<QIcon>();
        const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
        if (!sizes.isEmpty())
            image = icon.pixmap(sizes.last(), QIcon::Normal, QIcon::Off).toImage();
    } else {
        return false;
    }
    setValue(CodedImage(image, QStringLiteral("JPEG"), -1));
    return true;
}

TagItemDataType ArtworkTagItem::dataType() const
{
    return TagItemDataType::Image;
}
