#include "tagutil/DiscTocTagItem.h"

DiscTocTagItem::DiscTocTagItem(QObject *parent) : TagItem(parent) {}

DiscTocTagItem::DiscTocTagItem(int firstTrack, int lastTrack, const QList<TrackEntry> &entries,
                               quint64 discIdentifier, QObject *parent)
    : TagItem(parent), _firstTrack(firstTrack), _lastTrack(lastTrack), _entries(entries),
      _discIdentifier(discIdentifier)
{
}

TagItem *DiscTocTagItem::clone(QObject *parent) const
{
    return new DiscTocTagItem(_firstTrack, _lastTrack, _entries, _discIdentifier, parent);
}

bool DiscTocTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<DiscTocTagItem>(other);
    if (!item || item->_entries.size() != _entries.size())
        return false;
    for (int i = 0; i < _entries.size(); ++i) {
        const TrackEntry &a = _entries.at(i);
        const TrackEntry &b = item->_entries.at(i);
        if (a.address != b.address || a.trackNumber != b.trackNumber || a.audio != b.audio)
            return false;
    }
    return true;
}

bool DiscTocTagItem::isEmpty() const
{
    return _entries.isEmpty();
}
