/*
 * Fills the combo box with country names, paired with their QLocale values, from lists that its
 * instances share.
 */
#include "guiutil/CountryComboBox.h"

#include "coreutil/LocaleUtil.h"
#include "coreutil/Static.h"

#include <QLocale>

namespace {

QString countryComboBoxName(int value)
{
    return LocaleUtil::countryName(static_cast<QLocale::Country>(value));
}

} // namespace

CountryComboBox::CountryComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    // Sorted once per interface language: every country editor fills from it.
    auto &cache = Static::variable([] { return QHash<int, NamedValues>(); });
    addNamedValues(namedValuesOfLanguage(cache, [] {
        // Starts one past AnyCountry, so that the entry for no particular country is not offered.
        return sortedByName(int(QLocale::AnyCountry) + 1, int(QLocale::LastCountry), countryComboBoxName);
    }));
}
