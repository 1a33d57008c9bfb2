#include "tagutil/AudioTag.h"

#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/StringUtil.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/IndexStringScope.h"
#include "tagutil/LocaleTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/tagio/ApeTagIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <bitset>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Whether item is another tag's item as a format that keeps one value per field stores it (RIFF
// INFO, AIFF text chunks): the same text, or the first of the values joined in the other's text.
bool isSingleValueCopyOf(const TagItem *item, const TagItem *other)
{
    if (item->type() != other->type() || !item->hasStringRepresentation() || !other->hasStringRepresentation())
        return false;
    const QString copy = item->toString(QString());
    const QString text = other->toString(QString());
    if (copy.isEmpty())
        return false;
    if (copy == text)
        return true;
    static const QRegularExpression separator(QStringLiteral("/|; "));
    const int end = text.indexOf(separator);
    return end > 0 && text.left(end).trimmed() == copy.trimmed();
}

// Whether a tag of type tagType may hold a text of the field itemType cut to the room the format
// gives it: the 30 bytes of an ID3v1 field, the 99,999 bytes of a Lyrics3 field, the 65,535 bytes of
// an AIFF comment. Only such a text is dropped as a cut-off copy of a longer one: the other formats
// keep every text whole, so a value of theirs that begins as another does is a value of its own
// (an orchestra beside the orchestra and its choir).
bool mayHoldCutTexts(AudioTagType tagType, TagItemType itemType)
{
    switch (tagType) {
    case AudioTagType::Id3v1:
    case AudioTagType::Lyrics3:
        return true;
    case AudioTagType::Aiff:
        return itemType == TagItemType::Comment;
    default:
        return false;
    }
}

// A set of item types, by their numbers: which types a tag holds, or holds more than once. Only
// items of one type can be equal, and most types occur once in a tag.
class TagItemTypeSet
{
public:
    void insert(TagItemType type)
    {
        if (const int number = static_cast<int>(type); number >= 0 && number < tagItemTypeCount)
            _types.set(std::size_t(number));
        else
            _outside = true;
    }
    // A type outside the table counts as held: the set then never rules out a comparison.
    bool contains(TagItemType type) const
    {
        const int number = static_cast<int>(type);
        return number >= 0 && number < tagItemTypeCount ? _types.test(std::size_t(number)) : _outside;
    }

private:
    std::bitset<tagItemTypeCount> _types;
    bool _outside = false;
};

// Positions (in a list of items) by a hash of theirs, in two blocks that grow by doubling:
// QMultiHash made a node for every position, which a tag of thousands of items paid on every load
// and save. Only asked whether any position of a hash answers a question, in no given order.
class PositionsByHash
{
public:
    // Room for count positions, taken at the first insertion (most tables get none): large blocks
    // cost most when they are new, and growing makes several.
    void reserve(int count) { _reserved = std::max(_reserved, count); }

    void insert(uint hash, int position)
    {
        if (_heads.empty()) {
            _entries.reserve(std::size_t(_reserved));
            while ((std::size_t(1) << (_bits + 1)) < std::size_t(_reserved) * 2)
                ++_bits;
        }
        if (_entries.size() * 2 >= _heads.size())
            rehash();
        int &head = _heads[bucketOf(hash)];
        _entries.push_back({hash, position, head});
        head = int(_entries.size()) - 1;
    }

    // Whether found returns true for a position of hash; asks each at most once.
    template <typename Found>
    bool any(uint hash, Found found) const
    {
        if (_heads.empty())
            return false;
        for (int e = _heads[bucketOf(hash)]; e >= 0; e = _entries[std::size_t(e)].next) {
            const Entry &entry = _entries[std::size_t(e)];
            if (entry.hash == hash && found(entry.position))
                return true;
        }
        return false;
    }

private:
    struct Entry
    {
        uint hash;
        int position;
        int next; // the entry of the same bucket added before, or -1
    };

    std::size_t bucketOf(uint hash) const
    {
        // Fibonacci hashing: the buckets take the high bits, which every bit of hash reaches.
        return std::size_t(quint32(hash * 2654435769u) >> (32 - _bits));
    }

    void rehash()
    {
        _bits = std::max(5, _bits + 1);
        _heads.assign(std::size_t(1) << _bits, -1);
        for (std::size_t e = 0; e < _entries.size(); ++e) {
            int &head = _heads[bucketOf(_entries[e].hash)];
            _entries[e].next = head;
            head = int(e);
        }
    }

