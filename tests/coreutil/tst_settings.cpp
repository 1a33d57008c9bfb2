// The settings store: key paths, the fallback to the defaults per name, the cache, lists, removal,
// loading and saving (white-space values, the copy of an unreadable file, files refused before they
// are parsed), values set aside for their defaults outside a range, and many threads.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

namespace SettingsTests {

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Replaces both documents; an empty text keeps the empty settings document.
void resetStore(const QString &defaults, const QString &user = QString())
{
    // The documents and the cache are touched directly here, not through the store's own methods,
    // so the lock has to be taken by hand. It is held until the return, so that both documents and
    // the cache change together.
    QMutexLocker locker(&Settings::_mutex);
    const QString empty = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><settings/>");
    Settings::defaultSettings() = XmlUtil::createDocumentFromByteArray_E((defaults.isEmpty() ? empty : defaults).toUtf8());
    Settings::settings() = XmlUtil::createDocumentFromByteArray_E((user.isEmpty() ? empty : user).toUtf8());
    // The store caches what it read, even for absent keys, so an answer from the earlier documents
    // would otherwise outlive them.
    Settings::_cache.clear();
}

// The user's document, compact, without the declaration.
QString userDocument()
{
    QMutexLocker locker(&Settings::_mutex);
    const QString text = QString::fromUtf8(XmlUtil::writeDocumentToByteArray(Settings::settings(), true));
    // The compact text still starts with the XML declaration. The three characters of the mark
    // found are skipped with it; a text without the mark is returned whole.
    const int end = text.indexOf(QLatin1String("?>\n"));
    return end < 0 ? text : text.mid(end + 3);
}

// Counts the events with this id, for tests that need to know an event came exactly once;
// containsId tells only that it came.
int eventCount(const BufferedLogger &logger, unsigned int id)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == id ? 1 : 0;
    return count;
}

} // namespace

