#pragma once

#include "tagutil/UnknownStringTagItem.h"

// An MP4 text atom that maps to no tag item type; for a freeform atom its mean and name are kept too.
class UnknownMp4StringTagItem final : public UnknownStringTagItem
{
public:
    explicit UnknownMp4StringTagItem(QObject *parent = nullptr);
    UnknownMp4StringTagItem(const QString &key, const QString &text, const QString &mean, const QString &name,
                            QObject *parent = nullptr);

    const QString &mean() const { return _mean; }
    void setMean(const QString &mean) { _mean = mean; }
    const QString &name() const { return _name; }
    void setName(const QString &name) { _name = name; }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::UnknownMp4String; }

private:
    QString _mean;
    QString _name;
};
