#pragma once

#include "tagutil/TagItem.h"

#include <QHashFunctions>

// The common part of the value classes that carry one value of type T: the value with its default,
// equality of the values, and the value as one QVariant. The value classes add how a value is taken
// and shown. Each instantiation is compiled once, in its value class's source file.
template <class T, TagItemDataType D>
class ValueTagItem : public TagItem
{
public:
    explicit ValueTagItem(QObject *parent = nullptr) : TagItem(parent) {}
    ValueTagItem(const T &value, QObject *parent = nullptr) : TagItem(parent), _value(value) {}

    // Same type and equal values.
    bool isEqual(const TagItem *other) const override
    {
        const auto *item = asSameType<ValueTagItem>(other);
        return item && item->_value == _value;
    }
    uint equalityHash() const override { return qHash(_value, qHash(type())); }
    bool hasStringRepresentation() const override { return true; }
    bool hasValue() const override { return true; }
    QVariant value() const override { return QVariant::fromValue(_value); }
    TagItemDataType dataType() const override { return D; }

protected:
    const T &storedValue() const { return _value; }
    void setStoredValue(const T &value) { _value = value; }
    void copyValueFrom(const ValueTagItem &other) { _value = other._value; }

private:
    T _value{};
};
