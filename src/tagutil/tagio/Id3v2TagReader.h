#pragma once

#include "tagutil/ArtworkTagType.h"
#include "tagutil/TagItemType.h"
#include "tagutil/tagio/Id3v2Frame.h"

#include <QHash>
#include <QString>
#include <QList>
#include <QStringList>

#include <array>
#include <memory>

class AudioTag;
class CodedImage;
class IoStream;
class MemoryStream;
class TagItem;
class TextCodec;
class VolumeAdjustmentTagItem;

// Turns the frames of one ID3v2 tag into the tag items of an AudioTag. One object serves one read:
// it holds the accumulators that several frames feed (release date, original release date, replay
// gain) and turns them into items when finish is called.
class Id3v2TagReader
{
public:
    // stream names the file in messages and is the base of linked covers; tagVersion is the major
    // version of the tag read, writtenVersion and iTunesTags come from the tagging options.
    Id3v2TagReader(const IoStream *stream, AudioTag *tag, int tagVersion, int writtenVersion, bool iTunesTags,
                   bool dropRepeatedValues = false);
    ~Id3v2TagReader();

    // Maps one frame into items. A frame that fails is kept as an unknown frame; never throws. The
    // frame's data may be a view: items get copies of the bytes they keep.
    void readFrame(const Id3v2Frame &frame);
    // Appends the items of the accumulators and applies the podcast rule.
    void finish();

private:
    // A date of seven parts (year to millisecond), -1 for an absent part, kept unchecked so that
    // frames can complete it in any order.
    using DateParts = std::array<int, 7>;
    class FrameData;

    void mapFrame_E(const Id3v2Frame &frame, FrameData &data);
    void keepUnknown(const Id3v2Frame &frame, bool asRead);

    struct TextFrameRule;
    static const QHash<QString, TextFrameRule> &textFrameRules();
    // The rule of a text frame; null for a frame without one, whose values are kept unknown.
    static const TextFrameRule *textFrameRule(const QString &id);
    void readTextFrame_E(const QString &id, const TextFrameRule *rule, FrameData &data);
    void readTextValue_E(const TextFrameRule &rule, const QString &value);
    void readUrlFrame_E(const QString &id, FrameData &data);
    void readUserTextFrame_E(FrameData &data);
    void readUserTextValue_E(const QString &key, const QString &description, const QString &value);
    void readPicture_E(FrameData &data);
    TagItem *embeddedCover(const CodedImage &image, const QString &format, ArtworkTagType type,
                           const QString &description) const;
    TagItem *linkedCover(const QString &link, ArtworkTagType type, const QString &description) const;
    void readComment_E(FrameData &data);
    void readEventTiming_E(FrameData &data);
    void readEncapsulatedObject_E(FrameData &data);
    void readInvolvedPeople_E(const QString &id, FrameData &data);
    void readDiscToc_E(FrameData &data);
    void readPlayCounter_E(FrameData &data);
    void readPopularimeter_E(FrameData &data);
    void readPrivate_E(FrameData &data);
    void readRelativeVolume2_E(FrameData &data);
    void readRelativeVolume_E(FrameData &data);
    void readSynchronizedLyrics_E(FrameData &data);
    void readFileIdentifier_E(FrameData &data);
    void readTermsOfUse_E(FrameData &data);
    void readLyrics_E(FrameData &data);
    void readUserLink_E(FrameData &data);

    // Every string up to the end of the data, each read as a terminated string. In UTF-16 with byte
    // order marks, a string without one keeps the byte order of the frame's last mark.
    QStringList readStrings_E(FrameData &data, const TextCodec *codec);
    QString readString_E(FrameData &data, const TextCodec *codec);
    // The stream over bytes, standing at position, on which a failing read of a frame is made.
    IoStream *frameStream_E(const QByteArray &bytes, int position);
    static const TextCodec *codecOfEncodingByte(int byte);
    static const TextCodec *readEncoding_E(FrameData &data);
    static QString readLanguageCode_E(FrameData &data);
    static quint64 readBigEndian_E(FrameData &data, int bytes);

    VolumeAdjustmentTagItem *volume();
    // Appends a new item of the type; string, integer, boolean and date types take the value.
    void appendItem(TagItem *item);
    void appendText(TagItemType type, const QString &text);
    void appendInteger(TagItemType type, int value);
    void appendUnknownString(const QString &key, const QString &text);
    void acceptYear(DateParts &parts, const QString &value);
    void acceptDayMonth(const QString &value);
    void acceptTime(const QString &value);
    bool splitsUserValues(const QString &key) const;
    void splitJoinedArtists();
    static void warnAndFail(unsigned int id, const IoStream *stream);
    static double gainNumber(const QString &value);
    static int monthLength(int year, int month);

    const IoStream *_stream;
    // The stream of failing frame reads: one for all frames of the tag, named after the file.
    std::unique_ptr<MemoryStream> _frameData;
    AudioTag *_tag;
    int _tagVersion;
    int _writtenVersion;
    bool _iTunesTags;
    bool _dropRepeatedValues;
    DateParts _releaseDate;
    DateParts _originalReleaseDate;
    // Made by the first frame that holds a gain or a peak.
    VolumeAdjustmentTagItem *_volume = nullptr;
    // The byte order of the current frame's last UTF-16 byte order mark; null before the first.
    const TextCodec *_utf16Order = nullptr;
    // The image bytes of the frame in hand read apart from its content (see Id3v2Frame::image).
    QByteArray _frameImage;
    // Thrown where a frame's image bytes read apart cannot be taken as they are.
    struct FrameNeedsWhole
    {
    };
    // Artist items each read from an "Artists" user text that came as one string, which may join
    // several artists (finish decides).
    QList<TagItem *> _joinedArtists;
};
