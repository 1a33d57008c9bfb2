#pragma once

#include "app/model/ModelDataType.h"

#include <QString>
#include <QVariant>

// One rule that chooses which file of a duplicate set stays: the file with the lower value of a
// data type, the higher one, or the one closest to a preferred value. A library holds an ordered
// list of them, the first deciding first. A value type.
class DuplicateResolutionCondition
{
public:
    enum Type : qint32 {
        KeepLower = 0,
        KeepHigher = 1,
        KeepClosest = 2,
    };

    inline static const QString dataTypeSetting = QStringLiteral("dataType");
    inline static const QString typeSetting = QStringLiteral("type");
    inline static const QString preferredValueTypeSetting = QStringLiteral("preferredValueType");
    inline static const QString preferredValueSetting = QStringLiteral("preferredValue");

    // The stored type id of a preferred date. The meta-type id the process hands out to
    // PartialDateTime depends on the order of registration, so the settings use a fixed number.
    static constexpr int partialDateTimeTypeId = 1024;
    // The format of a preferred date in the settings.
    inline static const QString dateTimeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");

    ModelDataType dataType;
    qint32 type = KeepLower;
    // Only used by KeepClosest: a 64-bit integer, a double, a text or a PartialDateTime.
    QVariant preferredValue;

    bool operator==(const DuplicateResolutionCondition &other) const;
    bool operator!=(const DuplicateResolutionCondition &other) const { return !(*this == other); }

    static DuplicateResolutionCondition readFromSettings(const QString &key);
    static void writeToSettings(const DuplicateResolutionCondition &condition, const QString &key);

    // Which of two raw values this condition prefers: +1 the candidate, -1 the best so far, 0 when
    // it cannot tell. A missing (invalid) value always loses against a present one.
    int verdict(const QVariant &candidate, const QVariant &best) const;
};
