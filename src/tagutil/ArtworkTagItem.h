#pragma once

#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagType.h"
#include "tagutil/TagItem.h"

#include <QList>
#include <QSet>
#include <QString>

// One album cover or other picture of a tag: an encoded image with picture type and description,
// either embedded (the tag stores the bytes) or linked (the tag stores the path of an image file,
// absolute or relative to the audio file, and the item reads and writes that file).
//
// Links come from the files' own bytes, so both directions are guarded. A linked image is read
// only from a regular file of at most maximumLinkedImageSize bytes that holds an image and lies,
// with every symbolic link on the way resolved, below the folder of the audio file. It is written
// only below that folder, into a file with an image suffix that is not the audio file itself and,
// when it exists, holds an image; never as an empty file. Otherwise the link text stays as it is
// and a warning is logged.
class ArtworkTagItem final : public TagItem
{
public:
    static constexpr qint64 maximumLinkedImageSize = 64 * 1024 * 1024;
    // The most bytes the image files of one folder give as its covers together.
    static constexpr qint64 maximumFolderArtworkSize = 64 * 1024 * 1024;

    explicit ArtworkTagItem(QObject *parent = nullptr);
    ArtworkTagItem(const CodedImage &image, QObject *parent = nullptr);
    ArtworkTagItem(const CodedImage &image, ArtworkTagType type, const QString &description,
                   QObject *parent = nullptr);
    // A linked cover; its image is read at once (an unreadable file, or one outside the folder of
    // basePath, gives an empty image; so does a missing one, which is told as missing, not as a
    // failed read, and whose link stays for when the file is back).
    ArtworkTagItem(const QString &basePath, const QString &link, ArtworkTagType type,
                   const QString &description, QObject *parent = nullptr);

    const CodedImage &image() const { return _image; }
    ArtworkTagType artworkType() const { return _artworkType; }
    const QString &description() const { return _description; }
    const QString &basePath() const { return _basePath; }
    const QString &link() const { return _link; }
    bool isLinked() const { return !_link.isEmpty(); }
    bool isModified() const { return _modified; }

    // Where a link points: an absolute link as it is, a relative one against the folder of
    // basePath (basePath itself when it is a folder); empty when that cannot be known.
    static QString imageFilePath(const QString &basePath, const QString &link);

    // Replace the image or the link; the item is marked modified when they differ.
    void setValue(const CodedImage &image);
    void link(const QString &link);
    // What a tag said of the picture besides its bytes, as it was read: the MIME type and, in
    // picture blocks, the pixel size, bits per pixel and palette size. Written back as they were
    // while the image is the one read (other programs choose covers by them, and a cover that
    // does not decode would get no better ones); a new image or link drops them.
    struct StoredFields
    {
        QString mimeType;
        bool hasGeometry = false;
        quint32 width = 0;
        quint32 height = 0;
        quint32 depth = 0;
        quint32 colors = 0;
    };
    const StoredFields &storedFields() const { return _storedFields; }
    void setStoredFields(const StoredFields &fields) { _storedFields = fields; }
    // The MIME type to store: the one read, else the standard type of the image's format, told by
    // the image reader or by the bytes' signature ("image" where neither knows it).
    QString mimeType() const;
    // The picture type and description live in the tag only: the image file does not change.
    void setArtworkType(ArtworkTagType type) { _artworkType = type; }
    void setDescription(const QString &description) { _description = description; }

    // Whether the file that the link names for an audio file at basePath is there but holds no
    // image (or is no file): a link stored in the audio file would name no cover, and the cover's
    // own image is never written over it. A missing file is not known to hold none; a link out of
    // the audio file's folder, or to a file above maximumLinkedImageSize, is not looked into.
    bool linksToNoImage(const QString &basePath) const;

    // Writes the image file of a linked cover for an audio file at newBasePath when it was changed
    // or is missing there. A cover without an image that nothing changed, whose file is missing
    // there too, keeps its link as it stands and writes nothing. Throws when the file cannot be
    // written.
    void updateLinkedArtwork_E(const QString &newBasePath);

    // A linked cover for every image file of a folder that holds an image (a file named as an image
    // that holds none is no cover, and is said to be once), front covers first, then back covers,
    // then media, made children of parent (moved into its thread when it lives in another one). Throws
    // when the folder cannot be listed. When the image files hold more than
    // maximumFolderArtworkSize bytes together, the largest are left out with a warning.
    // A folder of more than maxEntries entries (when it is not negative) gives none: loading a file
    // lists its folder once for both questions.
    static QList<ArtworkTagItem *> readFolderArtwork_E(const QString &folder, QObject *parent, int maxEntries = -1);

    // While one lives on a thread, each image file that the links read there find missing is told
    // once, however many of them name it: a file's ID3v2 and APE tags may both link cover.jpg.
    // Without one, each link read tells it.
    class MissingImageNotices
    {
    public:
        MissingImageNotices();
        ~MissingImageNotices();
        MissingImageNotices(const MissingImageNotices &) = delete;
        MissingImageNotices &operator=(const MissingImageNotices &) = delete;

    private:
        friend class ArtworkTagItem;
        MissingImageNotices *_outer;
        QSet<QString> _told;
    };

    // All picture types in display order: front cover first, "other" last.
    static QList<ArtworkTagType> sortedArtworkTagTypes();

    TagItem *clone(QObject *parent) const override;
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // The same picture (bytes, type and link) that lost its description on the way through a format
    // that stores none, such as APE: tags read together then show the cover once.
    bool isTruncationOf(const TagItem *other) const override;
    bool isEmpty() const override;
    bool hasValue() const override;
    QVariant value() const override;
    bool setValue(const QVariant &value) override;
    TagItemType type() const override { return TagItemType::Artwork; }
    TagItemDataType dataType() const override;

private:
    static CodedImage readLinkedImage(const QString &basePath, const QString &link);
    // Tells that the image file at path, linked for an audio file at basePath, is missing: once
    // for each file while MissingImageNotices live.
    static void tellMissingImage(const QString &path, const QString &basePath);
    // Whether path, the target of a link for an audio file at basePath, lies below the audio file's
    // folder once cleaned and with its symbolic links resolved.
    static bool liesInLinkFolder(const QString &basePath, const QString &path);
    // Whether the image may be written to path, the target of link for an audio file at basePath.
    static bool mayWriteLinkedImage(const QString &basePath, const QString &link, const QString &path);
    // Whether the file at path, inside the folder of the audio file at basePath, may receive image
    // bytes: it has an image suffix, is not the audio file and is absent or an image already.
    static bool mayReplaceWithImage(const QString &basePath, const QString &path);

    CodedImage _image;
    ArtworkTagType _artworkType = ArtworkTagType::FrontCover;
    QString _description;
    QString _basePath;
    QString _link;
    bool _modified = false;
    StoredFields _storedFields;
};
