#pragma once

#include "guiutil/ExtComboBox.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// An editable combo box whose typed text is matched back to one of its entries when focus leaves
// it: an entry's text, ignoring case and the form of apostrophes, selects that entry; an empty
// text selects none; any other text keeps the previous choice.
class ValidatedInputComboBox : public ExtComboBox
{
    Q_OBJECT

public:
    explicit ValidatedInputComboBox(QWidget *parent = nullptr);

    // The entry the typed text stands for; -1 for an empty text.
    int validatedIndex() const;

    // The user data of the entry at validatedIndex() as T; T's zero when there is none or it does
    // not convert.
    template <typename T>
    T validatedData() const
    {
        QVariant data = itemData(validatedIndex(), Qt::UserRole);
        const int type = qMetaTypeId<T>();
        if (data.userType() == type || data.convert(type))
            return data.value<T>();
        return T();
    }

protected:
    using NamedValues = QVector<QPair<QString, int>>;
    // The enumeration values first to last under their names, sorted by name as lists show texts
    // (StringUtil::displayCollator); of two values of one name the later one wins.
    static NamedValues sortedByName(int first, int last, QString (*nameOf)(int));
    // Entries sorted by name in the same way; of two entries of one name the later one wins.
    template <typename T>
    static QVector<QPair<QString, T>> sortedByName(const QVector<QPair<QString, T>> &entries);
    // The list of the interface language of the moment (UiString::catalogueLanguage), built once
    // per language in the cache a subclass keeps: the names follow the language. Widgets live on
    // the GUI thread only, so the cache needs no lock.
    static const NamedValues &namedValuesOfLanguage(QHash<int, NamedValues> &cache,
                                                    const std::function<NamedValues()> &build);
    void addNamedValues(const NamedValues &values);

private slots:
    void onFocusChanged(QWidget *old, QWidget *now);

private:
    // The positions of the names in display order.
    static QVector<int> displayOrder(const QStringList &names);
};

template <typename T>
QVector<QPair<QString, T>> ValidatedInputComboBox::sortedByName(const QVector<QPair<QString, T>> &entries)
{
    QHash<QString, int> last; // name to the position of its last entry
    QStringList names;
    QVector<T> values;
    for (const QPair<QString, T> &entry : entries) {
        const auto found = last.constFind(entry.first);
        if (found != last.constEnd()) {
            values[*found] = entry.second;
            continue;
        }
        last.insert(entry.first, names.size());
        names.append(entry.first);
        values.append(entry.second);
    }
    QVector<QPair<QString, T>> sorted;
    sorted.reserve(names.size());
    for (int position : displayOrder(names))
        sorted.append(qMakePair(names.at(position), values.at(position)));
    return sorted;
}
