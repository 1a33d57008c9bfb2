#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>
#include <QVariant>

// A sort and filter proxy that can filter by a value instead of a pattern, and sorts columns of
// mixed value types, images and byte data. Locale-aware sorting compares texts as people read them:
// by the collation of the default locale, ignoring case, with numbers in the text by value.
class ExtSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ExtSortFilterProxyModel(QObject *parent = nullptr);

    const QVariant &filterValue() const { return _filterValue; }
    // An invalid value gives the filtering back to the regular expression of the base class.
    void setFilterValue(const QVariant &value);

protected:
    // The collation of locale-aware text comparison, in the default locale of the moment: the
    // interface language sets it, also while the program runs.
    const QCollator &collator() const;

    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QVariant _filterValue;
    mutable QCollator _collator;
};
