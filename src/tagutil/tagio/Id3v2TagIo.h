#pragma once

#include "tagutil/tagio/Id3v2BodyReader.h"

#include "tagutil/tagio/ITagIo.h"
#include "tagutil/tagio/Id3v2TagIoOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The reader-writer of ID3v2 tags in the versions 2.2, 2.3 and 2.4: locates a tag in a stream,
// reads it into tag items and writes tag items as a tag. One stateless instance serves all threads.
class Id3v2TagIo final : public ITagIo
{
public:
    using Options = Id3v2TagIoOptions;

    // The largest tag the reader accepts: header, the largest body a sync-safe size can state, and
    // footer. Sizes from a file beyond it are not trusted.
    static constexpr qint64 maximumTagSize = 10 + 0x0FFFFFFF + 10;

    static const Id3v2TagIo *instance();

    // The owner identifier of the file identifier frame that holds a MusicBrainz recording id, in the
    // form written and in the secured form also accepted when reading.
    inline static const QString musicBrainzOwner = QStringLiteral("http://musicbrainz.org");
    inline static const QString musicBrainzSecureOwner = QStringLiteral("https://musicbrainz.org");

    AudioTagType tagType() const override { return AudioTagType::Id3v2; }
    bool isPrepended() const override { return true; }
    // With atStart the tag whose header is at the stream position, otherwise the ID3v2.4 tag whose
    // footer ends right before it: a new TagInfo owned by parent, or null when there is none.
    TagInfo *locateTag_E(IoStream *stream, bool atStart, QObject *parent) const override;
    TagInfo *locateTagExtent_E(IoStream *stream, bool atStart, QObject *parent) const override;
    // Reads the tag whose body starts at the stream position. A malformed frame ends the frames
    // with a warning; the frames before it are kept.
    AudioTag *readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *options,
                        QObject *parent) const override;
    void writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const override;
    QList<TagItemType> supportedTags() const override;

    // The genre names of a genre text: numbers in parentheses or alone become ID3v1 genre names,
    // RX and CR become "Remix" and "Cover", other pieces stay as they are. Duplicates are kept.
    QStringList parseGenre(const QString &text) const;

    // ---- Structure helpers shared by reader and writer ----

    // The identifier of a frame in version 2, 3 or 4: the column of the first table row that holds
    // the trimmed, upper-cased identifier in any column (empty when the frame has no form in that
    // version). Unknown identifiers stay as given when they are valid for the version, else empty.
    static QString frameIdentifierForVersion(const QString &identifier, int version);
    // Exactly 3 (version 2) or 4 (versions 3, 4) characters, each A-Z, 0-9 or a space.
    static bool isValidFrameIdentifier(const QString &identifier, int version);
    // The same for the identifier as a frame header holds it: the 3 (version 2) or 4 bytes at bytes,
    // each read as a Latin-1 character. Walks over frame headers ask it of every frame.
    static bool isValidFrameIdentifier(const char *bytes, int version);
    // Drops every 0x00 that follows a 0xFF.
    static void removeUnsynchronization(QByteArray &bytes);
    // Inserts a 0x00 after every 0xFF that ends the bytes or is followed by 0x00 or a byte of 0xE0 or
    // more, when the bytes hold a false synchronisation at all; returns whether they changed.
    static bool applyUnsynchronization(QByteArray &bytes);
    // Where the padding of a located tag begins, counted from its first byte: behind its extended
    // header and the last frame that lies whole in its body, as the reader walks them (the body's
    // end when the frames fill it). -1 when the TagInfo does not hold the tag's bytes.
    // lastFrameContent receives where the content of that last frame begins, counted the same way
    // (-1 without one): the bytes up to the padding that only the frame's size vouches for;
    // lastFrameIdentifier, when given, its identifier (left as it was without one).
    static qint64 paddingOffset(const TagInfo &info, qint64 *lastFrameContent = nullptr,
                                QString *lastFrameIdentifier = nullptr);
    // Whether the content of that last frame is what the frame's own fields make of it: the data of
    // a picture, an encapsulated object or a private frame behind fields of their form, or text
    // (a text frame's, a comment's, lyrics) that is text through and through in its encoding: no
    // control characters, no broken sequences. Bytes that lying sizes took in from the audio make
    // no such text. False behind unsynchronisation, compression or encryption, for frames of other
    // kinds, and where the TagInfo does not hold the tag's bytes.
    static bool lastFrameExplained(const TagInfo &info);
    // Four bytes (most significant first) as a sync-safe number, or as a plain 32-bit number when
    // any byte has bit 7 set.
    static quint32 fromSyncSafeInteger(const char *bytes);
    // The sync-safe form of a value up to 0x0FFFFFFF, to be written big-endian; throws above.
    static quint32 toSyncSafeInteger_E(qint64 value);
    // The zlib stream inflated, or an empty array when it is corrupt, ends early or would give more
    // than expectedSize bytes. Memory grows with the output only, so a stated size is never trusted.
    // Nor is a size beyond maximumInflation times the compressed bytes (and beyond 1 MiB): zlib can
    // inflate a thousandfold, and a few such frames in a small file would take gigabytes.
    static QByteArray uncompress(const QByteArray &data, qint64 expectedSize);
    static constexpr qint64 maximumInflation = 64;
    // The most bytes the compressed frames of one tag may inflate to together: a tag of thousands
    // of compressed frames, each within the limit above, would otherwise take gigabytes. The
    // frames beyond it are kept compressed, as frames that do not inflate are.
    static constexpr qint64 maximumInflatedTagSize = 64 * 1024 * 1024;

    // The frame identifier table: per frame its identifiers in ID3v2.2, 2.3 and 2.4, in table order.
    static const QList<std::array<QString, 3>> &_frameIdentifiers();

private:
    Id3v2TagIo() = default;
    // The located tag, with its raw bytes when withData.
    TagInfo *locate_E(IoStream *stream, bool atStart, QObject *parent, bool withData) const;
    // The tag of the frames of a body read for tagInfo.
    AudioTag *readFrames_E(IoStream *stream, TagInfo *tagInfo, const Id3v2BodyReader::Result &result,
                           const AudioTaggingOptions &options, QObject *parent) const;
};
