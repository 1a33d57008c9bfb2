#pragma once

#include "tagutil/UnknownDataTagItem.h"

// An ASF attribute that maps to no tag item type. The attribute record's value type, language index
// and stream number are kept for the writer, which chooses by them where the attribute goes.
class UnknownAsfDataTagItem final : public UnknownDataTagItem
{
public:
    explicit UnknownAsfDataTagItem(QObject *parent = nullptr);
    UnknownAsfDataTagItem(const QString &key, const QByteArray &data, int valueType, int languageIndex,
                          int streamNumber, QObject *parent = nullptr);

    int valueType() const { return _valueType; }
    void setValueType(int valueType) { _valueType = valueType; }
    int languageIndex() const { return _languageIndex; }
    void setLanguageIndex(int languageIndex) { _languageIndex = languageIndex; }
    int streamNumber() const { return _streamNumber; }
    void setStreamNumber(int streamNumber) { _streamNumber = streamNumber; }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::UnknownAsfData; }

private:
    int _valueType = 0;
    int _languageIndex = 0;
    int _streamNumber = 0;
};
