/*
 * Filters source rows by equality with one value and orders them by a comparison that depends on
 * the types of the two cells. Without a valid filter value the base class decides by its pattern.
 * Sorting ranks missing data lowest, compares images and byte arrays by content, leaves other
 * matching types to Qt, and turns strings and mixed pairs into text. Locale-aware text goes
 * through a collator that is brought up to date at each use.
 */
#include "guiutil/ExtSortFilterProxyModel.h"

#include "coreutil/StringUtil.h"

#include <QByteArray>
#include <QImage>

ExtSortFilterProxyModel::ExtSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), _collator(StringUtil::displayCollator())
{
    // Not QString::localeAwareCompare: it follows the C library's locale, which is plain code
    // point order in the C locale and case-sensitive in most others.
}

const QCollator &ExtSortFilterProxyModel::collator() const
{
    // A default-constructed QLocale is the program's current default, so a language change takes
    // effect at the next comparison; the collator is touched only when the locale differs.
    const QLocale locale;
    if (_collator.locale() != locale)
        _collator.setLocale(locale);
    return _collator;
}

void ExtSortFilterProxyModel::setFilterValue(const QVariant &value)
{
    _filterValue = value;
    // The base class cannot know that this value changed, so without this call the rows shown
    // would stay as they were.
    invalidateFilter();
}

bool ExtSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!_filterValue.isValid())
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    // Column -1 means that a match in one column is enough, as in the base class.
    if (filterKeyColumn() == -1) {
        const int columns = source->columnCount(sourceParent);
        for (int column = 0; column < columns; ++column) {
            if (source->index(sourceRow, column, sourceParent).data(filterRole()) == _filterValue)
                return true;
        }
        return false;
    }
    const QModelIndex index = source->index(sourceRow, filterKeyColumn(), sourceParent);
    // A key column that the source does not have filters nothing out.
    if (!index.isValid())
        return true;
    return index.data(filterRole()) == _filterValue;
}

namespace {

// Wraps both buffers without copying, so they must outlive the call. When one is a prefix of the
// other, the shorter sorts first.
int compareBytes(const char *left, qsizetype leftSize, const char *right, qsizetype rightSize)
{
    const QByteArray l = QByteArray::fromRawData(left, int(leftSize));
    const QByteArray r = QByteArray::fromRawData(right, int(rightSize));
    return l < r ? -1 : (r < l ? 1 : 0);
}

} // namespace

bool ExtSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant leftData = left.data(sortRole());
    const QVariant rightData = right.data(sortRole());
    // The right side is tested first so that two invalid values are not less than each other, as a
    // sort order requires. The image and byte array cases below keep the same order of tests.
    if (!rightData.isValid())
        return false;
    if (!leftData.isValid())
        return true;
    const bool sameType = leftData.userType() == rightData.userType();
    if (sameType && leftData.userType() != QMetaType::QString) {
        switch (leftData.userType()) {
        case QMetaType::QImage: {
            const QImage leftImage = leftData.value<QImage>();
            const QImage rightImage = rightData.value<QImage>();
            if (rightImage.isNull())
                return false;
            if (leftImage.isNull())
                return true;
            // Equal cache keys mean shared pixels, which spares the byte comparison.
            if (leftImage.cacheKey() == rightImage.cacheKey())
                return false;
            return compareBytes(reinterpret_cast<const char *>(leftImage.constBits()), leftImage.sizeInBytes(),
                                reinterpret_cast<const char *>(rightImage.constBits()), rightImage.sizeInBytes())
                   < 0;
        }
        case QMetaType::QByteArray: {
            const QByteArray leftBytes = leftData.toByteArray();
            const QByteArray rightBytes = rightData.toByteArray();
            if (rightBytes.isEmpty())
                return false;
            if (leftBytes.isEmpty())
                return true;
            return leftBytes < rightBytes;
        }
        default:
            return QSortFilterProxyModel::lessThan(left, right);
        }
    }
    // Strings and pairs of different types end here. The number 10 against the text "9" compares
    // as "10" and "9", so without locale-aware sorting 10 comes first.
    const QString leftText = leftData.toString();
    const QString rightText = rightData.toString();
    if (isSortLocaleAware())
        return collator().compare(leftText, rightText) < 0;
    return QString::compare(leftText, rightText, sortCaseSensitivity()) < 0;
}
