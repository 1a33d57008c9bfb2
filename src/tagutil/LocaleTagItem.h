#pragma once

#include "tagutil/StringTagItem.h"

// A string item that holds a value of one of QLocale's enumerations (language, country or script)
// and keeps the standard code of that value as its text, so that every format can store the code
// while editors show the name. Value and text are always set together.
class LocaleTagItem : public StringTagItem
{
public:
    // Same type, the same text and the same enumeration value.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // The name of the value in the interface language for the empty format, the code of a code
    // format, else empty.
    QString toString(const QString &format) const override;
    // Takes a value of the item's enumeration, or a code of any kind that the locale tables know; an
    // empty text clears the item. An unknown code, or a value without a code of the stored kind, is
    // rejected rather than stored as an empty field.
    bool setValue(const QVariant &value) override;

protected:
    LocaleTagItem(int localeValue, const QString &code, QObject *parent);

    int localeValue() const { return _localeValue; }
    void copyValueFrom(const LocaleTagItem &other);

    // The name of an enumeration value in the interface language (LocaleUtil).
    virtual QString displayName(int localeValue) const = 0;
    // The code of a value in the code standard that format names; empty for any other format.
    virtual QString code(int localeValue, const QString &format) const = 0;
    // The code standard of the stored text.
    virtual QString storedCodeFormat() const = 0;
    // The value of a code of any kind; 0 (any) when the code is unknown.
    virtual int valueOfCode(const QString &code) const = 0;
    // The meta type of the item's enumeration.
    virtual int enumerationMetaType() const = 0;

private:
    int _localeValue = 0;
};
