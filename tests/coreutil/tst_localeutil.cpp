// The locale code tables and the German name tables beside them (their shape, counts and telling
// rows), the conversions, and the names and descriptions of LocaleUtil in the interface language.
#include "support/InterfaceLanguage.h"
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/UiString.h"

#include <QFile>
#include <QSet>

namespace LocaleUtilTests {

namespace {

// A table kept both as raw bytes and as decoded lines: the byte order mark, carriage returns and a
// final line break are checked on the bytes, the header and rows on the lines. For a file that
// does not open both stay empty.
struct TableFile
{
    QByteArray bytes;
    QStringList lines; // without the byte order mark
};

// Cuts off the first three bytes without looking at them, so a caller has to check for the byte
// order mark itself. split() keeps empty parts, so a final line break would add an empty line that
// looks like one more row.
TableFile readTableFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TableFile table;
    table.bytes = file.readAll();
    table.lines = QString::fromUtf8(table.bytes.mid(3)).split(QLatin1Char('\n'));
    return table;
}

using TestSupport::InterfaceLanguage;

} // namespace

// Qt Test runs the private slots in turn; a slot with a partner ending in _data runs once per row
// that partner adds, and QFETCH reads the columns by name. A failed QVERIFY or QCOMPARE leaves the
// slot at once, so a check can guard the lines after it.
class TestLocaleUtil : public QObject
{
    Q_OBJECT

private slots:
    void tableFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("rows");
        // One count of non-empty cells per code column, from left to right. Of the 371 languages
        // 369 have an ISO 639-3 code, so two have none, value 0 being one of them. The size of
        // this list also sets how many code columns a row must have.
        QTest::addColumn<QList<int>>("filled");
        QTest::addColumn<QStringList>("sampleRows");

