// Prints Qt's QLocale enumerations as tab-separated lines for generate_locale_tables.py:
//   kind ("L", "C" or "S"), number, English name, the code of Qt's own locale data (empty when Qt
//   has no locale data for the value);
// then one line per language and script that Qt has locale data for:
//   "P", language number, script number, the language code of Qt's locale data, and "1" when
//   the script is the one the language is written in by default, else "0".
// Only public QLocale functions are used.
#include <QLocale>
#include <QPair>
#include <QSet>
#include <QTextStream>

int main()
{
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    for (int i = 0; i <= QLocale::LastLanguage; ++i) {
        const auto language = QLocale::Language(i);
        const QLocale locale(language, QLocale::AnyCountry);
        const QString code = i > QLocale::C && locale.language() == language
                                 ? locale.name().section(QLatin1Char('_'), 0, 0)
                                 : QString();
        out << "L\t" << i << '\t' << QLocale::languageToString(language) << '\t' << code << '\n';
    }
    for (int i = 0; i <= QLocale::LastCountry; ++i) {
        const auto country = QLocale::Country(i);
        const QLocale locale(QLocale::AnyLanguage, country);
        const QString code = i > QLocale::AnyCountry && locale.country() == country
                                 ? locale.name().section(QLatin1Char('_'), -1)
                                 : QString();
        out << "C\t" << i << '\t' << QLocale::countryToString(country) << '\t' << code << '\n';
    }
    for (int i = 0; i <= QLocale::LastScript; ++i) {
        const auto script = QLocale::Script(i);
        out << "S\t" << i << '\t' << QLocale::scriptToString(script) << '\t' << '\n';
    }
    QSet<QPair<int, int>> pairs;
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    for (const QLocale &locale : locales) {
        if (locale.language() <= QLocale::C || pairs.contains({locale.language(), locale.script()}))
            continue;
        pairs.insert({locale.language(), locale.script()});
        out << "P\t" << locale.language() << '\t' << locale.script() << '\t'
            << locale.bcp47Name().section(QLatin1Char('-'), 0, 0) << '\t'
            << (QLocale(locale.language(), QLocale::AnyCountry).script() == locale.script() ? "1" : "0") << '\n';
    }
    return 0;
}
