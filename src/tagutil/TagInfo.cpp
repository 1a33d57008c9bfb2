#include "tagutil/TagInfo.h"

TagInfo::TagInfo(QObject *parent) : QObject(parent) {}

QVariant TagInfo::value(int key) const
{
    const QVariant *found = find(key);
    return found ? *found : QVariant();
}

void TagInfo::setValue(int key, const QVariant &value)
{
    if (isSlotKey(key))
        setSlot(key, value);
    else
        _otherKeys.insert(key, value);
}

void TagInfo::remove(int key)
{
    if (isSlotKey(key)) {
        _slots[key] = QVariant();
        _present &= ~(1u << key);
    } else {
        _otherKeys.remove(key);
    }
}

bool TagInfo::contains(int key) const
{
    return isSlotKey(key) ? (_present & (1u << key)) != 0 : _otherKeys.contains(key);
}

const QMap<int, QVariant> &TagInfo::properties() const
{
    _properties = _otherKeys;
    for (int key = 0; key < keyCount; ++key)
        if (_present & (1u << key))
            _properties.insert(key, _slots[key]);
    return _properties;
}

const QVariant *TagInfo::find(int key) const
{
    if (isSlotKey(key))
        return (_present & (1u << key)) ? &_slots[key] : nullptr;
    const auto it = _otherKeys.constFind(key);
    return it == _otherKeys.constEnd() ? nullptr : &it.value();
}

void TagInfo::setSlot(int key, const QVariant &value)
{
    _slots[key] = value;
    _present |= 1u << key;
}

void TagInfo::setTagType(int type) { setSlot(TagTypeKey, QVariant(type)); }
void TagInfo::setData(const QByteArray &data) { setSlot(DataKey, QVariant(data)); }
void TagInfo::setOffset(qint64 offset) { setSlot(OffsetKey, QVariant(offset)); }
void TagInfo::setSize(int size) { setSlot(SizeKey, QVariant(size)); }
void TagInfo::setBodyOffset(qint64 offset) { setSlot(BodyOffsetKey, QVariant(offset)); }
void TagInfo::setBodySize(int size) { setSlot(BodySizeKey, QVariant(size)); }
void TagInfo::setPrepended(bool prepended) { setSlot(PrependedKey, QVariant(prepended)); }
void TagInfo::setVersion(int version) { setSlot(VersionKey, QVariant(version)); }
void TagInfo::setRevision(int revision) { setSlot(RevisionKey, QVariant(revision)); }
void TagInfo::setHasHeader(bool hasHeader) { setSlot(HasHeaderKey, QVariant(hasHeader)); }
void TagInfo::setHasExtendedHeader(bool hasExtendedHeader) { setSlot(HasExtendedHeaderKey, QVariant(hasExtendedHeader)); }
void TagInfo::setHasFooter(bool hasFooter) { setSlot(HasFooterKey, QVariant(hasFooter)); }
void TagInfo::setUnsynchronised(bool unsynchronised) { setSlot(UnsynchronisedKey, QVariant(unsynchronised)); }
void TagInfo::setCompressed(bool compressed) { setSlot(CompressedKey, QVariant(compressed)); }
void TagInfo::setExperimental(bool experimental) { setSlot(ExperimentalKey, QVariant(experimental)); }

AudioTagType TagInfo::tagType() const
{
    return static_cast<AudioTagType>(intValue(TagTypeKey, static_cast<int>(AudioTagType::Unknown)));
}

QByteArray TagInfo::data() const
{
    const QVariant *found = find(DataKey);
    return found ? found->toByteArray() : QByteArray();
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
    auto *copy = new TagInfo(parent);
    for (int key = 0; key < keyCount; ++key)
        copy->_slots[key] = _slots[key];
    copy->_present = _present;
    copy->_otherKeys = _otherKeys;
    return copy;
}

void TagInfo::move(qint64 delta)
{
    setOffset(offset() + delta);
    setBodyOffset(bodyOffset() + delta);
}

int TagInfo::intValue(int key, int defaultValue) const
{
    const QVariant *found = find(key);
    return found ? found->toInt() : defaultValue;
}

qint64 TagInfo::longValue(int key, qint64 defaultValue) const
{
    const QVariant *found = find(key);
    return found ? found->toLongLong() : defaultValue;
}

bool TagInfo::boolValue(int key) const
{
    const QVariant *found = find(key);
    return found && found->toBool();
}