    std::vector<int> _heads;
    std::vector<Entry> _entries;
    int _bits = 4;
    int _reserved = 0;
};

// The room a tag makes for items when it takes its first: a tag read from a file holds a dozen or
// two, and a list growing item by item would be copied several times on the way.
constexpr int initialItemCapacity = 16;

// The types that occur more than once in types.
template <typename Types>
TagItemTypeSet repeatedTypes(const Types &types)
{
    TagItemTypeSet seen;
    TagItemTypeSet repeated;
    for (const TagItemType type : types) {
        if (seen.contains(type))
            repeated.insert(type);
        seen.insert(type);
    }
    return repeated;
}

// Where the texts that a text item may be a cut-off copy of are found. StringTagItem::isTruncationOf
// holds only between texts that share one of three keys: the first 20 characters of their index
// strings (equal index strings, or an original that goes on from a copy's index of 20 characters
// or more), the first 27 characters of the texts (a fixed field of 27 to 30 characters), or their
// digits without leading zeros (7 against 007). Each text is compared with the items of its keys
// only: comparing every text of a type with every other made a tag of a few hundred texts take
// most of a load. A key is kept as its hash; a collision only adds a comparison.
class TruncationCandidates
{
public:
    // The key parts of a text, its index string as StringTagItem::isTruncationOf makes it.
    struct Keys
    {
        uint index = 0;
        uint digits = 0;
        uint field = 0;
        bool hasField = false;
    };

    // The keys of text, its index string hashed as it is made: a file of a few hundred long texts
    // made an index string for each on every load, where most meet no other text.
    static Keys keysOf(const QString &text)
    {
        constexpr int indexPrefix = 20;
        constexpr int fieldPrefix = 27;
        // FNV-1a over the index string's units: its first indexPrefix, and all after its leading
        // zeros.
        constexpr uint basis = 2166136261u;
        constexpr uint prime = 16777619u;
        uint index = basis;
        uint digits = basis;
        int length = 0;
        bool leadingZeros = true;
        StringUtil::forEachIndexUnit(text, [&](ushort unit) {
            if (length++ < indexPrefix)
                index = (index ^ unit) * prime;
            if (leadingZeros && unit == '0')
                return;
            leadingZeros = false;
            digits = (digits ^ unit) * prime;
        });
        Keys keys;
        keys.index = index;
        keys.digits = digits;
        keys.hasField = text.size() >= fieldPrefix;
        if (keys.hasField)
            keys.field = qHash(QStringView(text).left(fieldPrefix));
        return keys;
    }

    explicit TruncationCandidates(int count) { _byKey.reserve(count * 3); }

    void insert(int position, const Keys &keys)
    {
        _byKey.insert(keyOf(keys.index, Kind::Index), position);
        _byKey.insert(keyOf(keys.digits, Kind::Digits), position);
        if (keys.hasField)
            _byKey.insert(keyOf(keys.field, Kind::Field), position);
    }

    // Calls found with each candidate position of a text of size characters until it returns true;
    // returns whether one did.
    template <typename Found>
    bool find(const Keys &keys, int size, Found found) const
    {
        constexpr int longestField = 30;
        return _byKey.any(keyOf(keys.index, Kind::Index), found) || _byKey.any(keyOf(keys.digits, Kind::Digits), found)
               || (keys.hasField && size <= longestField && _byKey.any(keyOf(keys.field, Kind::Field), found));
    }

private:
    enum class Kind : uint { Index = 1, Digits = 2, Field = 3 };

    // The three kinds share one table: a key of one kind that meets one of another only adds a
    // comparison.
    static uint keyOf(uint key, Kind kind) { return key ^ (uint(kind) * 0x9e3779b9u); }

    PositionsByHash _byKey;
};

} // namespace

AudioTag::AudioTag(QObject *parent) : QObject(parent)
{
    // A tag gains and loses items by the dozen on every load and save, and nothing watches that.
    ThreadUtil::setReceivesChildEvents(this, false);
}

