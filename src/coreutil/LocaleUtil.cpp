#include "coreutil/LocaleUtil.h"

#include "coreutil/Static.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"

#include <QHash>

#include <algorithm>

namespace {

using CodeTable = QMap<QPair<int, int>, QString>;

const CodeTable &languageTable()
{
    return Static::constant([] { return LocaleUtil::readCodeTable(QStringLiteral(":/data/languages.csv"), 4); });
}

const CodeTable &countryTable()
{
    return Static::constant([] { return LocaleUtil::readCodeTable(QStringLiteral(":/data/countries.csv"), 2); });
}

const QMap<QLocale::Script, QString> &scriptTable()
{
    return Static::constant([] {
        QMap<QLocale::Script, QString> table;
        const CodeTable codes = LocaleUtil::readCodeTable(QStringLiteral(":/data/scripts.csv"), 1);
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            table.insert(QLocale::Script(it.key().first), it.value());
        return table;
    });
}

// Code to enumeration number over every kind; a code met again takes the later number. Hashed:
// tag readers look up the language of every comment and lyrics item.
QHash<QString, int> reverseTable(const CodeTable &table)
{
    QHash<QString, int> reverse;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (!it.value().isEmpty())
            reverse.insert(it.value(), it.key().first);
    }
    return reverse;
}

QString firstCode(const CodeTable &table, int value, int kinds)
{
    for (int kind = 0; kind < kinds; ++kind) {
        const QString code = table.value(qMakePair(value, kind));
        if (!code.isEmpty())
            return code;
    }
    return QString();
}

bool isCLocale(const QLocale &locale)
{
    return locale == QLocale(QLocale::C, QLocale::AnyCountry);
}

// The script a language is written in by default; AnyScript for AnyLanguage and C.
QLocale::Script defaultScript(QLocale::Language language)
{
    if (language <= QLocale::C)
        return QLocale::AnyScript;
    return QLocale(language, QLocale::AnyCountry).script();
}

bool isScriptShown(const QLocale &locale)
{
    return locale.script() != defaultScript(locale.language());
}

// Names are German in a German interface and Qt's English names in any other.
bool namesInGerman()
{
    return UiString::catalogueLanguage() == QLocale::German;
}

QString germanOrEnglish(const QHash<int, QString> &german, int value, const QString &english)
{
    if (!namesInGerman())
        return english;
    return german.value(value, english);
}

} // namespace

QString LocaleUtil::languageName(QLocale::Language language)
{
    const auto &german = Static::constant([] { return readNameTable(QStringLiteral(":/data/languagenames.csv")); });
    return germanOrEnglish(german, language, QLocale::languageToString(language));
}

QString LocaleUtil::countryName(QLocale::Country country)
{
    const auto &german = Static::constant([] { return readNameTable(QStringLiteral(":/data/countrynames.csv")); });
    return germanOrEnglish(german, country, QLocale::countryToString(country));
}

QString LocaleUtil::scriptName(QLocale::Script script)
{
    const auto &german = Static::constant([] { return readNameTable(QStringLiteral(":/data/scriptnames.csv")); });
    return germanOrEnglish(german, script, QLocale::scriptToString(script));
}

QHash<int, QString> LocaleUtil::readNameTable(const QString &path)
{
    // Without the table, every name is Qt's English one.
    QHash<int, QString> table;
    for (const QStringList &fields : StringUtil::readTableRows(path)) {
        if (!fields.value(1).isEmpty())
            table.insert(fields.at(0).toInt(), fields.at(1));
    }
    return table;
}

QHash<QPair<int, int>, QPair<QString, QString>> LocaleUtil::readNativeNameTable(const QString &path)
{
    // Without the table, a language is named as Qt names it and a script not at all.
    QHash<QPair<int, int>, QPair<QString, QString>> table;
    for (const QStringList &fields : StringUtil::readTableRows(path)) {
        if (fields.size() == 4)
            table.insert(qMakePair(fields.at(0).toInt(), fields.at(1).toInt()), qMakePair(fields.at(2), fields.at(3)));
    }
    return table;
}

