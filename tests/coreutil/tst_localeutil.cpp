// The locale code tables (their shape, counts and telling rows) and the conversions and
// descriptions of LocaleUtil.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/LocaleUtil.h"

#include <QFile>
#include <QSet>

namespace LocaleUtilTests {

namespace {

struct TableFile
{
    QByteArray bytes;
    QStringList lines; // without the byte order mark
};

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

} // namespace

class TestLocaleUtil : public QObject
{
    Q_OBJECT

private slots:
    void tableFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("rows");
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
        QVERIFY(table.bytes.startsWith("\xef\xbb\xbf"));
        QVERIFY(!table.bytes.endsWith('\n'));
        QVERIFY(!table.bytes.contains('\r'));
        QCOMPARE(table.lines.first(), header);
        QCOMPARE(table.lines.size() - 1, rows);

        QVector<int> counts(filled.size(), 0);
        QHash<QString, int> owner;
        for (int row = 0; row < rows; ++row) {
            const QStringList fields = table.lines.at(row + 1).split(QLatin1Char('\t'));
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
                if (path.contains(QLatin1String("languages")))
                    QCOMPARE(code, code.toLower());
                else if (path.contains(QLatin1String("countries")))
                    QCOMPARE(code, code.toUpper());
                else
                    QCOMPARE(code, code.left(1).toUpper() + code.mid(1).toLower());
            }
        }
        QCOMPARE(counts.toList(), filled);
        for (const QString &sample : qAsConst(sampleRows))
            QVERIFY2(table.lines.contains(sample), qPrintable(sample));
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
        QTest::newRow("pcm") << "pcm" << int(QLocale::NigerianPidgin);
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
        QCOMPARE(LocaleUtil::languageToCode(QLocale::German, LocaleUtil::Iso639_2B), QStringLiteral("ger"));
        QCOMPARE(LocaleUtil::languageToCode(QLocale::German, LocaleUtil::Iso639_2T), QStringLiteral("deu"));
        QCOMPARE(LocaleUtil::languageToCode(QLocale::German, LocaleUtil::FirstLanguageCode), QStringLiteral("de"));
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
        QCOMPARE(LocaleUtil::scriptToCodeMap().size(), 142);
        QCOMPARE(LocaleUtil::scriptToCodeMap().value(QLocale::JamoScript), QStringLiteral("Jamo"));
    }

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
        QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan)
                               // The language's native name is that of its default locale.
                               << QStringLiteral("简体中文, Traditional Han (台灣)")
                               << QStringLiteral("Chinese, Traditional Han (Taiwan) / 简体中文, Traditional Han (台灣)");
        // Qt has no native name for Afar: the English description stands alone.
        QTest::newRow("aa_ET") << QLocale(QLocale::Afar, QLocale::Ethiopia) << "" << "Afar (Ethiopia)";
    }

    void descriptions()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, native);
        QFETCH(QString, both);
        QCOMPARE(LocaleUtil::nativeDescription(locale), native);
        QCOMPARE(LocaleUtil::englishAndNativeDescription(locale), both);
    }

    void unreadableTable()
    {
        BufferedLogger logger;
        QMap<QPair<int, int>, QString> table;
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