void AudioTag::setInfo(TagInfo *info)
{
    if (info == _info)
        return;
    TagInfo *old = _info;
    _info = info;
    if (info) {
        if (children().isEmpty())
            reserveChildren(initialItemCapacity + 1);
        ThreadUtil::setParentOfOwn(info, this);
    }
    if (old)
        ThreadUtil::deleteNow(old);
}

AudioTagType AudioTag::tagType() const
{
    return _info ? _info->tagType() : AudioTagType::Unknown;
}

AudioTag *AudioTag::clone(QObject *parent) const
{
    auto *copy = new AudioTag(parent);
    if (_info)
        copy->setInfo(_info->clone(nullptr));
    copy->copyTagItemsFrom(this);
    return copy;
}

// ----- Reading ------------------------------------------------------------------------------------

int AudioTag::position(TagItemType type, int index) const
{
    if (index < 0)
        return -1;
    for (int i = 0; i < _items.size(); ++i)
        if (_items.at(i)->type() == type && index-- == 0)
            return i;
    return -1;
}

QList<TagItem *> AudioTag::tagItems(TagItemType type) const
{
    // Gathered first: the list is then allocated once, at its size.
    QVarLengthArray<TagItem *, 16> found;
    for (TagItem *item : _items)
        if (item->type() == type)
            found.append(item);
    return QList<TagItem *>(found.cbegin(), found.cend());
}

TagItem *AudioTag::tagItem(TagItemType type, int index) const
{
    const int i = position(type, index);
    return i < 0 ? nullptr : _items.at(i);
}

int AudioTag::tagItemCount(TagItemType type) const
{
    return int(std::count_if(_items.cbegin(), _items.cend(), [type](const TagItem *item) {
        return item->type() == type;
    }));
}

bool AudioTag::contains(TagItemType type) const
{
    return position(type, 0) >= 0;
}

QString AudioTag::tagString(TagItemType type, int index, const QString &format) const
{
    const TagItem *item = tagItem(type, index);
    return item ? item->toString(format) : QString();
}

QStringList AudioTag::tagStrings(TagItemType type, const QString &format) const
{
    QStringList texts;
    for (const TagItem *item : _items)
        if (item->type() == type)
            texts.append(item->toString(format));
    return texts;
}

QVariant AudioTag::tagValue(TagItemType type, int index) const
{
    const TagItem *item = tagItem(type, index);
    return item ? item->value() : QVariant();
}

QList<QVariant> AudioTag::tagValues(TagItemType type) const
{
    QList<QVariant> values;
    for (const TagItem *item : _items)
        if (item->type() == type)
            values.append(item->value());
    return values;
}

QMap<TagItemType, QList<TagItem *>> AudioTag::tagItemGroups() const
{
    // The positions sorted by type, tag order kept within a type: each group is then made whole and
    // goes in at the map's end, where a lookup per item would search the map and grow the group.
    QVarLengthArray<std::pair<TagItemType, int>, 64> order;
    for (int i = 0; i < _items.size(); ++i)
        order.append({_items.at(i)->type(), i});
    std::sort(order.begin(), order.end());
    QMap<TagItemType, QList<TagItem *>> groups;
    for (int first = 0; first < order.size();) {
        int end = first + 1;
        while (end < order.size() && order[end].first == order[first].first)
            ++end;
        QList<TagItem *> group;
        group.reserve(end - first);
        for (int i = first; i < end; ++i)
            group.append(_items.at(order[i].second));
        groups.insert(groups.constEnd(), order[first].first, group);
        first = end;
    }
    return groups;
}

QList<ArtworkTagType> AudioTag::artworkTypes() const
{
    QList<ArtworkTagType> types;
    for (const TagItem *item : _items) {
        if (item->type() != TagItemType::Artwork)
            continue;
        const ArtworkTagType type = static_cast<const ArtworkTagItem *>(item)->artworkType();
        if (!types.contains(type))
            types.append(type);
    }
    return types;
}

QList<ArtworkTagItem *> AudioTag::artworkTagItems(ArtworkTagType type) const
{
    QList<ArtworkTagItem *> covers;
    for (TagItem *item : _items) {
        if (item->type() != TagItemType::Artwork)
            continue;
        auto *cover = static_cast<ArtworkTagItem *>(item);
        if (cover->artworkType() == type)
            covers.append(cover);
    }
    return covers;
}

