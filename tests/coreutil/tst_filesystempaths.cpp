/*
 * Checks the FileSystem helpers mostly as text in, text out. For the path functions, a table row
 * names a function, pathText finds it in a map of uniform wrappers, calls it with two texts and
 * compares the result with the expected text. Shortening names and joining tag values under a root
 * have tables of their own, because they check more than one result per row. The remaining tests
 * use a real temporary folder, the process's current directory and Qt's standard locations, so
 * their expected values are worked out at run time.
 */
#include "support/TestMain.h"

#include "coreutil/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace FileSystemPathsTests {

namespace {

// "$HOME" in an expected value stands for the home folder.
QString expand(QString text)
{
    // The parameter is a copy, so replacing in place leaves the caller's text alone. With a home
    // of /home/u, "$HOME/x" becomes "/home/u/x", which lets the table hold on any machine.
    return text.replace(QLatin1String("$HOME"), QDir::homePath());
}

using PathFunction = std::function<QString(const QString &, const QString &)>;

// Yes-or-no answers become text so that they fit the same "expected" column as paths.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Every wrapper takes two texts, and those whose function needs one ignore the second. joinList
// packs its list into the first text: "a||/x|y" splits into "a", "", "/x" and "y", and an empty
// text gives a list holding one empty part.
const QMap<QString, PathFunction> &pathFunctions()
{
    static const QMap<QString, PathFunction> functions = {
        {"cleanPath", [](const QString &a, const QString &) { return FileSystem::cleanPath(a); }},
        {"joinPath", [](const QString &a, const QString &b) { return FileSystem::joinPath(a, b); }},
        {"joinList",
         [](const QString &a, const QString &) { return FileSystem::joinPath(a.split(QLatin1Char('|'))); }},
        {"isAbsolute", [](const QString &a, const QString &) { return boolText(FileSystem::isAbsolute(a)); }},
        {"isRoot", [](const QString &a, const QString &) { return boolText(FileSystem::isRoot(a)); }},
        {"pathWithTrailingSlash",
         [](const QString &a, const QString &) { return FileSystem::pathWithTrailingSlash(a); }},
        {"parentPath", [](const QString &a, const QString &) { return FileSystem::parentPath(a); }},
        {"parentDirName", [](const QString &a, const QString &) { return FileSystem::parentDirName(a); }},
        {"fileName", [](const QString &a, const QString &) { return FileSystem::fileName(a); }},
        {"fileSuffix", [](const QString &a, const QString &) { return FileSystem::fileSuffix(a); }},
        {"absolutePath", [](const QString &a, const QString &) { return FileSystem::absolutePath(a); }},
        {"fileCompleteBaseName",
         [](const QString &a, const QString &) { return FileSystem::fileCompleteBaseName(a); }},
        {"fileCompleteBasePath",
         [](const QString &a, const QString &) { return FileSystem::fileCompleteBasePath(a); }},
        {"validateName", [](const QString &a, const QString &) { return FileSystem::validateName(a); }},
        {"validatePath", [](const QString &a, const QString &) { return FileSystem::validatePath(a); }},
        {"safeName", [](const QString &a, const QString &) { return FileSystem::safeName(a); }},
        {"safeRelativePath", [](const QString &a, const QString &) { return FileSystem::safeRelativePath(a); }},
        {"liesUnder", [](const QString &a, const QString &b) { return boolText(FileSystem::liesUnder(a, b)); }},
    };
    return functions;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// "_data", which fills its table first. Renaming one of a pair means renaming the other. Q_OBJECT
// in a .cpp file also needs the .moc include at the end.
class TestFileSystemPaths : public QObject
{
    Q_OBJECT

private slots:
    void pathText_data()
    {
        // Columns have to exist before the first row, and their names and types must match the
        // QFETCH calls in pathText.
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        // The row's name is built from the call itself, as in "joinPath('/a', 'b')", so a failure
        // shows its input without a look at the table.
        const auto row = [](const char *function, const QString &a, const QString &b, const QString &expected) {
            QTest::addRow("%s('%s', '%s')", function, qPrintable(a), qPrintable(b))
                << QString::fromLatin1(function) << a << b << expected;
        };
        // "~" means the home folder only when it is a whole component at the start; "~x" is an
        // ordinary name.
        row("cleanPath", "~", "", "$HOME");
        row("cleanPath", "~/Music/../x/", "", "$HOME/x");
        row("cleanPath", "~x/a", "", "~x/a");
        row("cleanPath", "", "", "");
        row("cleanPath", "/a//b/./c/", "", "/a/b/c");
        // An absolute second part replaces the first, and "~/b" counts as absolute but is not
        // expanded. Joining does not clean either: "a" and "../b" give "a/../b".
        row("joinPath", "/a", "b", "/a/b");
        row("joinPath", "/a/", "b", "/a/b");
        row("joinPath", "/a", "/b", "/b");
        row("joinPath", "/a", "~/b", "~/b");
        row("joinPath", "", "b", "b");
        row("joinPath", "/a", "", "/a");
        row("joinPath", "a", "../b", "a/../b");
        row("joinPath", "a", "~music", "a/~music");
        // The empty part is skipped, "/x" discards the "a" before it, and "y" is added, which
        // leaves "/x/y".
        row("joinList", "a||/x|y", "", "/x/y");
        row("joinList", "", "", "");
        row("isAbsolute", "/a", "", "true");
        row("isAbsolute", "~", "", "true");
        row("isAbsolute", "~/a", "", "true");
        row("isAbsolute", "~music", "", "false");
        row("isAbsolute", "", "", "false");
        // Only the exact text "/" is the root here; "//" and "/." are not cleaned first.
        row("isRoot", "/", "", "true");
        row("isRoot", "//", "", "false");
        row("isRoot", "", "", "false");
        row("isRoot", "C:/", "", "false");
        row("isRoot", "/.", "", "false");
        // A trailing slash does not count as a level, so the parent of "/a/b/" is "/a". The root
        // and the empty path have no parent.
        row("parentPath", "/a/b/", "", "/a");
        row("parentPath", "/a", "", "/");
        row("parentPath", "/", "", "");
        row("parentPath", "", "", "");
        // The result is empty when the parent has no name of its own: the root, no folder at all,
        // or "..".
        row("parentDirName", "/music/album/track.mp3", "", "album");
        row("parentDirName", "/track.mp3", "", "");
        row("parentDirName", "track.mp3", "", "");
        row("parentDirName", "album/track.mp3", "", "album");
        row("parentDirName", "../track.mp3", "", "");
        row("fileName", "/music/album/", "", "album");
        row("fileName", "/", "", "");
        row("fileName", "/a/b/../c.mp3", "", "c.mp3");
        // The last dot divides base name and suffix. For ".hidden" that leaves an empty base name
        // and "hidden" as the suffix, while a dot in a parent folder's name plays no part.
        row("fileSuffix", "/a/song.live.mp3", "", "mp3");
        row("fileCompleteBaseName", "/a/song.live.mp3", "", "song.live");
        row("fileSuffix", "/a/.hidden", "", "hidden");
        row("fileCompleteBaseName", "/a/.hidden", "", "");
        row("fileSuffix", "/a/name", "", "");
        row("fileSuffix", "/a.d/name", "", "");
        row("fileSuffix", "name.", "", "");
        row("absolutePath", "/", "", "/");
        // Dots are special only when they make up a whole component, so ".b", "..c" and "d.."
        // survive.
        row("absolutePath", "/a/.b/..c/d..", "", "/a/.b/..c/d..");
        row("absolutePath", "//a/./b/../c.mp3", "", "/a/c.mp3");
        row("absolutePath", "/a/b/..", "", "/a");
        row("absolutePath", "/a/.", "", "/a");
        row("absolutePath", "/a/b/", "", "/a/b");
        row("fileCompleteBaseName", "/a/name", "", "name");
        row("fileSuffix", "/a/folder.d/", "", "d");
        row("fileCompleteBaseName", "/a/folder.d/", "", "folder");
        row("fileCompleteBasePath", "/a/b/c.mp3", "", "/a/b/c");
        row("fileCompleteBasePath", "c.mp3", "", "c");
        row("fileCompleteBasePath", "/a/b.d/", "", "/a/b");
        // An empty path stays empty, since adding a slash would turn it into the root.
        row("pathWithTrailingSlash", "", "", "");
        row("pathWithTrailingSlash", "/", "", "/");
        row("pathWithTrailingSlash", "/a", "", "/a/");
        row("validateName", "  My: Song?. ", "", "My Song");
        row("validateName", "...", "", "");
        row("validateName", " . . ", "", "");
        row("validateName", "a/b", "", "ab");
        // This row and the next fix the order of steps: white space and dots at the end go before
        // invalid characters do. "abc?." loses its dot and then "?", but in "abc.?" the dot is not
        // at the end when trimming happens, so it stays.
        row("validateName", "abc?.", "", "abc");
        row("validateName", "abc.?", "", "abc.");
        row("validateName", "a\tb", "", "ab");
        row("validateName", QString::fromUtf8("\u00a0x\u00a0"), "", "x");
        // U+0085 is kept although QChar::isSpace counts it as white space, so a plain
        // QString::trimmed would not give this result.
        row("validateName", QString::fromUtf8("x\u0085"), "", QString::fromUtf8("x\u0085"));
        row("validateName", QString::fromUtf8("a\U0001F3B5b"), "", QString::fromUtf8("a\U0001F3B5b"));
        // A lone high surrogate must not hide the separator behind it. Half of a pair has no form in
        // a file name: it becomes the replacement character, so names that differ only there stay
        // apart in the plan as they would not on disk.
        const QString replaced(QChar(0xFFFD));
        row("validateName", QString(QChar(0xD800)) + "/x", "", replaced + "x");
        row("validateName", QString(QChar(0xDBFF)) + ":", "", replaced);
        // "Album " takes six UTF-16 units, so left(7) keeps only the first half of the emoji's
        // pair.
        row("validateName", QStringLiteral("Album \U0001F600").left(7), "", "Album " + replaced);
        row("validateName", "a" + QString(QChar(0xDE00)) + "b", "", "a" + replaced + "b");
        // A low half followed by a high half is no pair, so each is replaced on its own; the next
        // row has them in the right order and stays unchanged.
        row("validateName", QString(QChar(0xDE00)) + QChar(0xD83D) + " ", "", replaced + replaced);
        row("validateName", QString(QChar(0xD83D)) + QChar(0xDE00), "", QString(QChar(0xD83D)) + QChar(0xDE00));
        row("validateName", "~", "", "~");
        // Each component is validated by itself, so the slashes, including a trailing one, remain
        // as separators.
        row("validatePath", "/music/AC/DC: live/", "", "/music/AC/DC live/");
        row("validatePath", "~/a*b/../c", "", "~/ab/../c");
        // " . " trims to nothing and the component drops out, whereas ".." is kept by
        // validatePath, as the "../../etc/passwd" row shows.
        row("validatePath", "x/ . /y", "", "x/y");
        row("validatePath", "a//b", "", "a/b");
        row("validatePath", "../../etc/passwd", "", "../../etc/passwd");
        // A "~" component starts the path anew, just as an absolute part does in joinPath, so "x"
        // is lost.
        row("validatePath", "x/~/y:", "", "~/y");
        row("validatePath", "/~", "", "~");
        row("joinList", "|a||b|", "", "a/b");
        row("joinList", "a|~/b|c", "", "~/b/c");
        row("joinList", "/|a", "", "/a");
        // A name of "~" would replace the folder it is joined to, so it becomes "_", also when
        // trimming is what exposes it. "~x" carries no such meaning and stays.
        row("safeName", "~", "", "_");
        row("safeName", " ~ ", "", "_");
        row("safeName", "..", "", "");
        row("safeName", ".", "", "");
        row("safeName", "~x", "", "~x");
        row("safeName", "a/../b", "", "a..b");
        row("safeName", "My: Song?.", "", "My Song");
        row("safeName", QString(QChar(0xD83D)), "", replaced);
        // Leading slashes and ".." are dropped, which makes the result relative with no way up.
        // The ".." is not resolved: "a/./b/ .. /c/" keeps "b" and gives "a/b/c/".
        row("safeRelativePath", "../../etc/passwd", "", "etc/passwd");
        row("safeRelativePath", "/etc/passwd", "", "etc/passwd");
        row("safeRelativePath", "~/x", "", "_/x");
        row("safeRelativePath", "~", "", "_");
        row("safeRelativePath", "a/./b/ .. /c/", "", "a/b/c/");
        row("safeRelativePath", "AC/DC: live/01.mp3", "", "AC/DC live/01.mp3");
        row("safeRelativePath", "", "", "");
        row("safeRelativePath", "a/" + QString(QChar(0xD83D)) + "/b", "", "a/" + replaced + "/b");
        row("validatePath", "/a/" + QString(QChar(0xDFFF)) + "/", "", "/a/" + replaced + "/");
        // Both paths are cleaned before comparing, so "/music/../etc/passwd" is outside. The match
        // is by whole component and by case, a folder does not lie under itself, and an empty path
        // on either side gives false.
        row("liesUnder", "/music", "/music/a.mp3", "true");
        row("liesUnder", "/music/", "/music/x/../a.mp3", "true");
        row("liesUnder", "/music", "/music", "false");
        row("liesUnder", "/music", "/music/", "false");
        row("liesUnder", "/music", "/music/..", "false");
        row("liesUnder", "/music", "/music/../etc/passwd", "false");
        row("liesUnder", "/music", "/musicx/a.mp3", "false");
        row("liesUnder", "/music", "/Music/a.mp3", "false");
        // This holds as long as the home folder is not itself below /music.
        row("liesUnder", "/music", "~/a.mp3", "false");
        row("liesUnder", "/", "/a", "true");
        row("liesUnder", "/", "/", "false");
        row("liesUnder", "", "/a", "false");
        row("liesUnder", "/a", "", "false");
        row("liesUnder", "~", "~/x", "true");
    }

    void pathText()
    {
        QFETCH(QString, function);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        // A misspelt function name stops here; value() would otherwise return an empty
        // std::function, and calling that throws.
        QVERIFY(pathFunctions().contains(function));
        // Only the expected text is expanded. The inputs go in as written, so the function itself
        // has to deal with "~".
        QCOMPARE(pathFunctions().value(function)(a, b), expand(expected));
    }

    // Names over 255 bytes of UTF-8 are cut on a character boundary, before the suffix when it is
    // kept; what fits stays as it is.
    void shortenName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keepSuffix");
        QTest::addColumn<QString>("expected");
        const auto times = [](const QString &text, int count) { return text.repeated(count); };
        const QString e = QString::fromUtf8("\u00e9");          // 2 bytes
        const QString cjk = QString::fromUtf8("\u65e5");        // 3 bytes
        const QString note = QString::fromUtf8("\U0001F3B5");   // 4 bytes, a surrogate pair
        QTest::newRow("fits") << "Song.mp3" << true << "Song.mp3";
        QTest::newRow("exactly 255 bytes") << times("a", 251) + ".mp3" << true << times("a", 251) + ".mp3";
        // The suffix takes 4 of the 255 bytes, which leaves 251 for the rest.
        QTest::newRow("suffix kept") << times("a", 300) + ".mp3" << true << times("a", 251) + ".mp3";
        // ".flac" leaves 250 bytes, room for 125 characters of two bytes.
        QTest::newRow("two-byte characters") << times(e, 200) + ".flac" << true << times(e, 125) + ".flac";
        QTest::newRow("three-byte characters") << times(cjk, 100) << false << times(cjk, 85);
        // The last character would end at byte 256, so it goes as a whole and the result is one
        // byte under the limit.
        QTest::newRow("a character that would not fit whole") << times("a", 254) + e << false << times("a", 254);
        // 63 notes take 252 bytes and a 64th would need 256.
        QTest::newRow("no pair split") << times(note, 70) << false << times(note, 63);
        // The cut at byte 255 falls right after the three spaces, which are then trimmed, back to
        // 252.
        QTest::newRow("white space at the cut") << times("a", 252) + "   bbbb" << false << times("a", 252);
        // With 4 bytes set aside for ".ogg" the cut falls at 251, after " .", and both characters
        // are trimmed before the suffix is put back.
        QTest::newRow("dots at the cut, suffix kept") << times("a", 249) + " . .x.ogg" << true << times("a", 249) + ".ogg";
        // The part after the dot is longer than the limit by itself, so the name is cut as if it
        // had no suffix: 2 + 253 bytes.
        QTest::newRow("suffix too long to keep") << "a." + times("b", 300) << true << "a." + times("b", 253);
        QTest::newRow("no suffix to keep") << times("a", 300) << true << times("a", 255);
        QTest::newRow("folder name with a dot") << "Vol. " + times("x", 300) << false << "Vol. " + times("x", 250);
    }

    void shortenName()
    {
        QFETCH(QString, name);
        QFETCH(bool, keepSuffix);
        QFETCH(QString, expected);
        const QString shortened = FileSystem::shortenName(name, keepSuffix);
        QCOMPARE(shortened, expected);
        QVERIFY(shortened.toUtf8().size() <= FileSystem::maxNameBytes);
        // safeName takes no more than a file system does either, nor leaves "~" behind a cut.
        QVERIFY(FileSystem::safeName(name).toUtf8().size() <= FileSystem::maxNameBytes);
        // Cutting this name at 255 bytes leaves "~" and spaces, which trim to a bare "~". The
        // check for "~" must therefore apply to the shortened name.
        QCOMPARE(FileSystem::safeName("~" + QString(300, QLatin1Char(' ')) + "x"), QStringLiteral("_"));
    }

    // A tag value joined under a destination through the safe forms never leaves it.
    void safeJoinStaysUnderRoot_data()
    {
        QTest::addColumn<QString>("tagValue");
        for (const char *value : {"..", "../..", "../../x", "/etc/passwd", "~", "~/x", "./../x", "a/../../b",
                                  " .. /x", "..\\..\\x", "."})
            QTest::newRow(value) << QString::fromLatin1(value);
    }

    void safeJoinStaysUnderRoot()
    {
        QFETCH(QString, tagValue);
        const QString root = QStringLiteral("/library/music");
        // The added title keeps the relative path from being empty. For "../.." the result is
        // "title.mp3", so the target is /library/music/title.mp3.
        const QString relative = FileSystem::safeRelativePath(tagValue + QStringLiteral("/title.mp3"));
        const QString target = FileSystem::joinPath(root, relative);
        QVERIFY2(FileSystem::liesUnder(root, target), qPrintable(target));
        // safeName turns a value such as ".." into an empty text. Joining that gives the root
        // itself, which does not lie under itself, so an empty name is accepted separately.
        QVERIFY2(FileSystem::liesUnder(root, FileSystem::joinPath(root, FileSystem::safeName(tagValue)))
                     || FileSystem::safeName(tagValue).isEmpty(),
                 qPrintable(FileSystem::safeName(tagValue)));
        // The unsafe form does leave the destination for the same value, which is why it is not
        // meant for tag text.
        if (tagValue == QLatin1String("..") || tagValue.startsWith(QLatin1String("../"))
            || tagValue.startsWith(QLatin1Char('/')))
            QVERIFY(!FileSystem::liesUnder(root, FileSystem::joinPath(root, FileSystem::validatePath(tagValue + "/t"))));
    }

    void invalidCharacters()
    {
        const QList<UnicodeChar> &list = FileSystem::invalidCharacters();
        // The list holds the 32 control characters 0 to 0x1f in order, followed by 9 punctuation
        // characters from index 32 on.
        QCOMPARE(list.size(), 41);
        QCOMPARE(list.at(0), UnicodeChar(0));
        QCOMPARE(list.at(31), UnicodeChar(0x1f));
        QCOMPARE(list.at(32), UnicodeChar('/'));
        QCOMPARE(list.at(33), UnicodeChar('\\'));
        QCOMPARE(list.at(36), UnicodeChar(':'));
        QCOMPARE(list.at(40), UnicodeChar('>'));
        // Comparing addresses checks that calls share one list, so a reference to it may be held.
        QCOMPARE(&FileSystem::invalidCharacters(), &list);
        QCOMPARE(FileSystem::nativeSeparator(), UnicodeChar(QDir::separator().unicode()));
    }

    void fileSystemQuestions()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path();
        const QString file = FileSystem::joinPath(folder, QStringLiteral("a.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QVERIFY(FileSystem::exists(file));
        QVERIFY(FileSystem::isFile(file));
        QVERIFY(!FileSystem::isDir(file));
        QVERIFY(FileSystem::isDir(folder + QStringLiteral("/./")));
        // The folder "x" does not exist, so this passes only if the path is cleaned before the
        // file system is asked.
        QVERIFY(FileSystem::exists(folder + QStringLiteral("/x/../a.txt")));
        QVERIFY(!FileSystem::exists(FileSystem::joinPath(folder, QStringLiteral("missing"))));
        QVERIFY(FileSystem::isDir(QStringLiteral("~")));

        // The current directory belongs to the whole process, so it is put back before later tests
        // run and before the temporary folder is removed.
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        QCOMPARE(FileSystem::absolutePath(QStringLiteral("a.txt")), QDir(folder).absoluteFilePath("a.txt"));
        QCOMPARE(FileSystem::absolutePath(QStringLiteral("b/../a.txt")), QDir(folder).absoluteFilePath("a.txt"));
        QVERIFY(QDir::setCurrent(current));
        QCOMPARE(FileSystem::absolutePath(QStringLiteral("~/x/")), QDir::homePath() + QStringLiteral("/x"));

        QCOMPARE(FileSystem::relativePath(folder, file), QStringLiteral("a.txt"));
        // "sub/deeper" is never created: the relative path comes from the texts alone, one ".."
        // for each of its two levels.
        QCOMPARE(FileSystem::relativePath(FileSystem::joinPath(folder, "sub/deeper"), file),
                 QStringLiteral("../../a.txt"));
    }

    void applicationDataDir()
    {
        QCOMPARE(FileSystem::applicationDataDir(true),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        const QStringList shared = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
        // The shared folder is the second standard location, and the result is empty when the
        // platform lists fewer than two.
        QCOMPARE(FileSystem::applicationDataDir(false), shared.size() >= 2 ? shared.at(1) : QString());
    }
};

} // namespace FileSystemPathsTests

QUAVERO_TEST_GUILESS_MAIN(FileSystemPathsTests::TestFileSystemPaths)
#include "tst_filesystempaths.moc"
