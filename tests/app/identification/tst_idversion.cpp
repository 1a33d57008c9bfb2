// Version analysis: the shipped phrase list, phrase matching, the analysis of word runs (phrases in
// and out of brackets, version texts before and after a phrase, hints, empty brackets), the union
// of several items, and the phrase list loaded by many threads at once.
#include "support/TestMain.h"

#include "app/identification/IdVersionInfo.h"
#include "app/identification/IdVersionItem.h"
#include "app/identification/IdVersionSignalPhrase.h"
#include "app/identification/IdWord.h"

#include <QThread>

#include <memory>
#include <vector>

namespace IdVersionTests {

namespace {

// The words of a text, owned by the returned object.
QList<IdWord *> wordsOf(const QString &text, QObject *owner)
{
    // Each word is handed to owner as its QObject parent, so owner deletes it in the end. A caller
    // must keep owner alive for as long as it uses the returned list or an item built on it.
    const QList<IdWord *> words = IdWord::createWords(text, nullptr);
    for (IdWord *word : words)
        word->setParent(owner);
    return words;
}

// "4 5" -> {Live, Remix}.
QSet<IdVersionType> typesOf(const QString &text)
{
    // Empty text gives an empty set, because empty parts are skipped. A part that is no number
    // would become type 0, since toInt returns 0 on failure.
    QSet<IdVersionType> types;
    for (const QString &number : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        types.insert(static_cast<IdVersionType>(number.toInt()));
    return types;
}

// The types in ascending order, "4 5".
QString typesText(const QSet<IdVersionType> &types)
{
    // A QSet has no fixed order, so the numbers are sorted before they are joined. They are sorted
    // as integers, which would put 10 after 9.
    QList<int> numbers;
    for (IdVersionType type : types)
        numbers.append(static_cast<int>(type));
    std::sort(numbers.begin(), numbers.end());
    QStringList parts;
    for (int number : qAsConst(numbers))
        parts.append(QString::number(number));
    return parts.join(QLatin1Char(' '));
}

// The texts in type order, "2=Other|4=".
QString textsText(const QMap<IdVersionType, QString> &texts)
{
    // A QMap iterates in ascending key order, so no sort is needed. A type with an empty text
    // still shows up, as "4=", which tells it apart from a type that is absent. The text is filled
    // in last, so a percent sign in it is not taken for a placeholder.
    QStringList parts;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        parts.append(QStringLiteral("%1=%2").arg(static_cast<int>(it.key())).arg(it.value()));
    return parts.join(QLatin1Char('|'));
}

// A negative interpretation picks the constructor that is given none. The analysis already runs on
// construction, so results can be read from the new item without a call to process.
IdVersionItem *makeItem(const QList<IdWord *> &words, int interpretation, QObject *owner)
{
    if (interpretation < 0)
        return new IdVersionItem(words, owner);
    return new IdVersionItem(words, static_cast<IdSegmentInterpretation>(interpretation), false, owner);
}

// These are plain ints so that a test table column can hold the "none given" value next to real
// interpretations. The numbers 1 and 3 are cast to IdSegmentInterpretation, and the hint column of
// process_data uses the same numbers.
const int noInterpretation = -1;
const int artist = 1;
const int title = 3;

} // namespace

// Qt Test runs the private slots in the order they are declared here, so moving a slot changes
// what has run before it. A slot ending in _data fills the table for the slot of the same name,
// which then runs once per row.
class TestIdVersion : public QObject
{
    Q_OBJECT

private slots:
    // First, so that the threads make the list.
    void phrasesLoadOnceAcrossThreads();
    void shippedPhraseList();
    void parsePhrases();
    void matchesAt_data();
    void matchesAt();
    void process_data();
    void process();
    void reProcessOnlyOnChangedSet();
    void setVersionItems();
    void unite();
};

void TestIdVersion::phrasesLoadOnceAcrossThreads()
{
    // Each thread writes only its own slot, so the vector needs no lock. It must not be resized
    // while the threads run, as they hold a reference to it.
    std::vector<const QList<IdVersionSignalPhrase *> *> lists(8, nullptr);
    std::vector<std::unique_ptr<QThread>> threads;
    for (size_t i = 0; i < lists.size(); ++i)
        threads.emplace_back(QThread::create([&lists, i] { lists[i] = &IdVersionSignalPhrase::phrases(); }));
    // Starting begins only after the threads have been created, so that their first calls to
    // phrases() fall close together.
    for (auto &thread : threads)
        thread->start();
    // The slots may be read only after wait has returned true for each thread. The limit is 60000
    // ms, one minute per thread.
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    for (const auto *list : lists) {
        // The addresses are compared, not the contents: each thread must have been given the very
        // list this thread sees. A slot left at nullptr would fail here too.
        QCOMPARE(list, &IdVersionSignalPhrase::phrases());
        QCOMPARE(list->size(), 35);
    }
}

void TestIdVersion::shippedPhraseList()
{
    // The checks below use fixed positions in the list (0, 6, 21, 25, 27 and the last) and its
    // size of 35. A row added to or moved within the phrase file shifts them, so the numbers here
    // must change with it.
    const QList<IdVersionSignalPhrase *> &phrases = IdVersionSignalPhrase::phrases();
    QCOMPARE(phrases.size(), 35);
    QCOMPARE(IdVersionSignalPhrase::versionPhrasesFile, QStringLiteral(":/data/versionPhrases.csv"));

    // Delimiters are words of their own in a phrase, so plain joining without a separator gives
    // back the full text.
    const auto phraseText = [](const IdVersionSignalPhrase *phrase) {
        QString text;
        for (const IdWord *word : phrase->words())
            text += word->stringData();
        return text;
    };
    const IdVersionSignalPhrase *first = phrases.first();
    QCOMPARE(phraseText(first), QStringLiteral("unplugged"));
    QCOMPARE(first->versionType(), IdVersionType::Unplugged);
    QCOMPARE(first->signalPhraseType(), IdVersionSignalPhraseType::Standalone);
    QVERIFY(first->mustBeInBrackets());
    QCOMPARE(first->segmentInterpretation(), IdSegmentInterpretation::None);

    const IdVersionSignalPhrase *artistFt = phrases.at(6);
    QCOMPARE(phraseText(artistFt), QStringLiteral("ft"));
    QCOMPARE(artistFt->signalPhraseType(), IdVersionSignalPhraseType::StartsVersionText);
    QVERIFY(!artistFt->mustBeInBrackets());
    QCOMPARE(artistFt->segmentInterpretation(), IdSegmentInterpretation::Artist);

    // "live at" splits into "live", a space and "at", hence three words with the space at index 1.
    // The words have the phrase as parent and are deleted with it.
    const IdVersionSignalPhrase *liveAt = phrases.at(21);
    QCOMPARE(phraseText(liveAt), QStringLiteral("live at"));
    QCOMPARE(liveAt->words().size(), 3);
    QCOMPARE(liveAt->words().at(1)->stringData(), QStringLiteral(" "));
    QCOMPARE(liveAt->versionType(), IdVersionType::Live);
    QVERIFY(liveAt->words().first()->parent() == liveAt);

    // "remix by" is listed twice, as shipped.
    QCOMPARE(phraseText(phrases.at(25)), QStringLiteral("remix by"));
    QCOMPARE(phraseText(phrases.at(27)), QStringLiteral("remix by"));

    const IdVersionSignalPhrase *last = phrases.last();
    QCOMPARE(phraseText(last), QStringLiteral("mix"));
    QCOMPARE(last->versionType(), IdVersionType::Edit);
    QCOMPARE(last->signalPhraseType(), IdVersionSignalPhraseType::EndsVersionText);
}

void TestIdVersion::parsePhrases()
{
    // The first line is dropped as a header whatever it says, so a text of one line gives no
    // phrases.
    QCOMPARE(IdVersionSignalPhrase::parsePhrases(QString()).size(), 0);
    QCOMPARE(IdVersionSignalPhrase::parsePhrases(QStringLiteral("header only")).size(), 0);

    // Only lines with exactly five tab-separated cells become phrases. Of the six lines after the
    // header, the one with three cells, the empty one and the "remix" one with six cells are
    // skipped. The "live" line counts because its last cell is present though empty, and "rmx" is
    // read without a closing line break.
    const QString text = QStringLiteral("IdVersionType\tPhrase\tIdVersionSignalPhraseType\tmustBeInBrackets\t"
                                        "IdSegmentInterpretation\n"
                                        "4\tlive\t1\tTRUE\t\n"
                                        "too\tfew\tfields\n"
                                        "\n"
                                        "x\tcover of\t3\tyes\t3\n"
                                        "5\tremix\t2\tfalse\t1\textra\n"
                                        "5\trmx\t2\tfalse\tz");
    const QList<IdVersionSignalPhrase *> phrases = IdVersionSignalPhrase::parsePhrases(text);
    QCOMPARE(phrases.size(), 3);
    QCOMPARE(phrases.at(0)->versionType(), IdVersionType::Live);
    QVERIFY(phrases.at(0)->mustBeInBrackets());
    QCOMPARE(phrases.at(0)->segmentInterpretation(), IdSegmentInterpretation::None);
    // Cells that are no numbers read as 0; only "true" in any case is true.
    QCOMPARE(static_cast<int>(phrases.at(1)->versionType()), 0);
    QCOMPARE(phrases.at(1)->words().size(), 3);
    QVERIFY(!phrases.at(1)->mustBeInBrackets());
    QCOMPARE(phrases.at(1)->segmentInterpretation(), IdSegmentInterpretation::Title);
    QCOMPARE(static_cast<int>(phrases.at(2)->segmentInterpretation()), 0);
    // Phrases returned by parsePhrases belong to the caller, unlike the shared list from
    // phrases().
    qDeleteAll(phrases);
}

void TestIdVersion::matchesAt_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");