QStringList AudioTag::obtainNumberStrings(TagItemType numberType, TagItemType countType) const
{
    const QList<TagItem *> numbers = tagItems(numberType);
    const QList<TagItem *> counts = tagItems(countType);
    QStringList texts;
    for (int i = 0; i < numbers.size(); ++i) {
        const QString number = numbers.at(i)->toString(QString());
        texts.append(i < counts.size() ? number + QLatin1Char('/') + counts.at(i)->toString(QString()) : number);
    }
    return texts;
}

QList<TagItem *> AudioTag::singleArtistTagItems() const
{
    QList<TagItem *> artists = tagItems(TagItemType::Artist);
    if (reorderMultipleArtistTagItems(artists))
        artists.removeFirst();
    return artists;
}

// ----- Editing ------------------------------------------------------------------------------------

void AudioTag::reserveChildren(int count)
{
    // QObject has no call for it; the list is the object's own, and reserving leaves its entries.
    const_cast<QObjectList &>(children()).reserve(count);
}

void AudioTag::take(TagItem *item)
{
    // A tag is edited by one thread at a time.
    ThreadUtil::setParentOfOwn(item, this);
}

template <typename Predicate>
void AudioTag::removeWhere(Predicate drop)
{
    // The list is rebuilt once and the dropped items go together: taken out one by one, each
    // would move the list and search the tag's children, which a tag of a million items makes
    // quadratic.
    const int size = _items.size();
    QVarLengthArray<bool, 64> drops(size);
    int count = 0;
    for (int i = 0; i < size; ++i) {
        drops[i] = drop(_items.at(i));
        count += drops[i] ? 1 : 0;
    }
    if (count == 0)
        return;
    dropItems(drops.constData(), count);
}

void AudioTag::dropItems(const bool *drops, int count)
{
    QList<TagItem *> kept;
    kept.reserve(_items.size() - count);
    QVector<QObject *> dropped;
    dropped.reserve(count);
    // From the last to the first, as a walk from the end takes them.
    for (int i = _items.size() - 1; i >= 0; --i) {
        if (drops[i])
            dropped.append(_items.at(i));
    }
    for (int i = 0; i < _items.size(); ++i) {
        if (!drops[i])
            kept.append(_items.at(i));
    }
    _items = kept;
    ThreadUtil::deleteOwnChildren(this, dropped);
}

TagItem *AudioTag::createItem(TagItemType type, const QVariant &value, QObject *owner)
{
    std::unique_ptr<TagItem> item(TagItem::create(type, owner));
    if (item && !item->setValue(value))
        return nullptr;
    return item.release();
}

void AudioTag::appendTagItem(TagItem *item)
{
    if (!item)
        return;
    if (_items.isEmpty()) {
        _items.reserve(initialItemCapacity);
        reserveChildren(initialItemCapacity + 1);
    }
    take(item);
    _items.append(item);
}

int AudioTag::appendCounted(TagItem *item)
{
    const int count = tagItemCount(item->type());
    appendTagItem(item);
    return count;
}

int AudioTag::insertTagItem(TagItem *item, int index)
{
    if (!item)
        return -1;
    const int i = position(item->type(), index);
    if (i < 0)
        return appendCounted(item);
    take(item);
    _items.insert(i, item);
    return index;
}

int AudioTag::setTagItem(TagItem *item, int index)
{
    if (!item)
        return -1;
    const int i = position(item->type(), index);
    if (i < 0)
        return appendCounted(item);
    TagItem *old = _items.at(i);
    if (old == item)
        return index;
    take(item);
    _items[i] = item;
    ThreadUtil::deleteOwn(old);
    return index;
}

int AudioTag::setTagValue(TagItemType type, const QVariant &value, int index)
{
    // The new item has no owner until the tag takes it, which nothing in between can prevent.
    TagItem *item = createItem(type, value, nullptr);
    return item ? setTagItem(item, index) : -1;
}

void AudioTag::setTagItems(TagItemType type, const QList<TagItem *> &items)
{
    for (int i = _items.size() - 1; i >= 0; --i) {
        if (_items.at(i)->type() != type)
            continue;
        TagItem *item = _items.takeAt(i);
        if (!items.contains(item))
            ThreadUtil::deleteOwn(item);
    }
    for (TagItem *item : items)
        appendTagItem(item);
}

