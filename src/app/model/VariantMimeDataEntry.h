#pragma once

#include "app/model/MimeDataEntry.h"
#include "app/model/ModelDataProvider.h"

// A leaf holding a raw value (text, number, date, image, ...) with the hint that tells how it is
// shown.
class VariantMimeDataEntry : public MimeDataEntry
{
    Q_OBJECT

public:
    VariantMimeDataEntry(const QVariant &value, ModelDataProvider::DisplayHint displayHint,
                         QObject *parent = nullptr);

    const QVariant &value() const { return _value; }
    ModelDataProvider::DisplayHint displayHint() const { return _displayHint; }

    QVariant dataHelper(const QString &format, int depth) const override;
    QStringList formatsHelper(int depth) const override;

private:
    QVariant rawValue() const;
    QVariant displayValue() const;

    QVariant _value;
    ModelDataProvider::DisplayHint _displayHint;
};
