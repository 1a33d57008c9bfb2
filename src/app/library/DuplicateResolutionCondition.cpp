/*
 * Compares two raw values under one rule and stores such rules in the settings. verdict() first
 * settles missing values and differing types, then picks a branch by value type. A branch that
 * finds a difference passes which value is less, and where a distance makes sense which is closer,
 * to conditionOrder(), which applies the rule type. The settings functions mirror each other: a
 * preferred value is written as text plus a type id, and the id selects how the text is parsed
 * again.
 */
#include "app/library/DuplicateResolutionCondition.h"

#include "app/script/TsVariable.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/VariantUtil.h"
#include "guiutil/CodedImage.h"

#include <QDate>
#include <QDateTime>

namespace {

// +1 when the candidate's side wins, -1 when the best's side wins.
int conditionSide(bool candidateWins)
{
    // There is no result for a tie, so callers must rule out equal values first.
    return candidateWins ? 1 : -1;
}

// The smaller of two distances wins; equal distances decide nothing.
int conditionCloser(quint64 candidateDistance, quint64 bestDistance)
{
    if (candidateDistance == bestDistance)
        return 0;
    return conditionSide(candidateDistance < bestDistance);
}

// The distance of two 64-bit integers, without overflow.
quint64 conditionDistance(qint64 a, qint64 b)
{
    // Subtracting as unsigned gives the right distance even where the signed difference would
    // overflow: 5 and -3 give 8, and the two ends of the 64-bit range give 2^64 - 1.
    return a >= b ? quint64(a) - quint64(b) : quint64(b) - quint64(a);
}

// Lower or higher by the condition type, or closest when the closeness is known (closeness 0: both
// equally close or no preferred value).
int conditionOrder(qint32 type, bool candidateLess, int closeness)
{
    // With KeepHigher, a candidate of 320 against a best of 256 is not less, so the result is +1;
    // KeepLower gives -1. An unknown type decides nothing.
    switch (type) {
    case DuplicateResolutionCondition::KeepLower:
        return conditionSide(candidateLess);
    case DuplicateResolutionCondition::KeepHigher:
        return conditionSide(!candidateLess);
    case DuplicateResolutionCondition::KeepClosest:
        return closeness;
    default:
        return 0;
    }
}

bool conditionIsFloat(const QVariant &value)
{
    return value.userType() == QMetaType::Double || value.userType() == QMetaType::Float;
}

PartialDateTime conditionFullDateTime(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    PartialDateTime value;
    // Fills every field down to the milliseconds, so that a full date and time can be measured
    // against a preferred PartialDateTime.
    value.initialize(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec());
    return value;
}

quint64 conditionDateDistance(const PartialDateTime &value, const PartialDateTime &preferred)
{
    const qint64 msecs = value.msecsTo(preferred);
    // Before and after the preferred date count alike. Negating as unsigned also holds for the
    // lowest 64-bit value, which has no positive counterpart.
    return msecs >= 0 ? quint64(msecs) : quint64(0) - quint64(msecs);
}

} // namespace

bool DuplicateResolutionCondition::operator==(const DuplicateResolutionCondition &other) const
{
    // The types are compared too, because QVariant may convert before comparing and so find the
    // integer 5 equal to the double 5.0.
    return dataType == other.dataType && type == other.type && preferredValue == other.preferredValue
           && preferredValue.userType() == other.preferredValue.userType();
}

