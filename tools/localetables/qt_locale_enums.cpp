// Prints Qt's QLocale enumerations as tab-separated lines for generate_locale_tables.py:
//   kind ("L", "C" or "S"), number, English name, the code of Qt's own locale data (empty when Qt
//   has no locale data for the value).
// Only public QLocale functions are used.
#include <QLocale>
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
    return 0;
}
