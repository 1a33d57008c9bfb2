// The catalogue files against the sources: every message id that the code uses has a text in the
// catalogue of its module or of a module below it, no id is defined twice, the texts of one entry
// agree on their place marks, every entry has a German text of its own, and the German texts and
// the German names of the locale name tables use the terms of the glossary
// (translations/glossary.tsv of coreutil).
#include "support/TestMain.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace MessageCatalogueTests {

namespace {

// One t element of a catalogue file. It is stored once per id, so an entry with two ids appears as
// two equal copies in _entries, and every check that walks the entries visits it twice.
struct CatalogueEntry
{
    QString file;
    QMap<QString, QString> texts; // language code -> text
};

// The order counts: lowest layer first. everyUsedIdHasAText adds up the visible ids in this order,
// so a new module has to stand after the modules whose texts it may use and before those that may
// use its own.
const QStringList &moduleFolders()
{
    static const QStringList folders = {QStringLiteral("coreutil"), QStringLiteral("guiutil"),
                                        QStringLiteral("tagutil"), QStringLiteral("app")};
    return folders;
}

QString srcDir()
{
    // The macro has to expand to a string literal, because the path is joined from adjacent
    // literals at compile time.
    return QStringLiteral(QUAVERO_SOURCE_DIR "/src/");
}

QString catalogueFile(const QString &module)
{
    // Only the app catalogue is named differently from its folder: app gives
    // app/translations/quavero-app.xml, while coreutil gives coreutil/translations/coreutil.xml.
    const QString name = module == QLatin1String("app") ? QStringLiteral("quavero-app") : module;
    return srcDir() + module + QStringLiteral("/translations/") + name + QStringLiteral(".xml");
}

// Gives the numbers of the marks as text, each once and without order, so "%1 of %2, %1" yields
// {"1", "2"}. Callers can therefore compare two texts whose marks are ordered or repeated
// differently.
QSet<QString> placeMarks(const QString &text)
{
    // The optional L is left out of the capture, so %L1 and %1 count as the same mark. At most two
    // digits belong to a mark: "%100" is read as mark 10 followed by a 0.
    static const QRegularExpression mark(QStringLiteral("%L?(\\d{1,2})"));
    QSet<QString> marks;
    for (auto it = mark.globalMatch(text); it.hasNext();)
        marks.insert(it.next().captured(1));
    return marks;
}

// Entries whose German text is allowed to be missing or to equal the English one, and why.
struct GermanException
{
    // false: the entry must still have a German text, and that text must equal the English one
    // exactly.
    bool noGerman; // true: the entry has no German text at all
    QList<quint32> ids;
    const char *reason;
};

// The table is checked in both directions: germanTexts reports a listed entry whose German text no
// longer fits its row, and germanExceptionsExist reports a listed id that no catalogue defines.
const QList<GermanException> &germanExceptions()
{
    static const QList<GermanException> exceptions = {
        {true, {0x8bbca8b8, 0x5b6770d2}, "names of text encodings, which have no German form"},
        {false, {0xbb689aa2, 0xe6590b96, 0xa7601f95, 0xf408b6c4, 0xeea51913, 0xc398f65c, 0x2317e0c4, 0xfeaaa7b5,
                 0x4f3cd0f4, 0x9bad2e5c, 0xb4dbe8b8, 0x51bda38b, 0x6bc058f8, 0xad8dfa0b, 0x80d8b5a0, 0xd4056c52,
                 0x17dc2b1c, 0x92bb4ba7, 0xe8100dd4, 0xb077cba1, 0x91c67009, 0x93ed5919, 0x5349c1bd, 0x0dc09393},
         "names of file, container and tag formats"},
        {false, {0x166ffadc, 0x6cfa1505}, "names of a fingerprint service and of a recording code"},
        {false, {0xf162fed2, 0x14a4e569, 0xf10e0e80, 0x3a7cc253, 0x89bab9c4}, "units"},
        {false, {0x0a5e9a79, 0x6d552acb, 0x30295610, 0xb5ff6a47, 0xdff006b7, 0xbbde6ae0, 0x199807f8, 0x01765251},
         "names of media"},
        {false, {0xc49b2b35, 0xd1ed96c1, 0x9b46e9dd, 0x449d656d, 0xe90a2b21, 0x0375f687},
         "words that German uses as they are: OK, ID, Stereo, Mono, EP, live"},
        {false, {0xfcfc794e, 0x8fd0cebd}, "patterns of place marks without words"},
    };
    return exceptions;
}

// Null means that the normal rules apply to the id. The pointer leads into the static table and
// stays valid for the whole run.
const GermanException *germanException(quint32 id)
{
    for (const GermanException &exception : germanExceptions()) {
        if (exception.ids.contains(id))
            return &exception;
    }
    return nullptr;
}

// One row of glossary.tsv. The pattern in rejected does the checking; german and term go into the
// messages, and term is also the key by which glossaryRowsFindTheirForms looks up a row.
struct GlossaryRow
{
    QString term;
    QString german;
    QRegularExpression rejected;
    // Ids of catalogue entries. The locale names have no id, so a row cannot except one of them.
    QSet<quint32> excepted;
};

// The rows of the glossary; none, and the fault in error, for an unreadable file or a malformed row.
QList<GlossaryRow> readGlossary(QString *error)
{
    QFile file(srcDir() + QStringLiteral("coreutil/translations/glossary.tsv"));
    // Text mode turns CR LF into LF, so no carriage return sticks to the last column of a row.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.fileName() + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QList<GlossaryRow> rows;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // This also skips the empty piece that split leaves after a final line break. A line of
        // spaces is not skipped and counts as malformed.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The fifth column, the entries excepted, may be left out.
        const QStringList columns = line.split(QLatin1Char('\t'));
        // value() gives an empty string where at() would go out of range, so the pattern can be
        // built before the number of columns is known.
        const QRegularExpression rejected(columns.value(2));
        // An empty pattern is valid and matches every text, hence the extra test for it. The size
        // is tested first, as at(2) needs the column to exist.
        if ((columns.size() != 4 && columns.size() != 5) || !rejected.isValid() || columns.at(2).isEmpty()) {
            *error = QStringLiteral("malformed glossary row: ") + line;
            // The rows read so far are dropped, so that no check runs against half a glossary.
            return {};
        }
        // The fourth column has to be there but is not read.
        GlossaryRow row{columns.at(0), columns.at(1), rejected, {}};
        // A row of four columns gives an empty string here and so no exceptions. The ids are
        // hexadecimal and separated by commas; spaces around them are allowed.
        for (const QString &id : columns.value(4).split(QLatin1Char(','), Qt::SkipEmptyParts))
            row.excepted.insert(id.trimmed().toUInt(nullptr, 16));
        rows << row;
    }
    // Without rows the glossary test would compare nothing and pass, so an empty glossary counts
    // as a fault.
    if (rows.isEmpty())
        *error = QStringLiteral("the glossary has no rows");
    return rows;
}