bool AudioTag::setTagValues(TagItemType type, const QList<QVariant> &values, bool skip)
{
    ScopeOwner owner;
    QList<TagItem *> accepted;
    for (const QVariant &value : values) {
        TagItem *item = createItem(type, value, &owner);
        if (item)
            accepted.append(item);
        else if (!skip)
            return false;
    }
    setTagItems(type, accepted);
    return accepted.size() == values.size();
}

bool AudioTag::removeTagItem(TagItemType type, int index)
{
    const int i = position(type, index);
    if (i < 0)
        return false;
    ThreadUtil::deleteOwn(_items.takeAt(i));
    return true;
}

void AudioTag::removeTagItems(TagItemType type)
{
    removeWhere([type](const TagItem *item) { return item->type() == type; });
}

void AudioTag::removeEmptyTagItems()
{
    removeWhere([](const TagItem *item) { return item->isEmpty(); });
}

bool AudioTag::trimStringTagItems()
{
    const auto isIdentifier = [](TagItemType type) {
        switch (type) {
        case TagItemType::AlbumArtistMbid:
        case TagItemType::AlbumMbid:
        case TagItemType::ArtistMbid:
        case TagItemType::OriginalAlbumMbid:
        case TagItemType::OriginalArtistMbid:
        case TagItemType::RecordingMbid:
        case TagItemType::ReleaseGroupMbid:
        case TagItemType::TrackMbid:
        case TagItemType::WorkMbid:
            return true;
        default:
            return false;
        }
    };
    bool changed = false;
    for (TagItem *item : qAsConst(_items)) {
        if (item->dataType() != TagItemDataType::String)
            continue;
        auto *stringItem = static_cast<StringTagItem *>(item);
        const QString &original = stringItem->text();
        QString text = original.trimmed();
        if (isIdentifier(item->type())) {
            if (text.startsWith(QLatin1Char('{')))
                text.remove(0, 1);
            if (text.endsWith(QLatin1Char('}')))
                text.chop(1);
        }
        // Both steps only take characters away: a text of the same length is the same text.
        if (text.size() != original.size()) {
            stringItem->setText(text);
            changed = true;
        }
    }
    return changed;
}

void AudioTag::clear()
{
    removeWhere([](const TagItem *) { return true; });
}

void AudioTag::copyTagItemsFrom(const AudioTag *other)
{
    if (!other)
        return;
    for (const TagItem *item : other->_items)
        appendTagItem(item->clone(nullptr));
}

void AudioTag::copyTagItemsFrom(const AudioTag *other, TagItemType type)
{
    if (!other)
        return;
    for (const TagItem *item : other->_items)
        if (item->type() == type)
            appendTagItem(item->clone(nullptr));
}

void AudioTag::takeTagItemsFrom(AudioTag *other)
{
    if (!other || other == this)
        return;
    const QList<TagItem *> items = other->_items;
    other->_items.clear();
    for (TagItem *item : items)
        appendTagItem(item);
}

// A lone number after the separator ("/12") is a count whose number is unknown, not a number.
void AudioTag::appendNumberString(const QString &text, TagItemType numberType, TagItemType countType)
{
    int separator = text.indexOf(QLatin1Char('/'));
    if (separator < 0)
        separator = text.indexOf(QLatin1Char('\\'));
    bool hasNumber = false;
    bool hasCount = false;
    int number = 0;
    int count = 0;
    if (separator < 0) {
        number = text.toInt(&hasNumber);
    } else {
        bool firstOk = false;
        bool secondOk = false;
        const int first = text.leftRef(separator).trimmed().toInt(&firstOk);
        const int second = text.midRef(separator + 1).trimmed().toInt(&secondOk);
        if (firstOk && secondOk) {
            hasNumber = hasCount = true;
            number = std::min(first, second);
            count = std::max(first, second);
        } else if (firstOk) {
            hasNumber = true;
            number = first;
        } else if (secondOk) {
            hasCount = true;
            count = second;
        }
    }
    // Each new item goes into the tag as soon as it exists: it needs no other owner.
    if (hasNumber) {
        if (TagItem *item = createItem(numberType, QVariant(number), nullptr))
            appendTagItem(item);
    }
    if (hasCount) {
        if (TagItem *item = createItem(countType, QVariant(count), nullptr))
            appendTagItem(item);
    }
}

// ----- Combination and comparison -----------------------------------------------------------------