DuplicateResolutionCondition DuplicateResolutionCondition::readFromSettings(const QString &key)
{
    DuplicateResolutionCondition condition;
    condition.dataType = TsVariable::modelDataTypeForName(Settings::stringValue(key + '/' + dataTypeSetting));
    condition.type = Settings::intValue(key + '/' + typeSetting);
    if (condition.type != KeepClosest)
        return condition;
    const int typeId = Settings::intValue(key + '/' + preferredValueTypeSetting);
    const QString text = Settings::stringValue(key + '/' + preferredValueSetting);
    // This id is the fixed number from the settings, not a meta-type id of the running process, so
    // it is matched before the ids of the built-in types.
    if (typeId == partialDateTimeTypeId) {
        condition.preferredValue = QVariant::fromValue(PartialDateTime(text, dateTimeFormat));
    } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        condition.preferredValue = text.toDouble();
    } else if (typeId > 0 && typeId < QMetaType::User && VariantUtil::isNumericType(QVariant(typeId, nullptr))) {
        // The variant built from the id alone only serves to ask whether that type is numeric.
        // Text that is no number yields 0, and an id that no branch knows leaves the preferred
        // value invalid.
        condition.preferredValue = text.toLongLong(nullptr, 10);
    } else if (typeId == QMetaType::QString) {
        condition.preferredValue = text;
    }
    return condition;
}

void DuplicateResolutionCondition::writeToSettings(const DuplicateResolutionCondition &condition, const QString &key)
{
    // Old entries go first: a rule other than KeepClosest writes no preferred value, and an
    // earlier one would otherwise remain under the key.
    Settings::removeChilds(key);
    Settings::setValue(key + '/' + dataTypeSetting, TsVariable::nameForModelDataType(condition.dataType));
    Settings::setIntValue(key + '/' + typeSetting, condition.type);
    if (condition.type != KeepClosest)
        return;
    const QVariant &value = condition.preferredValue;
    QString text;
    int typeId = value.userType();
    if (typeId == qMetaTypeId<PartialDateTime>()) {
        text = value.value<PartialDateTime>().toString(dateTimeFormat);
        typeId = partialDateTimeTypeId;
    } else if (conditionIsFloat(value)) {
        // Six decimals are kept, so 0.1234567 is stored as 0.123457.
        text = QString::number(value.toDouble(), 'f', 6);
        typeId = QMetaType::Double;
    } else if (VariantUtil::isNumericType(value)) {
        text = QString::number(value.toLongLong());
        // Integers of every width are stored under one id, matching the 64-bit value that
        // readFromSettings() creates.
        typeId = QMetaType::LongLong;
    } else if (typeId == QMetaType::QString) {
        text = value.toString();
    }
    Settings::setValue(key + '/' + preferredValueSetting, text);
    Settings::setIntValue(key + '/' + preferredValueTypeSetting, typeId);
}