// The German names of the locale name tables, labelled "languagenames.csv:22"; none, and the
// fault in error, for an unreadable table.
QList<QPair<QString, QString>> germanLocaleNames(QString *error)
{
    QList<QPair<QString, QString>> names;
    for (const char *table : {"languagenames.csv", "countrynames.csv", "scriptnames.csv"}) {
        QFile file(srcDir() + QStringLiteral("coreutil/data/") + QLatin1String(table));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return {};
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The first line of each table is passed over as its heading.
        for (const QString &line : lines.mid(1)) {
            // The fields are separated by tabs, in spite of the .csv in the file names.
            const QStringList fields = line.split(QLatin1Char('\t'));
            // A line without a second field, such as the empty one after the last line break, is
            // passed over here; this also makes at(0) and at(1) valid below.
            if (!fields.value(1).isEmpty())
                names << qMakePair(QStringLiteral("%1:%2").arg(QLatin1String(table), fields.at(0)), fields.at(1));
        }
    }
    return names;
}

} // namespace

// Qt Test calls initTestCase first and runs no other slot if it fails, so the tests may rely on
// the loaded entries. The slots ending in _data are not tests but supply the rows for the test of
// the same name.
class TestMessageCatalogue : public QObject
{
    Q_OBJECT

private:
    // Filled by initTestCase and only read afterwards. For an id defined twice it holds the later
    // entry.
    QHash<quint32, CatalogueEntry> _entries;
    // Module folder -> ids defined in its catalogue. Each id in here is also a key of _entries.
    QHash<QString, QSet<quint32>> _idsByModule;
    // Faults in the content of the catalogues, gathered while loading and reported by
    // catalogueIsWellFormed.
    QStringList _problems;

private slots:
    // Loads all catalogues. A file that cannot be opened or parsed ends the run, as the other
    // tests would have nothing to work on. Faults within an entry go to _problems instead, so that
    // one run lists them all and the other tests still take place.
    void initTestCase()
    {
        // The spelling is as strict as the one asked of the sources, so a text search for an id
        // finds both places: 0x0dc09393 passes, 0xDC09393 fails for its capitals and its missing
        // zero.
        static const QRegularExpression idPattern(QStringLiteral("^0x[0-9a-f]{8}$"));
        for (const QString &module : moduleFolders()) {
            QFile file(catalogueFile(module));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QDomDocument document;
            QString error;
            int line = 0;
            QVERIFY2(document.setContent(&file, &error, &line),
                     qPrintable(QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(line).arg(error)));
            QCOMPARE(document.documentElement().tagName(), QStringLiteral("text"));
            const QDomNodeList ts = document.documentElement().elementsByTagName(QStringLiteral("t"));
            // The index counts the t elements of this file from 0. The messages use it because an
            // entry at fault may have no id to be named by.
            for (int i = 0; i < ts.size(); ++i) {
                const QDomElement t = ts.at(i).toElement();
                CatalogueEntry entry;
                entry.file = file.fileName();
                const QDomNodeList trs = t.elementsByTagName(QStringLiteral("tr"));
                for (int k = 0; k < trs.size(); ++k) {
                    const QDomElement tr = trs.at(k).toElement();
                    // Two texts of one language in an entry means two messages ran together (a
                    // merge gone wrong); one of them would be lost.
                    if (entry.texts.contains(tr.attribute(QStringLiteral("l"))))
                        _problems << QStringLiteral("%1: entry %2 has two %3 texts")
                                         .arg(file.fileName()).arg(i).arg(tr.attribute(QStringLiteral("l")));
                    // insert replaces an earlier text of the same language, so the check for a
                    // second one has to come first.
                    entry.texts.insert(tr.attribute(QStringLiteral("l")), tr.text());
                }
                // English is the reference for the place marks and for the comparison with the
                // German texts.
                if (!entry.texts.contains(QStringLiteral("eng-US")))
                    _problems << QStringLiteral("%1: entry %2 has no eng-US text").arg(file.fileName()).arg(i);
                const QDomNodeList ids = t.elementsByTagName(QStringLiteral("id"));
                // Entries are stored by id, so one without an id reaches none of the later tests
                // and has to be reported here.
                if (ids.isEmpty())
                    _problems << QStringLiteral("%1: entry %2 has no id").arg(file.fileName()).arg(i);
                for (int k = 0; k < ids.size(); ++k) {
                    const QString idText = ids.at(k).toElement().text();
                    // The malformed id is not stored, since its conversion could give 0 or the
                    // number of another entry.
                    if (!idPattern.match(idText).hasMatch()) {
                        _problems << QStringLiteral("%1: malformed id %2").arg(file.fileName(), idText);
                        continue;
                    }
                    // Eight hexadecimal digits always fit into 32 bits, so the conversion cannot
                    // fail after the pattern check.
                    const quint32 id = idText.toUInt(nullptr, 16);
                    // This has to run before the insert, while _entries still holds the earlier
                    // definition and its file. Both names are the same if one catalogue defines
                    // the id twice.
                    if (_entries.contains(id))
                        _problems << QStringLiteral("id %1 is defined twice (%2, %3)")
                                         .arg(idText, _entries.value(id).file, file.fileName());
                    _entries.insert(id, entry);
                    _idsByModule[module].insert(id);
                }
            }
        }
    }