AudioTag *AudioTag::combineTags(const QList<const AudioTag *> &tags, QObject *parent)
{
    QVarLengthArray<const AudioTag *, 8> remaining;
    int itemCount = 0;
    for (const AudioTag *tag : tags) {
        if (tag) {
            remaining.append(tag);
            itemCount += tag->_items.size();
        }
    }
    // Owned here until it is handed over: a scratch parent object would cost more than the tag.
    std::unique_ptr<AudioTag> combined(new AudioTag);
    // Room for the TagInfo, every item that can stay, and two more that an edit (a changed title
    // goes in before the old one goes) or the folder's covers add.
    combined->reserveChildren(std::max(itemCount + 3, initialItemCapacity + 1));
    auto *info = new TagInfo();
    info->setTagType(int(AudioTagType::All));
    combined->setInfo(info);
    // Each priority is taken once: a second tag of a type follows the others in list order.
    static constexpr AudioTagType priorities[] = {AudioTagType::VorbisComment, AudioTagType::Id3v2,
                                                  AudioTagType::Ape, AudioTagType::Lyrics3, AudioTagType::Id3v1};
    const AudioTagType *nextPriority = std::begin(priorities);
    // The items to take, the tag type each came from and its type, by list position: limited
    // formats leave copies that only they can recognise. The originals are compared, and only the
    // items that stay are copied.
    QVarLengthArray<const TagItem *, 64> items;
    QVarLengthArray<AudioTagType, 64> from;
    // The tag each came from, by the order in which the tags were taken: the values of one tag are
    // never copies of each other.
    QVarLengthArray<int, 64> source;
    QVarLengthArray<TagItemType, 64> types;
    items.reserve(itemCount);
    int takenCount = 0;
    TagItemTypeSet takenTypes;
    // The items taken by their equality hashes, filled for a type once it comes a second time:
    // each item is then compared only with the taken items of its hash.
    TagItemTypeSet hashedTypes;
    PositionsByHash takenByHash;
    takenByHash.reserve(itemCount);
    while (!remaining.isEmpty()) {
        const AudioTag *taken = nullptr;
        while (!taken && nextPriority != std::end(priorities)) {
            const AudioTagType priority = *nextPriority++;
            for (int i = 0; i < remaining.size(); ++i) {
                if (remaining[i]->tagType() == priority) {
                    taken = remaining[i];
                    remaining.remove(i);
                    break;
                }
            }
        }
        if (!taken) {
            taken = remaining.front();
            remaining.remove(0);
        }
        // An item equal to one taken before is not taken: it would go again as a duplicate
        // (the first of equal items stays, as removeDuplicateTagItems keeps it).
        const AudioTagType takenType = taken->tagType();
        for (const TagItem *item : taken->_items) {
            const TagItemType type = item->type();
            bool duplicate = false;
            uint hash = 0;
            const bool hashed = takenTypes.contains(type);
            if (hashed) {
                if (!hashedTypes.contains(type)) {
                    for (int k = 0; k < items.size(); ++k) {
                        if (types[k] == type)
                            takenByHash.insert(items[k]->equalityHash(), k);
                    }
                    hashedTypes.insert(type);
                }
                hash = item->equalityHash();
                duplicate = takenByHash.any(
                    hash, [&](int k) { return types[k] == type && items[k]->isEqual(item); });
            }
            if (duplicate)
                continue;
            if (hashed)
                takenByHash.insert(hash, items.size());
            items.append(item);
            from.append(takenType);
            source.append(takenCount);
            types.append(type);
            takenTypes.insert(type);
        }
        ++takenCount;
        if (taken->info() && taken->info()->contains(TagInfo::SizeKey)) {
            const int size = taken->info()->size();
            info->setSize(info->contains(TagInfo::SizeKey) ? info->size() + size : size);
        }
    }

    // A full value wins over a cut-off copy of it (an ID3v1 title of 30 characters), whatever the
    // priority of the tags they came from. A text is such a copy only where its format cuts texts
    // and the full value is another tag's: the texts of one tag, and those of formats that keep
    // them whole, are the file's own however they begin. Another tag's equal text is a copy in every
    // format (a comment whose format holds no language). A date with fewer parts and a cover without
    // description are copies wherever they are: the forms in which a field with less room keeps a
    // value, also beside it in the same tag (an ASF file's year of the original release beside its
    // date). An ID3v1 text, an APE item, a RIFF INFO or AIFF text is also a copy when it is another
    // tag's value as that format's writers store it.
    const int count = items.size();
    QVarLengthArray<bool, 64> isText(count);
    for (int i = 0; i < count; ++i)
        isText[i] = items[i]->dataType() == TagItemDataType::String;
    const auto hasCopyRule = [&from](int a) {
        return from[a] == AudioTagType::Id3v1 || from[a] == AudioTagType::Ape || from[a] == AudioTagType::Riff
               || from[a] == AudioTagType::Aiff;
    };
    const auto isCopy = [&](int a, int b) {
        if (isText[a] && source[a] == source[b])
            return false;
        if (items[a]->isTruncationOf(items[b])
            && (!isText[a] || mayHoldCutTexts(from[a], types[a])
                || items[a]->toString(QString()) == items[b]->toString(QString())))
            return true;
        if (from[a] == from[b])
            return false;
        if (from[a] == AudioTagType::Id3v1)
            return Id3v1TagIo::isCopyOf(items[a], items[b]);
        if (from[a] == AudioTagType::Ape)
            return ApeTagIo::isCopyOf(items[a], items[b]);
        if (from[a] == AudioTagType::Riff || from[a] == AudioTagType::Aiff)
            return isSingleValueCopyOf(items[a], items[b]);
        return false;
    };
    const TagItemTypeSet repeated = repeatedTypes(types);
    // Every text of a repeated type meets the others that share a key with it: each index string
    // is made once.
    const IndexStringScope indexStrings;
    // A text item of a format without copy rules of its own is looked up by its keys; the others
    // (covers, dates, the copies of limited formats) meet every item as before.
    QVarLengthArray<bool, 64> indexed(count);
    QVarLengthArray<TruncationCandidates::Keys, 64> keys(count);
    TruncationCandidates candidates(count);
    for (int i = 0; i < count; ++i) {
        indexed[i] = false;
        if (!repeated.contains(types[i]))
            continue;
        const QString text = items[i]->toString(QString());
        keys[i] = TruncationCandidates::keysOf(text);
        candidates.insert(i, keys[i]);
        // A locale item compares its code with the others' names: it meets every item. The string
        // items are the items of the string data type, which a virtual call tells at less cost
        // than a search of the class tree.
        indexed[i] = !hasCopyRule(i) && isText[i] && !dynamic_cast<const LocaleTagItem *>(items[i]);
    }
    // From the last item to the first, each against those still there: of a chain of copies the
    // fullest stays.
    QVarLengthArray<bool, 64> removed(count);
    std::fill(removed.begin(), removed.end(), false);
    int removedCount = 0;
    for (int a = count - 1; a >= 0; --a) {
        // An APE copy of a user-defined text may come back as a field of another type.
        const bool anyType = from[a] == AudioTagType::Ape;
        if (!anyType && !repeated.contains(types[a]))
            continue;
        const auto copied = [&](int b) {
            return b != a && !removed[b] && (anyType || types[b] == types[a]) && isCopy(a, b);
        };
        bool copy = false;
        if (indexed[a]) {
            copy = candidates.find(keys[a], static_cast<const StringTagItem *>(items[a])->text().size(), copied);
        } else {
            for (int b = count - 1; b >= 0 && !copy; --b)
                copy = copied(b);
        }
        if (copy) {
            removed[a] = true;
            ++removedCount;
        }
    }
    if (removedCount > 0) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (removed[i])
                continue;
            items[kept] = items[i];
            from[kept] = from[i];
            types[kept] = types[i];
            ++kept;
        }
        items.resize(kept);
        from.resize(kept);
        types.resize(kept);
    }

    // Each copy is made with the tag as its parent: it needs no second parenting.
    QList<TagItem *> &copies = combined->_items;
    copies.reserve(items.size() + 2);
    for (const TagItem *item : qAsConst(items))
        copies.append(item->clone(combined.get()));

    combined->reorderMultipleArtistTagItems();
    ThreadUtil::setParentOfOwn(combined.get(), parent);
    return combined.release();
}

