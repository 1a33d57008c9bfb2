#pragma once

#include "tagutil/TagItem.h"

#include <QList>

// The table of contents of the audio CD a file was ripped from: first and last track number and one
// entry per track plus the lead-out. An item is built whole and not changed afterwards; it has no
// text form and no QVariant value. The binary and text forms of the tag formats come with their
// readers and writers.
class DiscTocTagItem final : public TagItem
{
public:
    // One track or the lead-out, with the fields of a CD table of contents descriptor.
    struct TrackEntry
    {
        bool operator==(const TrackEntry &other) const
        {
            return address == other.address && trackNumber == other.trackNumber
                   && channelCount == other.channelCount && audio == other.audio
                   && copyPermitted == other.copyPermitted && preEmphasis == other.preEmphasis
                   && adr == other.adr && reserved1 == other.reserved1 && reserved2 == other.reserved2;
        }
        bool operator!=(const TrackEntry &other) const { return !(*this == other); }

        quint32 address = 0;
        // 170 marks the lead-out.
        int trackNumber = 0;
        int channelCount = 2;
        bool audio = true;
        bool copyPermitted = false;
        bool preEmphasis = false;
        int adr = 1;
        int reserved1 = 0;
        int reserved2 = 0;
    };

    static constexpr int leadOutTrackNumber = 170;

    explicit DiscTocTagItem(QObject *parent = nullptr);
    DiscTocTagItem(int firstTrack, int lastTrack, const QList<TrackEntry> &entries, quint64 discIdentifier,
                   QObject *parent = nullptr);

    int firstTrack() const { return _firstTrack; }
    int lastTrack() const { return _lastTrack; }
    const QList<TrackEntry> &entries() const { return _entries; }
    quint64 discIdentifier() const { return _discIdentifier; }

    // A copy of every field.
    TagItem *clone(QObject *parent) const override;
    // Same type and the same discs: the entries agree in address, track number and audio mark; the
    // other descriptor bits and the disc identifier do not count.
    bool isEqual(const TagItem *other) const override;
    // No entries.
    bool isEmpty() const override;
    TagItemType type() const override { return TagItemType::DiscToc; }

private:
    int _firstTrack = -1;
    int _lastTrack = -1;
    QList<TrackEntry> _entries;
    quint64 _discIdentifier = 0;
};
