#pragma once

#include "tagutil/TagItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The table of contents of the audio CD a file was ripped from: first and last track, one entry
// per track and the lead-out. Kept and copied as a whole; it has no text form and no QVariant
// value. Read from and written to the binary CD table of contents and three "+"-joined text
// layouts.
class DiscTocTagItem final : public TagItem
{
public:
    struct TrackEntry
    {
        quint32 address = 0;      // start address (of the lead-out for the lead-out)
        int trackNumber = 0;      // 170 (leadOutTrackNumber) marks the lead-out
        int channelCount = 2;     // 2, or 4 for four-channel audio
        bool audio = true;        // false for a data track
        bool copyPermitted = false;
        bool preEmphasis = false;
        int adr = 1;              // ADR nibble of the descriptor
        int reserved1 = 0;        // first descriptor byte, kept as read
        int reserved2 = 0;        // fourth descriptor byte, kept as read

        bool operator==(const TrackEntry &other) const;
        bool operator!=(const TrackEntry &other) const { return !(*this == other); }
    };

    enum StringFormat : int {
        // N, the address of every audio track, the end address of the audio tracks; hexadecimal.
        HexAudioTracks = 0,
        // N, the audio tracks, the data tracks at or after the end, the lead-out, then the data
        // tracks before the end each marked by "X"; hexadecimal.
        HexAllTracks = 1,
        // Disc identifier (hexadecimal), lead-out, entry count and addresses (decimal).
        DecimalWithDiscId = 2,
    };

    static constexpr int leadOutTrackNumber = 0xAA;

    explicit DiscTocTagItem(QObject *parent = nullptr);
    DiscTocTagItem(int firstTrack, int lastTrack, const QList<TrackEntry> &entries, quint64 discIdentifier,
                   QObject *parent = nullptr);

    int firstTrack() const { return _firstTrack; }
    int lastTrack() const { return _lastTrack; }
    const QList<TrackEntry> &entries() const { return _entries; }
    quint64 discIdentifier() const { return _discIdentifier; }

    // From the binary form, or from one of the text layouts stored in the bytes. Empty bytes give
    // an empty item. Logs a warning and throws an unlogged Exception (id 0) when neither reads.
    static DiscTocTagItem *fromBytes_E(const QByteArray &bytes, QObject *parent);
    // From any of the text layouts; an empty text gives an empty item. Logs a warning and throws
    // an unlogged Exception (id 0) on malformed text.
    static DiscTocTagItem *fromTocString_E(const QString &text, QObject *parent);

    // The bytes fromBytes_E read the table from (binary or text), empty for an item made otherwise:
    // formats that know several forms write the table back in the one it came in.
    const QByteArray &storedBytes() const { return _storedBytes; }
    // The binary form; empty for an empty item.
    QByteArray toBytes() const;
    // The text in the chosen layout; empty for an empty item or an unknown layout.
    QString toTocString(int format) const;

    // A copy of every field.
    TagItem *clone(QObject *parent) const override;
    // Same type and the same layout 1 text: the other descriptor bits, the track numbering and the
    // disc identifier do not count.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // No entries.
    bool isEmpty() const override;
    TagItemType type() const override { return TagItemType::DiscToc; }

private:
    static bool readBinary(const QByteArray &bytes, DiscTocTagItem &item);
    static bool readText(const QString &text, DiscTocTagItem &item);

    int _firstTrack = -1;
    int _lastTrack = -1;
    QList<TrackEntry> _entries;
    quint64 _discIdentifier = 0;
    QByteArray _storedBytes;
};
