#pragma once

#include "tagutil/UnknownStringTagItem.h"

// An ASF Unicode string attribute that maps to no tag item type, with the language index and stream
// number of its attribute record.
class UnknownAsfStringTagItem final : public UnknownStringTagItem
{
public:
    explicit UnknownAsfStringTagItem(QObject *parent = nullptr);
    UnknownAsfStringTagItem(const QString &key, const QString &text, int languageIndex, int streamNumber,
                            QObject *parent = nullptr);

    int languageIndex() const { return _languageIndex; }
    void setLanguageIndex(int languageIndex) { _languageIndex = languageIndex; }
    int streamNumber() const { return _streamNumber; }
    void setStreamNumber(int streamNumber) { _streamNumber = streamNumber; }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::UnknownAsfString; }

private:
    int _languageIndex = 0;
    int _streamNumber = 0;
};