QMap<QPair<int, int>, QString> LocaleUtil::readCodeTable(const QString &path, int kinds)
{
    // Without the table, every lookup finds no code.
    CodeTable table;
    for (const QStringList &fields : StringUtil::readTableRows(path)) {
        const int key = fields.at(0).toInt();
        for (int kind = 0; kind < kinds; ++kind)
            table.insert(qMakePair(key, kind), fields.value(kind + 1));
    }
    return table;
}

QString LocaleUtil::languageToCode(QLocale::Language language, LanguageCodeType type)
{
    if (type == FirstLanguageCode)
        return firstCode(languageTable(), language, Iso639_3 + 1);
    return languageTable().value(qMakePair(int(language), int(type)));
}

QLocale::Language LocaleUtil::codeToLanguage(const QString &code)
{
    const auto &reverse = Static::constant([] { return reverseTable(languageTable()); });
    // Tag readers ask for a code of every comment and lyrics item, nearly always one as the table
    // holds it (ASCII lower case, no region): that one is looked up without making a copy.
    const bool asInTable = std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return c.unicode() < 0x80 && c != QLatin1Char('-') && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
    const QString key = asInTable ? code : code.section(QLatin1Char('-'), 0, 0).toLower();
    return QLocale::Language(reverse.value(key, QLocale::AnyLanguage));
}

QString LocaleUtil::countryToCode(QLocale::Country country, CountryCodeType type)
{
    if (type == FirstCountryCode)
        return firstCode(countryTable(), country, Iso3166Alpha3 + 1);
    return countryTable().value(qMakePair(int(country), int(type)));
}

QLocale::Country LocaleUtil::codeToCountry(const QString &code)
{
    const auto &reverse = Static::constant([] { return reverseTable(countryTable()); });
    return QLocale::Country(reverse.value(code.section(QLatin1Char('-'), -1).toUpper(),
                                          QLocale::AnyCountry));
}

QString LocaleUtil::scriptToCode(QLocale::Script script)
{
    return scriptTable().value(script);
}

QLocale::Script LocaleUtil::codeToScript(const QString &code)
{
    const auto &reverse = Static::constant([] {
        QMap<QString, QLocale::Script> table;
        const auto &forward = scriptTable();
        for (auto it = forward.cbegin(); it != forward.cend(); ++it) {
            if (!it.value().isEmpty())
                table.insert(it.value(), it.key());
        }
        return table;
    });
    const QString part = code.contains(QLatin1Char('-')) ? code.section(QLatin1Char('-'), 1, 1) : code;
    const QString titleCase = part.left(1).toUpper() + part.mid(1).toLower();
    return reverse.value(titleCase, QLocale::AnyScript);
}

const QMap<QLocale::Script, QString> &LocaleUtil::scriptToCodeMap()
{
    return scriptTable();
}

QString LocaleUtil::composeDescription(const QString &language, const QString &script,
                                       const QString &country)
{
    if (language.isEmpty())
        return QString();
    QString text = language;
    if (!script.isEmpty())
        text += QStringLiteral(", %1").arg(script);
    if (!country.isEmpty())
        text += QStringLiteral(" (%1)").arg(country);
    return text;
}

QString LocaleUtil::interfaceDescription(const QLocale &locale)
{
    if (isCLocale(locale))
        return QString();
    return composeDescription(languageName(locale.language()),
                              isScriptShown(locale) ? scriptName(locale.script()) : QString(),
                              countryName(locale.country()));
}

QString LocaleUtil::nativeDescription(const QLocale &locale)
{
    if (isCLocale(locale))
        return QString();
    const auto &table = Static::constant([] { return readNativeNameTable(QStringLiteral(":/data/nativenames.csv")); });
    const QPair<QString, QString> names = table.value(qMakePair(int(locale.language()), int(locale.script())));
    // Qt names a language only as the locale's country speaks it ("español de México", beside
    // the country): its name stands in only where the table has none.
    const QString language = names.first.isEmpty() ? locale.nativeLanguageName().trimmed() : names.first;
    return composeDescription(language, isScriptShown(locale) ? names.second : QString(),
                              locale.nativeCountryName().trimmed());
}

QString LocaleUtil::interfaceAndNativeDescription(const QLocale &locale)
{
    const QString described = interfaceDescription(locale);
    const QString native = nativeDescription(locale);
    if (described == native || native.isEmpty())
        return described;
    return QStringLiteral("%1 / %2").arg(described, native);
}
