#pragma once

#include "tagutil/LocaleTagItem.h"

#include <QLocale>

// The country of the release; its text is the ISO 3166-1 alpha-2 code of the country.
class ReleaseCountryTagItem final : public LocaleTagItem
{
public:
    // The formats of toString that select a code standard.
    inline static const QString iso3166Part1Alpha2 = QStringLiteral("ISO3166Part1Alpha2");
    inline static const QString iso3166Part1Alpha3 = QStringLiteral("ISO3166Part1Alpha3");

    explicit ReleaseCountryTagItem(QObject *parent = nullptr);
    ReleaseCountryTagItem(QLocale::Country country, QObject *parent = nullptr);

    QLocale::Country country() const { return static_cast<QLocale::Country>(localeValue()); }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::ReleaseCountry; }

protected:
    QString displayName(int localeValue) const override;
    QString code(int localeValue, const QString &format) const override;
    QString storedCodeFormat() const override { return iso3166Part1Alpha2; }
    int valueOfCode(const QString &code) const override;
    int enumerationMetaType() const override { return qMetaTypeId<QLocale::Country>(); }
};
