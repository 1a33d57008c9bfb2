/*
 * Ties LocaleTagItem to the country tables of LocaleUtil, for names, two- and three-letter codes
 * and the lookup of a country from a code.
 */
#include "tagutil/ReleaseCountryTagItem.h"

#include "coreutil/LocaleUtil.h"

ReleaseCountryTagItem::ReleaseCountryTagItem(QObject *parent) : ReleaseCountryTagItem(QLocale::AnyCountry, parent) {}

// The alpha-2 standard here must match storedCodeFormat, or an item built from a country would
// differ in text from one given the same country through setValue.
ReleaseCountryTagItem::ReleaseCountryTagItem(QLocale::Country country, QObject *parent)
    : LocaleTagItem(country, LocaleUtil::countryToCode(country, LocaleUtil::Iso3166Alpha2), parent)
{
}

TagItem *ReleaseCountryTagItem::clone(QObject *parent) const
{
    auto *item = new ReleaseCountryTagItem(parent);
    item->copyValueFrom(*this);
    return item;
}

QString ReleaseCountryTagItem::displayName(int localeValue) const
{
    return LocaleUtil::countryName(static_cast<QLocale::Country>(localeValue));
}

QString ReleaseCountryTagItem::code(int localeValue, const QString &format) const
{
    const auto country = static_cast<QLocale::Country>(localeValue);
    if (format == iso3166Part1Alpha2)
        return LocaleUtil::countryToCode(country, LocaleUtil::Iso3166Alpha2);
    if (format == iso3166Part1Alpha3)
        return LocaleUtil::countryToCode(country, LocaleUtil::Iso3166Alpha3);
    return QString();
}

int ReleaseCountryTagItem::valueOfCode(const QString &code) const
{
    // Returned as an int, in which AnyCountry is 0, the result that setValue takes for an unknown
    // code.
    return LocaleUtil::codeToCountry(code);
}
