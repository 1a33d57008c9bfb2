#include "guiutil/CountryComboBox.h"

#include "coreutil/Static.h"

#include <QLocale>

namespace {

QString countryName(int value)
{
    return QLocale::countryToString(static_cast<QLocale::Country>(value));
}

} // namespace

CountryComboBox::CountryComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    // Sorted once per process: every country editor fills from it.
    addNamedValues(Static::constant([] {
        return sortedByName(int(QLocale::AnyCountry) + 1, int(QLocale::LastCountry), countryName);
    }));
}