        QTest::newRow("languages")
            << ":/data/languages.csv"
            << "QLocale::Language (Qt 5.15)\tISO 639-1\tISO 639-2/B\tISO 639-2/T\tISO 639-3" << 371
            << QList<int>{181, 256, 256, 369}
            << QStringList{"0\t\t\t\t", "31\ten\teng\teng\teng", "42\tde\tger\tdeu\tdeu",
                           "370\t\t\t\tpcm"};
        QTest::newRow("countries")
            << ":/data/countries.csv"
            << "QLocale::Country (Qt 5.15)\tISO 3166-1 alpha-2\tISO 3166-1 alpha-3" << 262
            << QList<int>{258, 253}
            << QStringList{"82\tDE\tDEU", "225\tUS\tUSA", "257\tXK\t", "261\t\t"};
        QTest::newRow("scripts")
            << ":/data/scripts.csv" << "QLocale::Script (Qt 5.15)\tISO 15924" << 142
            << QList<int>{141}
            << QStringList{"0\t", "1\tArab", "5\tHans", "7\tLatn", "141\tJamo"};
    }

    void tableFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, header);
        QFETCH(int, rows);
        QFETCH(QList<int>, filled);
        QFETCH(QStringList, sampleRows);

        const TableFile table = readTableFile(path);
        // A file that did not open has no bytes and fails here, before first() is called on an
        // empty list. The check also confirms that the three bytes cut off were the mark.
        QVERIFY(table.bytes.startsWith("\xef\xbb\xbf"));
        QVERIFY(!table.bytes.endsWith('\n'));
        QVERIFY(!table.bytes.contains('\r'));
        QCOMPARE(table.lines.first(), header);
        // The header is not a row. This check also bounds the loop below, where at(row + 1)
        // reaches the last line and no further.
        QCOMPARE(table.lines.size() - 1, rows);

        QVector<int> counts(filled.size(), 0);
        // Maps a code to the row that holds it. value() falls back to the current row, so a new
        // code passes, while one from an earlier row returns that row's number and fails. A code
        // repeated within one row passes, as in row 42, where deu is both the ISO 639-2/T and the
        // ISO 639-3 code.
        QHash<QString, int> owner;
        for (int row = 0; row < rows; ++row) {
            const QStringList fields = table.lines.at(row + 1).split(QLatin1Char('\t'));
            // Empty cells still count as fields: the language row of 0 and four tabs splits into
            // five parts, the number and four code columns. Without this check a short row would
            // send at(k + 1) past the end.
            QCOMPARE(fields.size(), filled.size() + 1);
            QCOMPARE(fields.at(0), QString::number(row)); // from 0 without gaps
            for (int k = 0; k < filled.size(); ++k) {
                const QString &code = fields.at(k + 1);
                if (code.isEmpty())
                    continue;
                ++counts[k];
                // One code never names two values, in any column.
                QCOMPARE(owner.value(code, row), row);
                owner.insert(code, row);
                // Each table has its own letter case. A script code must have a capital first and
                // small letters after it, so Hans passes while HANS and hans fail.
                if (path.contains(QLatin1String("languages")))
                    QCOMPARE(code, code.toLower());
                else if (path.contains(QLatin1String("countries")))
                    QCOMPARE(code, code.toUpper());
                else
                    QCOMPARE(code, code.left(1).toUpper() + code.mid(1).toLower());
            }
        }
        QCOMPARE(counts.toList(), filled);
        // contains() on a string list compares whole lines, so a sample must match down to its
        // trailing tabs, which stand for empty cells.
        for (const QString &sample : qAsConst(sampleRows))
            QVERIFY2(table.lines.contains(sample), qPrintable(sample));
    }

    // Every value has a row; every country and script a German name, and every language but the
    // C language and two whose ISO name iso-codes leaves untranslated (Taroko, Saraiki).
    void nameFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("rows");
        // The number of rows with a name: 371 languages less the three without one leave 368,
        // while countries and scripts have as many names as rows.
        QTest::addColumn<int>("named");
        QTest::addColumn<QStringList>("sampleRows");

        // Whole lines are compared, so the apostrophe in Meta’ and N’Ko must be the typographic
        // one, not the ASCII one. QString reads these literals as UTF-8, so the source has to stay
        // in that encoding.
        QTest::newRow("languages")
            << ":/data/languagenames.csv" << "QLocale::Language (Qt 5.15)\tGerman" << 371 << 368
            << QStringList{"0\tStandard", "1\t", "31\tEnglisch", "42\tDeutsch", "111\tSpanisch",
                           "43\tGriechisch", "174\t", "282\tA-Hmao", "370\tNigerianisches Pidgin",
                           "21\tBirmanisch", "22\tBelarussisch", "85\tNorwegisch (Bokmål)", "322\tAltpreußisch",
                           "259\tMeta’", "321\tN’Ko", "183\tTaschelhit", "253\tWalserdeutsch", "258\tKako",
                           "357\tKantonesisch"};
        QTest::newRow("countries")
            << ":/data/countrynames.csv" << "QLocale::Country (Qt 5.15)\tGerman" << 262 << 262
            << QStringList{"82\tDeutschland", "224\tVereinigtes Königreich", "225\tVereinigte Staaten",
                           "14\tÖsterreich", "257\tKosovo", "260\tWelt", "261\tEuropa", "53\tCôte d’Ivoire",
                           "196\tSüdgeorgien und die Südlichen Sandwichinseln"};
        QTest::newRow("scripts")
            << ":/data/scriptnames.csv" << "QLocale::Script (Qt 5.15)\tGerman" << 142 << 142
            << QStringList{"2\tKyrillisch", "5\tVereinfachtes Han", "7\tLateinisch", "57\tReichsaramäisch",
                           "123\tPsalter-Pahlavi", "141\tJamo", "25\tBirmanisch", "75\tN’Ko"};
    }

    // Checks the same file shape as tableFiles(), but with a single text column and no test for
    // duplicates: two values may carry the same name.
    void nameFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, header);
        QFETCH(int, rows);
        QFETCH(int, named);
        QFETCH(QStringList, sampleRows);

        const TableFile table = readTableFile(path);
        QVERIFY(table.bytes.startsWith("\xef\xbb\xbf"));
        QVERIFY(!table.bytes.endsWith('\n'));
        QVERIFY(!table.bytes.contains('\r'));
        QCOMPARE(table.lines.first(), header);
        QCOMPARE(table.lines.size() - 1, rows);
        int count = 0;
        for (int row = 0; row < rows; ++row) {
            const QStringList fields = table.lines.at(row + 1).split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 2);
            QCOMPARE(fields.at(0), QString::number(row)); // from 0 without gaps
            // Blanks at either end would carry over into composed texts. A name made only of
            // blanks fails here too, before it could be counted as filled.
            QCOMPARE(fields.at(1), fields.at(1).trimmed());
            if (!fields.at(1).isEmpty())
                ++count;
        }
        QCOMPARE(count, named);
        for (const QString &sample : qAsConst(sampleRows))
            QVERIFY2(table.lines.contains(sample), qPrintable(sample));
    }

    // One row per language and script of Qt's locales, each once; most languages have a native
    // name, and the scripts that are not their language's default one have theirs where CLDR
    // has locale data for the pair; every row has a pattern and separator of two places.
    void nativeNameFile()
    {
        const TableFile table = readTableFile(QStringLiteral(":/data/nativenames.csv"));
        QVERIFY(table.bytes.startsWith("\xef\xbb\xbf"));
        QVERIFY(!table.bytes.endsWith('\n'));
        QVERIFY(!table.bytes.contains('\r'));
        QCOMPARE(table.lines.first(),
                 QStringLiteral("QLocale::Language (Qt 5.15)\tQLocale::Script (Qt 5.15)\tNative language\tNative script"
                                "\tNative pattern\tNative separator"));
        QCOMPARE(table.lines.size() - 1, 290);
        // Language and script together identify a row, so Serbian, 100, may appear as "100-7" and
        // as "100-2". The hyphen keeps the numbers apart: without it 1 with 11 and 11 with 1 would
        // both read "111".
        QSet<QString> pairs;
        int languages = 0;
        int scripts = 0;
        for (const QString &line : table.lines.mid(1)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 6);
            // Fields 4 and 5 are the pattern and the separator. Each needs both marks exactly
            // once: a missing one would lose a part of the text and a repeated one would print it
            // twice.
            for (const QString &pattern : fields.mid(4)) {
                QVERIFY2(pattern.count(QLatin1String("{0}")) == 1 && pattern.count(QLatin1String("{1}")) == 1,
                         qPrintable(line));
            }
            QVERIFY2(!pairs.contains(fields.at(0) + QLatin1Char('-') + fields.at(1)), qPrintable(line));
            pairs.insert(fields.at(0) + QLatin1Char('-') + fields.at(1));
            languages += fields.at(2).isEmpty() ? 0 : 1;
            scripts += fields.at(3).isEmpty() ? 0 : 1;
        }
        // Empty cells are allowed, but their number is fixed: 67 of the 290 rows have no native
        // language name and 279 no native script name.
        QCOMPARE(languages, 223);
        QCOMPARE(scripts, 11);
        // The samples cover the forms that differ: full-width punctuation without spaces for
        // Chinese, no space before the Korean parenthesis, and a script name for Serbian in Latin
        // letters but not in Cyrillic.
        for (const QString &sample : {QStringLiteral("111\t7\tespañol\t\t{0} ({1})\t{0}, {1}"),
                                      QStringLiteral("25\t6\t中文\t繁體\t{0}（{1}）\t{0}，{1}"),
                                      QStringLiteral("100\t7\tsrpski\tlatinica\t{0} ({1})\t{0}, {1}"),
                                      QStringLiteral("100\t2\tсрпски\t\t{0} ({1})\t{0}, {1}"),
                                      QStringLiteral("42\t7\tDeutsch\t\t{0} ({1})\t{0}, {1}"),
                                      QStringLiteral("66\t22\t한국어\t\t{0}({1})\t{0}, {1}"),
                                      // no locale data of its own: the root locale's pattern
                                      QStringLiteral("4\t7\t\t\t{0} ({1})\t{0}, {1}")})
            QVERIFY2(table.lines.contains(sample), qPrintable(sample));
    }

    // Names follow the language of the catalogue: German from the name tables, Qt's English names
    // in any other language and for a value the German table leaves empty.
    void namesInInterfaceLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("countries");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QStringList>("scripts");

        QTest::newRow("English")
            << int(QLocale::English) << QStringList{"Germany", "United Kingdom", "United States", "World"}
            << QStringList{"German", "English", "Taroko"} << QStringList{"Latin", "Cyrillic"};
        // Taroko stays as it is because its German name is empty and the English one takes its
        // place; the other names all differ from the English row.
        QTest::newRow("German")
            << int(QLocale::German)
            << QStringList{"Deutschland", "Vereinigtes Königreich", "Vereinigte Staaten", "Welt"}
            << QStringList{"Deutsch", "Englisch", "Taroko"} << QStringList{"Lateinisch", "Kyrillisch"};
        QTest::newRow("French, which has no names of its own")
            << int(QLocale::French) << QStringList{"Germany", "United Kingdom", "United States", "World"}
            << QStringList{"German", "English", "Taroko"} << QStringList{"Latin", "Cyrillic"};
    }

    void namesInInterfaceLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, countries);
        QFETCH(QStringList, languages);
        QFETCH(QStringList, scripts);

        // Made before the first lookup and kept to the end of the slot. An unnamed temporary would
        // be gone again at the end of its own statement.
        const InterfaceLanguage interface{QLocale::Language(language)};
        // The extra parentheses are needed because the preprocessor would split the braced list at
        // its commas and hand QCOMPARE too many arguments. The order of the calls must match the
        // data rows.
        QCOMPARE((QStringList{LocaleUtil::countryName(QLocale::Germany), LocaleUtil::countryName(QLocale::UnitedKingdom),
                              LocaleUtil::countryName(QLocale::UnitedStates), LocaleUtil::countryName(QLocale::World)}),
                 countries);
        QCOMPARE((QStringList{LocaleUtil::languageName(QLocale::German), LocaleUtil::languageName(QLocale::English),
                              LocaleUtil::languageName(QLocale::Taroko)}),
                 languages);
        QCOMPARE((QStringList{LocaleUtil::scriptName(QLocale::LatinScript), LocaleUtil::scriptName(QLocale::CyrillicScript)}),
                 scripts);
    }

    void codeToLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("language");
        QTest::newRow("ENG") << "ENG" << int(QLocale::English);
        QTest::newRow("eng") << "eng" << int(QLocale::English);
        QTest::newRow("en") << "en" << int(QLocale::English);
        QTest::newRow("de-AT") << "de-AT" << int(QLocale::German);
        QTest::newRow("ger") << "ger" << int(QLocale::German);
        QTest::newRow("deu") << "deu" << int(QLocale::German);
        QTest::newRow("eng-US") << "eng-US" << int(QLocale::English);
        QTest::newRow("zh-Hans-CN") << "zh-Hans-CN" << int(QLocale::Chinese);
        // Nigerian Pidgin has only an ISO 639-3 code, so this row passes only if the last column
        // is searched as well.
        QTest::newRow("pcm") << "pcm" << int(QLocale::NigerianPidgin);
        // 190 of the 371 languages have an empty ISO 639-1 cell. An empty input must not match one
        // of those but give AnyLanguage, as the unknown code below does.
        QTest::newRow("empty") << "" << int(QLocale::AnyLanguage);
        QTest::newRow("xx") << "xx" << int(QLocale::AnyLanguage);
    }

    void codeToLanguage()
    {
        QFETCH(QString, code);
        QFETCH(int, language);
        QCOMPARE(int(LocaleUtil::codeToLanguage(code)), language);
    }

    void codeToCountry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("country");
        QTest::newRow("us") << "us" << int(QLocale::UnitedStates);
        QTest::newRow("USA") << "USA" << int(QLocale::UnitedStates);
        // In a tag the country is the last part, here gb, and the language before it plays no
        // part. In zh-Hans-CN the script in the middle is passed over as well.
        QTest::newRow("en-gb") << "en-gb" << int(QLocale::UnitedKingdom);
        QTest::newRow("DEU") << "DEU" << int(QLocale::Germany);
        QTest::newRow("zh-Hans-CN") << "zh-Hans-CN" << int(QLocale::China);
        QTest::newRow("XK") << "XK" << int(QLocale::Kosovo);
        QTest::newRow("empty") << "" << int(QLocale::AnyCountry);
        QTest::newRow("unknown") << "QQ" << int(QLocale::AnyCountry);
    }

    void codeToCountry()
    {
        QFETCH(QString, code);
        QFETCH(int, country);
        QCOMPARE(int(LocaleUtil::codeToCountry(code)), country);
    }

    void codeToScript_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("script");
        QTest::newRow("LATN") << "LATN" << int(QLocale::LatinScript);
        QTest::newRow("sr-latn-RS") << "sr-latn-RS" << int(QLocale::LatinScript);
        QTest::newRow("zh-Hans-CN") << "zh-Hans-CN" << int(QLocale::SimplifiedHanScript);
        // A lone language code must not be taken for a script, although the lone script code LATN
        // above is accepted. In "sr-" a second part exists but is empty, which gives the same
        // result.
        QTest::newRow("sr") << "sr" << int(QLocale::AnyScript);
        QTest::newRow("sr-") << "sr-" << int(QLocale::AnyScript);
        QTest::newRow("empty") << "" << int(QLocale::AnyScript);
    }

    void codeToScript()
    {
        QFETCH(QString, code);
        QFETCH(int, script);
        QCOMPARE(int(LocaleUtil::codeToScript(code)), script);
    }

    void toCode()
    {
        // The ISO 639-2/B and 639-2/T codes of German differ, so mixing up the two columns shows
        // here. With FirstLanguageCode the ISO 639-1 code comes before both.
        QCOMPARE(LocaleUtil::languageToCode(QLocale::German, LocaleUtil::Iso639_2B), QStringLiteral("ger"));
        QCOMPARE(LocaleUtil::languageToCode(QLocale::German, LocaleUtil::Iso639_2T), QStringLiteral("deu"));
        QCOMPARE(LocaleUtil::languageToCode(QLocale::German, LocaleUtil::FirstLanguageCode), QStringLiteral("de"));
        // Row 370 of the language table has only its last cell filled. FirstLanguageCode goes on
        // past the empty cells to "pcm", while a request for one particular standard gives an
        // empty string rather than a code from another.
        const auto pidgin = QLocale::Language(370);
        QCOMPARE(LocaleUtil::languageToCode(pidgin, LocaleUtil::FirstLanguageCode), QStringLiteral("pcm"));
        QCOMPARE(LocaleUtil::languageToCode(pidgin, LocaleUtil::Iso639_1), QString());
        QCOMPARE(LocaleUtil::languageToCode(pidgin, LocaleUtil::Iso639_2B), QString());
        QCOMPARE(LocaleUtil::languageToCode(pidgin, LocaleUtil::Iso639_2T), QString());
        QCOMPARE(LocaleUtil::languageToCode(QLocale::AnyLanguage, LocaleUtil::FirstLanguageCode), QString());

        const auto kosovo = QLocale::Country(257);
        QCOMPARE(LocaleUtil::countryToCode(kosovo, LocaleUtil::FirstCountryCode), QStringLiteral("XK"));
        QCOMPARE(LocaleUtil::countryToCode(kosovo, LocaleUtil::Iso3166Alpha3), QString());
        QCOMPARE(LocaleUtil::countryToCode(QLocale::Germany, LocaleUtil::Iso3166Alpha3), QStringLiteral("DEU"));

        QCOMPARE(LocaleUtil::scriptToCode(QLocale::SimplifiedHanScript), QStringLiteral("Hans"));
        QCOMPARE(LocaleUtil::scriptToCode(QLocale::AnyScript), QString());
        // One more than the 141 filled codes, so the script without a code, AnyScript, has its
        // entry too.
        QCOMPARE(LocaleUtil::scriptToCodeMap().size(), 142);
        QCOMPARE(LocaleUtil::scriptToCodeMap().value(QLocale::JamoScript), QStringLiteral("Jamo"));
    }

    // descriptions() sets no interface language and expects the English text first. The last
    // column joins the interface text and the native one with " / ", or holds a single text when
    // the two are equal or the native one is empty.
    void descriptions_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("both");
        QTest::newRow("C") << QLocale::c() << "" << "";
        QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria)
                               << QStringLiteral("Deutsch (Österreich)")
                               << QStringLiteral("German (Austria) / Deutsch (Österreich)");
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                               << "English (United Kingdom)" << "English (United Kingdom)";
        // Each locale in its own language and script, never as another country speaks it, and
        // composed by its own pattern.
        QTest::newRow("zh_Hant_TW") << QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan)
                                    << QStringLiteral("中文（繁體，台灣）")
                                    << QStringLiteral("Chinese, Traditional Han (Taiwan) / 中文（繁體，台灣）");
        // The Korean pattern has no space before its parenthesis, so language and country join
        // directly, while the English side keeps its space.
        QTest::newRow("ko_KR") << QLocale(QLocale::Korean, QLocale::SouthKorea) << QStringLiteral("한국어(대한민국)")
                               << QStringLiteral("Korean (South Korea) / 한국어(대한민국)");
        // Parentheses within a name become brackets, or the pattern's would read as two.
        QTest::newRow("en_CC") << QLocale(QLocale::English, QLocale::CocosIslands)
                               << QStringLiteral("English (Cocos [Keeling] Islands)")
                               << QStringLiteral("English (Cocos Islands) / English (Cocos [Keeling] Islands)");
        // Mexico and Spain share one table row, as a language and script pair occurs there only
        // once. Both therefore get plain "español" and differ only in the country.
        QTest::newRow("es_MX") << QLocale(QLocale::Spanish, QLocale::Mexico) << QStringLiteral("español (México)")
                               << QStringLiteral("Spanish (Mexico) / español (México)");
        QTest::newRow("es_ES") << QLocale(QLocale::Spanish, QLocale::Spain) << QStringLiteral("español (España)")
                               << QStringLiteral("Spanish (Spain) / español (España)");
        // Separator and pattern apply in turn: "latinica" and "Srbija" become "latinica, Srbija",
        // which then goes into the parentheses after "srpski". The English side puts the script
        // before the parentheses instead. The Cyrillic row of the table has no script name, and
        // the next locale shows none on either side.
        QTest::newRow("sr_Latn_RS") << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)
                                    << QStringLiteral("srpski (latinica, Srbija)")
                                    << QStringLiteral("Serbian, Latin (Serbia) / srpski (latinica, Srbija)");
        QTest::newRow("sr_Cyrl_RS") << QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia)
                                    << QStringLiteral("српски (Србија)") << QStringLiteral("Serbian (Serbia) / српски (Србија)");
        // The table has no name of Low German: Qt's own stands in.
        QTest::newRow("nds_DE") << QLocale(QLocale::LowGerman, QLocale::Germany)
                                << QStringLiteral("Neddersass’sch (Düütschland)")
                                << QStringLiteral("Low German (Germany) / Neddersass’sch (Düütschland)");
        // Qt has no native name for Afar: the English description stands alone.
        QTest::newRow("aa_ET") << QLocale(QLocale::Afar, QLocale::Ethiopia) << "" << "Afar (Ethiopia)";
    }

    void descriptions()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, native);
        QFETCH(QString, both);
        QCOMPARE(LocaleUtil::nativeDescription(locale), native);
        QCOMPARE(LocaleUtil::interfaceAndNativeDescription(locale), both);
    }

    // In a German interface the first description is German; a German locale's two are one.
    void germanDescriptions_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("both");
        // In descriptions_data() this locale gives two texts; here both sides read "Deutsch
        // (Österreich)" and one is left.
        QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria) << QStringLiteral("Deutsch (Österreich)");
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France)
                               << QStringLiteral("Französisch (Frankreich) / français (France)");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << QStringLiteral("Englisch (Vereinigte Staaten) / English (United States)");
        // The native side holds no German word.
        QTest::newRow("zh_Hant_TW") << QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan)
                                    << QStringLiteral("Chinesisch, Traditionelles Han (Taiwan) / 中文（繁體，台灣）");
        QTest::newRow("be_BY") << QLocale(QLocale::Belarusian, QLocale::Belarus)
                               << QStringLiteral("Belarussisch (Belarus) / беларуская (Беларусь)");
        // A name with a qualifier of its own takes the country into its parentheses.
        QTest::newRow("nb_NO") << QLocale(QLocale::NorwegianBokmal, QLocale::Norway)
                               << QStringLiteral("Norwegisch (Bokmål, Norwegen) / norsk bokmål (Norge)");
        // The same join as for Bokmål, where the table's "Norwegisch (Bokmål)" and the country
        // "Norwegen" share one pair of parentheses instead of reading "Norwegisch (Bokmål)
        // (Norwegen)".
        QTest::newRow("nn_NO") << QLocale(QLocale::NorwegianNynorsk, QLocale::Norway)
                               << QStringLiteral("Norwegisch (Nynorsk, Norwegen) / norsk nynorsk (Noreg)");
        QTest::newRow("es_MX") << QLocale(QLocale::Spanish, QLocale::Mexico)
                               << QStringLiteral("Spanisch (Mexiko) / español (México)");
        QTest::newRow("sr_Latn_RS") << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)
                                    << QStringLiteral("Serbisch, Lateinisch (Serbien) / srpski (latinica, Srbija)");
        QTest::newRow("aa_ET") << QLocale(QLocale::Afar, QLocale::Ethiopia) << "Afar (Äthiopien)";
    }

    void germanDescriptions()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, both);
        const InterfaceLanguage interface{QLocale::German};
        QCOMPARE(LocaleUtil::interfaceAndNativeDescription(locale), both);
    }

    void unreadableTable()
    {
        // Made before the read, so that the event of the failed open reaches it.
        BufferedLogger logger;
        QMap<QPair<int, int>, QString> table;
        // A table that cannot be read has to come back empty. The catch-all turns an exception of
        // whatever type into a failure with a clear text.
        try {
            table = LocaleUtil::readCodeTable(QStringLiteral(":/data/missing.csv"), 4);
        } catch (...) {
            QFAIL("an exception left LocaleUtil");
        }
        QVERIFY(table.isEmpty());
        QVERIFY(logger.containsId(0xe4551ae1_msg)); // the failed open, logged when it was made
    }
};

} // namespace LocaleUtilTests

QUAVERO_TEST_GUILESS_MAIN(LocaleUtilTests::TestLocaleUtil)
#include "tst_localeutil.moc"
