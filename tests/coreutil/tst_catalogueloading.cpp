// Building the message catalogue from catalogue files. The fixture catalogues are written into a
// QTemporaryDir and loaded through the loader's folder argument: ":/translations" merges the
// catalogues of all four modules, whose real ids would mix with the fixtures' (and the duplicate
// cases need ids of their choosing). The last case loads the real ":/translations" once.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"

#include <QTemporaryDir>

namespace CatalogueLoadingTests {

namespace {

// Builds one catalogue entry: each id in it stands for the same set of texts, one for each
// language tag. The texts go into the XML unescaped, so fixtures must not contain '<' or '&'.
QString entry(const QStringList &ids, const QList<QPair<QString, QString>> &texts)
{
    QString xml = QStringLiteral("\t<t>\n");
    for (const auto &text : texts)
        xml += QStringLiteral("\t\t<tr l=\"%1\">%2</tr>\n").arg(text.first, text.second);
    for (const QString &id : ids)
        xml += QStringLiteral("\t\t<id t=\"tr\">%1</id>\n").arg(id);
    return xml + QStringLiteral("\t</t>\n");
}

// Wraps entries in the root element. The declared encoding has to match the UTF-8 that writeFile
// produces.
QString catalogue(const QStringList &entries)
{
    return QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<text>\n") + entries.join(QString())
           + QStringLiteral("</text>\n");
}

void writeFile(const QString &path, const QString &text)
{
    TestSupport::writeFile(path, text.toUtf8());
}

using TextMap = QMap<unsigned int, QString>;

// Looks an id up in the table built by the latest createTranslations_E call, so a test must load a
// catalogue first. An id without a text gives an empty string.
QString text(unsigned int id)
{
    return UiString(id).toString(false);
}

} // namespace

// Each case loads its own catalogues before it checks anything, because UiString keeps a single
// static table that outlasts a test. That makes the cases independent of their order.
class TestCatalogueLoading : public QObject
{
    Q_OBJECT

private:
    // Deletes the fixture files when the test object is destroyed.
    QTemporaryDir _dir;
    // Set by writeFixture, which must run before a case loads from it.
    QString _folder;

    // A folder with the two catalogue files (and files that are no catalogues).
    void writeFixture()
    {
        // The entries cover one rule each: an id list, a missing and an empty German text, a text
        // in neither English nor German, several spellings of ids, and an unknown language tag. A
        // new entry also changes the counts in locales_data.
        _folder = _dir.filePath(QStringLiteral("translations"));
        QVERIFY(QDir().mkpath(_folder));
        writeFile(_folder + QStringLiteral("/first.xml"), catalogue({
            entry({"0x00000001"}, {{"eng-US", "One"}, {"ger-DE", "Eins"}}),
            entry({"0x00000002", "0x00000003"}, {{"eng-US", "Shared"}, {"ger-DE", "Geteilt"}}),
            entry({"0x00000004"}, {{"eng-US", "UTF-8"}}), // no German form
            entry({"0x00000005"}, {{"eng-US", "Empty German"}, {"ger-DE", ""}}),
            entry({"0x00000006"}, {{"fre-FR", "Seulement"}}),
            entry({"1d7ec670", "0X1D7EC670", "010", "x"}, {{"eng-US", "Forms of ids"}}),
            entry({"0x00000007"}, {{"xx-YY", "Unknown"}, {"eng-GB", "British"}, {"eng-US", "American"}}),
        }));
        // German stands before English here, so a loader that simply took the first text would
        // fail the French row.
        writeFile(_folder + QStringLiteral("/second.xml"), catalogue({
            entry({"0x00000010"}, {{"ger-DE", "Nur Deutsch"}, {"eng-US", "English too"}}),
        }));
        // Neither file is valid XML, so loading would throw if the loader read more than the .xml
        // files.
        writeFile(_folder + QStringLiteral("/qtbase_de.qm"), QStringLiteral("not a catalogue"));
        writeFile(_folder + QStringLiteral("/notes.txt"), QStringLiteral("<broken"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        // A failed QVERIFY inside writeFixture only leaves that helper, but Qt Test then skips the
        // test cases because initTestCase has failed.
        writeFixture();
    }

    void locales_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<TextMap>("expected");
        QTest::addColumn<int>("count");

        // Austrian German is served by the ger-DE texts, and a missing or empty one gives way to
        // English. Key 8 is the id written "010", read as octal. The count of 9 is made up of the
        // ids 1 to 5, 7, 8, 0x10 and 0x1d7ec670; id 6 has only French.
        QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria)
                               << TextMap{{1, "Eins"}, {2, "Geteilt"}, {3, "Geteilt"},
                                                              {4, "UTF-8"}, {5, "Empty German"}, {6, ""},
                                                              {0x1d7ec670, "Forms of ids"}, {8, "Forms of ids"},
                                                              {7, "American"}, {0x10, "Nur Deutsch"}}
                               << 9;
        // The only row in which id 6 has a text, hence 10 instead of 9.
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France)
                               << TextMap{{1, "One"}, {2, "Shared"}, {3, "Shared"},
                                                              {4, "UTF-8"}, {6, "Seulement"}, {0x10, "English too"}}
                               << 10;
        // British English prefers its own text for id 7 but takes the American one for id 1, which
        // has no eng-GB form.
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                               << TextMap{{1, "One"}, {7, "British"}, {6, ""}} << 9;
        // With no Italian texts at all, id 7 must come from the fallback locale's eng-US and not
        // from the eng-GB text listed before it.
        QTest::newRow("it_IT") << QLocale(QLocale::Italian, QLocale::Italy)
                               << TextMap{{1, "One"}, {6, ""}, {7, "American"}} << 9;
    }

