/*
 * Stores the facts about one located tag under integer keys. Keys 0 to 14 live in fixed slots,
 * whose kind says whether the value is in the number array, the byte members or the variant map;
 * other keys go straight to the map. Readers look at the kind first, so a number left behind under
 * another kind does no harm. The typed setters and getters and the generic QVariant access work on
 * the same slots, so a value written one way can be read the other way.
 */
#include "tagutil/TagInfo.h"

#include <algorithm>
#include <iterator>

TagInfo::TagInfo(QObject *parent) : QObject(parent) {}

QVariant TagInfo::value(int key) const
{
    // Such a key has no kind: an unknown one answers an invalid QVariant from the map.
    if (!isSlotKey(key))
        return _variants.value(key);
    switch (_kinds[key]) {
    case Kind::Absent:
        return QVariant();
    case Kind::Int:
        return QVariant(int(_numbers[key]));
    case Kind::LongLong:
        return QVariant(_numbers[key]);
    case Kind::Bool:
        return QVariant(_numbers[key] != 0);
    case Kind::Bytes:
        return QVariant(data());
    case Kind::Variant:
        break;
    }
    return _variants.value(key);
}

void TagInfo::setValue(int key, const QVariant &value)
{
    if (!isSlotKey(key)) {
        _variants.insert(key, value);
        return;
    }
    // Clears the slot whatever its kind was, so that no old variant or bytes outlive the change of
    // kind.
    remove(key);
    switch (value.userType()) {
    case QMetaType::Int:
        setNumber(key, Kind::Int, value.toInt());
        break;
    case QMetaType::LongLong:
        setNumber(key, Kind::LongLong, value.toLongLong());
        break;
    case QMetaType::Bool:
        setNumber(key, Kind::Bool, value.toBool());
        break;
    default:
        // Bytes have a native place only under DataKey; a byte array under another slot key is
        // kept as a variant.
        if (key == DataKey && value.userType() == QMetaType::QByteArray) {
            _data = value.toByteArray();
            _dataParts.clear();
            _kinds[key] = Kind::Bytes;
        } else {
            // An invalid QVariant ends up here too: the key then counts as present although its
            // value is invalid.
            _variants.insert(key, value);
            _kinds[key] = Kind::Variant;
        }
        break;
    }
}

void TagInfo::remove(int key)
{
    if (!isSlotKey(key)) {
        _variants.remove(key);
        return;
    }
    if (_kinds[key] == Kind::Variant)
        _variants.remove(key);
    else if (_kinds[key] == Kind::Bytes) {
        // Lets go of the bytes at once, as they may be large.
        _data = QByteArray();
        _dataParts.clear();
    }
    _kinds[key] = Kind::Absent;
    _numbers[key] = 0;
}

bool TagInfo::contains(int key) const
{
    return isSlotKey(key) ? _kinds[key] != Kind::Absent : _variants.contains(key);
}

const QMap<int, QVariant> &TagInfo::properties() const
{
    // Rebuilt on each call, so a reference from an earlier call shows later changes only after the
    // next one. Variant slots come with the copied map; the loop adds the native ones, joining the
    // data parts if there are several.
    _properties = _variants;
    for (int key = 0; key < keyCount; ++key)
        if (_kinds[key] != Kind::Absent && _kinds[key] != Kind::Variant)
            _properties.insert(key, value(key));
    return _properties;
}

void TagInfo::setTagType(int type) { setNumber(TagTypeKey, Kind::Int, type); }

void TagInfo::setData(const QByteArray &data)
{
    if (_kinds[DataKey] == Kind::Variant)
        _variants.remove(DataKey);
    // At most one of the two byte members is filled: parts left here would win over the new data
    // in data().
    _data = data;
    _dataParts.clear();
    _kinds[DataKey] = Kind::Bytes;
}

void TagInfo::setDataParts(const QList<QByteArray> &parts)
{
    if (_kinds[DataKey] == Kind::Variant)
        _variants.remove(DataKey);
    _data = QByteArray();
    // An empty list still makes the key present, with empty data. A single part moves to _data, so
    // a filled list has at least two parts.
    _dataParts = parts;
    // One part is the data itself.
    if (_dataParts.size() == 1)
        _data = _dataParts.takeFirst();
    _kinds[DataKey] = Kind::Bytes;
}

void TagInfo::setOffset(qint64 offset) { setNumber(OffsetKey, Kind::LongLong, offset); }
void TagInfo::setSize(int size) { setNumber(SizeKey, Kind::Int, size); }
void TagInfo::setBodyOffset(qint64 offset) { setNumber(BodyOffsetKey, Kind::LongLong, offset); }
void TagInfo::setBodySize(int size) { setNumber(BodySizeKey, Kind::Int, size); }
void TagInfo::setPrepended(bool prepended) { setNumber(PrependedKey, Kind::Bool, prepended); }
void TagInfo::setVersion(int version) { setNumber(VersionKey, Kind::Int, version); }
void TagInfo::setRevision(int revision) { setNumber(RevisionKey, Kind::Int, revision); }
void TagInfo::setHasHeader(bool hasHeader) { setNumber(HasHeaderKey, Kind::Bool, hasHeader); }
void TagInfo::setHasExtendedHeader(bool hasExtendedHeader) { setNumber(HasExtendedHeaderKey, Kind::Bool, hasExtendedHeader); }
void TagInfo::setHasFooter(bool hasFooter) { setNumber(HasFooterKey, Kind::Bool, hasFooter); }
void TagInfo::setUnsynchronised(bool unsynchronised) { setNumber(UnsynchronisedKey, Kind::Bool, unsynchronised); }
void TagInfo::setCompressed(bool compressed) { setNumber(CompressedKey, Kind::Bool, compressed); }
void TagInfo::setExperimental(bool experimental) { setNumber(ExperimentalKey, Kind::Bool, experimental); }

