#pragma once

#include "tagutil/tagio/ITagIo.h"
#include "tagutil/tagio/TagFormatOptionTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TagItem;

// The ID3v1 and ID3v1.1 tag: the fixed 128-byte record at the very end of a free stream. Locates,
// reads and writes the record and owns the table of the 148 ID3v1 genre names, which the ID3v2
// reader and the genre editor also use. A stateless singleton.
class Id3v1TagIo : public ITagIo
{
public:
    // The one write option, held in AudioTaggingOptions as its id3v1 field.
    struct Options
    {
        Id3v1TextEncoding textEncoding = Id3v1TextEncoding::Latin1OrUtf8;

        static Options readFromSettings(const QString &group);
        static void writeToSettings(const Options &options, const QString &group);

        friend bool operator==(const Options &a, const Options &b) { return a.textEncoding == b.textEncoding; }
        friend bool operator!=(const Options &a, const Options &b) { return !(a == b); }
    };

    static const QString textEncodingSetting;
    // The size of the record.
    static constexpr int recordSize = 128;

    static Id3v1TagIo *instance();

    // Whether a located record also looks like text. Nothing but "TAG" marks a record, so where
    // other data may end in those bytes by chance (behind a container's audio), a candidate must
    // hold no control characters but tab and line breaks in its fields, up to each field's first
    // zero byte (after which writers may leave anything). Random bytes pass with a chance of well
    // below one in a million.
    static bool looksLikeText(const QByteArray &record);

    // Whether item, read from an ID3v1 record, is a copy of other, an item of its type from another
    // tag, as ID3v1 writers store a text: in UTF-8 or ISO 8859-1, cut to the field (28 or 30 bytes),
    // the characters ISO 8859-1 lacks dropped, written as '?' (one per character or per UTF-16 unit),
    // or as the low byte of each UTF-16 unit (which ends the field where it is zero). Writers that
    // join several values with "/" or "; " for ID3v2.3 give the record only the first one, so such a
    // copy of other's first value counts too (not for comments, which are never joined). Tags read
    // together then show the value once.
    static bool isCopyOf(const TagItem *item, const TagItem *other);
    static bool isTextCopyOf(const QString &copy, const QString &text, bool joinedValues = true);

    AudioTagType tagType() const override;
    bool isPrepended() const override;
    TagInfo *locateTag_E(IoStream *stream, bool atStart, QObject *parent) const override;
    AudioTag *readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *options,
                        QObject *parent) const override;
    void writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const override;
    QList<TagItemType> supportedTags() const override;

    // The genre names by their number, 0 to 147; built once.
    static const QHash<int, QString> &_genreIndexHash();
    // The 148 genre names sorted by their UTF-16 code units (case-sensitive); built once.
    static const QStringList &genreList();
    // The number of a genre name, compared by letters and digits only, lower-cased; 255 for none.
    static int genreIndex(const QString &name);

private:
    Id3v1TagIo() = default;
};