    void locales()
    {
        QFETCH(QLocale, locale);
        // The alias is needed here: the comma in the QMap type would split it into two macro
        // arguments.
        QFETCH(TextMap, expected);
        QFETCH(int, count);
        UiString::createTranslations_E(locale, QLocale(QLocale::English, QLocale::UnitedStates), _folder);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(text(it.key()), it.value());
        // The id written "1d7ec670" is no decimal number, "x" no number at all; ids without a text
        // in either locale are left out.
        QCOMPARE(UiString::_translations.size(), count);
    }

    void duplicateIds()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("a.xml")),
                  catalogue({entry({"0x00000001"}, {{"eng-US", "A1"}}), entry({"0x1d7ec670"}, {{"eng-US", "A"}})}));
        writeFile(dir.filePath(QStringLiteral("b.xml")),
                  catalogue({entry({"0x00000002"}, {{"eng-US", "B2"}}), entry({"0x1d7ec670"}, {{"eng-US", "B"}})}));
        // Created before the call so that it is there to receive what the failing load logs.
        BufferedLogger logger;
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        auto thrown = TestSupport::thrownBy([&] { UiString::createTranslations_E(english, english, dir.path()); });
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0x1f115cf5_msg);
        // The id is reported as plain lower-case hex, without the "0x" of the file.
        QCOMPARE(thrown->arguments(), QList<QVariant>{QStringLiteral("1d7ec670")});
        QVERIFY(logger.containsId(0x1f115cf5_msg));
        // What was stored before the duplicate stays: the file listed first and the other's first entry.
        QCOMPARE(UiString::_translations.size(), 3);
        // Either text is accepted, so the test does not depend on the order in which the files are
        // read.
        QVERIFY(text(0x1d7ec670) == QLatin1String("A") || text(0x1d7ec670) == QLatin1String("B"));

        // Twice in one file.
        QTemporaryDir single;
        // The two spellings differ only in case and are the same number, so ids must be compared
        // as values, not as strings. The report drops the leading zeros: "abcd".
        writeFile(single.filePath(QStringLiteral("a.xml")),
                  catalogue({entry({"0x0000abcd", "0x0000ABCD"}, {{"eng-US", "Twice"}})}));
        thrown = TestSupport::thrownBy([&] { UiString::createTranslations_E(QLocale::c(), english, single.path()); });
        QVERIFY(thrown);
        QCOMPARE(thrown->arguments(), QList<QVariant>{QStringLiteral("abcd")});
    }

    void unreadableCatalogue()
    {
        QTemporaryDir dir;
        // The XML ends with both elements still open, so the parser fails at the end of the file.
        writeFile(dir.filePath(QStringLiteral("broken.xml")), QStringLiteral("<text><t>"));
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(UiString::createTranslations_E(QLocale::c(), QLocale::c(), dir.path()), 0xa4690abc_msg);
        QCOMPARE(logger.events().first().id(), 0x5dca8c39_msg); // the parser's details first
        // A folder that does not exist is an error with an id of its own, unlike the empty folder
        // in rebuildsFromScratch, which loads without one.
        QUAVERO_COMPARE_THROWN(
            UiString::createTranslations_E(QLocale::c(), QLocale::c(), dir.filePath(QStringLiteral("missing"))),
            0xd4a59819_msg);
    }

    void rebuildsFromScratch()
    {
        // Fills the table first; otherwise the empty result below would prove nothing.
        UiString::createTranslations_E(QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), _folder);
        QCOMPARE(text(1), QStringLiteral("One"));
        QTemporaryDir empty;
        UiString::createTranslations_E(QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), empty.path());
        // Loading from an empty folder must clear the old texts, not merely add none.
        QVERIFY(UiString::_translations.isEmpty());
        QCOMPARE(text(1), QString());
    }

    void moduleCatalogues()
    {
        // The catalogues of the four modules load together without a duplicate; German falls back
        // to English only for the names of text encodings, which have no German form.
        UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Austria),
                                       QLocale(QLocale::English, QLocale::UnitedStates));
        // The placeholder stays in the text because no argument is given.
        QCOMPARE(text(0x1f115cf5_msg),
                 QStringLiteral("Die Übersetzungen konnten nicht erstellt werden. Die Text-ID %1 ist doppelt vorhanden."));
        QCOMPARE(text(0xe2aac156_msg), QStringLiteral("und"));
        // The pattern for a list of three is put together from the loaded language, with the word
        // checked in the line above.
        QCOMPARE(UiString::enumString(3).toString(false), QStringLiteral("%1, %2 und %3"));
        QCOMPARE(text(0x5b6770d2_msg), QStringLiteral("UTF-8"));
        // Loading again in the same process switches the language: the same id now gives "and"
        // instead of "und".
        UiString::createTranslations_E(QLocale(QLocale::English, QLocale::UnitedKingdom),
                                       QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(text(0xe2aac156_msg), QStringLiteral("and"));
    }
};

} // namespace CatalogueLoadingTests

QUAVERO_TEST_GUILESS_MAIN(CatalogueLoadingTests::TestCatalogueLoading)
#include "tst_catalogueloading.moc"