void AudioTag::removeDuplicateTagItems()
{
    // Items of different types are never equal, and equal items have equal hashes: each item of a
    // type that occurs more than once is compared only with the kept items of its hash, so that a
    // tag of a million items takes time linear in their number.
    const int size = _items.size();
    QVarLengthArray<TagItemType, 64> types;
    for (const TagItem *item : qAsConst(_items))
        types.append(item->type());
    const TagItemTypeSet repeated = repeatedTypes(types);
    PositionsByHash kept;
    kept.reserve(size);
    QVarLengthArray<bool, 64> drops(size);
    int count = 0;
    for (int i = 0; i < size; ++i) {
        drops[i] = false;
        if (!repeated.contains(types[i]))
            continue;
        const TagItem *item = _items.at(i);
        const uint hash = item->equalityHash();
        // The earlier item is asked, as the first of equal items stays.
        drops[i] = kept.any(hash, [&](int k) { return _items.at(k)->isEqual(item); });
        if (drops[i])
            ++count;
        else
            kept.insert(hash, i);
    }
    if (count > 0)
        dropItems(drops.constData(), count);
}

AudioTag *AudioTag::withoutLinksToNoImage(const QString &audioPath, const QString &identifier, QObject *parent) const
{
    QVector<int> leftOut; // per-type indexes of the covers
    int index = 0;
    for (const TagItem *item : _items) {
        if (item->type() != TagItemType::Artwork)
            continue;
        const auto *cover = static_cast<const ArtworkTagItem *>(item);
        if (cover->linksToNoImage(audioPath)) {
            leftOut.append(index);
            const QString path = ArtworkTagItem::imageFilePath(audioPath, cover->link());
            Logger::warning(0x64b5d842_msg, {QDir::toNativeSeparators(path), identifier});
        }
        ++index;
    }
    if (leftOut.isEmpty())
        return nullptr;
    AudioTag *copy = clone(parent);
    for (int i = leftOut.size() - 1; i >= 0; --i)
        copy->removeTagItem(TagItemType::Artwork, leftOut.at(i));
    return copy;
}

