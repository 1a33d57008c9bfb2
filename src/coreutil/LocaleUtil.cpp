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

// Where the table gives no pattern, or a damaged one, the one of most locales.
const QString &defaultPattern()
{
    static const QString pattern = QStringLiteral("{0} ({1})");
    return pattern;
}

const QString &defaultSeparator()
{
    static const QString separator = QStringLiteral("{0}, {1}");
    return separator;
}

bool isPattern(const QString &pattern)
{
    return pattern.contains(QLatin1String("{0}")) && pattern.contains(QLatin1String("{1}"));
}

// In one pass, so that a name holding "{1}" is not filled in again.
QString fillPattern(const QString &pattern, const QString &first, const QString &second)
{
    QString text;
    for (int i = 0; i < pattern.size(); ++i) {
        const bool place = i + 2 < pattern.size() && pattern.at(i) == QLatin1Char('{')
                           && pattern.at(i + 2) == QLatin1Char('}');
        const QChar digit = place ? pattern.at(i + 1) : QChar();
        if (digit == QLatin1Char('0') || digit == QLatin1Char('1')) {
            text += digit == QLatin1Char('0') ? first : second;
            i += 2;
        } else {
            text += pattern.at(i);
        }
    }
    return text;
}

// "Norwegisch (Bokmål)" is "Norwegisch" qualified by "Bokmål"; false for a name without a
// qualifier of its own at its end.
bool splitOwnQualifier(const QString &name, QString *base, QString *qualifier)
{
    static const QPair<QChar, QChar> brackets[] = {{QLatin1Char('('), QLatin1Char(')')},
                                                   {QChar(0xff08), QChar(0xff09)}}; // and the full-width ones
    for (const auto &bracket : brackets) {
        if (!name.endsWith(bracket.second))
            continue;
        const int open = name.lastIndexOf(bracket.first);
        if (open <= 0)
            continue;
        *base = name.left(open).trimmed();
        *qualifier = name.mid(open + 1, name.size() - open - 2).trimmed();
        return !base->isEmpty() && !qualifier->isEmpty();
    }
    return false;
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

QHash<QPair<int, int>, LocaleUtil::NativeNames> LocaleUtil::readNativeNameTable(const QString &path)
{
    // Without the table, a language is named as Qt names it, a script not at all, and a locale by
    // the most common pattern.
    QHash<QPair<int, int>, NativeNames> table;
    for (const QStringList &fields : StringUtil::readTableRows(path)) {
        if (fields.size() == 6)
            table.insert(qMakePair(fields.at(0).toInt(), fields.at(1).toInt()),
                         NativeNames{fields.at(2), fields.at(3), fields.at(4), fields.at(5)});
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

QString LocaleUtil::composeDescription(const QString &language, QStringList qualifiers,
                                       const QString &pattern, const QString &separator)
{
    qualifiers.removeAll(QString());
    if (language.isEmpty() || qualifiers.isEmpty())
        return language;
    const bool patterned = isPattern(pattern) && isPattern(separator);
    // Brackets within a qualifier keep the pattern's parentheses unambiguous: "English (Cocos
    // [Keeling] Islands)".
    for (QString &qualifier : qualifiers) {
        qualifier.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        qualifier.replace(QChar(0xff08), QChar(0xff3b)).replace(QChar(0xff09), QChar(0xff3d));
    }
    // One pair of parentheses: "Norwegisch (Bokmål, Norwegen)", never "Norwegisch (Bokmål)
    // (Norwegen)".
    QString base = language;
    QString own;
    if (splitOwnQualifier(language, &base, &own))
        qualifiers.prepend(own);
    QString joined = qualifiers.first();
    for (int i = 1; i < qualifiers.size(); ++i)
        joined = fillPattern(patterned ? separator : defaultSeparator(), joined, qualifiers.at(i));
    return fillPattern(patterned ? pattern : defaultPattern(), base, joined);
}

QString LocaleUtil::interfaceDescription(const QLocale &locale)
{
    if (isCLocale(locale))
        return QString();
    const QString language = languageName(locale.language());
    const QString script = isScriptShown(locale) ? scriptName(locale.script()) : QString();
    const QString country = countryName(locale.country());
    // "language, script (country)"; a language with a qualifier of its own takes the script into
    // its parentheses as well.
    QString base;
    QString own;
    if (script.isEmpty() || splitOwnQualifier(language, &base, &own))
        return composeDescription(language, {script, country}, defaultPattern(), defaultSeparator());
    return composeDescription(QStringLiteral("%1, %2").arg(language, script), {country}, defaultPattern(),
                              defaultSeparator());
}

QString LocaleUtil::nativeDescription(const QLocale &locale)
{
    if (isCLocale(locale))
        return QString();
    const auto &table = Static::constant([] { return readNativeNameTable(QStringLiteral(":/data/nativenames.csv")); });
    const NativeNames names = table.value(qMakePair(int(locale.language()), int(locale.script())));
    // Qt names a language only as the locale's country speaks it ("español de México", beside
    // the country): its name stands in only where the table has none.
    const QString language = names.language.isEmpty() ? locale.nativeLanguageName().trimmed() : names.language;
    return composeDescription(language,
                              {isScriptShown(locale) ? names.script : QString(), locale.nativeCountryName().trimmed()},
                              names.pattern, names.separator);
}

QString LocaleUtil::interfaceAndNativeDescription(const QLocale &locale)
{
    const QString described = interfaceDescription(locale);
    const QString native = nativeDescription(locale);
    if (described == native || native.isEmpty())
        return described;
    return QStringLiteral("%1 / %2").arg(described, native);
}