AudioTagType TagInfo::tagType() const
{
    return static_cast<AudioTagType>(intValue(TagTypeKey, static_cast<int>(AudioTagType::Unknown)));
}

QByteArray TagInfo::data() const
{
    switch (_kinds[DataKey]) {
    case Kind::Absent:
        return QByteArray();
    case Kind::Bytes:
        // Joined afresh on each call and not kept; callers that can work part by part avoid the
        // copy with dataParts. Parts of 3 and 5 bytes reserve 8 and are appended in order.
        if (!_dataParts.isEmpty()) {
            QByteArray joined;
            int size = 0;
            for (const QByteArray &part : _dataParts)
                size += part.size();
            joined.reserve(size);
            for (const QByteArray &part : _dataParts)
                joined += part;
            return joined;
        }
        return _data;
    default:
        // No endless recursion: value() calls back into data() only for kind Bytes, which is
        // handled above.
        return value(DataKey).toByteArray();
    }
}

QList<QByteArray> TagInfo::dataParts() const
{
    if (_kinds[DataKey] == Kind::Absent)
        return {};
    if (_kinds[DataKey] == Kind::Bytes && !_dataParts.isEmpty())
        return _dataParts;
    // Present but empty data gives one empty part, not an empty list.
    return {data()};
}

qint64 TagInfo::offset() const { return longValue(OffsetKey, -1); }
int TagInfo::size() const { return intValue(SizeKey, -1); }
qint64 TagInfo::bodyOffset() const { return longValue(BodyOffsetKey, -1); }
int TagInfo::bodySize() const { return intValue(BodySizeKey, -1); }
bool TagInfo::isPrepended() const { return boolValue(PrependedKey); }
int TagInfo::version() const { return intValue(VersionKey, -1); }
int TagInfo::revision() const { return intValue(RevisionKey, -1); }
bool TagInfo::hasHeader() const { return boolValue(HasHeaderKey); }
bool TagInfo::hasExtendedHeader() const { return boolValue(HasExtendedHeaderKey); }
bool TagInfo::hasFooter() const { return boolValue(HasFooterKey); }
bool TagInfo::isUnsynchronised() const { return boolValue(UnsynchronisedKey); }
bool TagInfo::isCompressed() const { return boolValue(CompressedKey); }
bool TagInfo::isExperimental() const { return boolValue(ExperimentalKey); }

TagInfo *TagInfo::clone(QObject *parent) const
{
    // _properties is not copied, since properties() rebuilds it anyway. The byte arrays are
    // implicitly shared, so a large cover is not duplicated.
    auto *copy = new TagInfo(parent);
    std::copy(std::begin(_numbers), std::end(_numbers), std::begin(copy->_numbers));
    std::copy(std::begin(_kinds), std::end(_kinds), std::begin(copy->_kinds));
    copy->_data = _data;
    copy->_dataParts = _dataParts;
    copy->_variants = _variants;
    return copy;
}

void TagInfo::move(qint64 delta)
{
    // Sizes stay as they are. With delta 128, offset 0 becomes 128 and body offset 10 becomes 138;
    // an absent body offset becomes 127.
    setOffset(offset() + delta);
    setBodyOffset(bodyOffset() + delta);
}

// Numbers of the setters' types answer directly; any other value converts as QVariant does.
int TagInfo::intValue(int key, int defaultValue) const
{
    switch (_kinds[key]) {
    case Kind::Absent:
        return defaultValue;
    case Kind::Int:
    case Kind::Bool:
        return int(_numbers[key]);
    // A LongLong set through setValue is converted here rather than cast. The default stands only
    // for an absent key: text that is no number gives 0, not the default.
    default:
        return value(key).toInt();
    }
}

qint64 TagInfo::longValue(int key, qint64 defaultValue) const
{
    switch (_kinds[key]) {
    case Kind::Absent:
        return defaultValue;
    // All three kinds are held as qint64, so none loses digits here.
    case Kind::Int:
    case Kind::LongLong:
    case Kind::Bool:
        return _numbers[key];
    default:
        return value(key).toLongLong();
    }
}

bool TagInfo::boolValue(int key) const
{
    switch (_kinds[key]) {
    case Kind::Absent:
        return false;
    case Kind::Int:
    case Kind::LongLong:
    case Kind::Bool:
        return _numbers[key] != 0;
    default:
        return value(key).toBool();
    }
}