bool AudioTag::reorderMultipleArtistTagItems(QList<TagItem *> &items)
{
    if (items.size() < 2)
        return false;
    for (int c = 0; c < items.size(); ++c) {
        const QString text = items.at(c)->toString(QString());
        QList<std::pair<int, int>> found; // (position in the candidate's text, list position)
        bool all = true;
        for (int o = 0; o < items.size() && all; ++o) {
            if (o == c)
                continue;
            const int at = text.indexOf(items.at(o)->toString(QString()).trimmed(), 0, Qt::CaseSensitive);
            if (at < 0)
                all = false;
            else
                found.append({at, o});
        }
        if (!all)
            continue;
        std::sort(found.begin(), found.end());
        QList<TagItem *> reordered = {items.at(c)};
        for (const auto &entry : qAsConst(found))
            reordered.append(items.at(entry.second));
        items = reordered;
        return true;
    }
    return false;
}

void AudioTag::reorderMultipleArtistTagItems()
{
    // Most tags have one artist or none, which leaves nothing to reorder.
    if (position(TagItemType::Artist, 1) < 0)
        return;
    QList<TagItem *> artists = tagItems(TagItemType::Artist);
    if (reorderMultipleArtistTagItems(artists))
        setTagItems(TagItemType::Artist, artists);
}

QSet<TagItemType> AudioTag::differentTagItemTypes(const AudioTag *a, const AudioTag *b)
{
    const QMap<TagItemType, QList<TagItem *>> groupsA = a ? a->tagItemGroups() : QMap<TagItemType, QList<TagItem *>>();
    const QMap<TagItemType, QList<TagItem *>> groupsB = b ? b->tagItemGroups() : QMap<TagItemType, QList<TagItem *>>();
    QSet<TagItemType> types;
    for (auto it = groupsA.constBegin(); it != groupsA.constEnd(); ++it) {
        const auto other = groupsB.constFind(it.key());
        if (other == groupsB.constEnd())
            types.insert(it.key());
        else if (!TagItem::areEqual(QList<const TagItem *>(it->cbegin(), it->cend()),
                                    QList<const TagItem *>(other->cbegin(), other->cend())))
            types.insert(it.key());
    }
    for (auto it = groupsB.constBegin(); it != groupsB.constEnd(); ++it)
        if (!groupsA.contains(it.key()))
            types.insert(it.key());
    return types;
}
