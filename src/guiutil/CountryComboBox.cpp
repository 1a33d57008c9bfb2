#include "guiutil/CountryComboBox.h"

#include "coreutil/Static.h"

#include <QLocale>
#include <QMap>
#include <QPair>
#include <QVector>

namespace {

// Sorted by name once per process: every country editor fills from it.
const QVector<QPair<QString, int>> &countryEntries()
{
    return Static::constant([] {
        QMap<QString, int> byName; // two values of one name: the later one wins
        for (int value = int(QLocale::AnyCountry) + 1; value <= int(QLocale::LastCountry); ++value)
            byName.insert(QLocale::countryToString(static_cast<QLocale::Country>(value)), value);
        QVector<QPair<QString, int>> sorted;
        sorted.reserve(byName.size());
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            sorted.append(qMakePair(it.key(), it.value()));
        return sorted;
    });
}

} // namespace

CountryComboBox::CountryComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    for (const QPair<QString, int> &entry : countryEntries())
        addItem(entry.first, entry.second);
}