int DuplicateResolutionCondition::verdict(const QVariant &candidate, const QVariant &best) const
{
    // Comes before the check of the rule type, so a present value beats a missing one whatever the
    // rule is.
    if (!candidate.isValid())
        return best.isValid() ? -1 : 0;
    if (!best.isValid())
        return 1;
    const int valueType = candidate.userType();
    // Values of different types have no common order here, so the decision passes to the next
    // condition.
    if (valueType != best.userType())
        return 0;
    if (type != KeepLower && type != KeepHigher && type != KeepClosest)
        return 0;

    if (valueType == qMetaTypeId<CodedImage>()) {
        // Cover areas as 64-bit products: two 8192-pixel sides already overflow 32 bits.
        const QSize candidateSize = candidate.value<CodedImage>().size();
        const QSize bestSize = best.value<CodedImage>().size();
        const qint64 candidateArea = qint64(candidateSize.width()) * candidateSize.height();
        const qint64 bestArea = qint64(bestSize.width()) * bestSize.height();
        if (candidateArea == bestArea)
            return 0;
        int closeness = 0;
        // Without a numeric preferred value the closeness stays 0 and KeepClosest cannot decide.
        // With 300000 preferred, a 500 x 500 cover (250000, distance 50000) beats a 600 x 600 one
        // (360000, distance 60000).
        if (VariantUtil::isNumericType(preferredValue)) {
            const qint64 preferred = preferredValue.toLongLong();
            closeness = conditionCloser(conditionDistance(candidateArea, preferred),
                                        conditionDistance(bestArea, preferred));
        }
        return conditionOrder(type, candidateArea < bestArea, closeness);
    }
    if (valueType == QMetaType::Bool) {
        const bool candidateValue = candidate.toBool();
        if (candidateValue == best.toBool())
            return 0;
        // The values differ here, so the candidate is the lower one exactly when it is false.
        // KeepHigher therefore prefers true, and KeepClosest decides nothing.
        return conditionOrder(type, !candidateValue, 0);
    }
    if (valueType == qMetaTypeId<PartialDateTime>()) {
        const PartialDateTime candidateValue = candidate.value<PartialDateTime>();
        const PartialDateTime bestValue = best.value<PartialDateTime>();
        if (candidateValue == bestValue)
            return 0;
        int closeness = 0;
        if (preferredValue.userType() == qMetaTypeId<PartialDateTime>()) {
            const PartialDateTime preferred = preferredValue.value<PartialDateTime>();
            closeness = conditionCloser(conditionDateDistance(candidateValue, preferred),
                                        conditionDateDistance(bestValue, preferred));
        }
        return conditionOrder(type, candidateValue < bestValue, closeness);
    }
    if (valueType == QMetaType::QDateTime || valueType == QMetaType::QDate) {
        // A plain QDate becomes the start of its day, so both types share this branch.
        const QDateTime candidateValue = candidate.toDateTime();
        const QDateTime bestValue = best.toDateTime();
        if (candidateValue == bestValue)
            return 0;
        int closeness = 0;
        if (preferredValue.userType() == qMetaTypeId<PartialDateTime>()) {
            const PartialDateTime preferred = preferredValue.value<PartialDateTime>();
            closeness = conditionCloser(conditionDateDistance(conditionFullDateTime(candidateValue), preferred),
                                        conditionDateDistance(conditionFullDateTime(bestValue), preferred));
        }
        return conditionOrder(type, candidateValue < bestValue, closeness);
    }
    if (conditionIsFloat(candidate)) {
        const double candidateValue = candidate.toDouble();
        const double bestValue = best.toDouble();
        if (candidateValue == bestValue)
            return 0;
        int closeness = 0;
        if (conditionIsFloat(preferredValue)) {
            const double preferred = preferredValue.toDouble();
            const double candidateDistance = qAbs(candidateValue - preferred);
            const double bestDistance = qAbs(bestValue - preferred);
            // Equal distances leave the closeness at 0: with 1.5 preferred, 1.0 and 2.0 tie.
            if (candidateDistance != bestDistance)
                closeness = conditionSide(candidateDistance < bestDistance);
        }
        return conditionOrder(type, candidateValue < bestValue, closeness);
    }
    // Must come after the floating-point branch, since toLongLong() would turn 1.2 and 1.4 both
    // into 1 and lose the difference.
    if (VariantUtil::isNumericType(candidate)) {
        const qint64 candidateValue = candidate.toLongLong();
        const qint64 bestValue = best.toLongLong();
        if (candidateValue == bestValue)
            return 0;
        int closeness = 0;
        if (VariantUtil::isNumericType(preferredValue)) {
            const qint64 preferred = preferredValue.toLongLong();
            // With 300 preferred, a candidate of 256 is 44 away and a best of 320 only 20, so the
            // best stays.
            closeness = conditionCloser(conditionDistance(candidateValue, preferred),
                                        conditionDistance(bestValue, preferred));
        }
        return conditionOrder(type, candidateValue < bestValue, closeness);
    }
    if (valueType == QMetaType::QString) {
        // The order follows the user's locale, so the same two texts may rank differently on
        // another system. Texts have no distance, so KeepClosest never decides between them.
        const int order = QString::localeAwareCompare(candidate.toString(), best.toString());
        if (order == 0)
            return 0;
        return conditionOrder(type, order < 0, 0);
    }
    return 0;
}
