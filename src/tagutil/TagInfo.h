#pragma once

#include "tagutil/AudioTagType.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QVariant>

// Where a tag lies in its stream and how it is built: filled by the code that locates the tag,
// read by the code that moves, replaces or removes it in place. Every key is optional; the typed
// getters answer a default (zero, false, empty) for an absent key.
class TagInfo : public QObject
{
public:
    enum Key : int {
        TagTypeKey = 0,
        DataKey = 1,
        OffsetKey = 2,
        SizeKey = 3,
        BodyOffsetKey = 4,
        BodySizeKey = 5,
        PrependedKey = 6,
        VersionKey = 7,
        RevisionKey = 8,
        HasHeaderKey = 9,
        HasExtendedHeaderKey = 10,
        HasFooterKey = 11,
        UnsynchronisedKey = 12,
        CompressedKey = 13,
        ExperimentalKey = 14,
    };
    // The keys above, which every located tag sets a dozen of, have a slot of their own.
    static constexpr int keyCount = 15;

    explicit TagInfo(QObject *parent = nullptr);

    QVariant value(int key) const;
    void setValue(int key, const QVariant &value);
    // Takes the key out of the map: the value answers invalid again.
    void remove(int key);
    bool contains(int key) const;
    // Every key with its value, in key order.
    const QMap<int, QVariant> &properties() const;

    void setTagType(int type);
    void setData(const QByteArray &data);
    // The data as the parts joined, joined only when asked for: a container whose tag spans several
    // blocks (one a cover of megabytes) keeps their bytes without copying them into one array.
    void setDataParts(const QList<QByteArray> &parts);
    // The data as held: the parts given to setDataParts, or the data as one part (none when absent).
    QList<QByteArray> dataParts() const;
    void setOffset(qint64 offset);
    void setSize(int size);
    void setBodyOffset(qint64 offset);
    void setBodySize(int size);
    void setPrepended(bool prepended);
    void setVersion(int version);
    void setRevision(int revision);
    void setHasHeader(bool hasHeader);
    void setHasExtendedHeader(bool hasExtendedHeader);
    void setHasFooter(bool hasFooter);
    void setUnsynchronised(bool unsynchronised);
    void setCompressed(bool compressed);
    void setExperimental(bool experimental);

    AudioTagType tagType() const;
    QByteArray data() const;
    qint64 offset() const;
    int size() const;
    qint64 bodyOffset() const;
    int bodySize() const;
    bool isPrepended() const;
    int version() const;
    int revision() const;
    bool hasHeader() const;
    bool hasExtendedHeader() const;
    bool hasFooter() const;
    bool isUnsynchronised() const;
    bool isCompressed() const;
    bool isExperimental() const;

    TagInfo *clone(QObject *parent) const;

    // Shifts the tag by delta bytes, as when bytes are inserted or removed in front of it. Offset
    // and body offset are both present afterwards (an absent one counts as -1).
    void move(qint64 delta);

private:
    // How a slot holds its value: the setters' types natively, anything else set through setValue
    // as the variant it came in, so that value() answers the type that was stored.
    enum class Kind : quint8 { Absent, Int, LongLong, Bool, Bytes, Variant };

    static bool isSlotKey(int key) { return key >= 0 && key < keyCount; }
    void setNumber(int key, Kind kind, qint64 value)
    {
        if (_kinds[key] == Kind::Variant)
            _variants.remove(key);
        _kinds[key] = kind;
        _numbers[key] = value;
    }
    int intValue(int key, int defaultValue) const;
    qint64 longValue(int key, qint64 defaultValue) const;
    bool boolValue(int key) const;

    qint64 _numbers[keyCount] = {};
    Kind _kinds[keyCount] = {};
    QByteArray _data;                 // the DataKey slot when it holds bytes
    QList<QByteArray> _dataParts;     // or these, joined
    QMap<int, QVariant> _variants;    // slots of kind Variant, and the keys beyond the slots
    mutable QMap<int, QVariant> _properties; // made when asked for
};
