/*
 * Reduces a list of values to the one they share. Each value is compared in its normalised form,
 * so different kinds of empty value count as equal, while the value handed back keeps its given
 * form. The search ends at the first difference.
 */
#include "coreutil/VariantUtil.h"

#include "coreutil/PartialDateTime.h"

VariantUtil::UniformData::UniformData() : normalizedData(unsetMarker()), data(unsetMarker()) {}

bool VariantUtil::UniformData::addData(const QVariant &value)
{
    const QVariant normalized = normalize(value);
    if (isUnsetMarker(normalizedData) || normalized == normalizedData) {
        normalizedData = normalized;
        // An empty value is kept only while data is still unset: after 0, an empty string matches
        // but data stays 0. An invalid value leaves data alone.
        if (value.isValid() && (normalized.isValid() || isUnsetMarker(data)))
            data = value;
        return false;
    }
    // The normalised value stays as it was, so a later matching value could fill data again.
    // Callers must therefore stop at the first true, as uniformize does.
    data = QVariant();
    return true;
}

QVariant VariantUtil::unsetMarker()
{
    // The cast selects the constructor that takes a type instead of a value.
    return QVariant(QVariant::Type(QMetaType::QVariant));
}

bool VariantUtil::isUnsetMarker(const QVariant &value)
{
    return value.userType() == QMetaType::QVariant;
}

QVariant VariantUtil::normalize(const QVariant &value)
{
    const int type = value.userType();
    // Types not listed here are never empty: a long long 0 comes back unchanged and so differs
    // from an int 0.
    const bool empty = (type == QMetaType::Bool && !value.toBool())
                       || (type == qMetaTypeId<PartialDateTime>() && value.value<PartialDateTime>() == PartialDateTime())
                       || (type == QMetaType::Double && value.toDouble() == 0)
                       || (type == QMetaType::Int && value.toInt() == 0)
                       || (type == QMetaType::QString && value.toString().isEmpty());
    return empty ? QVariant() : value;
}

bool VariantUtil::isNumericType(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QVariant VariantUtil::uniformize(const QList<QVariant> &values)
{
    UniformData uniform;
    for (const QVariant &value : values) {
        if (uniform.addData(value))
            break;
    }
    return uniform.data;
}