    // Index and result count words, delimiters included, and the result is the index of the last
    // word matched. "Song Live" is Song 0, space 1, Live 2, so a match at 2 returns 2.
    QTest::newRow("single word") << "live" << "Song Live" << 2 << 2;
    QTest::newRow("ignores case") << "live at" << "LIVE AT Paris" << 0 << 2;
    // The text may hold more delimiters than the phrase: Live 0, space 1, dash 2, space 3, in 4
    // gives 4. The phrase's own space must still occur, so the next row fails with only a dash
    // between the words.
    QTest::newRow("extra delimiters skipped") << "live in" << "Live - in Paris" << 0 << 4;
    QTest::newRow("phrase delimiter missing") << "live in" << "Live-in Paris" << 0 << -1;
    QTest::newRow("delimiter before phrase word") << "live" << "(Live)" << 1 << 1;
    // Index 0 is the bracket, and the match does not move on to the word behind it. A search has
    // to try the index of the word itself.
    QTest::newRow("match must start at a regular word") << "live" << "(Live)" << 0 << -1;
    QTest::newRow("other first word") << "live" << "Song Live" << 0 << -1;
    QTest::newRow("text ends inside the phrase") << "live at" << "Song Live" << 2 << -1;
    // The trailing space satisfies the space in "live at", but no word is left for "at", so a
    // partly matched phrase counts as no match.
    QTest::newRow("text ends after a delimiter") << "live at" << "Song Live " << 2 << -1;
    QTest::newRow("partial word does not match") << "mix" << "Remix" << 0 << -1;
    QTest::newRow("index beyond the text") << "live" << "Live" << 1 << -1;
    QTest::newRow("negative index") << "live" << "Live" << -1 << -1;
    // An empty phrase never matches (it has no first word to compare).
    QTest::newRow("empty phrase") << "" << "Live" << 0 << -1;
}

void TestIdVersion::matchesAt()
{
    QFETCH(QString, phrase);
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(int, expected);

    QObject owner;
    const IdVersionSignalPhrase signalPhrase(IdVersionType::Live, phrase, IdVersionSignalPhraseType::Standalone, false,
                                             IdSegmentInterpretation::None);
    QCOMPARE(signalPhrase.matchesAt(wordsOf(text, &owner), index), expected);
}

void TestIdVersion::process_data()
{
    // The set column holds the types passed to process, and empty means process is not called. The
    // regular column tells whether the version-free text still holds a proper word, not just
    // delimiters.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("interpretation");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QString>("versionFree");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<int>("hint"); // -1: no hint

    // "Live in" is taken as the phrase and "Paris" as its text. The bracket pair is then empty and
    // goes as well, while the space before it stays, so the rest is "Song ".
    QTest::newRow("live in brackets") << "Song (Live in Paris)" << title << "" << "4" << "4=Paris" << "Song " << true << 3;
    QTest::newRow("featuring outside brackets")
        << "Someone feat. Other" << noInterpretation << "" << "2" << "2=Other" << "Someone " << true << 1;
    // In brackets of a title, the words before the phrase join the text too, placed after the
    // words that follow it: "Other, Someone". Without a given interpretation, as in the next row,
    // "Someone" stays and so keeps the brackets.
    QTest::newRow("featuring in brackets of a title")
        << "Song (Someone feat. Other)" << title << "" << "2" << "2=Other, Someone" << "Song " << true << 3;
    QTest::newRow("featuring in brackets of a file name")
        << "Song (Someone feat. Other)" << noInterpretation << "" << "2" << "2=Other" << "Song (Someone )" << true << 3;
    // This phrase ends its version text, so the text is taken from the words in front of it.
    QTest::newRow("text before the phrase") << "Song (Radio Edit)" << noInterpretation << "" << "7" << "7=Radio"
                                            << "Song " << true << 3;
    QTest::newRow("empty text kept for remix") << "Song (Remix)" << title << "" << "5" << "5=" << "Song " << true << 3;
    // Live counts here only in brackets, or when nothing but delimiters surrounds it, as in the
    // two rows below. Passing type 4 in the set lifts that condition.
    QTest::newRow("live needs brackets") << "Song Live" << noInterpretation << "" << "" << "" << "Song Live" << true << -1;
    QTest::newRow("lone live") << "Live" << noInterpretation << "" << "4" << "4=" << "" << false << 3;
    QTest::newRow("lone live between dashes") << "- Live -" << noInterpretation << "" << "4" << "4=" << "-  -" << false << 3;
    QTest::newRow("set lifts the bracket rule") << "Song Live" << noInterpretation << "4" << "4" << "4=" << "Song " << true << 3;
    // Without a name after it the phrase gives no type and its words stay in the text, whereas a
    // bare "Remix" keeps its type with an empty text. The hint is set even so, so a hint does not
    // prove that a type was found.
    QTest::newRow("featuring nobody") << "Song feat." << noInterpretation << "" << "" << "" << "Song feat." << true << 3;
    QTest::newRow("various artists") << "Various Artists" << artist << "" << "" << "" << "Various Artists" << true << 3;
    // The same "ft" is judged by where it stands: it counts in an artist tag, not in the open text
    // of a title tag, but again in brackets of a title.
    QTest::newRow("ft in an artist tag") << "ft Other" << artist << "" << "2" << "2=Other" << "" << false << 1;
    QTest::newRow("ft in a title tag") << "Song ft Other" << title << "" << "" << "" << "Song ft Other" << true << -1;
    QTest::newRow("ft in brackets of a title") << "Song (ft Other)" << title << "" << "2" << "2=Other" << "Song " << true << 3;
    QTest::newRow("upper case") << "LIVE IN PARIS" << noInterpretation << "" << "4" << "4=PARIS" << "" << false << 3;
    QTest::newRow("extra dash in the phrase") << "Live - in Paris" << noInterpretation << "" << "4" << "4=Paris" << ""
                                              << false << 3;
    QTest::newRow("unspaced dash in the phrase") << "Live-in Paris" << noInterpretation << "" << "" << ""
                                                 << "Live-in Paris" << true << -1;
    // Removing the inner pair leaves the outer one empty, so it goes too. In the unpaired row only
    // the last "()" is a pair, and the stray brackets remain.
    QTest::newRow("nested brackets emptied") << "Song ((Live))" << title << "" << "4" << "4=" << "Song " << true << 3;
    QTest::newRow("empty nested brackets") << "Song (())" << title << "" << "" << "" << "Song " << true << -1;
    QTest::newRow("unpaired brackets stay") << ") ( ()" << noInterpretation << "" << "" << "" << ") ( " << false << -1;
    // A closing bracket of another kind still closes the pair, so both are removed.
    QTest::newRow("mixed bracket kinds") << "Song [Live)" << noInterpretation << "" << "4" << "4=" << "Song " << true << 3;
    // Outside brackets, a dash ends the text of a file name but not of a title tag.
    QTest::newRow("dash ends the text of a file name")
        << "Someone feat. Other - Title" << noInterpretation << "" << "2" << "2=Other" << "Someone - Title" << true << 1;
    QTest::newRow("dash inside the text of a title")
        << "Someone feat. Other - Title" << title << "" << "2" << "2=Other - Title" << "Someone " << true << 1;
    // Every phrase word sets the hint again, so a later live note turns it back to title.
    QTest::newRow("later phrase sets the hint")
        << "Someone feat. Other (Live)" << noInterpretation << "" << "2 4" << "2=Other|4=" << "Someone " << true << 3;
    QTest::newRow("no words") << "" << title << "" << "" << "" << "" << false << -1;
    // The colon and space between the phrase and the name are not part of the version text.
    QTest::newRow("cover text after the phrase") << "Song (cover of: Someone)" << title << "" << "3" << "3=Someone"
                                                 << "Song " << true << 3;
}

void TestIdVersion::process()
{
    QFETCH(QString, text);
    QFETCH(int, interpretation);
    QFETCH(QString, set);
    QFETCH(QString, types);
    QFETCH(QString, texts);
    QFETCH(QString, versionFree);
    QFETCH(bool, regular);
    QFETCH(int, hint);

    QObject owner;
    // With an empty set the checks below see the result of the constructor's own run. Otherwise
    // process runs a second time on the same item and its result replaces the first.
    IdVersionItem *item = makeItem(wordsOf(text, &owner), interpretation, &owner);
    if (!set.isEmpty())
        item->process(typesOf(set));
    QCOMPARE(item->hasGivenInterpretation(), interpretation >= 0);
    QCOMPARE(typesText(item->versionTypes()), types);
    QCOMPARE(textsText(item->versionTexts()), texts);
    QCOMPARE(item->versionFreeString(), versionFree);
    QCOMPARE(item->isRegular(), regular);
    // Without a hint the interpretation reads as 0, so qMax turns the table's -1 into the expected
    // value.
    QCOMPARE(item->hasSegmentInterpretation(), hint >= 0);
    QCOMPARE(static_cast<int>(item->segmentInterpretation()), qMax(hint, 0));
    for (IdVersionType type : item->versionTypes())
        QVERIFY(item->hasVersionType(type));
    QCOMPARE(item->lastSet(), typesOf(set));
}

void TestIdVersion::reProcessOnlyOnChangedSet()
{
    QObject owner;
    // The item works on these same word objects, which is why changing one through the list below
    // reaches a later run.
    const QList<IdWord *> words = wordsOf(QStringLiteral("Song Live"), &owner);
    IdVersionItem item(words, nullptr);
    QVERIFY(item.versionTypes().isEmpty());
    item.reProcess(typesOf(QStringLiteral("4")));
    QCOMPARE(item.versionFreeString(), QStringLiteral("Song "));

    // The same set does not run the analysis again: a changed word goes unseen until the set changes.
    words.last()->setStringData(QStringLiteral("Edit"));
    item.reProcess(typesOf(QStringLiteral("4")));
    QCOMPARE(typesText(item.versionTypes()), QStringLiteral("4"));
    // The set {4, 7} differs from {4}, so the analysis runs on "Song Edit". Type 4 disappears
    // because a run starts its results afresh, and "Song" becomes the text in front of the Edit
    // phrase.
    item.reProcess(typesOf(QStringLiteral("4 7")));
    QCOMPARE(typesText(item.versionTypes()), QStringLiteral("7"));
    QCOMPARE(item.versionText(IdVersionType::Edit), QStringLiteral("Song"));
    // The hint set by a run stays until the item is made again.
    item.reProcess({});
    QVERIFY(item.versionTypes().isEmpty());
    QVERIFY(item.hasSegmentInterpretation());
}

void TestIdVersion::setVersionItems()
{
    QObject owner;
    // Alone, the second item finds nothing, as its "Live" is outside brackets. setVersionItems
    // feeds the types found in one item to the others, so type 4 from the first makes the second
    // take "Live" out of its text. The call therefore changes the items passed in.
    IdVersionItem *inBrackets = makeItem(wordsOf(QStringLiteral("Song (Live)"), &owner), title, &owner);
    IdVersionItem *plain = makeItem(wordsOf(QStringLiteral("Song Live"), &owner), title, &owner);
    QVERIFY(plain->versionTypes().isEmpty());
    IdVersionInfo info;
    info.setVersionItems({inBrackets, plain});
    QCOMPARE(typesText(info.versionTypes()), QStringLiteral("4"));
    QCOMPARE(textsText(info.versionTexts()), QStringLiteral("4="));
    QCOMPARE(typesText(plain->versionTypes()), QStringLiteral("4"));
    QCOMPARE(plain->versionFreeString(), QStringLiteral("Song "));

    // The longest text per type; the earlier item on equal length.
    IdVersionItem *paris = makeItem(wordsOf(QStringLiteral("Song (Live at Paris)"), &owner), title, &owner);
    IdVersionItem *milan = makeItem(wordsOf(QStringLiteral("Song (Live at Milan)"), &owner), title, &owner);
    IdVersionItem *rome = makeItem(wordsOf(QStringLiteral("Song (Live at Rome) (Radio Edit)"), &owner), title, &owner);
    // For type 4 the candidates are Rome (4 letters), Milan (5) and Paris (5). Milan beats Rome on
    // length and Paris by coming first, while type 7 comes from the Rome item alone.
    info.setVersionItems({rome, milan, paris});
    QCOMPARE(typesText(info.versionTypes()), QStringLiteral("4 7"));
    QCOMPARE(textsText(info.versionTexts()), QStringLiteral("4=Milan|7=Radio"));
    QVERIFY(info.hasVersionType(IdVersionType::Edit));
    QCOMPARE(info.versionText(IdVersionType::Edit), QStringLiteral("Radio"));

    // Rebuilt from scratch each time.
    info.setVersionItems({});
    QVERIFY(info.isEmpty());
}

void TestIdVersion::unite()
{
    QObject owner;
    IdVersionInfo paris;
    paris.setVersionItems({makeItem(wordsOf(QStringLiteral("Song (Live in Paris)"), &owner), title, &owner)});
    IdVersionInfo france;
    france.setVersionItems(
        {makeItem(wordsOf(QStringLiteral("Song (Live in Paris, France) (Remix)"), &owner), title, &owner)});
    IdVersionInfo milan;
    milan.setVersionItems({makeItem(wordsOf(QStringLiteral("Song (Live in Milan)"), &owner), title, &owner)});

    // "Paris, France" is longer than "Paris" and replaces it, and type 5 is added though its text
    // is empty.
    IdVersionInfo united = paris;
    united.unite(france);
    QCOMPARE(typesText(united.versionTypes()), QStringLiteral("4 5"));
    QCOMPARE(textsText(united.versionTexts()), QStringLiteral("4=Paris, France|5="));
    // Milan and Paris are equally long, so the text already held is kept. The check on paris shows
    // that uniting into a copy leaves the source unchanged.
    IdVersionInfo equal = paris;
    equal.unite(milan);
    QCOMPARE(equal.versionText(IdVersionType::Live), QStringLiteral("Paris"));
    QCOMPARE(paris.versionText(IdVersionType::Live), QStringLiteral("Paris"));
    // Uniting into an empty info takes over the other's types and texts, and the comparison goes
    // by content.
    IdVersionInfo empty;
    empty.unite(milan);
    QCOMPARE(empty, milan);
    QVERIFY(empty != paris);
}

} // namespace IdVersionTests

// The test class with Q_OBJECT is declared in this .cpp, so the moc output has to be included
// below, after the class definition. Without it the class's meta-object code would be missing at
// link time.
QUAVERO_TEST_GUILESS_MAIN(IdVersionTests::TestIdVersion)
#include "tst_idversion.moc"
