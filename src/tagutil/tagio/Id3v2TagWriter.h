#pragma once

#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/TagItemType.h"
#include "tagutil/tagio/Id3v2TagIoOptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class AudioTag;
class AudioTaggingOptions;
class IoStream;
class TagItem;

// Encodes one AudioTag as a complete ID3v2.2, 2.3 or 2.4 tag: the frames of every item group in
// type order, then the deferred involved-people, user text and user link frames, the header,
// tag-level unsynchronisation and padding. One object serves one write.
class Id3v2TagWriter
{
public:
    using Person = InvolvedPeopleListTagItem::InvolvedPerson;
    // A vector: a list would hold each pair in a node of its own.
    using TextPairs = QVector<QPair<QString, QString>>;

    // Writes the tag at the stream position. Throws for a version other than 2, 3 or 4 and when the
    // tag grows beyond what a sync-safe size can state, both before anything is written; a frame or
    // item that cannot be encoded is logged and left out.
    static void write_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions &options);

    // Adds (description, text) pairs for the items' trimmed, non-empty texts; with join one pair
    // whose value joins the texts with U+0000.
    static void collectUserTextPairs(TextPairs &pairs, const QString &description, const QList<TagItem *> &items,
                                     bool join);
    // Adds a person with the role for every item's trimmed, non-empty text.
    static void collectInvolvedPeople(QList<Person> &people, const QString &role, const QList<TagItem *> &items);

private:
    Id3v2TagWriter(IoStream *target, const AudioTag *tag, const AudioTaggingOptions &options);
    ~Id3v2TagWriter();

    void writeGroup_E(TagItemType type, const QList<TagItem *> &items);
    // Runs the writing of one item, so that an item that fails leaves the others of its group.
    template <typename Write>
    void guarded(Write write);
    void writeArtists_E(const QList<TagItem *> &items);
    void writeCopyrights_E(const QList<TagItem *> &items);
    void writeReleaseDates_E(const QList<TagItem *> &items);
    void writeOriginalReleaseDates_E(const QList<TagItem *> &items);
    void writeNumbers_E(const QString &identifier, const QList<TagItem *> &numbers, TagItemType countType);
    void writePicture_E(const TagItem *item);
    void writeLocalizedText_E(const QString &identifier, const TagItem *item);
    void writeSynchronizedLyrics_E(const TagItem *item);
    void writeEventTiming_E(const TagItem *item);
    void writeEncapsulatedObject_E(const TagItem *item);
    void writeFileIdentifier_E(const TagItem *item);
    void writeRecordingMbid_E(const TagItem *item);
    void writePrivate_E(const TagItem *item);
    void writeRating_E(const TagItem *item);
    void writePlayCount_E(const TagItem *item);
    void writeLicense_E(const TagItem *item);
    void writePodcast_E(const QList<TagItem *> &items);
    void writeUserText_E(const TagItem *item);
    void writeVolumeAdjustment(const TagItem *item);
    void writeDeferredFrames();
    void writeHeaderAndBody_E();

    // Appends the three bytes of a language's ISO 639-2/T code, zero-filled.
    void appendLanguageCode(int language);

    IoStream *_target;
    const AudioTag *_tag;
    const Id3v2TagIoOptions &_options;
    bool _multipleArtistsInExtraFieldOnly;
    // The whole tag as it is built: room for the header, then the frames.
    QByteArray _bytes;
    TextPairs _userTexts;
    TextPairs _userLinks;
    QList<Person> _people;
};
