#pragma once

#include <QList>
#include <QVariant>

// QVariant helpers: which values count as empty, which types are integers, and which one value a
// list of values shares (as the editors of several files at once show it).
class VariantUtil
{
public:
    VariantUtil() = delete;

    // The common value of values seen one by one.
    class UniformData
    {
    public:
        UniformData();
        // Takes the next value; true when it differs from the common value, which ends the search.
        bool addData(const QVariant &value);

        // The normalised form of the common value so far.
        QVariant normalizedData;
        // The common value as it was given: the last one whose normalised form is not empty, or
        // the first valid one while all were empty; invalid once two values differed.
        QVariant data;
    };

    // The marker that UniformData starts with: a null QVariant of the type QVariant, which no
    // real value has and which differs from an invalid QVariant.
    static QVariant unsetMarker();
    static bool isUnsetMarker(const QVariant &value);

    // An invalid QVariant for an empty value (false, 0, 0.0, an empty string, a date without any
    // part), the value itself otherwise.
    static QVariant normalize(const QVariant &value);
    // True for the integer types only.
    static bool isNumericType(const QVariant &value);
    // The value all the values share after normalisation; invalid when two differ, the unset
    // marker for no values.
    static QVariant uniformize(const QList<QVariant> &values);
};
