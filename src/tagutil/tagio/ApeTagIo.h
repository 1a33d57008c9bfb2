#pragma once

#include "tagutil/ArtworkTagType.h"
#include "tagutil/tagio/ITagIo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TagItem;

// The reader-writer of APE tags, versions 1 and 2: a list of keyed items between an optional header
// and a footer. Tags are found at the end of a free stream (before Lyrics3 and ID3v1) and sometimes
// at its start; they are always written as version 2 with header and footer, for the end of the
// stream. Keys are matched by their letters and digits, lower-cased.
class ApeTagIo : public ITagIo
{
public:
    // The kind of an item, bits 1 and 2 of its flags.
    enum ItemKind : int {
        TextItem = 0,
        BinaryItem = 1,
        LinkItem = 2,
        ReservedItem = 3,
    };

    // The largest tag the locator takes; a size read from a file beyond it, or beyond the stream,
    // is refused before anything is allocated.
    static constexpr qint64 maximumTagSize = 128 * 1024 * 1024;

    static ApeTagIo *instance();

    AudioTagType tagType() const override;
    bool isPrepended() const override;
    TagInfo *locateTag_E(IoStream *stream, bool atStart, QObject *parent) const override;
    TagInfo *locateTagExtent_E(IoStream *stream, bool atStart, QObject *parent) const override;
    AudioTag *readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *options,
                        QObject *parent) const override;
    void writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const override;
    QList<TagItemType> supportedTags() const override;

    // The key under which an embedded cover of the picture type is written: the back cover has a key
    // of its own, every other picture is a front cover to readers of this format.
    static QString coverKey(ArtworkTagType type);
    // Whether item, read from an APE tag, is other, an item of another tag, as this format's writer
    // stores it and its reader reads it back: a cover with the same image and link but without
    // description, a back cover as such and every other embedded or linked picture as a front
    // cover; or, from a user-defined text or link whose description is one of this format's keys,
    // the item of that key with the same text. Tags read together then show the value once.
    static bool isCopyOf(const TagItem *item, const TagItem *other);
    // Whether other readers accept key as an item key: 2 to 255 printable ASCII characters, none of
    // the words that mark other tags ("ID3", "TAG", "OggS", "MP+", in any case).
    static bool isValidKey(const QString &key);
    // One item: value size, flags, key (ISO 8859-1, characters outside it dropped) with its zero
    // byte, value. Throws for a kind other than text, binary or link.
    static QByteArray encodeItem_E(const QString &key, const QByteArray &value, int kind);
    // A text or link item of the values, UTF-8 with a CR for every line break, separated by zero
    // bytes; no item at all (empty bytes) when there are no values.
    static QByteArray encodeTextItem_E(const QString &key, const QStringList &values, int kind);

private:
    ApeTagIo() = default;
    // The located tag, with its raw bytes when withData.
    TagInfo *locate_E(IoStream *stream, bool atStart, QObject *parent, bool withData) const;
};
