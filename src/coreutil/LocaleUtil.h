#pragma once

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Qt's language, country and script enumerations to and from ISO 639, ISO 3166-1 and ISO 15924
// codes, their names and locale descriptions for display. The code tables are resources of this
// module ("data/languages.csv", "data/countries.csv", "data/scripts.csv", numbered as Qt 5.15
// numbers the enumerations), and so are the German names beside them ("data/languagenames.csv",
// "data/countrynames.csv", "data/scriptnames.csv", made by tools/localetables from iso-codes) and
// the native names of the languages and scripts of Qt's locales ("data/nativenames.csv", made by
// the same tool from CLDR); all are read once on first use and shared by all threads without a
// lock.
class LocaleUtil
{
public:
    LocaleUtil() = delete;

    enum LanguageCodeType {
        Iso639_1 = 0,
        Iso639_2B = 1,
        Iso639_2T = 2,
        Iso639_3 = 3,
        FirstLanguageCode = 4, // the first non-empty code in the order above
    };

    enum CountryCodeType {
        Iso3166Alpha2 = 0,
        Iso3166Alpha3 = 1,
        FirstCountryCode = 2, // the first non-empty code in the order above
    };

    static QString languageToCode(QLocale::Language language, LanguageCodeType type);
    // "eng", "en", "ENG" and "en-US" give English; AnyLanguage for an unknown code.
    static QLocale::Language codeToLanguage(const QString &code);
    static QString countryToCode(QLocale::Country country, CountryCodeType type);
    // "US", "usa" and "en-US" give the United States; AnyCountry for an unknown code.
    static QLocale::Country codeToCountry(const QString &code);
    static QString scriptToCode(QLocale::Script script);
    // "Latn", "LATN" and "sr-latn-RS" give Latin; AnyScript for an unknown code.
    static QLocale::Script codeToScript(const QString &code);
    static const QMap<QLocale::Script, QString> &scriptToCodeMap();

    // The name in the language of the interface (the message catalogue's): the German name of the
    // name tables in a German interface, else (and for a value the table names not) Qt's English
    // name.
    static QString languageName(QLocale::Language language);
    static QString countryName(QLocale::Country country);
    static QString scriptName(QLocale::Script script);

    // The locale in its own language, composed by its own pattern: "Deutsch (Österreich)",
    // "español (México)", "srpski (latinica, Srbija)", "中文（繁體，台灣）". The language and script as
    // the native name table names them for the locale's language and script (Qt's own name of the
    // locale's language where the table has none), the country as the locale names it; a script
    // only where it is not the language's default one, and left out where no native name is known.
    // Empty for C and for a locale whose language has no native name.
    static QString nativeDescription(const QLocale &locale);
    // "German (Austria) / Deutsch (Österreich)" in an English interface, "Französisch (Frankreich)
    // / français (France)" in a German one: the description in the interface's language and the
    // native one, or the first alone when the native one is empty or the same. The first is
    // "language, script (country)"; a language name with a qualifier of its own in parentheses
    // takes the others into them ("Norwegisch (Bokmål, Norwegen)").
    static QString interfaceAndNativeDescription(const QLocale &locale);

    // A code table resource: (enumeration number, code kind) to code, for kinds 0 to kinds - 1.
    // A resource that cannot be read gives an empty table (the failure is logged).
    static QMap<QPair<int, int>, QString> readCodeTable(const QString &path, int kinds);

    // A name table resource: enumeration number to name; empty cells are left out. A resource
    // that cannot be read gives an empty table (the failure is logged).
    static QHash<int, QString> readNameTable(const QString &path);

    struct NativeNames
    {
        QString language;
        QString script;
        QString pattern;   // "{0} ({1})": the language, then its qualifiers
        QString separator; // "{0}, {1}": joins two qualifiers
    };

    // The native name table resource: (language, script) to the language's and the script's
    // names in that language and script, and that locale's pattern and separator for naming a
    // locale; empty cells stay empty. A resource that cannot be read gives an empty table (the
    // failure is logged).
    static QHash<QPair<int, int>, NativeNames> readNativeNameTable(const QString &path);

private:
    static QString interfaceDescription(const QLocale &locale);
    // The language followed by the non-empty qualifiers in the pattern, joined by the separator;
    // the language alone without any. Empty without a language.
    static QString composeDescription(const QString &language, QStringList qualifiers,
                                      const QString &pattern, const QString &separator);
};