// The store is static, so all tests here work on the same documents and cache, and each test has
// to begin from a known state. Qt Test runs the private slots as tests, and a slot ending in _data
// fills the table whose rows its namesake fetches one at a time.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a row starts with two
    // empty settings documents. Tests that need other contents call resetStore again themselves.
    void init()
    {
        resetStore(QString());
    }

    void parseKeySegment_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("insert");
        QTest::newRow("name") << "column" << "column" << 0 << false;
        QTest::newRow("name[n]") << "column[3]" << "column" << 3 << false;
        // Empty brackets give the index -1 together with the insert flag, which setValue takes as
        // an append.
        QTest::newRow("name[]") << "column[]" << "column" << -1 << true;
        QTest::newRow("name[*n]") << "column[*2]" << "column" << 2 << true;
        // A star without a number means an insertion before the first element, the same as [*0].
        QTest::newRow("name[*]") << "column[*]" << "column" << 0 << true;
        // Unreadable text in closed brackets is dropped from the name and the index falls back to
        // 0, so this segment reads like plain "column".
        QTest::newRow("not a number") << "column[x]" << "column" << 0 << false;
        // Without the closing bracket nothing is taken as an index, and the bracket stays part of
        // the name.
        QTest::newRow("no closing bracket") << "column[2" << "column[2" << 0 << false;
        // The parser passes a negative index on unchanged. Refusing it is left to the write, as
        // the row "below -1 fails" of the lists test shows.
        QTest::newRow("negative") << "column[-2]" << "column" << -2 << false;
        QTest::newRow("empty") << "" << "" << 0 << false;
    }

    void parseKeySegment()
    {
        QFETCH(QString, segment);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(bool, insert);
        const Settings::KeySegment parsed = Settings::parseKeySegment(segment);
        QCOMPARE(parsed.name, name);
        QCOMPARE(parsed.index, index);
        QCOMPARE(parsed.insert, insert);
    }

    void paths()
    {
        // Key indexes count from 0 and XPath positions from 1, so b[2] becomes b[3]. A parent
        // without an index means the first one, a[1]. The flag decides about a last segment
        // without an index: false leaves it bare, which selects all elements of that name, and
        // true makes it the first.
        QCOMPARE(Settings::queryPath(QStringLiteral("a/b[2]/c"), false), QStringLiteral("settings/a[1]/b[3]/c"));
        QCOMPARE(Settings::queryPath(QStringLiteral("a/b[2]/c"), true), QStringLiteral("settings/a[1]/b[3]/c[1]"));
        // The index -1 of empty brackets becomes position 0, which no XPath element has. Reading
        // such a key therefore finds nothing, as indexArgument checks.
        QCOMPARE(Settings::queryPath(QStringLiteral("a/b[]"), true), QStringLiteral("settings/a[1]/b[0]"));
        // The separate index is added only to a key whose last segment has none; an index written
        // in the key wins over the argument, so the 7 below is dropped.
        QCOMPARE(Settings::fullKey(QStringLiteral("a/b"), 2), QStringLiteral("a/b[2]"));
        QCOMPARE(Settings::fullKey(QStringLiteral("a/b[1]"), 7), QStringLiteral("a/b[1]"));
        QCOMPARE(Settings::filePath(QSettings::UserScope),
                 FileSystem::joinPath(FileSystem::applicationDataDir(true), QStringLiteral("config/settings.xml")));
    }

    void absentKeyAndCache()
    {
        QCOMPARE(Settings::stringValue(QStringLiteral("x/y")), QString());
        QCOMPARE(Settings::boolValue(QStringLiteral("x/y")), false);
        QCOMPARE(Settings::intValue(QStringLiteral("x/y")), 0);
        // An absent key is cached too, under its full key with the index 0 filled in.
        QVERIFY(Settings::_cache.contains(QStringLiteral("x/y[0]")));
        // Writing a different key still empties the whole cache. Dropping just the written key
        // would not do, because an insertion or removal can shift what other keys point to.
        QVERIFY(Settings::setValue(QStringLiteral("x/z"), QStringLiteral("1")));
        QVERIFY(Settings::_cache.isEmpty());
    }

    void boolAndIntValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<int>("integer");
        // White space around the text and the case of its letters do not matter for a yes word. As
        // a number the same text is unreadable and gives 0.
        QTest::newRow("Yes with spaces") << " Yes " << true << 0;
        QTest::newRow("ON") << "ON" << true << 0;
        QTest::newRow("1") << "1" << true << 1;
        QTest::newRow("true") << "true" << true << 0;
        // Only the listed words and "1" mean true; a number other than 0 is not enough.
        QTest::newRow("2") << "2" << false << 2;
        QTest::newRow("y") << "y" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        // The whole text must be a number: leading digits are not taken, so this gives 0 and not
        // 12.
        QTest::newRow("12abc") << "12abc" << false << 0;
        QTest::newRow("-5") << "-5" << false << -5;
    }

    void boolAndIntValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, boolean);
        QFETCH(int, integer);
        QVERIFY(Settings::setValue(QStringLiteral("a/v"), text));
        QCOMPARE(Settings::boolValue(QStringLiteral("a/v")), boolean);
        QCOMPARE(Settings::intValue(QStringLiteral("a/v")), integer);
    }

    void typedSetters()
    {
        QVERIFY(Settings::setBoolValue(QStringLiteral("a/b"), true));
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b")), QStringLiteral("true"));
        QVERIFY(Settings::setIntValue(QStringLiteral("a/i"), -42));
        QCOMPARE(Settings::stringValue(QStringLiteral("a/i")), QStringLiteral("-42"));
    }

    void writing()
    {
        // The default and the user's value share one key in two documents. Writes go to the user's
        // document alone, so the default comes back once the user's element is gone.
        resetStore(QStringLiteral("<settings><a><b>default</b></a></settings>"));
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b")), QStringLiteral("default"));
        QVERIFY(Settings::setValue(QStringLiteral("a/b"), QStringLiteral("mine")));
        QCOMPARE(userDocument(), QStringLiteral("<settings><a><b>mine</b></a></settings>"));
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b")), QStringLiteral("mine"));

        // The empty text hides the default until the key is removed.
        QVERIFY(Settings::setValue(QStringLiteral("a/b"), QString()));
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b")), QString());
        QVERIFY(Settings::remove(QStringLiteral("a/b")));
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b")), QStringLiteral("default"));
    }

    void lists_data()
    {
        // Each row gives the user's document, the keys to write in turn, the result of the last
        // write and the document afterwards. The value written is the position of the key in the
        // list plus one.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("lastResult");
        QTest::addColumn<QString>("expected");

        // The first write also makes the missing parent; the second finds it and adds a sibling
        // after the first b.
        QTest::newRow("append twice") << "" << QStringList{"a/b[]", "a/b[]"} << true
                                      << "<settings><a><b>1</b><b>2</b></a></settings>";
        QTest::newRow("insert before first") << "<settings><a><b>x</b></a></settings>" << QStringList{"a/b[*0]"}
                                             << true << "<settings><a><b>1</b><b>x</b></a></settings>";
        QTest::newRow("insert before second")
            << "<settings><a><b>x</b><b>y</b></a></settings>" << QStringList{"a/b[*1]"} << true
            << "<settings><a><b>x</b><b>1</b><b>y</b></a></settings>";
        // Two elements have the indexes 0 and 1, so index 2 equals their count and the write
        // appends.
        QTest::newRow("one past the end appends")
            << "<settings><a><b>x</b><b>y</b></a></settings>" << QStringList{"a/b[2]"} << true
            << "<settings><a><b>x</b><b>y</b><b>1</b></a></settings>";
        // With one element, index 1 would append. Index 2 would leave a gap, so the write fails
        // and changes nothing.
        QTest::newRow("two past the end fails") << "<settings><a><b>x</b></a></settings>" << QStringList{"a/b[2]"}
                                                << false << "<settings><a><b>x</b></a></settings>";
        // Parents are made on the way down, before the index of the last segment turns out to be
        // impossible. They are not taken back when the write fails, so an empty x remains.
        QTest::newRow("made elements stay") << "" << QStringList{"x/y[5]"} << false << "<settings><x/></settings>";
        QTest::newRow("below -1 fails") << "" << QStringList{"a[-2]"} << false << "<settings/>";
        // The index on the parent selects the second a, whose existing b is overwritten, while the
        // first a stays empty.
        QTest::newRow("second parent") << "<settings><a/><a><b>x</b></a></settings>" << QStringList{"a[1]/b"}
                                       << true << "<settings><a/><a><b>1</b></a></settings>";
    }

    void lists()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, keys);
        QFETCH(bool, lastResult);
        QFETCH(QString, expected);
        resetStore(QString(), user);
        bool result = false;
        for (int i = 0; i < keys.size(); ++i)
            result = Settings::setValue(keys.at(i), QString::number(i + 1));
        QCOMPARE(result, lastResult);
        QCOMPARE(userDocument(), expected);
    }

    void fallbackPerName()
    {
        // The user's document hides the defaults for a whole name, not index by index. One user
        // element is enough to hide all three defaults, so index 2 reads as empty text and not as
        // d3.
        resetStore(QStringLiteral("<settings><l><i>d1</i><i>d2</i><i>d3</i></l></settings>"),
                   QStringLiteral("<settings><l><i>u1</i></l></settings>"));
        QCOMPARE(Settings::count(QStringLiteral("l/i")), 1);
        QCOMPARE(Settings::stringValue(QStringLiteral("l/i"), 0), QStringLiteral("u1"));
        QCOMPARE(Settings::stringValue(QStringLiteral("l/i"), 2), QString());
        // Without an index, all elements of that name under the parent are removed, and the three
        // defaults show again.
        QVERIFY(Settings::remove(QStringLiteral("l/i")));
        QCOMPARE(Settings::count(QStringLiteral("l/i")), 3);
        QCOMPARE(Settings::stringValue(QStringLiteral("l/i"), 2), QStringLiteral("d3"));
        QCOMPARE(Settings::count(QStringLiteral("l/i[3]")), 3); // the index is ignored

        // A key held only by the defaults: nothing to remove, the defaults are counted.
        QVERIFY(Settings::remove(QStringLiteral("l/i")));
        // The parent stays behind empty. It does not hide the defaults, because the fallback looks
        // for the last name of the key.
        QCOMPARE(userDocument(), QStringLiteral("<settings><l/></settings>"));
        QCOMPARE(Settings::count(QStringLiteral("l/i")), 3);
    }

    void indexArgument()
    {
        resetStore(QString(), QStringLiteral("<settings><a><b>0</b><b>1</b><b>2</b></a></settings>"));
        // The index in the key wins, so the argument 7 plays no part and the second element is
        // read.
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b[1]"), 7), QStringLiteral("1"));
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b"), 1), QStringLiteral("1"));
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b[*2]")), QStringLiteral("2")); // reads like a/b[2]
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b[]")), QString());
    }

    void secondParentInBothDocuments()
    {
        // The second a exists in both documents, but only the one in the defaults has a b. Finding
        // the parent in the user's document must not stop the fallback for a child it lacks, and
        // the index 1 is applied to the defaults in the same way.
        resetStore(QStringLiteral("<settings><a><b>d0</b></a><a><b>d1</b></a></settings>"),
                   QStringLiteral("<settings><a/><a><c>u</c></a></settings>"));
        QCOMPARE(Settings::stringValue(QStringLiteral("a[1]/c")), QStringLiteral("u"));
        QCOMPARE(Settings::stringValue(QStringLiteral("a[1]/b")), QStringLiteral("d1"));
    }

    void removing()
    {
        const QString user = QStringLiteral("<settings><a><b>0</b><b>1</b><b>2</b><c>x<d/></c></a><a><b>9</b></a></settings>");
        resetStore(QString(), user);
        // With an index a single element goes, and the later ones move up: the value 2 now has the
        // index 1.
        QVERIFY(Settings::remove(QStringLiteral("a/b[1]")));
        QCOMPARE(userDocument(), QStringLiteral("<settings><a><b>0</b><b>2</b><c>x<d/></c></a><a><b>9</b></a></settings>"));
        // All b elements of the first a go. The parent has no index and so means the first, which
        // is why the 9 in the second a survives.
        QVERIFY(Settings::remove(QStringLiteral("a/b")));
        QCOMPARE(userDocument(), QStringLiteral("<settings><a><c>x<d/></c></a><a><b>9</b></a></settings>"));
        // The element itself stays, while its text and its child elements both go.
        QVERIFY(Settings::removeChilds(QStringLiteral("a/c")));
        QCOMPARE(userDocument(), QStringLiteral("<settings><a><c/></a><a><b>9</b></a></settings>"));
        // Removing what does not exist counts as success, even when the parent is absent as well.
        QVERIFY(Settings::removeChilds(QStringLiteral("missing/key")));
        QVERIFY(Settings::remove(QStringLiteral("missing/key")));
    }

    void documentWithoutRoot()
    {
        // The user's document is well-formed but its root has another name, so there is no place
        // to write to. The write reports failure and logs an event, while reading still reaches
        // the defaults.
        resetStore(QStringLiteral("<settings><a>d</a></settings>"), QStringLiteral("<other/>"));
        BufferedLogger logger;
        QVERIFY(!Settings::setValue(QStringLiteral("a"), QStringLiteral("x")));
        QVERIFY(logger.containsId(0x2a67bff1_msg));
        QCOMPARE(Settings::stringValue(QStringLiteral("a")), QStringLiteral("d"));
    }

    void loadAndSave()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.xml"));
        // The old version attribute is there to be replaced by the save further down.
        writeFile(path, "<?xml version='1.0' encoding='UTF-8'?>\n<settings version='0.9'>\n\t<a>\n\t\t<b>1</b>\n\t</a>\n</settings>\n");
        Settings::load_E(path);
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b")), QStringLiteral("1"));

        // A malformed file leaves the values that were there; the error names the file.
        const QString bad = dir.filePath(QStringLiteral("bad.xml"));
        // The a element is not closed before its parent ends, which makes the document malformed.
        // The b of 2 in it would show if any part of the failed load reached the store.
        writeFile(bad, "<settings><a><b>2</b></settings>");
        const auto thrown = TestSupport::thrownBy([&] { Settings::load_E(bad); });
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0xa4690abc_msg);
        QCOMPARE(thrown->arguments(), QList<QVariant>{QDir::toNativeSeparators(bad)});
        QCOMPARE(Settings::stringValue(QStringLiteral("a/b")), QStringLiteral("1"));

        // Saving writes the running version and tab-indented XML that xmllint accepts.
        QCoreApplication::setApplicationVersion(QStringLiteral("7.1.2"));
        QVERIFY(Settings::setValue(QStringLiteral("a/c"), QStringLiteral("<&>")));
        Settings::save_E(path);
        // The characters < and & must be escaped in XML text. A lone > need not be, and is written
        // as it is.
        QCOMPARE(readFile(path),
                 QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<settings version=\"7.1.2\">\n\t<a>\n"
                            "\t\t<b>1</b>\n\t\t<c>&lt;&amp;></c>\n\t</a>\n</settings>\n"));
        // The exact list also shows that no temporary file or copy is left. The malformed bad.xml
        // is still under its own name: a failed parse alone does not move a file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"bad.xml", "settings.xml"}));
    }

    void spaceValuesSurviveSaving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.xml"));
        // Values made only of white space are at risk, because an XML reader may drop such text as
        // indentation, and the saved file is indented. The last value is empty and has to keep its
        // place in the list as well.
        const QStringList values = {" ", "   ", "\t", " \n ", " x ", ""};
        // Each index equals the number of elements written so far, so each write appends and the
        // positions match the list.
        for (int i = 0; i < values.size(); ++i)
            QVERIFY(Settings::setValue(QStringLiteral("separators/s"), values.at(i), i));
        Settings::save_E(path);
        // Emptying the store makes sure that the values compared below come from the file. If the
        // file brought no s at all, the default would be read.
        resetStore(QStringLiteral("<settings><separators><s>default</s></separators></settings>"));
        Settings::load_E(path);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(Settings::stringValue(QStringLiteral("separators/s"), i), values.at(i));
    }

    void unreadableFileIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.xml"));
        const QByteArray damaged = "<settings><a>precious</a><b>";
        writeFile(path, damaged);
        BufferedLogger logger;
        // The order matters: it is the failed load that makes the store remember this path as
        // unreadable, and the next save to it copies the old contents before writing over them.
        QUAVERO_COMPARE_THROWN(Settings::load_E(path), 0xa4690abc_msg);
        Settings::save_E(path);
        QCOMPARE(readFile(path + QStringLiteral(".unreadable")), damaged);
        QVERIFY(logger.containsId(0x0d7f49e6_msg));
        Settings::load_E(path); // the saved file is sound

        // Once kept, later saves write over the file without another copy.
        Settings::save_E(path);
        QVERIFY(!QFile::exists(path + QStringLiteral(".unreadable-2")));

        // A second damaged file never replaces the first copy.
        writeFile(path, "<settings>");
        QUAVERO_COMPARE_THROWN(Settings::load_E(path), 0xa4690abc_msg);
        Settings::save_E(path);
        QCOMPARE(readFile(path + QStringLiteral(".unreadable")), damaged);
        QCOMPARE(readFile(path + QStringLiteral(".unreadable-2")), QByteArray("<settings>"));

        // Another path is written without a copy.
        writeFile(path, "<settings>");
        QUAVERO_COMPARE_THROWN(Settings::load_E(path), 0xa4690abc_msg);
        const QString other = dir.filePath(QStringLiteral("export.xml"));
        Settings::save_E(other);
        QVERIFY(!QFile::exists(other + QStringLiteral(".unreadable")));
        QVERIFY(!QFile::exists(path + QStringLiteral(".unreadable-3")));
    }

    // Each row gives a file's contents and the id of the event that tells why it is refused.
    void refusedBeforeParsing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<unsigned int>("reason"); // 0: read
        const QByteArray value(int(Settings::maxFileSize), 'x');
        // The tags take 13 bytes before the value and 15 after it, 28 in all. With a value 27
        // bytes shorter than the limit, the file is exactly one byte too long.
        QTest::newRow("one byte more than the limit")
            << QByteArray("<settings><a>" + value.left(value.size() - 27) + "</a></settings>") << 0xc720d10b_msg;
        QTest::newRow("a value as long as the limit")
            << QByteArray("<settings><a>" + value + "</a></settings>") << 0xc720d10b_msg;
        const QByteArray element("<a/>");
        // The root counts as an element too, so the limit's number of children makes one too many.
        QTest::newRow("one element more than the limit")
            << QByteArray("<settings>" + element.repeated(Settings::maxElementCount) + "</settings>") << 0x8353e028_msg;
        // The root, b and c are three elements, so the limit less three fills the count exactly.
        // This must still load.
        QTest::newRow("as many elements as the limit")
            << QByteArray("<settings><b>read</b><c>" + element.repeated(Settings::maxElementCount - 3) + "</c></settings>")
            << 0u;
    }

    void refusedBeforeParsing()
    {
        QFETCH(QByteArray, content);
        QFETCH(unsigned int, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.xml"));
        writeFile(path, content);
        // The earlier value shows which way the load went: it is replaced by "read" on success and
        // must survive a refusal.
        resetStore(QString(), QStringLiteral("<settings><b>before</b></settings>"));
        BufferedLogger logger;
        if (reason == 0) {
            Settings::load_E(path);
            QCOMPARE(Settings::stringValue(QStringLiteral("b")), QStringLiteral("read"));
            QVERIFY(QFile::exists(path));
            return;
        }
        QUAVERO_COMPARE_THROWN(Settings::load_E(path), 0xa4690abc_msg);
        QCOMPARE(eventCount(logger, reason), 1);
        // The reason is logged first, before the event about the file being kept aside.
        QCOMPARE(logger.events().first().id(), reason);
        // Kept aside under a new name, whole, so that the next start does not meet it again.
        QCOMPARE(eventCount(logger, 0xb7749c68_msg), 1);
        // Here the load itself moves the file. A file that fails in the parser stays in place
        // until a save copies it.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readFile(path + QStringLiteral(".unreadable")), content);
        QCOMPARE(Settings::stringValue(QStringLiteral("b")), QStringLiteral("before"));
        // A save makes a new file beside the kept one.
        Settings::save_E(path);
        // The path was free again after the move, so the save makes no second copy.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"settings.xml", "settings.xml.unreadable"}));
    }

    // The test uses the range 2 to 9, both ends included, and the default 5. The flag tells
    // whether the user's text is set aside for that default.
    void valuesOutsideTheirRange_data()
    {
        QTest::addColumn<QString>("text"); // the user's value
        QTest::addColumn<bool>("setAside");
        QTest::newRow("inside") << "7" << false;
        QTest::newRow("the lowest") << "2" << false;
        // White space does not count in the check, but it is not stripped from the stored text
        // either: stringValue still returns it.
        QTest::newRow("the highest, in white space") << " 9\n" << false;
        QTest::newRow("below") << "1" << true;
        QTest::newRow("negative") << "-2000" << true;
        QTest::newRow("above") << "10" << true;
        // The number does not fit into 32 bits. It must be refused, not cut down to some value
        // that might lie in the range.
        QTest::newRow("beyond a 32-bit number") << "200000000000" << true;
        QTest::newRow("a word") << "three" << true;
        QTest::newRow("a fraction") << "3.5" << true;
        // Read with its prefix this would be 5 and inside the range, but only decimal text is
        // taken.
        QTest::newRow("hexadecimal") << "0x5" << true;
        QTest::newRow("empty") << "" << true;
    }

    void valuesOutsideTheirRange()
    {
        QFETCH(QString, text);
        QFETCH(bool, setAside);
        const QString key = QStringLiteral("o/v");
        resetStore(QStringLiteral("<settings><o><v>5</v></o></settings>"));
        QVERIFY(Settings::setValue(key, text));
        const QString document = userDocument();
        BufferedLogger logger;
        // The result is true when the value has just been set aside, not when it is good.
        QCOMPARE(Settings::checkRange(key, 2, 9), setAside);
        // The store tells nothing: the caller names the setting as the user knows it.
        QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);
        QCOMPARE(Settings::stringValue(key), setAside ? QStringLiteral("5") : text);
        QCOMPARE(Settings::intValue(key), setAside ? 5 : text.trimmed().toInt());
        QCOMPARE(Settings::usesDefault(key), setAside);
        // Both documents hold one v, so the count is the same whichever of them is read.
        QCOMPARE(Settings::count(key), 1);
        // The document keeps the value: saving writes what the user wrote until a new value is set.
        QCOMPARE(userDocument(), document);
        QVERIFY(!Settings::checkRange(key, 2, 9)); // once set aside, the key reads the default
        // A new value ends the setting aside: the key reads the user's document again, and 8
        // passes the range.
        QVERIFY(Settings::setIntValue(key, 8));
        QCOMPARE(Settings::stringValue(key), QStringLiteral("8"));
        QVERIFY(!Settings::checkRange(key, 2, 9));
        QVERIFY(Settings::remove(key));
    }

    void yesAndNoWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yesOrNo");
        QTest::addColumn<bool>("yes");
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("FALSE in white space") << " FALSE\n" << true << false;
        QTest::newRow("yes") << "Yes" << true << true;
        QTest::newRow("no") << "no" << true << false;
        QTest::newRow("on") << "on" << true << true;
        QTest::newRow("off") << "Off" << true << false;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("0") << "0" << true << false;
        // Both functions are needed to tell "no" from an unknown word, since isYesText gives false
        // for either.
        QTest::newRow("a word of another language") << "vielleicht" << false << false;
        QTest::newRow("ja") << "ja" << false << false;
        QTest::newRow("2") << "2" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }

    // The words a yes-or-no setting takes; checkValue sets aside what its test refuses.
    void yesAndNoWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, yesOrNo);
        QFETCH(bool, yes);
        QCOMPARE(Settings::isBooleanText(text), yesOrNo);
        QCOMPARE(Settings::isYesText(text), yes);
        const QString key = QStringLiteral("o/b");
        // The default is true so that falling back can be seen: an unknown word reads as false
        // before the check and as true after it.
        resetStore(QStringLiteral("<settings><o><b>true</b></o></settings>"));
        QVERIFY(Settings::setValue(key, text));
        QCOMPARE(Settings::boolValue(key), yes);
        // checkValue takes the test as a function and returns true when the test refuses the text,
        // hence the negation.
        QCOMPARE(Settings::checkValue(key, &Settings::isBooleanText), !yesOrNo);
        QCOMPARE(Settings::boolValue(key), yesOrNo ? yes : true);
        QVERIFY(Settings::remove(key));
    }

    void valueSetAsideUntilRemovedOrLoaded()
    {
        const QString key = QStringLiteral("o/v");
        resetStore(QStringLiteral("<settings><o><v>5</v></o></settings>"), QStringLiteral("<settings><o><v>99</v></o></settings>"));
        QVERIFY(Settings::checkRange(key, 0, 9));
        QVERIFY(Settings::remove(key));
        // The removal ended the setting aside, so this value is read as written. It lies outside
        // the range 0 to 9, which has no effect until checkRange is called again.
        QVERIFY(Settings::setValue(key, QStringLiteral("42")));
        QCOMPARE(Settings::intValue(key), 42);

        QVERIFY(Settings::checkRange(key, 0, 9));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.xml"));
        writeFile(path, "<settings><o><v>77</v></o></settings>");
        // Loading replaces the document, and with it ends the state left by the check above: 77 is
        // read although it is out of range too.
        Settings::load_E(path);
        QCOMPARE(Settings::intValue(key), 77);
    }

    void manyThreads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.xml"));
        resetStore(QStringLiteral("<settings><t><v>default</v></t></settings>"));
        constexpr int threads = 8;
        constexpr int rounds = 200;
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            // The thread number and the path are captured by value, because t changes with each
            // turn of the outer loop while the worker runs.
            workers.append(QThread::create([t, path] {
                // Each worker writes a name of its own, t/v0 to t/v7, so the final values can be
                // foretold although all of them change the same document under the same parent.
                const QString key = QStringLiteral("t/v%1").arg(t);
                for (int i = 0; i < rounds; ++i) {
                    // The first five rounds append the indexes 0 to 4 in order, and later rounds
                    // overwrite them.
                    Settings::setValue(key, QString::number(i), i % 5);
                    // This name is written by no worker, so the read goes on to the defaults while
                    // the others write.
                    Settings::stringValue(QStringLiteral("t/v"));
                    Settings::stringValue(key, (i + 3) % 5);
                    Settings::count(key);
                    // Each worker saves in the rounds 0, 50, 100 and 150, all to the same file, so
                    // saves compete with each other as well as with writes.
                    if (i % 50 == 0)
                        Settings::save_E(path);
                }
            }));
            workers.last()->start();
        }
        for (QThread *worker : qAsConst(workers)) {
            // A QThread must not be destroyed while it runs, so the delete has to come after the
            // wait.
            QVERIFY(worker->wait(60000));
            delete worker;
        }
        // The last save of a worker came in its round 150, so the file lacks the later writes
        // until this one.
        Settings::save_E(path);
        QMap<QString, QString> before;
        for (int t = 0; t < threads; ++t) {
            for (int k = 0; k < 5; ++k)
                before.insert(QStringLiteral("%1/%2").arg(t).arg(k), Settings::stringValue(QStringLiteral("t/v%1").arg(t), k));
        }
        // Clearing the store first makes the comparison below test the file and not what was still
        // in memory.
        resetStore(QStringLiteral("<settings><t><v>default</v></t></settings>"));
        Settings::load_E(path);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QStringList parts = it.key().split(QLatin1Char('/'));
            QCOMPARE(Settings::stringValue(QStringLiteral("t/v%1").arg(parts.at(0)), parts.at(1).toInt()), it.value());
            // Index k was last written in round 195 + k, since 195 is a multiple of 5. Index 3,
            // for example, must hold 198.
            QCOMPARE(it.value(), QString::number(rounds - 5 + parts.at(1).toInt()));
        }
        // The user's t now has many children, but none named v, so this name still falls back to
        // the default.
        QCOMPARE(Settings::stringValue(QStringLiteral("t/v")), QStringLiteral("default"));
    }
};

} // namespace SettingsTests

QUAVERO_TEST_GUILESS_MAIN(SettingsTests::TestSettings)
#include "tst_settings.moc"
