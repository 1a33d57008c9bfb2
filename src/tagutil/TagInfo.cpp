#include "tagutil/TagInfo.h"

TagInfo::TagInfo(QObject *parent) : QObject(parent) {}

QVariant TagInfo::value(int key) const
{
    return _properties.value(key);
}

void TagInfo::setValue(int key, const QVariant &value)
{
    _properties.insert(key, value);
}

void TagInfo::setTagType(int type) { _properties.insert(TagTypeKey, QVariant(type)); }
void TagInfo::setData(const QByteArray &data) { _properties.insert(DataKey, QVariant(data)); }
void TagInfo::setOffset(qint64 offset) { _properties.insert(OffsetKey, QVariant(offset)); }
void TagInfo::setSize(int size) { _properties.insert(SizeKey, QVariant(size)); }
void TagInfo::setBodyOffset(qint64 offset) { _properties.insert(BodyOffsetKey, QVariant(offset)); }
void TagInfo::setBodySize(int size) { _properties.insert(BodySizeKey, QVariant(size)); }
void TagInfo::setPrepended(bool prepended) { _properties.insert(PrependedKey, QVariant(prepended)); }
void TagInfo::setVersion(int version) { _properties.insert(VersionKey, QVariant(version)); }
void TagInfo::setRevision(int revision) { _properties.insert(RevisionKey, QVariant(revision)); }
void TagInfo::setHasHeader(bool hasHeader) { _properties.insert(HasHeaderKey, QVariant(hasHeader)); }
void TagInfo::setHasExtendedHeader(bool hasExtendedHeader)
{
    _properties.insert(HasExtendedHeaderKey, QVariant(hasExtendedHeader));
}
void TagInfo::setHasFooter(bool hasFooter) { _properties.insert(HasFooterKey, QVariant(hasFooter)); }
void TagInfo::setUnsynchronised(bool unsynchronised)
{
    _properties.insert(UnsynchronisedKey, QVariant(unsynchronised));
}
void TagInfo::setCompressed(bool compressed) { _properties.insert(CompressedKey, QVariant(compressed)); }
void TagInfo::setExperimental(bool experimental)
{
    _properties.insert(ExperimentalKey, QVariant(experimental));
}

AudioTagType TagInfo::tagType() const
{
    return static_cast<AudioTagType>(intValue(TagTypeKey, static_cast<int>(AudioTagType::Unknown)));
}

QByteArray TagInfo::data() const
{
    return _properties.value(DataKey).toByteArray();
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
    copy->_properties = _properties;
    return copy;
}

void TagInfo::move(qint64 delta)
{
    setOffset(offset() + delta);
    setBodyOffset(bodyOffset() + delta);
}

int TagInfo::intValue(int key, int defaultValue) const
{
    const auto it = _properties.constFind(key);
    return it == _properties.constEnd() ? defaultValue : it->toInt();
}

qint64 TagInfo::longValue(int key, qint64 defaultValue) const
{
    const auto it = _properties.constFind(key);
    return it == _properties.constEnd() ? defaultValue : it->toLongLong();
}

bool TagInfo::boolValue(int key) const
{
    const auto it = _properties.constFind(key);
    return it != _properties.constEnd() && it->toBool();
}