    void catalogueIsWellFormed()
    {
        // A test of its own rather than a check at the end of initTestCase, where a failure would
        // keep all the other tests from running.
        QVERIFY2(_problems.isEmpty(), qPrintable(_problems.join(QLatin1Char('\n'))));
    }

    void everyUsedIdHasAText()
    {
        // The pattern is looser than the rule: it also takes short and upper-case ids, so that
        // 0x5B6770D2_msg is found and reported below instead of being overlooked.
        static const QRegularExpression used(QStringLiteral("0x([0-9a-fA-F]{1,8})_msg\\b"));
        QStringList missing;
        // A module may show the texts of the modules below it, as the run-time catalogue holds them
        // all; an id of a module above it would be a layering fault.
        QSet<quint32> visibleIds;
        for (const QString &module : moduleFolders()) {
            // The set grows from module to module: while tagutil is scanned it holds the ids of
            // coreutil, guiutil and tagutil, but not yet those of app.
            visibleIds.unite(_idsByModule.value(module));
            // The files are searched as plain text, so an id within a comment or in disabled code
            // needs a text too.
            QDirIterator it(srcDir() + module, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString source = QString::fromUtf8(file.readAll());
                for (auto match = used.globalMatch(source); match.hasNext();) {
                    const QString digits = match.next().captured(1);
                    if (digits.size() != 8 || digits != digits.toLower()) {
                        missing << QStringLiteral("%1: id 0x%2 is not eight lower-case digits")
                                       .arg(file.fileName(), digits);
                        // An id with a wrong spelling is reported for that alone, not a second
                        // time as missing.
                        continue;
                    }
                    if (!visibleIds.contains(digits.toUInt(nullptr, 16)))
                        missing << QStringLiteral("%1: id 0x%2 is not in %3 or a module below it")
                                       .arg(file.fileName(), digits, catalogueFile(module));
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void translationsAgreeOnPlaceMarks()
    {
        QStringList mismatches;
        for (auto it = _entries.cbegin(); it != _entries.cend(); ++it) {
            const QSet<QString> english = placeMarks(it->texts.value(QStringLiteral("eng-US")));
            for (auto text = it->texts.cbegin(); text != it->texts.cend(); ++text) {
                // Sets are compared, so a translation may reorder or repeat its marks: "%2 von %1"
                // agrees with "%1 of %2". A mark that is missing or added is a mismatch.
                if (placeMarks(text.value()) != english)
                    mismatches << QStringLiteral("0x%1 (%2): %3").arg(it.key(), 8, 16, QLatin1Char('0'))
                                      .arg(text.key(), text.value());
            }
            // Marks are numbered from 1 without gaps, or the fill rule leaves some unfilled.
            for (int n = 1; n <= english.size(); ++n) {
                // Marks %1 and %3 give a set of two; 1 is found, 2 is not, and the gap is
                // reported. Looking at English is enough, as the loop above holds the other texts
                // to the same set.
                if (!english.contains(QString::number(n)))
                    mismatches << QStringLiteral("0x%1: place marks are not numbered 1..%2")
                                      .arg(it.key(), 8, 16, QLatin1Char('0')).arg(english.size());
            }
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
    }

    // One row per module, so that a failure names the module and the others are still checked.
    void germanTexts_data()
    {
        QTest::addColumn<QString>("module");
        for (const QString &module : moduleFolders())
            QTest::newRow(qPrintable(module)) << module;
    }

    // Every entry has a German text, except the few of the exceptions table; the German text is
    // not the English one copied and keeps its line breaks.
    void germanTexts()
    {
        QFETCH(QString, module);
        const QString english = QStringLiteral("eng-US");
        const QString german = QStringLiteral("ger-DE");
        QStringList faults;
        for (quint32 id : _idsByModule.value(module)) {
            // The id comes from _idsByModule, so the entry exists and operator[] does not add an
            // empty one.
            const CatalogueEntry &entry = _entries[id];
            const GermanException *exception = germanException(id);
            const QString name = QStringLiteral("0x%1 \"%2\"").arg(id, 8, 16, QLatin1Char('0')).arg(entry.texts.value(english));
            // contains looks for the language, not for its text, so even an empty German element
            // is reported for these entries.
            if (exception && exception->noGerman) {
                if (entry.texts.contains(german))
                    faults << name + QStringLiteral(": has a German text, but the exceptions table says it has none");
                continue;
            }
            // Covers both a missing German element and an empty one. The comparisons below would
            // only repeat the fault.
            if (entry.texts.value(german).isEmpty()) {
                faults << name + QStringLiteral(": no German text");
                continue;
            }
            const QString text = entry.texts.value(german);
            // This check and the next are mirror images: without an exception the texts must
            // differ, with one they must be equal. An excepted entry that gets a real translation
            // thus has to leave the table.
            if (text == entry.texts.value(english) && !exception)
                faults << name + QStringLiteral(": the German text is the English one");
            // arg applies to the literal alone, before the + joins it to name; place marks of the
            // English text within name therefore stay untouched.
            if (text != entry.texts.value(english) && exception)
                faults << name + QStringLiteral(": German \"%1\" differs, so it does not belong in the exceptions table").arg(text);
            // Only the number of line breaks is compared, not where they stand.
            if (text.count(QLatin1Char('\n')) != entry.texts.value(english).count(QLatin1Char('\n')))
                faults << name + QStringLiteral(": the German text \"%1\" has other line breaks").arg(text);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // No German text or name holds a form that a row of the glossary rejects, except in the entries
    // the row names; an excepted entry that no longer holds the form is a stale exception.
    void germanTermsFollowGlossary()
    {
        QString error;
        const QList<GlossaryRow> glossary = readGlossary(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Neither reader clears error. It is known to be empty here, so a message after this call
        // can only come from the name tables.
        const QList<QPair<QString, QString>> names = germanLocaleNames(&error);
        // An empty list without an error would mean that no name is checked, so it fails as well.
        QVERIFY2(error.isEmpty() && !names.isEmpty(), qPrintable(error));
        const QString german = QStringLiteral("ger-DE");
        QStringList faults;
        for (const GlossaryRow &row : glossary) {
            for (auto it = _entries.cbegin(); it != _entries.cend(); ++it) {
                const QString text = it->texts.value(german);
                // The pattern may match anywhere in the text, and captured() gives the first hit
                // only; a second rejected form in the same text shows up once the first is gone.
                const QRegularExpressionMatch match = row.rejected.match(text);
                // The texts go into the message through a single arg call. German texts hold place
                // marks themselves, and with one call after another a %1 within the text would be
                // filled by the next argument.
                if (match.hasMatch() && !row.excepted.contains(it.key()))
                    faults << QStringLiteral("0x%1 \"%2\": \"%3\" where the glossary says \"%4\" (%5)")
                                  .arg(it.key(), 8, 16, QLatin1Char('0'))
                                  .arg(text, match.captured(), row.german, row.term);
                // Also reports an exception for an entry whose German text is gone, if the pattern
                // does not match an empty string.
                if (!match.hasMatch() && row.excepted.contains(it.key()))
                    faults << QStringLiteral("0x%1: a stale exception of the glossary row \"%2\"")
                                  .arg(it.key(), 8, 16, QLatin1Char('0')).arg(row.term);
            }
            for (const auto &name : names) {
                const QRegularExpressionMatch match = row.rejected.match(name.second);
                if (match.hasMatch())
                    faults << QStringLiteral("%1 \"%2\": \"%3\" where the glossary says \"%4\" (%5)")
                                  .arg(name.first, name.second, match.captured(), row.german, row.term);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The rows find the forms they reject, in compounds too, and leave alone the forms the
    // glossary keeps.
    void glossaryRowsFindTheirForms_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rejected");
        // The terms have to equal the first column of the glossary character for character, as the
        // test looks up its row by them.
        const QString folder = QStringLiteral("folder, directory");
        QTest::newRow("Verzeichnis") << folder << "Das Verzeichnis %1 ist leer." << true;
        QTest::newRow("Zielverzeichnis") << folder << "Das Zielverzeichnis fehlt." << true;
        QTest::newRow("Musikverzeichnis") << folder << "Ihr Musikverzeichnis" << true;
        QTest::newRow("Unterverzeichnisse") << folder << "alle Unterverzeichnisse" << true;
        QTest::newRow("Stammverzeichnis") << folder << "Das Stammverzeichnis des Zielordners." << true;
        QTest::newRow("Verzeichnisbaum") << folder << "im Verzeichnisbaum" << true;
        QTest::newRow("Ordner") << folder << "Der oberste Ordner des Zielordners." << false;
        // A compound that ends like the rejected ones but is a proper term of its own; together
        // with "verzeichnet" it keeps the pattern from being widened to the bare word stem.
        QTest::newRow("Inhaltsverzeichnis") << folder << "Das CD-Inhaltsverzeichnis der Datei %1" << false;
        QTest::newRow("verzeichnet") << folder << "Der Titel ist nicht verzeichnet." << false;
        const QString endian = QStringLiteral("little-endian, big-endian");
        QTest::newRow("Little Endian") << endian << "sonst UTF-16 Little Endian" << true;
        QTest::newRow("big-endian") << endian << "UTF-16 big-endian" << true;
        // The accepted form differs from the two above only in having both the hyphen and the
        // capital, so the pattern must tell these apart.
        QTest::newRow("Little-Endian") << endian << "sonst UTF-16 Little-Endian" << false;
        const QString apostrophe = QStringLiteral("apostrophe");
        QTest::newRow("d'Ivoire") << apostrophe << "Côte d'Ivoire" << true;
        QTest::newRow("Meta'") << apostrophe << "Meta'" << true;
        QTest::newRow("d’Ivoire") << apostrophe << "Côte d’Ivoire" << false;
        // Straight apostrophes that quote an attribute are markup, not text, and must not be
        // rejected.
        QTest::newRow("href") << apostrophe << "<a href='recreatePreview'>Erneut erstellen.</a>" << false;
        const QString folderBeside = QStringLiteral("this destination folder (beside another one)");
        // This text names another destination folder before "dieser Zielordner", while the next
        // one has a single folder and no such contrast; the row must reject only the first.
        QTest::newRow("dieser Zielordner") << folderBeside
                                           << "Der Zielordner „%2“ hat hier Dateien, die dieser Zielordner nicht verschieben darf."
                                           << true;
        QTest::newRow("diesem Zielordner alone") << folderBeside
                                                 << "Alle Audiodateien, die diesem Zielordner hinzugefügt werden" << false;
    }

    void glossaryRowsFindTheirForms()
    {
        QFETCH(QString, term);
        QFETCH(QString, text);
        QFETCH(bool, rejected);
        QString error;
        const QList<GlossaryRow> glossary = readGlossary(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The first row with the term is taken. The check for cend() has to come before row is
        // dereferenced.
        const auto row = std::find_if(glossary.cbegin(), glossary.cend(),
                                      [&](const GlossaryRow &each) { return each.term == term; });
        QVERIFY2(row != glossary.cend(), qPrintable(term));
        QCOMPARE(row->rejected.match(text).hasMatch(), rejected);
    }

    void germanExceptionsExist()
    {
        // A row of the exceptions table that names no entry is a stale one.
        for (const GermanException &exception : germanExceptions()) {
            // germanTexts starts from the ids of the catalogues and so never meets an exception
            // whose entry was removed; this test starts from the table instead.
            for (quint32 id : exception.ids)
                QVERIFY2(_entries.contains(id), qPrintable(QString::number(id, 16)));
        }
    }
};

} // namespace MessageCatalogueTests

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included here, after the class.
QUAVERO_TEST_GUILESS_MAIN(MessageCatalogueTests::TestMessageCatalogue)
#include "tst_messagecatalogue.moc"
