// The identification word lists and the version phrase list as the application ships them: header,
// entry count and spot entries of each resource, and no line feed at the end of a file (which would
// make the empty text an entry).
#include "support/TestMain.h"

#include <QFile>

namespace IdDataTests {

class TestIdData : public QObject
{
    Q_OBJECT

private slots:
    void wordList_data();
    void wordList();
    void versionPhrases();
};

// A row names the resource, which wordList() puts into the path, and then gives its header, entry
// count and outer entries. A word appended to a list changes two columns here, the count and the
// last entry.
void TestIdData::wordList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("articles") << "articles" << "Article" << 25 << "the" << "tha";
    // "to", "so" and "in" stand twice.
    QTest::newRow("commonWords") << "commonWords" << "Common word" << 44 << "a" << "bonus";
    QTest::newRow("trackNumberWords") << "trackNumberWords" << "Track number word" << 5 << "track" << "titel";
    QTest::newRow("numberBridgeWords") << "numberBridgeWords" << "Number word" << 4 << "no" << "nummer";
    QTest::newRow("discNumberWords") << "discNumberWords" << "Disc number word" << 2 << "cd" << "disc";
    QTest::newRow("numberSeparatorWords") << "numberSeparatorWords" << "Separator word" << 3 << "/" << "of";
    QTest::newRow("invalidSingleWords") << "invalidSingleWords" << "Invalid single word" << 3 << "unknown"
                                        << "untitled";
    QTest::newRow("invalidArtistWords") << "invalidArtistWords" << "Invalid artist word" << 6 << "artist"
                                        << QStringLiteral("k\u00fcnstler");
    QTest::newRow("invalidAlbumWords") << "invalidAlbumWords" << "Invalid album word" << 11 << "album"
                                       << "compilation";
    QTest::newRow("invalidTitleWords") << "invalidTitleWords" << "Invalid title word" << 6 << "track" << "titel";
    QTest::newRow("invalidGeneralWords") << "invalidGeneralWords" << "Invalid general word" << 6 << "mp3" << "bonus";
    QTest::newRow("invalidVariousArtistsWords") << "invalidVariousArtistsWords" << "Invalid various artist word" << 4
                                                << "multiple" << "va";
    QTest::newRow("invalidAdditionalWords") << "invalidAdditionalWords" << "Invalid additional word" << 9 << "no"
                                            << "unrecognised";
}

void TestIdData::wordList()
{
    QFETCH(QString, name);
    QFETCH(QString, header);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    QFile file(QStringLiteral(":/data/%1.csv").arg(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Looked at before the split because split() keeps empty parts: "a\nb\n" would come out as
    // three lines, the third one empty.
    QVERIFY(!bytes.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), header);
    // The header is taken off, so 25 articles mean 26 lines. A word standing twice counts twice. A
    // failed comparison leaves the test here, so index 1 exists below.
    QCOMPARE(lines.size() - 1, count);
    QCOMPARE(lines.at(1), first);
    QCOMPARE(lines.last(), last);
    // mid(1) leaves out the header, whose capital letter would fail the comparison with its
    // lower-case form.
    for (const QString &entry : lines.mid(1)) {
        QVERIFY(!entry.isEmpty());
        QCOMPARE(entry, entry.toLower());
    }
}

void TestIdData::versionPhrases()
{
    QFile file(QStringLiteral(":/data/versionPhrases.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 36);
    QCOMPARE(lines.first(),
             QStringLiteral("IdVersionType\tPhrase\tIdVersionSignalPhraseType\tmustBeInBrackets\tIdSegmentInterpretation"));
    // Four tabs make five columns, in the header as well. The last column may be empty, and then
    // the line ends in a tab, as "1\tunplugged\t1\ttrue\t" does.
    for (const QString &line : lines)
        QCOMPARE(line.count(QLatin1Char('\t')), 4);
    QCOMPARE(lines.at(1), QStringLiteral("1\tunplugged\t1\ttrue\t"));
    QCOMPARE(lines.at(7), QStringLiteral("2\tft\t3\tfalse\t1"));
    QCOMPARE(lines.at(23), QStringLiteral("4\tlive @\t3\tfalse\t"));
    // The same phrase line is expected twice; taking one out would also leave 35 lines instead of
    // 36.
    QCOMPARE(lines.at(26), lines.at(28));
    QCOMPARE(lines.last(), QStringLiteral("7\tmix\t2\ttrue\t"));
}

} // namespace IdDataTests

QUAVERO_TEST_GUILESS_MAIN(IdDataTests::TestIdData)
#include "tst_iddata.moc"
