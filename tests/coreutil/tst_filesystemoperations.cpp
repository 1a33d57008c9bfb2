// File and folder operations of FileSystem: listing, sizes, dates, permissions, creating, renaming,
// case handling, the file manager; copying, moving and removing trees, with symbolic links,
// cancels, failures half-way and permissions. Copies are checked against `cp -a` and `diff -r`.
// CI runs as root, so permission cases run in a child process as the user nobody (setpriv); moves
// onto a full disk use a small tmpfs.
#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/OpenWatch.h"
#include "support/SmallFileSystem.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/SystemErrorText.h"
#include "coreutil/TextCodec.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace FileSystemOperationsTests {

namespace {

// Its presence in the environment turns a run of this program into the unprivileged child:
// runUnprivileged() sets it, and initTestCase() reads it before any test starts.
const char childEnvironment[] = "QUAVERO_FILESYSTEM_CHILD";

// Creates missing parent folders as well. A failure ends the program at once, because a test that
// ran on with half a fixture would blame FileSystem for it.
void writeFile(const QString &path, const QByteArray &content = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

// Builds a tree below root: a name ending in "/" is a folder, any other a file holding its own
// name, "name -> target" a symbolic link.
void makeTree(const QString &root, const QStringList &items)
{
    // The root is made first, so an empty list still gives an existing, empty folder.
    QDir().mkpath(root);
    for (const QString &item : items) {
        // The arrow is looked for before the trailing slash, since a target may end in one: "link
        // -> /" must become a link to the root and not a folder with that odd name.
        const int arrow = item.indexOf(QLatin1String(" -> "));
        if (arrow >= 0) {
            const QString link = root + QLatin1Char('/') + item.left(arrow);
            QDir().mkpath(QFileInfo(link).absolutePath());
            // The four characters skipped are " -> ". The target is stored as written, so a
            // relative one counts from the folder of the link, and it need not exist.
            if (!QFile::link(item.mid(arrow + 4), link))
                qFatal("cannot link %s", qPrintable(link));
        } else if (item.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(root + QLatin1Char('/') + item);
        } else {
            // With its own name as content a file can still be recognised after it was copied,
            // moved or renamed: a snapshot line "f c.mp3 a/b.mp3" tells where c.mp3 came from.
            writeFile(root + QLatin1Char('/') + item, item.toUtf8());
        }
    }
}

// Every item below root, not following links: "d name", "f name content", "l name -> target".
QStringList snapshot(const QString &root)
{
    QStringList result;
    // Without QDir::System links that lead nowhere and special files would be left out, and a test
    // would not notice that one was lost or left behind.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = path.mid(root.size() + 1);
        // The link test has to come first: isDir() looks through a link, so a link to a folder
        // would otherwise be noted as a folder.
        if (info.isSymLink()) {
            // symLinkTarget() gives an absolute path even if the link holds a relative one. Tests
            // that care about the stored text ask linkText() instead.
            result << QStringLiteral("l %1 -> %2").arg(name, info.symLinkTarget());
        } else if (info.isDir()) {
            result << QStringLiteral("d ") + name;
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            result << QStringLiteral("f %1 %2").arg(name, QString::fromUtf8(file.readAll()));
        }
    }
    // A directory is read in no fixed order. Sorting makes two snapshots comparable, and lists of
    // expected lines must be written in the same order.
    result.sort();
    return result;
}

// Runs a tool that must succeed.
QByteArray runTool(const QString &program, const QStringList &arguments)
{
    // A failure is only reported, not returned. It shows in the log, and the check that uses the
    // output or the result of the tool has to catch it.
    bool ok = false;
    const QByteArray output = TestSupport::runTool(program, arguments, &ok);
    if (!ok)
        qWarning("%s failed", qPrintable(program));
    return output;
}

// `cp -a` of source to reference, the reference the result of an operation is compared with.
void copyReference(const QString &source, const QString &reference)
{
    // With -a the links are copied as links and the attributes are kept. A move or removal
    // destroys its source, so the reference has to be taken before the operation runs.
    runTool(QStringLiteral("cp"), {QStringLiteral("-a"), source, reference});
    // QVERIFY in a helper returns from the helper only: the test is marked as failed, but the
    // caller goes on.
    QVERIFY(QFileInfo(reference).exists());
}

// `diff -r`, which prints what differs.
bool sameTree(const QString &expected, const QString &actual)
{
    bool ok = false;
    // The paths are passed as $0 and $1 and not pasted into the command, so the shell does not
    // interpret characters in them. The differences go to standard error. diff looks through
    // links, so equal trees say nothing about whether a link is still a link; the tests check that
    // with linkText().
    TestSupport::runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("diff -r \"$0\" \"$1\" >&2"), expected, actual},
                         &ok);
    return ok;
}

// The id of the Exception the call throws, 0 when it returns.
template<typename Call>
quint32 thrownId(Call call)
{
    // 0 stands for "nothing thrown", so the same comparison serves for expected errors and for
    // expected success.
    const std::optional<Exception> thrown = TestSupport::thrownBy(call);
    return thrown ? thrown->id() : 0;
}

// A progress object that cancels itself when it has been told of its nth item.
class CancelAtItem : public LinearProgressObject
{
public:
    // The item number counts distinct first arguments of the progress text, starting at 1. With 2,
    // the cancel happens while the operation is reporting its second item.
    explicit CancelAtItem(int item) : _item(item)
    {
        connect(this, &ProgressObject::progressUpdated, this, [this] {
            // One item may be reported several times, so a name already seen does not count again.
            // The size check stops the counting once the wanted item was reached, so cancel() is
            // called at most once from here.
            if (!textArgs().isEmpty() && _seen.size() < _item && !_seen.contains(textArgs().first().toString())) {
                _seen << textArgs().first().toString();
                if (_seen.size() == _item)
                    cancel();
            }
        });
    }
    QStringList seen() const { return _seen; }

private:
    int _item;
    QStringList _seen;
};

// Records ShowItems calls as the desktop's file manager would receive them.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One list of URIs for each call received, in order of arrival.
    QList<QStringList> calls;

public slots:
    // D-Bus finds the method by the name and the argument types of this slot, an array of strings
    // and a string. Renaming it or changing its parameters would make the call fail.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        calls.append(uris);
    }
};

using TestSupport::linkText;

// A file that cannot be opened reads as empty, so compare with non-empty content wherever the
// existence of the file matters.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that differ from block to block, so that a copy with a block missing or repeated shows.
QByteArray pattern(int size)
{
    // The buffer starts uninitialised because the loop below writes every byte of it.
    QByteArray bytes(size, Qt::Uninitialized);
    // The state must not be zero, since shifts and exclusive-ors would keep it at zero for ever.
    // The fixed start makes each run produce the same bytes, and a shorter pattern is the
    // beginning of a longer one.
    quint32 state = 2463534242u;
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state);
    }
    return bytes;
}

// A path that cannot be examined gives false, just like two different devices. Callers that create
// a temporary folder for this therefore check isValid() first.
bool sameDevice(const QString &a, const QString &b)
{
    struct stat first, second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev;
}

} // namespace

// The slots build a small tree, run one operation of FileSystem and compare ids, log events and
// snapshots. Where permissions matter, the program starts a copy of itself: runUnprivileged()
// passes the request in the environment, initTestCase() of the child hands it to childOperation(),
// and the answer returns as text on standard output. Most slots use a temporary folder of their
// own; _dir is shared and holds what the child must reach.
class TestFileSystemOperations : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with it. Names below it are shared between
    // the slots, so each slot that uses it takes a folder name of its own.
    QTemporaryDir _dir;
    // Started by openInFileManager() and left running until cleanupTestCase().
    QProcess _bus;
    QString _busAddress;

    QString path(const QString &relative) const { return _dir.filePath(relative); }

    // Runs one operation in a child process of this program as the user nobody (or as the
    // current user when that is not root) and returns the id it threw, 0 for none.
    quint32 runUnprivileged(const QString &operation, const QString &first, const QString &second = QString(),
                            QStringList *lines = nullptr)
    {
        // The child runs from a copy in the shared folder, which initTestCase() opened to other
        // users; the place the program was built in may be closed to them. The copy is made on the
        // first call and reused later.
        const QString child = path(QStringLiteral("child-program"));
        if (!QFile::exists(child)) {
            if (!QFile::copy(QCoreApplication::applicationFilePath(), child))
                qFatal("cannot copy the test program");
            // Other users need both rights here: execution to start the program and reading for
            // what it loads from its own file.
            QFile::setPermissions(child, QFile::permissions(child) | QFile::ExeOther | QFile::ReadOther);
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The three parts are separated by line feeds, so no path passed here may contain one. An
        // absent second path is sent as an empty part, which keeps the positions fixed for the
        // reader.
        environment.insert(QString::fromLatin1(childEnvironment), QStringList{operation, first, second}.join(QLatin1Char('\n')));
        environment.insert(QStringLiteral("HOME"), _dir.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // Root is not held back by permission bits, so as root the child gives up user and group.
        // Clearing the supplementary groups matters as well: a group kept from root could still
        // open a file to it.
        if (::geteuid() == 0)
            process.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                       QStringLiteral("--clear-groups"), child});
        else
            process.start(child, QStringList());
        process.waitForFinished(60000);
        const QString output = QString::fromUtf8(process.readAll());
        // The output is merged from both channels and may hold other messages, so the result line
        // is searched for. Its number is hexadecimal, as childOperation() prints it.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("RESULT ([0-9a-f]+)")).match(output);
        if (!match.hasMatch())
            qWarning("child said: %s", qPrintable(output));
        // Only the tagged lines are handed back, in the order in which they were printed;
        // everything else the child said is dropped.
        if (lines)
            *lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^(ENTRY|WARNING) ")));
        // A child that crashed, hung or did not start leaves no result line. It must not look like
        // success, so the value is then 0xffffffff and not 0.
        return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0xffffffffu;
    }

    // Opens the folders of a fixture to everyone, so that the child can work in them.
    static void openToEveryone(const QString &root)
    {
        // Each hexadecimal digit is one class of QFile permissions: owner, current user, group,
        // others. 7 is read, write and execute, and a folder needs the last one to be entered.
        QFile::setPermissions(root, QFile::Permissions(0x7777));
        QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::Permissions(0x7777));
        // Files get 6, read and write without execute. Since this resets everything below root, a
        // test must take rights away from single items after this call and not before.
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            QFile::setPermissions(files.next(), QFile::Permissions(0x6666));
    }

    // In the child: do the operation and say what it threw.
    static void childOperation(const QString &request)
    {
        // Undoes the join of runUnprivileged(): part 0 is the operation, part 1 the first path,
        // part 2 the second one or an empty text.
        const QStringList parts = request.split(QLatin1Char('\n'));
        const QString &operation = parts.at(0);
        // Exists before the operation starts, so that it can collect the warnings logged on the
        // way.
        BufferedLogger logger;
        const quint32 id = thrownId([&] {
            if (operation == QLatin1String("copy"))
                FileSystem::copy_E(parts.at(1), parts.at(2), nullptr);
            else if (operation == QLatin1String("move"))
                FileSystem::move_E(parts.at(1), parts.at(2), nullptr);
            else if (operation == QLatin1String("remove"))
                FileSystem::remove_E(parts.at(1), nullptr);
            else if (operation == QLatin1String("list")) {
                // Entries are printed only once the whole listing has returned. If it throws there
                // are no entry lines, just the id at the end.
                for (const QString &entry : FileSystem::entryList_E(parts.at(1), QDir::Files, QDir::NoSort, true, false, nullptr))
                    std::printf("ENTRY %s\n", qPrintable(entry));
            }
        });
        // The warnings follow the entries, and only their first argument, the path, is printed.
        // Tests compare the lines in exactly this order.
        for (const LogEvent &event : logger.events()) {
            if (event.type() == MessageType::Warning)
                std::printf("WARNING %x %s\n", event.id(), qPrintable(event.arguments().value(0).toString()));
        }
        std::printf("RESULT %x\n", id);
        // _exit() does not flush the buffers of stdio, and output to a pipe is held back in them.
        // Without this the parent would find no result line.
        std::fflush(stdout);
        ::_exit(0);
    }

private slots:
    // Runs before every other slot. In the child it never gets past childOperation(), so none of
    // the tests is repeated there.
    void initTestCase()
    {
        const QByteArray request = qgetenv(childEnvironment);
        if (!request.isEmpty()) {
            // The child ends without unwinding: the folder its test object made goes first.
            _dir.remove();
            // Does not return: the child ends with _exit() inside it.
            childOperation(QString::fromUtf8(request));
        }
        QVERIFY(_dir.isValid());
        // QTemporaryDir makes a folder for its owner alone. Others need to read and enter it, or
        // the child could reach neither its program nor the fixtures.
        QFile::setPermissions(_dir.path(), QFile::Permissions(0x7755));
    }

    // Runs after the last test even if tests failed, so the private bus does not outlive the
    // program.
    void cleanupTestCase()
    {
        if (_bus.state() != QProcess::NotRunning) {
            _bus.kill();
            _bus.waitForFinished();
        }
    }

    // ---- listing ---------------------------------------------------------------------------

    void entryList_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("nameFilters");
        QTest::addColumn<int>("filters");
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QStringList>("expected");
        // One plain match, one match in a subfolder, one file with another suffix and one match in
        // a hidden folder: each row below lets through a different part of them.
        const QStringList music{QStringLiteral("x.mp3"), QStringLiteral("Sub/y.mp3"), QStringLiteral("Sub/z.txt"),
                                QStringLiteral(".hidden/h.mp3")};
        QTest::newRow("recursive, name filter") << music << QStringList{QStringLiteral("*.mp3")} << int(QDir::Files) << true
                                                << QStringList{QStringLiteral("x.mp3"), QStringLiteral("Sub/y.mp3")};
        // The files of a folder come before the content of its subfolders: x.mp3 first, then
        // .hidden, which sorts before Sub.
        QTest::newRow("hidden folders visited with Hidden")
            << music << QStringList{QStringLiteral("*.mp3")} << int(QDir::Files | QDir::Hidden) << true
            << QStringList{QStringLiteral("x.mp3"), QStringLiteral(".hidden/h.mp3"), QStringLiteral("Sub/y.mp3")};
        // In a single listing folders and files are mixed by name, so Sub stands before x.mp3.
        QTest::newRow("not recursive") << music << QStringList() << int(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
                                       << false << QStringList{QStringLiteral("Sub"), QStringLiteral("x.mp3")};
        // c comes first because it lies in the root itself. A sorts before b, while a comparison
        // of character codes would leave that to the case of the letters.
        QTest::newRow("folder entries before subfolders, names ignoring case")
            << QStringList{QStringLiteral("b/2"), QStringLiteral("A/1"), QStringLiteral("c"), QStringLiteral("A/B/3")}
            << QStringList() << int(QDir::Files) << true
            << QStringList{QStringLiteral("c"), QStringLiteral("A/1"), QStringLiteral("A/B/3"), QStringLiteral("b/2")};
        // The file behind the link is reported under the name of the link, out/o, and not under
        // the real path of its folder.
        QTest::newRow("link to a folder outside is followed")
            << QStringList{QStringLiteral("f"), QStringLiteral("out -> ../outside")} << QStringList() << int(QDir::Files)
            << true << QStringList{QStringLiteral("f"), QStringLiteral("out/o")};
        // a/loop leads back to the root and a/self to a itself. Both are listed as entries, but
        // neither is walked again, or the listing would repeat a/f below each of them without end.
        QTest::newRow("link loop is not followed again")
            << QStringList{QStringLiteral("a/f"), QStringLiteral("a/loop -> .."), QStringLiteral("a/self -> .")}
            << QStringList() << int(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot) << true
            << QStringList{QStringLiteral("a"), QStringLiteral("a/f"), QStringLiteral("a/loop"), QStringLiteral("a/self")};
    }

    void entryList()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, nameFilters);
        QFETCH(int, filters);
        QFETCH(bool, recursive);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        // Placed beside the root and not in it, so it can be reached only through a link such as
        // "out -> ../outside".
        makeTree(dir.filePath(QStringLiteral("outside")), {QStringLiteral("o")});
        const QString root = dir.filePath(QStringLiteral("a"));
        makeTree(root, tree);
        LinearProgressObject progress;
        const QStringList relative = FileSystem::entryList_E(root, nameFilters, QDir::Filters(filters), QDir::NoSort,
                                                             recursive, false, &progress);
        QCOMPARE(relative, expected);
        // A listing that ran to its end must finish its progress object.
        QVERIFY(progress.isFinished());
        QStringList absolute;
        for (const QString &name : expected)
            absolute << root + QLatin1Char('/') + name;
        // The same call with absolute names and without a progress object: the order must be the
        // same and only the root is put in front.
        QCOMPARE(FileSystem::entryList_E(root, nameFilters, QDir::Filters(filters), QDir::NoSort, recursive, true, nullptr),
                 absolute);
    }

    // Name filters that all read "*.suffix" are matched in one walk per folder; the results and
    // their order are those of QDir's own matching. "slow" adds a filter that matches nothing and
    // takes the listing through QDir's name filters, the reference for the rows that give none.
    void entryListBySuffix_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<int>("filters");
        QTest::addColumn<QStringList>("expected");
        // Near misses beside the matches: w.mp3x goes on after the suffix, v.xmp3 has no dot
        // before mp3, mp3 has no dot at all, and c.flac.txt holds the suffix in the middle. d.mp3
        // is a folder and must be walked but not listed.
        const QStringList cases{QStringLiteral("x.MP3"),     QStringLiteral("y.Mp3"),   QStringLiteral("z.mp3"),
                                QStringLiteral("w.mp3x"),    QStringLiteral("v.xmp3"),  QStringLiteral("mp3"),
                                QStringLiteral("a.b.flac"),  QStringLiteral("c.flac.txt"), QStringLiteral(".mp3"),
                                QStringLiteral(".h.flac"),   QStringLiteral("d.mp3/e.flac")};
        QTest::newRow("suffix in any case, visible files, folders named like files are walked")
            << cases << int(QDir::Files)
            << QStringList{QStringLiteral("a.b.flac"), QStringLiteral("x.MP3"), QStringLiteral("y.Mp3"),
                           QStringLiteral("z.mp3"), QStringLiteral("d.mp3/e.flac")};
        // Only suffixes in exactly the letter case of the filter remain, which drops x.MP3 and
        // y.Mp3.
        QTest::newRow("case-sensitive suffixes")
            << cases << int(QDir::Files | QDir::CaseSensitive)
            << QStringList{QStringLiteral("a.b.flac"), QStringLiteral("z.mp3"), QStringLiteral("d.mp3/e.flac")};
        // .mp3 matches because the star may stand for nothing; it is missing from the rows without
        // Hidden only since its name starts with a dot.
        QTest::newRow("hidden files and folders with Hidden")
            << (cases + QStringList{QStringLiteral(".dir/f.mp3")}) << int(QDir::Files | QDir::Hidden)
            << QStringList{QStringLiteral(".h.flac"), QStringLiteral(".mp3"), QStringLiteral("a.b.flac"),
                           QStringLiteral("x.MP3"), QStringLiteral("y.Mp3"), QStringLiteral("z.mp3"),
                           QStringLiteral(".dir/f.mp3"), QStringLiteral("d.mp3/e.flac")};
        QTest::newRow("hidden folders skipped without Hidden")
            << QStringList{QStringLiteral("a.mp3"), QStringLiteral(".dir/f.mp3")} << int(QDir::Files)
            << QStringList{QStringLiteral("a.mp3")};
        // c comes before C2 and a.flac before B.mp3, so letter case does not decide. c/d is
        // finished before C2 starts: a subfolder is followed down to its end before its neighbour.
        QTest::newRow("names ignoring case, files before subfolders, subfolders depth first")
            << QStringList{QStringLiteral("B.mp3"), QStringLiteral("a.flac"), QStringLiteral("c/Z.mp3"),
                           QStringLiteral("C2/y.mp3"), QStringLiteral("c/d/x.mp3"), QStringLiteral("b/w.mp3")}
            << int(QDir::Files)
            << QStringList{QStringLiteral("a.flac"), QStringLiteral("B.mp3"), QStringLiteral("b/w.mp3"),
                           QStringLiteral("c/Z.mp3"), QStringLiteral("c/d/x.mp3"), QStringLiteral("C2/y.mp3")};
        // s/loop and s/self lead to folders already visited and add nothing. The link to a file is
        // listed under its own name beside the file.
        QTest::newRow("links to files and folders followed, a loop not again")
            << QStringList{QStringLiteral("f.mp3"), QStringLiteral("g.mp3 -> f.mp3"), QStringLiteral("out -> ../outside"),
                           QStringLiteral("s/loop -> .."), QStringLiteral("s/self -> ."), QStringLiteral("s/t.flac")}
            << int(QDir::Files)
            << QStringList{QStringLiteral("f.mp3"), QStringLiteral("g.mp3"), QStringLiteral("out/o.mp3"),
                           QStringLiteral("s/t.flac")};
        // The filter applies to both kinds: g.mp3 is not listed, and out is not entered although
        // it leads to a folder with a match.
        QTest::newRow("links left out with NoSymLinks")
            << QStringList{QStringLiteral("f.mp3"), QStringLiteral("g.mp3 -> f.mp3"), QStringLiteral("out -> ../outside")}
            << int(QDir::Files | QDir::NoSymLinks) << QStringList{QStringLiteral("f.mp3")};
        // With QDir::System a dead link counts as an entry, so gone.mp3 is matched by its name.
        // gone has no suffix to match and nothing behind it to walk.
        QTest::newRow("a link that leads nowhere is no folder")
            << QStringList{QStringLiteral("f.mp3"), QStringLiteral("gone.mp3 -> nowhere.mp3"), QStringLiteral("gone -> nowhere")}
            << int(QDir::Files | QDir::System) << QStringList{QStringLiteral("f.mp3"), QStringLiteral("gone.mp3")};
        // Unstable as QDir sorts them; the reference gives the order.
        QStringList ties;
        // i % 2 picks the letter and i / 4 the digit, so i from 0 to 3 gives A0, a0, A0, a0. The
        // 40 turns make 20 different files, ten pairs that differ only in case.
        for (int i = 0; i < 40; ++i)
            ties << QStringLiteral("%1%2.mp3").arg(i % 2 ? QLatin1Char('a') : QLatin1Char('A')).arg(i / 4);
        // The single word is a marker and no file name: entryListBySuffix() replaces it by what
        // the slow listing returned.
        QTest::newRow("names equal but for case") << ties << int(QDir::Files) << QStringList{QStringLiteral("slow")};
    }

    void entryListBySuffix()
    {
        QFETCH(QStringList, tree);
        QFETCH(int, filters);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        makeTree(dir.filePath(QStringLiteral("outside")), {QStringLiteral("o.mp3")});
        const QString root = dir.filePath(QStringLiteral("a"));
        makeTree(root, tree);
        const QStringList suffixes{QStringLiteral("*.mp3"), QStringLiteral("*.flac")};
        // The third filter is no plain suffix because of its question mark, and no file in the
        // trees matches it. It changes the way the listing is made without changing what it should
        // find.
        const QStringList slow = FileSystem::entryList_E(root, suffixes + QStringList{QStringLiteral("*.no-such?")},
                                                         QDir::Filters(filters), QDir::NoSort, true, false, nullptr);
        // Not a word about a link that leads nowhere: it is no folder that could not be read.
        BufferedLogger logger;
        const QStringList walked = FileSystem::entryList_E(root, suffixes, QDir::Filters(filters), QDir::NoSort, true,
                                                           false, nullptr);
        if (expected == QStringList{QStringLiteral("slow")})
            expected = slow;
        QCOMPARE(walked, expected);
        // Without recursion only the names without a slash may remain, in the same order.
        QCOMPARE(FileSystem::entryList_E(root, suffixes, QDir::Filters(filters), QDir::NoSort, false, false, nullptr),
                 expected.filter(QRegularExpression(QStringLiteral("^[^/]*$"))));
        QStringList absolute;
        for (const QString &name : qAsConst(expected))
            absolute << root + QLatin1Char('/') + name;
        QCOMPARE(FileSystem::entryList_E(root, suffixes, QDir::Filters(filters), QDir::NoSort, true, true, nullptr),
                 absolute);
        // The logger was created after the slow listing, so this covers the calls with the two
        // plain suffixes. An id of 0 means that neither an error nor a warning was logged.
        QCOMPARE(logger.lastErrorOrWarning().id(), 0u);
    }

    void entryListShowsProgress()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("a"), QStringLiteral("s/b"), QStringLiteral("s/c")});
        QStringList seen;
        LinearProgressObject progress;
        // The first argument is the folder and the last one a running count. The update that
        // finishes the object is left out, as it belongs to no folder.
        connect(&progress, &ProgressObject::progressUpdated, this, [&] {
            if (!progress.isFinished())
                seen << progress.textArgs().first().toString() + QLatin1Char(' ') + progress.textArgs().last().toString();
        });
        FileSystem::entryList_E(dir.path(), QDir::Files, QDir::NoSort, true, false, &progress);
        // The root holds one file, and s adds two, so the count goes on from 1 to 3 and does not
        // start again for each folder.
        QCOMPARE(seen, (QStringList{dir.path() + QStringLiteral(" 1"), dir.path() + QStringLiteral("/s 3")}));
    }

    void entryListCanceled()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("a"), QStringLiteral("s/b"), QStringLiteral("t/c")});
        // Cancelled while the first folder is reported. The result must be an empty list and no
        // exception.
        CancelAtItem progress(1);
        QCOMPARE(FileSystem::entryList_E(dir.path(), QDir::Files, QDir::NoSort, true, false, &progress), QStringList());
        QVERIFY(progress.isCanceled());
        // The second folder is reached here, so "a" had already been found. A cancelled listing
        // drops it as well, and a caller never gets a partial list that looks complete.
        CancelAtItem later(2);
        QCOMPARE(FileSystem::entryList_E(dir.path(), QDir::Files, QDir::NoSort, true, false, &later), QStringList());
        QVERIFY(later.isCanceled());
    }

    void entryListOfUnreadableFolders()
    {
        BufferedLogger logger;
        const QString missing = path(QStringLiteral("no-such-folder"));
        QCOMPARE(thrownId([&] { FileSystem::entryList_E(missing, QDir::Files, QDir::NoSort, false, false, nullptr); }),
                 0xd4a59819_msg);
        QCOMPARE(logger.lastError().arguments(), QList<QVariant>{missing});
        // A subfolder that cannot be read or entered is skipped with a warning; the rest of the
        // tree is listed. The listed folder itself must be readable.
        const QString root = path(QStringLiteral("unreadable"));
        makeTree(root, {QStringLiteral("a"), QStringLiteral("closed/b"), QStringLiteral("shut/c"), QStringLiteral("z/d")});
        openToEveryone(root);
        // These rights are taken away after openToEveryone(), which would have restored them.
        // closed can be neither read nor entered.
        QFile::setPermissions(root + QStringLiteral("/closed"), QFile::Permissions());
        // Others can still read the names in shut, but without the right to execute they cannot
        // enter it. It has to be treated like a folder that cannot be read.
        QFile::setPermissions(root + QStringLiteral("/shut"), QFile::ReadOwner | QFile::ReadOther);
        QStringList lines;
        // A result of 0 shows that the two skipped folders did not turn into an exception. a and
        // z/d still arrive, although the closed folders lie between them in name order.
        QCOMPARE(runUnprivileged(QStringLiteral("list"), root, QString(), &lines), 0u);
        QCOMPARE(lines, (QStringList{QStringLiteral("ENTRY a"), QStringLiteral("ENTRY z/d"),
                                     QStringLiteral("WARNING 6b3f612b %1/closed").arg(root),
                                     QStringLiteral("WARNING 6b3f612b %1/shut").arg(root)}));
        // The same folder as the start of the listing is an error, because nothing could be listed
        // at all.
        QCOMPARE(runUnprivileged(QStringLiteral("list"), root + QStringLiteral("/closed")), 0xd4a59819_msg);
    }

    void entryCountAndEmptyFolders()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("empty/"), QStringLiteral("hidden/.h"), QStringLiteral("file")});
        // The count includes "." and "..", so an empty folder has 2 and the root with its three
        // items has 5.
        QCOMPARE(FileSystem::entryCount_E(dir.filePath(QStringLiteral("empty"))), 2);
        QCOMPARE(FileSystem::entryCount_E(dir.path()), 5);
        QCOMPARE(thrownId([&] { FileSystem::entryCount_E(dir.filePath(QStringLiteral("file"))); }), 0xe819ac7f_msg);
        QCOMPARE(thrownId([&] { FileSystem::entryCount_E(dir.filePath(QStringLiteral("missing"))); }), 0xe819ac7f_msg);
        // Unlike the count, this question does not throw: a file or a missing path is simply no
        // empty folder. A hidden file is enough to make a folder not empty.
        QVERIFY(FileSystem::isEmptyDir(dir.filePath(QStringLiteral("empty"))));
        QVERIFY(!FileSystem::isEmptyDir(dir.filePath(QStringLiteral("hidden"))));
        QVERIFY(!FileSystem::isEmptyDir(dir.filePath(QStringLiteral("file"))));
        QVERIFY(!FileSystem::isEmptyDir(dir.filePath(QStringLiteral("missing"))));
    }

    // ---- case and canonical paths ----------------------------------------------------------

    void caseSensitivityOfThisFileSystem()
    {
        // The build machines keep their root on a case-sensitive file system.
        QCOMPARE(FileSystem::caseSensitivity(), Qt::CaseSensitive);
    }

    void canonicalPath()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("Music/a.mp3"), QStringLiteral("link -> Music")});
        // The temporary folder may itself be reached through a link, so the expected path starts
        // from its resolved form.
        const QString canonical = QFileInfo(dir.path()).canonicalFilePath();
        QCOMPARE(FileSystem::canonicalPath_E(dir.filePath(QStringLiteral("link/./a.mp3"))),
                 canonical + QStringLiteral("/Music/a.mp3"));
        BufferedLogger logger;
        // Differs from the real folder in one letter's case. On the case-sensitive file system of
        // the tests nothing has that name, so it cannot be resolved.
        const QString missing = dir.filePath(QStringLiteral("music/a.mp3"));
        QCOMPARE(thrownId([&] { FileSystem::canonicalPath_E(missing); }), 0xfdb4497e_msg);
        QCOMPARE(logger.lastError().arguments(), QList<QVariant>{missing});
    }

    // How a case-insensitive file system gets each segment's stored letter case.
    void storedCasePath()
    {
        QTemporaryDir dir;
        // Each item serves one check: the brackets with the name they would match as a wildcard, a
        // hidden folder, and two folders whose names differ only in case.
        makeTree(dir.path(), {QStringLiteral("Music/a[1].mp3"), QStringLiteral("Music/a1.mp3"), QStringLiteral(".hidden/x"),
                              QStringLiteral("Twice/"), QStringLiteral("TWICE/")});
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        BufferedLogger logger;
        // Brackets are no wildcards here: 'a1.mp3' does not match.
        QCOMPARE(FileSystem::storedCasePath(base + QStringLiteral("/Music/A[1].MP3")), base + QStringLiteral("/Music/a[1].mp3"));
        QCOMPARE(FileSystem::storedCasePath(base + QStringLiteral("/MUSIC")), base + QStringLiteral("/Music"));
        // Both names above were found, so no warning may have been logged up to here. The next
        // check needs that clean state too, since it looks at the last event.
        QVERIFY(!logger.containsId(0xf7408919_msg));
        // A hidden segment is not listed: it keeps its letter case, with a warning.
        QCOMPARE(FileSystem::storedCasePath(base + QStringLiteral("/.HIDDEN")), base + QStringLiteral("/.HIDDEN"));
        QCOMPARE(logger.lastErrorOrWarning().id(), 0xf7408919_msg);
        QCOMPARE(logger.lastErrorOrWarning().arguments(), QList<QVariant>{base + QStringLiteral("/.HIDDEN")});
        // Two entries of that name in different case: no single stored form.
        logger.reset();
        QCOMPARE(FileSystem::storedCasePath(base + QStringLiteral("/twice")), base + QStringLiteral("/twice"));
        QVERIFY(logger.containsId(0xf7408919_msg));
    }

    // ---- sizes, dates, permissions ---------------------------------------------------------

    void sizesAndDates()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.bin"));
        writeFile(file, QByteArray(1234, 'x'));
        QCOMPARE(FileSystem::size_E(file), qint64(1234));
        QCOMPARE(thrownId([&] { FileSystem::size_E(dir.filePath(QStringLiteral("missing"))); }), 0x5afa3b1c_msg);
        // A folder has its own error, distinct from the one for a missing path.
        QCOMPARE(thrownId([&] { FileSystem::size_E(dir.path()); }), 0x88845292_msg);

        // touch sets the time independently of the code under test. It is given in UTC and
        // compared in UTC, so the time zone of the machine has no influence.
        runTool(QStringLiteral("touch"), {QStringLiteral("-m"), QStringLiteral("-d"), QStringLiteral("2001-02-03 04:05:06 UTC"), file});
        QCOMPARE(FileSystem::dateLastModified_E(file).toUTC(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC));
        const QDateTime created = FileSystem::dateCreated_E(dir.path());
        // Not every file system records when a file was created, so an invalid date is accepted. A
        // valid one may not lie in the future, with a second allowed for rounding.
        QVERIFY(!created.isValid() || created <= QDateTime::currentDateTime().addSecs(1));
        QCOMPARE(thrownId([&] { FileSystem::dateLastModified_E(dir.filePath(QStringLiteral("missing"))); }), 0x7e7c2ef2_msg);
        QCOMPARE(thrownId([&] { FileSystem::dateCreated_E(dir.filePath(QStringLiteral("missing"))); }), 0x818e37e3_msg);
    }

    void permissions()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f"));
        writeFile(file);
        FileSystem::setPermissions_E(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // Asks the stat tool and not Qt: owner read and write is 6, group read is 4, others
        // nothing, hence 640.
        QCOMPARE(runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), file}).trimmed(), QByteArray("640"));
        QVERIFY(FileSystem::permission_E(file, QFile::ReadOwner | QFile::WriteOwner));
        // All the requested rights must be present. The owner can read but not execute, so the
        // combination is refused.
        QVERIFY(!FileSystem::permission_E(file, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!FileSystem::permission_E(file, QFile::WriteGroup));
        const QString missing = dir.filePath(QStringLiteral("missing"));
        QCOMPARE(thrownId([&] { FileSystem::permission_E(missing, QFile::ReadOwner); }), 0x43b302df_msg);
        BufferedLogger logger;
        QCOMPARE(thrownId([&] { FileSystem::setPermissions_E(missing, QFile::ReadOwner); }), 0x32a9fd80_msg);
        // The two arguments are the path and a reason, and the reason must not be empty.
        QCOMPARE(logger.lastError().arguments().size(), 2);
        QVERIFY(!logger.lastError().arguments().last().toString().isEmpty());
    }

    // ---- creating, renaming, flushing ------------------------------------------------------

    void createDir()
    {
        QTemporaryDir dir;
        FileSystem::createDir_E(dir.filePath(QStringLiteral("a/b/c")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());
        // A folder that exists already is no error.
        FileSystem::createDir_E(dir.filePath(QStringLiteral("a/b")));
        writeFile(dir.filePath(QStringLiteral("file")));
        // A file stands where a parent folder would be needed, so the folder cannot be made.
        QCOMPARE(thrownId([&] { FileSystem::createDir_E(dir.filePath(QStringLiteral("file/sub"))); }), 0xbcd351a7_msg);
    }

    void rename()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("a/b.mp3"), QStringLiteral("a/taken.mp3"), QStringLiteral("other/")});
        FileSystem::rename_E(dir.filePath(QStringLiteral("a/b.mp3")), QStringLiteral("c.mp3"));
        // A bare new name stays in the folder of the source. The content "a/b.mp3" shows that
        // c.mp3 is the renamed file and not a new one.
        QCOMPARE(snapshot(dir.filePath(QStringLiteral("a"))),
                 (QStringList{QStringLiteral("f c.mp3 a/b.mp3"), QStringLiteral("f taken.mp3 a/taken.mp3")}));
        BufferedLogger logger;
        // rename() of the system would replace the existing file without asking, so a taken name
        // has to be refused. The message names the full target path, although only the bare name
        // was passed in.
        QCOMPARE(thrownId([&] { FileSystem::rename_E(dir.filePath(QStringLiteral("a/c.mp3")), QStringLiteral("taken.mp3")); }),
                 0xad76986d_msg);
        QCOMPARE(logger.lastError().arguments().mid(0, 2),
                 (QList<QVariant>{dir.filePath(QStringLiteral("a/c.mp3")), dir.filePath(QStringLiteral("a/taken.mp3"))}));
        QVERIFY(!logger.lastError().arguments().at(2).toString().isEmpty());
        // An absolute new name is the target itself.
        FileSystem::rename_E(dir.filePath(QStringLiteral("a/c.mp3")), dir.filePath(QStringLiteral("other/d.mp3")));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("other/d.mp3"))));
    }

    void synchronize()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("sub/f")});
        // Works on a file and on a folder; only the missing path is an error.
        FileSystem::synchronize_E(dir.filePath(QStringLiteral("sub/f")));
        FileSystem::synchronize_E(dir.filePath(QStringLiteral("sub")));
        QCOMPARE(thrownId([&] { FileSystem::synchronize_E(dir.filePath(QStringLiteral("missing"))); }), 0x853e224c_msg);
    }

    // A name from a tag or a setting with a control character in it: the system would cut it at
    // a NUL and make a file under the first part. Half of a surrogate pair would become "?", the
    // name of another file.
    void controlCharactersInNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("refusal"); // the message id, 0 where the name is taken
        const uint control = 0xad4217ab_msg;
        const uint surrogate = 0x7e2f732a_msg;
        QTest::newRow("NUL") << QStringLiteral("a%1b.jpg").arg(QChar(0)) << control;
        // Even at the very end a NUL is refused: cut there, the name would silently become a.jpg.
        QTest::newRow("NUL at the end") << QStringLiteral("a.jpg%1").arg(QChar(0)) << control;
        QTest::newRow("line feed") << QStringLiteral("a\nb.jpg") << control;
        QTest::newRow("unit separator") << QStringLiteral("a%1b.jpg").arg(QChar(0x1f)) << control;
        // Spaces, the no-break space and accented letters are ordinary characters here, so the
        // check must not reject everything outside plain ASCII.
        QTest::newRow("space and non-ASCII") << QStringLiteral("a b\u00e9\u00a0.jpg") << 0u;
        QTest::newRow("high surrogate alone") << QStringLiteral("Album %1.jpg").arg(QChar(0xD83D)) << surrogate;
        QTest::newRow("low surrogate alone") << QStringLiteral("%1.jpg").arg(QChar(0xDE00)) << surrogate;
        // The counterpart of the two rows before it: two halves that belong together form one
        // valid character, and the name is accepted.
        QTest::newRow("surrogate pair") << QStringLiteral("Album \U0001F600.jpg") << 0u;
    }

    void controlCharactersInNames()
    {
        QFETCH(QString, name);
        QFETCH(uint, refusal);
        const bool refused = refusal != 0;
        // The two questions must not overlap: a control character is no lone surrogate and the
        // other way round, and accepted names answer both with no.
        QCOMPARE(FileSystem::holdsControlCharacter(name), refusal == 0xad4217ab_msg);
        QCOMPARE(FileSystem::holdsLoneSurrogate(name), refusal == 0x7e2f732a_msg);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("source")), "s");
        const QString path = dir.filePath(name);
        // The ways a name can reach the system: as a new file, as a parent folder of a new folder,
        // and as the target of a rename. They capture by reference, so they use the fixture as it
        // is when they run.
        const auto attempts = {
            std::function<void()>([&] { FileSystem::writeFile_E(path, "image"); }),
            std::function<void()>([&] { FileSystem::createDir_E(dir.filePath(name + QStringLiteral("/sub"))); }),
            std::function<void()>([&] { FileSystem::rename_E(dir.filePath(QStringLiteral("source")), name); }),
        };
        for (const std::function<void()> &attempt : attempts) {
            BufferedLogger logger;
            QCOMPARE(thrownId(attempt), refusal);
            if (refused) {
                // Nothing but the untouched source may exist after a refusal. A file called "a"
                // would show that the name had been passed on and cut at the NUL.
                QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                         QStringList{QStringLiteral("source")});
            } else {
                QVERIFY(QFileInfo::exists(path));
                // A successful attempt uses up the name, and the rename also uses up the source.
                // The folder is emptied and set up again, so that the next attempt starts from the
                // same state.
                QVERIFY(QDir(dir.path()).removeRecursively());
                QVERIFY(QDir().mkpath(dir.path()));
                writeFile(dir.filePath(QStringLiteral("source")), "s");
            }
        }
    }

    // ---- whole files -----------------------------------------------------------------------

    void wholeFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.bin"));
        writeFile(file, QByteArray(100, 'o'));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(file, link));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        // The length is given explicitly because the first byte is a NUL, where a plain C string
        // would end. The six bytes also include one that is no valid UTF-8.
        const QByteArray data("\x00\x01new\xff", 6);
        // Through the link: the link stays, the file it leads to gets exactly the new bytes.
        FileSystem::writeFile_E(link, data);
        QCOMPARE(FileSystem::readFile_E(file), data);
        QVERIFY(QFileInfo(link).isSymLink());
        // The mask drops the second digit, the rights of the current user, since these depend on
        // who runs the test. Owner, group and others must be as before, although a new file took
        // the place of the old one.
        QCOMPARE(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // The new content was written beside the file and took its place: the old file stayed
        // whole until then.
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
        // A different inode number proves that the file was replaced and not overwritten in place.
        QVERIFY(after.st_ino != before.st_ino);
        // Empty data must leave an empty file, neither the old content nor no file.
        FileSystem::writeFile_E(file, QByteArray());
        QCOMPARE(QFileInfo(file).size(), qint64(0));

        BufferedLogger logger;
        const QString missing = dir.filePath(QStringLiteral("missing/f.bin"));
        QCOMPARE(thrownId([&] { FileSystem::writeFile_E(missing, data); }), 0x2506396d_msg);
        QCOMPARE(logger.lastError().arguments().first(), QVariant(missing));
        QCOMPARE(thrownId([&] { FileSystem::readFile_E(missing); }), 0xe4551ae1_msg);
    }

    void textFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.txt"));
        FileSystem::writeTextFile_E(file, QStringLiteral("a\r\nb\u00e9"), TextCodec::utf16Le);
        // The carriage return is gone and a byte order mark stands in front: FF FE, then the four
        // characters with their low byte first, ten bytes in all. The size is given since every
        // second byte may be a NUL.
        QCOMPARE(FileSystem::readFile_E(file), QByteArray("\xff\xfe" "a\0\n\0b\0\xe9\0", 10));
        QCOMPARE(FileSystem::readTextFile_E(file, TextCodec::utf16Le), QStringLiteral("a\nb\u00e9"));
        writeFile(file, "\xef\xbb\xbfx\r\ny\rz");
        // The mark at the start is removed, and CR LF as well as a single CR become a line feed.
        QCOMPARE(FileSystem::readTextFile_E(file, TextCodec::utf8), QStringLiteral("x\ny\nz"));
    }

    // ---- the file manager ------------------------------------------------------------------

    void openInFileManager()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        // A private session bus with no activatable services.
        const QString socket = path(QStringLiteral("bus"));
        const QString config = path(QStringLiteral("bus.conf"));
        writeFile(config, QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1</listen>"
                                         "<auth>EXTERNAL</auth><policy context=\"default\">"
                                         "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                         "<allow own=\"*\"/></policy></busconfig>")
                              .arg(socket)
                              .toUtf8());
        // The bus prints its address on standard output once it listens. Waiting for that line
        // also makes sure that it is ready, and --nofork keeps it a child that _bus can end.
        _bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
        QVERIFY(_bus.waitForReadyRead(10000));
        _busAddress = QString::fromUtf8(_bus.readLine()).trimmed();
        // Has to be set before the first use of the session bus in this process: Qt connects once
        // and keeps that connection, so a later change would have no effect.
        qputenv("DBUS_SESSION_BUS_ADDRESS", _busAddress.toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());

        FakeFileManager fake;
        // A second connection under its own name, so that the fake is a separate participant on
        // the bus and the call really travels over it.
        QDBusConnection fakeBus = QDBusConnection::connectToBus(_busAddress, QStringLiteral("fake-file-manager"));
        // The object path here and the service name below are the ones the freedesktop file
        // manager interface prescribes; the code under test looks for these.
        QVERIFY(fakeBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(fakeBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        // Characters that a script would take for its own reach the file manager unchanged.
        const QString folder = path(QStringLiteral("it's \"here\" $x; `y`"));
        const QString file = folder + QStringLiteral("/song.mp3");
        writeFile(file);
        QVERIFY(FileSystem::openInFileManager(file));
        // The call is delivered through the event loop of this thread, so the check has to let it
        // run and retry.
        QTRY_COMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls.first().size(), 1);
        // The file arrives as a URI with special characters encoded. Turned back into a path it
        // must equal the original, quotes, backticks and dollar sign included.
        QCOMPARE(QUrl(fake.calls.first().first()).toLocalFile(), file);

        // Without a file manager on the bus, the desktop's opener gets the folder.
        QVERIFY(fakeBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
        const QByteArray oldPath = qgetenv("PATH");
        // Restores PATH however the test ends. The checks below return from the function when they
        // fail, and later tests need cp, diff and setpriv.
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });
        const QString bin = path(QStringLiteral("bin"));
        writeFile(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/opened.txt\"\n");
        QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::Permissions(0x7555));
        qputenv("PATH", bin.toUtf8());
        QVERIFY(FileSystem::openInFileManager(file));
        // The script runs as a process of its own, so its output may appear only after
        // openInFileManager() has returned.
        QTRY_VERIFY(QFileInfo(bin + QStringLiteral("/opened.txt")).size() > 0);
        QFile opened(bin + QStringLiteral("/opened.txt"));
        QVERIFY(opened.open(QIODevice::ReadOnly));
        // Exactly one line: the opener gets a single argument, the folder and not the file, and
        // the special characters have not been split or expanded.
        QCOMPARE(QString::fromUtf8(opened.readAll()), folder + QLatin1Char('\n'));

        // Neither.
        qputenv("PATH", path(QStringLiteral("nothing-here")).toUtf8());
        QVERIFY(!FileSystem::openInFileManager(file));
        // Still the one call from the start, so neither of the later attempts reached the fake
        // after its name was given up.
        QCOMPARE(fake.calls.size(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }

    // ---- copying ---------------------------------------------------------------------------

    void copyChecks_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<quint32>("error");
        // The path that must appear, or empty where the tree has to stay as it was.
        QTest::addColumn<QString>("created");
        QTest::newRow("file into a folder") << "a/song.mp3" << "b" << 0u << "b/song.mp3";
        QTest::newRow("file to a new name") << "a/song.mp3" << "b/new.mp3" << 0u << "b/new.mp3";
        // A copy never replaces a file that is already there.
        QTest::newRow("file onto a file") << "a/song.mp3" << "b/exists.mp3" << 0xc6e6983c_msg << "";
        QTest::newRow("destination folder missing") << "a/song.mp3" << "missing/x.mp3" << 0x1dff14d2_msg << "";
        QTest::newRow("source missing") << "a/nothing.mp3" << "b" << 0x04c1aa6d_msg << "";
        QTest::newRow("folder onto itself") << "x" << "x" << 0x037e7452_msg << "";
        QTest::newRow("folder into itself") << "x" << "x/y" << 0x037e7452_msg << "";
        // x/y does not exist either, so the missing folder is reported and not the copy into
        // itself. The row pins down which of the two checks comes first.
        QTest::newRow("below a missing folder of itself") << "x" << "x/y/z" << 0x1dff14d2_msg << "";
        // "p/qc" begins with "p/q" but does not lie in it. A check that compares the bare start of
        // the paths, without the slash, would refuse this copy.
        QTest::newRow("sibling with the same start") << "p/q" << "p/qc" << 0u << "p/qc/f.txt";
    }

    void copyChecks()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(quint32, error);
        QFETCH(QString, created);
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("a/song.mp3"), QStringLiteral("b/exists.mp3"), QStringLiteral("x/f.txt"),
                              QStringLiteral("p/q/f.txt")});
        const QStringList before = snapshot(dir.path());
        QCOMPARE(thrownId([&] { FileSystem::copy_E(dir.filePath(source), dir.filePath(destination), nullptr); }), error);
        QStringList after = snapshot(dir.path());
        if (!created.isEmpty()) {
            // The new entry is taken out of the second snapshot and must occur exactly once, with
            // the content of the original. What remains has to equal the first one, which also
            // shows that the source did not change.
            QVERIFY(after.removeAll(QStringLiteral("f %1 %2").arg(created, QFileInfo(created).path() == QLatin1String("p/qc")
                                                                                ? QStringLiteral("p/q/f.txt")
                                                                                : QStringLiteral("a/song.mp3")))
                    == 1);
            after.removeAll(QStringLiteral("d p/qc"));
        }
        QCOMPARE(after, before);
    }

    void copyTreeMatchesCp()
    {
        QTemporaryDir dir;
        makeTree(dir.filePath(QStringLiteral("outside")), {QStringLiteral("o.mp3"), QStringLiteral("deep/p.mp3")});
        const QString source = dir.filePath(QStringLiteral("src"));
        makeTree(source, {QStringLiteral("Album/01.mp3"), QStringLiteral("Album/.cover.jpg"), QStringLiteral("Album/empty/"),
                          QStringLiteral("b/c/d.flac"), QStringLiteral("top.txt"),
                          QStringLiteral("ext -> ") + dir.filePath(QStringLiteral("outside")),
                          QStringLiteral("Album/same -> 01.mp3")});
        // The comparison copy is made by cp before FileSystem touches the tree.
        copyReference(source, dir.filePath(QStringLiteral("reference")));
        LinearProgressObject progress;
        FileSystem::copy_E(source, dir.filePath(QStringLiteral("copy")), &progress);
        QVERIFY(progress.isFinished());
        QVERIFY(sameTree(dir.filePath(QStringLiteral("reference")), dir.filePath(QStringLiteral("copy"))));
        // Links inside the tree are copied as links, as `cp -a` copies them.
        QCOMPARE(linkText(dir.filePath(QStringLiteral("copy/ext"))), QFile::encodeName(dir.filePath(QStringLiteral("outside"))));
        QCOMPARE(linkText(dir.filePath(QStringLiteral("copy/Album/same"))), QByteArray("01.mp3"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("copy/Album/empty"))).isDir());
        // Into an existing folder, under the source's own name.
        FileSystem::copy_E(source, dir.filePath(QStringLiteral("copy")), nullptr);
        QVERIFY(sameTree(dir.filePath(QStringLiteral("reference")), dir.filePath(QStringLiteral("copy/src"))));
    }

    // Only what the copy made goes when it fails: the file it copied first, the folders it made;
    // what was at the destination before stays.
    void copyFailureRemovesOnlyWhatItMade()
    {
        QTemporaryDir dir;
        makeTree(dir.filePath(QStringLiteral("src/album")), {QStringLiteral("1.mp3"), QStringLiteral("2.mp3"),
                                                             QStringLiteral("3.mp3"), QStringLiteral("new/4.mp3")});
        // The destination has an album with a file of its own and a 2.mp3 that is in the way. The
        // copy merges into the folder, gets 1.mp3 across and stops at 2.mp3.
        makeTree(dir.filePath(QStringLiteral("dst/album")), {QStringLiteral("2.mp3"), QStringLiteral("mine.txt")});
        const QStringList before = snapshot(dir.path());
        BufferedLogger logger;
        QCOMPARE(thrownId([&] { FileSystem::copy_E(dir.filePath(QStringLiteral("src/album")), dir.filePath(QStringLiteral("dst")), nullptr); }),
                 0xd2010c73_msg);
        QCOMPARE(logger.lastError().arguments().mid(0, 2),
                 (QList<QVariant>{dir.filePath(QStringLiteral("src/album/2.mp3")), dir.filePath(QStringLiteral("dst/album/2.mp3"))}));
        // The whole tree must be as before: 1.mp3 is gone again, while the album folder, mine.txt
        // and the older 2.mp3 were there first and stay.
        QCOMPARE(snapshot(dir.path()), before);
        QVERIFY(!logger.containsId(0x308638b9_msg));
    }

    void copyMergesFolders()
    {
        QTemporaryDir dir;
        makeTree(dir.filePath(QStringLiteral("src/album")), {QStringLiteral("1.mp3"), QStringLiteral("sub/2.mp3")});
        // album and album/sub exist on both sides. Folders are merged, and a conflict arises only
        // between files.
        makeTree(dir.filePath(QStringLiteral("dst/album")), {QStringLiteral("mine.txt"), QStringLiteral("sub/")});
        FileSystem::copy_E(dir.filePath(QStringLiteral("src/album")), dir.filePath(QStringLiteral("dst")), nullptr);
        QCOMPARE(snapshot(dir.filePath(QStringLiteral("dst"))),
                 (QStringList{QStringLiteral("d album"), QStringLiteral("d album/sub"), QStringLiteral("f album/1.mp3 1.mp3"),
                              QStringLiteral("f album/mine.txt mine.txt"), QStringLiteral("f album/sub/2.mp3 sub/2.mp3")}));
    }

    void copyCanceledKeepsWhatWasCopied()
    {
        QTemporaryDir dir;
        makeTree(dir.filePath(QStringLiteral("src")), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        CancelAtItem progress(2);
        FileSystem::copy_E(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")), &progress);
        QVERIFY(progress.isCanceled());
        // The cancel takes effect at the next item.
        QCOMPARE(snapshot(dir.filePath(QStringLiteral("dst"))), (QStringList{QStringLiteral("f 1 1"), QStringLiteral("f 2 2")}));
    }

    // A link back up the tree is copied as the link: nothing is repeated, nothing to warn of.
    void copyLinkLoopEnds()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        makeTree(source, {QStringLiteral("a/f"), QStringLiteral("a/up -> .."), QStringLiteral("g")});
        BufferedLogger logger;
        FileSystem::copy_E(source, dir.filePath(QStringLiteral("dst")), nullptr);
        // The link line shows the folder dst because symLinkTarget() resolves ".." from dst/a. The
        // check after it reads the stored text, which must still be the two dots.
        QCOMPARE(snapshot(dir.filePath(QStringLiteral("dst"))),
                 (QStringList{QStringLiteral("d a"), QStringLiteral("f a/f a/f"), QStringLiteral("f g g"),
                              QStringLiteral("l a/up -> ") + dir.filePath(QStringLiteral("dst"))}));
        QCOMPARE(linkText(dir.filePath(QStringLiteral("dst/a/up"))), QByteArray(".."));
        QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);
    }

    // A link inside a copied or moved tree arrives as the same link, wherever it leads, and what
    // it leads to outside the tree is never opened. The destination is a small file system of its
    // own, so the move copies; following the link to "/" would fill it.
    void linksInsideATreeStayLinks_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("text"); // "@" stands for the folder of the test
        const QList<QPair<const char *, QString>> links = {
            {"to a folder outside", QStringLiteral("@/outside")},
            {"to a file outside", QStringLiteral("@/outside/o.mp3")},
            {"relative, to a file outside", QStringLiteral("../outside/deep/p.mp3")},
            {"into the tree", QStringLiteral("sub")},
            {"leading nowhere", QStringLiteral("../nothing")},
            {"to the root", QStringLiteral("/")},
        };
        // Every kind of link is tried with both operations, giving rows such as "move, to the
        // root".
        for (const bool move : {false, true}) {
            for (const auto &link : links)
                QTest::addRow("%s, %s", move ? "move" : "copy", link.first) << move << link.second;
        }
    }

    void linksInsideATreeStayLinks()
    {
        QFETCH(bool, move);
        QFETCH(QString, text);
        QTemporaryDir dir;
        // One megabyte is ample for the fixture and far too little for what lies behind a link to
        // "/".
        TestSupport::SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        // The folder of the test has a new name in every run, so the table cannot hold it and the
        // mark is replaced here.
        text.replace(QLatin1Char('@'), dir.path());
        const QString outside = dir.filePath(QStringLiteral("outside"));
        makeTree(outside, {QStringLiteral("o.mp3"), QStringLiteral("deep/p.mp3")});
        const QString source = dir.filePath(QStringLiteral("album"));
        makeTree(source, {QStringLiteral("1.mp3"), QStringLiteral("sub/2.mp3"), QStringLiteral("link -> ") + text});
        // Starts after the fixture is complete, since writing the files would already count as
        // opening them.
        TestSupport::OpenWatch watch({outside, outside + QStringLiteral("/deep")});
        QVERIFY(watch.isWatching());

        LinearProgressObject progress;
        QCOMPARE(thrownId([&] {
                     if (move)
                         FileSystem::move_E(source, disk.path(), &progress);
                     else
                         FileSystem::copy_E(source, disk.path(), &progress);
                 }),
                 0u);
        QVERIFY(progress.isFinished());
        // The disk is an existing folder, so the tree arrives in it under its own name.
        const QString arrived = disk.path() + QStringLiteral("/album");
        QCOMPARE(linkText(arrived + QStringLiteral("/link")), QFile::encodeName(text));
        QCOMPARE(fileContent(arrived + QStringLiteral("/sub/2.mp3")), QByteArray("sub/2.mp3"));
        // QDir::System is needed to see a link that leads nowhere. The exact list shows that the
        // link did not turn into a folder or bring extra items along.
        QCOMPARE(QDir(arrived).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("1.mp3"), QStringLiteral("link"), QStringLiteral("sub")}));
        // Has to stand before the snapshot of outside below, which opens these files itself.
        QVERIFY(!watch.anythingOpened());
        QCOMPARE(QFileInfo::exists(source), !move);
        QCOMPARE(snapshot(outside), (QStringList{QStringLiteral("d deep"), QStringLiteral("f deep/p.mp3 deep/p.mp3"),
                                                 QStringLiteral("f o.mp3 o.mp3")}));
    }

    // A link named by the caller: a move takes the link itself, wherever it leads; a copy takes
    // what it leads to, and the link itself only where it leads nowhere.
    void namedLinks_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("copiedAsLink");
        QTest::newRow("move, to a file") << true << "target.mp3" << true;
        QTest::newRow("move, leading nowhere") << true << "nothing.mp3" << true;
        QTest::newRow("copy, to a file") << false << "target.mp3" << false;
        QTest::newRow("copy, leading nowhere") << false << "nothing.mp3" << true;
    }

    void namedLinks()
    {
        QFETCH(bool, move);
        QFETCH(QString, text);
        QFETCH(bool, copiedAsLink);
        QTemporaryDir dir;
        TestSupport::SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        makeTree(dir.path(), {QStringLiteral("target.mp3"), QStringLiteral("song.mp3 -> ") + text});
        const QString source = dir.filePath(QStringLiteral("song.mp3"));
        QCOMPARE(thrownId([&] {
                     if (move)
                         FileSystem::move_E(source, disk.path(), nullptr);
                     else
                         FileSystem::copy_E(source, disk.path(), nullptr);
                 }),
                 0u);
        const QString arrived = disk.path() + QStringLiteral("/song.mp3");
        // For a copied file there is no link text, so an empty one is expected; for a link it must
        // be the text as written, even though target.mp3 does not exist beside it on the new disk.
        QCOMPARE(linkText(arrived), copiedAsLink ? QFile::encodeName(text) : QByteArray());
        if (!copiedAsLink)
            QCOMPARE(fileContent(arrived), QByteArray("target.mp3"));
        // A copy leaves the link in place and a move takes it away.
        QCOMPARE(QFileInfo(source).isSymLink(), !move);
        // Whatever happens to the link, the file behind it must still be there with its content.
        QCOMPARE(fileContent(dir.filePath(QStringLiteral("target.mp3"))), QByteArray("target.mp3"));
    }

    // A link that leads nowhere has nothing to copy behind it: the link itself is copied with the
    // text it holds, by a copy and by a move to another file system.
    void danglingLinksCopiedAsLinks_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move to another file system") << true;
    }

    void danglingLinksCopiedAsLinks()
    {
        QFETCH(bool, move);
        QTemporaryDir dir;
        QTemporaryDir shm(QStringLiteral("/dev/shm/quavero-test-XXXXXX"));
        const QString target = move ? shm.path() : dir.filePath(QStringLiteral("dst"));
        // Only the move needs a second file system; on the same one it would be a rename and would
        // not test copying.
        if (move && (!shm.isValid() || sameDevice(shm.path(), dir.path())))
            QSKIP("No second file system in /dev/shm");
        const QString source = dir.filePath(QStringLiteral("album"));
        makeTree(source, {QStringLiteral("1.mp3"), QStringLiteral("broken -> ../nothing"),
                          QStringLiteral("sub/gone -> /nonexistent/quavero/x.jpg")});
        LinearProgressObject progress;
        if (move)
            FileSystem::move_E(source, target, &progress);
        else
            FileSystem::copy_E(source, target, &progress);
        QVERIFY(progress.isFinished());
        // shm exists, so the album arrives inside it under its own name. dst does not exist yet,
        // so there the copy itself takes that name.
        const QString copy = move ? shm.filePath(QStringLiteral("album")) : target;
        QCOMPARE(linkText(copy + QStringLiteral("/broken")), QByteArray("../nothing"));
        QCOMPARE(linkText(copy + QStringLiteral("/sub/gone")), QByteArray("/nonexistent/quavero/x.jpg"));
        QCOMPARE(fileContent(copy + QStringLiteral("/1.mp3")), QByteArray("1.mp3"));
        QCOMPARE(QFileInfo::exists(source), !move);
    }

    void copySpecialFileFails()
    {
        QTemporaryDir dir;
        makeTree(dir.filePath(QStringLiteral("src")), {QStringLiteral("a")});
        // Opening a named pipe for reading waits until somebody writes to it. The copy has to
        // recognise and refuse it, or it would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("src/pipe"))).constData(), 0644), 0);
        QCOMPARE(thrownId([&] { FileSystem::copy_E(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")), nullptr); }),
                 0x7d24d616_msg);
        // The refusal comes from inside the tree, but the whole new folder must be gone, with the
        // ordinary file that may have been copied before.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dst"))));
    }

    // A read-only file is copied first, an unreadable one deep inside ends the copy: nothing of
    // the partial copy stays, the read-only copy included.
    void copyUnreadableFileLeavesNoTrace()
    {
        const QString root = path(QStringLiteral("copy-unreadable"));
        makeTree(root, {QStringLiteral("src/a.mp3"), QStringLiteral("src/b/c.mp3"), QStringLiteral("src/b/d.mp3"),
                        QStringLiteral("dst/")});
        openToEveryone(root);
        // Taken away after openToEveryone(), which would undo it. a.mp3 stays readable for all and
        // can be copied; d.mp3 cannot even be read.
        QFile::setPermissions(root + QStringLiteral("/src/a.mp3"), QFile::Permissions(0x4444));
        QFile::setPermissions(root + QStringLiteral("/src/b/d.mp3"), QFile::Permissions());
        QCOMPARE(runUnprivileged(QStringLiteral("copy"), root + QStringLiteral("/src"), root + QStringLiteral("/dst")),
                 0x25b67c78_msg);
        // dst existed before and stays, but it has to be empty. If the copy of a.mp3 takes over
        // the read-only rights, cleaning up must cope with them.
        QCOMPARE(snapshot(root + QStringLiteral("/dst")), QStringList());
    }

    // ---- moving ----------------------------------------------------------------------------

    void moveChecks_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<quint32>("error");
        // The snapshot lines that take the place of those of the source; empty where nothing may
        // change.
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("folder to a new name") << "x" << "x2" << 0u << QStringList{"d x2", "f x2/f.txt x/f.txt"};
        QTest::newRow("file into a folder") << "a/song.mp3" << "b" << 0u << QStringList{"f b/song.mp3 a/song.mp3"};
        // The target is the file itself. This counts as success without a change, not as a
        // conflict with an existing file.
        QTest::newRow("file into its own folder") << "a/song.mp3" << "a" << 0u << QStringList{"f a/song.mp3 a/song.mp3"};
        QTest::newRow("letter case, case-sensitive") << "a/song.mp3" << "a/Song.mp3" << 0u
                                                     << QStringList{"f a/Song.mp3 a/song.mp3"};
        // On a case-sensitive file system x.mp3 and X.mp3 are two files, so this is no mere change
        // of letter case and the other one must not be replaced.
        QTest::newRow("letter case onto another file") << "c/x.mp3" << "c/X.mp3" << 0x0a2a4ffb_msg << QStringList();
        QTest::newRow("onto a file") << "a/song.mp3" << "b/exists.mp3" << 0x0a2a4ffb_msg << QStringList();
        QTest::newRow("source missing") << "nothing" << "b" << 0x5c8dbc7d_msg << QStringList();
        QTest::newRow("destination folder missing") << "a/song.mp3" << "missing/x" << 0xf92c4f50_msg << QStringList();
        QTest::newRow("folder into itself") << "x" << "x/y" << 0xd8bc3293_msg << QStringList();
        QTest::newRow("root") << "/" << "b" << 0xe31f8c5b_msg << QStringList();
    }

    void moveChecks()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(quint32, error);
        QFETCH(QStringList, changed);
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("a/song.mp3"), QStringLiteral("b/exists.mp3"), QStringLiteral("x/f.txt"),
                              QStringLiteral("c/x.mp3"), QStringLiteral("c/X.mp3")});
        const QStringList before = snapshot(dir.path());
        LinearProgressObject progress;
        // "/" has to be passed as it is; joined to the temporary folder it would name that folder.
        const QString from = source.startsWith(QLatin1Char('/')) ? source : dir.filePath(source);
        QCOMPARE(thrownId([&] { FileSystem::move_E(from, dir.filePath(destination), &progress); }), error);
        // The progress object finishes only if the move succeeded.
        QCOMPARE(progress.isFinished(), error == 0);
        QStringList expected = before;
        if (!changed.isEmpty()) {
            // The source's entries left, the changed ones came.
            for (const QString &item : before) {
                // A snapshot line reads "f name content", so the second field is the name. This
                // holds as long as the names in this fixture contain no spaces.
                const QString name = item.section(QLatin1Char(' '), 1, 1);
                // The slash keeps the match to the source and what lies below it: for "x" it takes
                // x and x/f.txt, but would not take a neighbour such as x2.
                if (name == source || name.startsWith(source + QLatin1Char('/')))
                    expected.removeAll(item);
            }
            expected << changed;
            expected.sort();
        }
        QCOMPARE(snapshot(dir.path()), expected);
    }

    // /tmp and /dev/shm are different file systems: the move copies and then removes. A link to a
    // folder outside the tree is copied as the link, and removed as a link.
    void moveAcrossFileSystems()
    {
        QTemporaryDir shm(QStringLiteral("/dev/shm/quavero-test-XXXXXX"));
        if (!shm.isValid() || sameDevice(shm.path(), _dir.path()))
            QSKIP("No second file system in /dev/shm");
        QTemporaryDir dir;
        makeTree(dir.filePath(QStringLiteral("outside")), {QStringLiteral("keep.mp3")});
        const QString source = dir.filePath(QStringLiteral("album"));
        makeTree(source, {QStringLiteral("1.mp3"), QStringLiteral("cd2/2.mp3"), QStringLiteral(".hidden"),
                          QStringLiteral("ext -> ") + dir.filePath(QStringLiteral("outside"))});
        // The source will be gone after the move, so what it looked like has to be kept
        // beforehand.
        copyReference(source, dir.filePath(QStringLiteral("reference")));
        const QStringList outside = snapshot(dir.filePath(QStringLiteral("outside")));
        LinearProgressObject progress;
        FileSystem::move_E(source, shm.path(), &progress);
        QVERIFY(progress.isFinished());
        // The copy showed its files on the progress object; a rename would not have.
        QVERIFY(!progress.textArgs().isEmpty());
        QVERIFY(!QFileInfo::exists(source));
        QVERIFY(sameTree(dir.filePath(QStringLiteral("reference")), shm.filePath(QStringLiteral("album"))));
        QCOMPARE(linkText(shm.filePath(QStringLiteral("album/ext"))), QFile::encodeName(dir.filePath(QStringLiteral("outside"))));
        // Removing the source must take the link only. If it followed the link, keep.mp3 would be
        // missing here.
        QCOMPARE(snapshot(dir.filePath(QStringLiteral("outside"))), outside);
    }

    // A move onto a disk that is a few pages short fails before it removes anything: the source
    // stays whole and no partial copy is left. With the room it needs it moves. A folder moves
    // file by file: its link and first file fit, its second file does not, and the source's link
    // is still there.
    void moveOntoAFullDisk_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("missing"); // bytes of the room the move needs
        for (const bool folder : {false, true}) {
            // With 4096-byte pages the disk is short by one page up to six pages; 0 is the
            // counterpart that must succeed.
            for (const int missing : {4096, 8192, 16384, 24576, 0})
                QTest::addRow("%s, %d bytes short", folder ? "folder" : "file", missing) << folder << missing;
        }
    }

    void moveOntoAFullDisk()
    {
        QFETCH(bool, folder);
        QFETCH(int, missing);
        QTemporaryDir dir;
        TestSupport::SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), 2 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        const qint64 page = ::sysconf(_SC_PAGESIZE);
        // Such a disk hands out whole pages, so a size is rounded up. With pages of 4096 bytes the
        // song of 802538 takes 196 pages, 802816 bytes.
        const auto room = [page](qint64 size) { return (size + page - 1) / page * page; };
        const QByteArray song = pattern(802538);
        // Hexadecimal digits double the size to 60000 bytes, which take 15 pages or 61440 bytes.
        // The largest shortage, 24576, is far less than the song needs, so the cover always fits
        // and the song is the one that fails.
        const QByteArray cover = pattern(30000).toHex();
        QString source = dir.filePath(QStringLiteral("song.mp3"));
        qint64 needed = room(song.size());
        if (folder) {
            source = dir.filePath(QStringLiteral("album"));
            writeFile(source + QStringLiteral("/1-cover.jpg"), cover);
            writeFile(source + QStringLiteral("/2-song.mp3"), song);
            // The numbers in front of the names fix the order: link, cover, song. Its target is
            // the root, so following the link while copying or cleaning up would be disastrous.
            QVERIFY(QFile::link(QStringLiteral("/"), source + QStringLiteral("/0-root")));
            needed += room(cover.size());
        } else {
            writeFile(source, song);
        }
        // For the single file there is no album folder, so both snapshots are empty and the
        // comparison further down holds trivially; the content check covers that case.
        const QStringList before = snapshot(dir.filePath(QStringLiteral("album")));
        QVERIFY(disk.fill());
        // Filling the disk first and then giving back an exact amount makes the free room
        // independent of what the file system uses for itself.
        QVERIFY(disk.release(needed - missing));

        BufferedLogger logger;
        const quint32 thrown = thrownId([&] { FileSystem::move_E(source, disk.path(), nullptr); });
        const QString moved = QDir(disk.path()).filePath(FileSystem::fileName(source));
        QStringList onDisk = QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Takes the space on the disk and is no result of the move.
        onDisk.removeAll(QStringLiteral(".filler"));
        if (missing > 0) {
            QCOMPARE(thrown, 0xd2010c73_msg);
            // The third argument is the reason from the system, and it has to be the one for a
            // full disk and not one from the cleaning up that followed.
            QCOMPARE(logger.lastError().arguments().value(2).toString(), SystemErrorText::of(ENOSPC));
            QCOMPARE(onDisk, QStringList());
            // The source is checked byte by byte, as a move that had begun to remove or cut it
            // would lose the only copy.
            QCOMPARE(fileContent(folder ? source + QStringLiteral("/2-song.mp3") : source), song);
            QCOMPARE(snapshot(dir.filePath(QStringLiteral("album"))), before);
            return;
        }
        QCOMPARE(thrown, 0u);
        QCOMPARE(onDisk, QStringList{FileSystem::fileName(source)});
        QVERIFY(!QFileInfo::exists(source));
        // The pattern hardly repeats, so a block lost, doubled or swapped on a nearly full disk
        // would show here.
        QCOMPARE(fileContent(folder ? moved + QStringLiteral("/2-song.mp3") : moved), song);
        if (folder) {
            QCOMPARE(fileContent(moved + QStringLiteral("/1-cover.jpg")), cover);
            QCOMPARE(linkText(moved + QStringLiteral("/0-root")), QByteArray("/"));
        }
    }

    void moveAcrossFileSystemsCanceled()
    {
        QTemporaryDir shm(QStringLiteral("/dev/shm/quavero-test-XXXXXX"));
        if (!shm.isValid() || sameDevice(shm.path(), _dir.path()))
            QSKIP("No second file system in /dev/shm");
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("album"));
        makeTree(source, {QStringLiteral("1.mp3"), QStringLiteral("2.mp3"), QStringLiteral("sub/3.mp3")});
        copyReference(source, dir.filePath(QStringLiteral("reference")));
        // The cancel comes while the second file is being copied, before anything of the source
        // was removed.
        CancelAtItem progress(2);
        FileSystem::move_E(source, shm.path(), &progress);
        QVERIFY(progress.isCanceled());
        // Other than a cancelled copy, a cancelled move leaves no partial result: the source is
        // whole and the destination is empty, so the tree never ends up in two places.
        QVERIFY(sameTree(dir.filePath(QStringLiteral("reference")), source));
        QCOMPARE(snapshot(shm.path()), QStringList());
    }

    void moveReadOnlyTree()
    {
        const QString root = path(QStringLiteral("move-read-only"));
        makeTree(root, {QStringLiteral("src/a.mp3"), QStringLiteral("src/b/c.mp3"), QStringLiteral("same/")});
        openToEveryone(root);
        // Read-only for everyone, in a folder that may be written to: the file can be copied and
        // renamed along with its folder, but the move across file systems refuses to delete it.
        QFile::setPermissions(root + QStringLiteral("/src/b/c.mp3"), QFile::Permissions(0x4444));
        const QStringList before = snapshot(root);
        QTemporaryDir shm(QStringLiteral("/dev/shm/quavero-test-XXXXXX"));
        // No skip here, because the second half of the test needs only one file system and should
        // run in any case.
        if (shm.isValid() && !sameDevice(shm.path(), root)) {
            // The child runs as another user and must be able to write here. Otherwise the move
            // could fail for want of that right and not because of the read-only file.
            QFile::setPermissions(shm.path(), QFile::Permissions(0x7777));
            // To another file system it would have to remove the read-only file afterwards.
            QCOMPARE(runUnprivileged(QStringLiteral("move"), root + QStringLiteral("/src"), shm.path()), 0xa189d48a_msg);
            // Nothing was removed from the source and nothing stayed at the destination, so the
            // refusal left no half-done move.
            QCOMPARE(snapshot(root), before);
            QCOMPARE(snapshot(shm.path()), QStringList());
        }
        // Within one file system the rename does it.
        QCOMPARE(runUnprivileged(QStringLiteral("move"), root + QStringLiteral("/src"), root + QStringLiteral("/same")), 0u);
        QVERIFY(QFile::exists(root + QStringLiteral("/same/src/b/c.mp3")));
    }

    // ---- removing --------------------------------------------------------------------------

    void removeChecks()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {QStringLiteral("empty/"), QStringLiteral("f.mp3")});
        BufferedLogger logger;
        QCOMPARE(thrownId([&] { FileSystem::remove_E(dir.filePath(QStringLiteral("missing")), nullptr); }), 0xea989ede_msg);
        QCOMPARE(thrownId([&] { FileSystem::remove_E(QStringLiteral("/"), nullptr); }), 0x52671066_msg);
        FileSystem::remove_E(dir.filePath(QStringLiteral("empty")), nullptr);
        FileSystem::remove_E(dir.filePath(QStringLiteral("f.mp3")), nullptr);
        // The two refused calls changed nothing and the two others removed their item, so the
        // folder is empty.
        QCOMPARE(snapshot(dir.path()), QStringList());
    }

    void removeTreeFilesBeforeFolders()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("tree"));
        makeTree(root, {QStringLiteral("a/1"), QStringLiteral("a/b/2"), QStringLiteral("3"), QStringLiteral("c/")});
        QStringList shown;
        LinearProgressObject progress;
        connect(&progress, &ProgressObject::progressUpdated, this, [&] {
            // The path is cut down to the part below the root. An update without a path or with
            // the root itself gives an empty text, which the next line skips.
            const QString item = progress.textArgs().value(0).toString().mid(root.size() + 1);
            if (!item.isEmpty() && !shown.contains(item))
                shown << item;
        });
        FileSystem::remove_E(root, &progress);
        QVERIFY(progress.isFinished());
        QVERIFY(!QFileInfo::exists(root));
        // The files of a folder go before those of its subfolders. c holds no file and is not
        // shown, so the progress speaks of files and not of the folders removed.
        QCOMPARE(shown, (QStringList{QStringLiteral("3"), QStringLiteral("a/1"), QStringLiteral("a/b/2")}));
    }

    // A link inside the tree, or the path itself being a link, goes as a link: what it leads to
    // stays, also when the link leads back into the tree or nowhere.
    void removeNeverFollowsLinks_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("tree holding links") << "tree";
        QTest::newRow("link to a folder") << "tree/out";
    }

    void removeNeverFollowsLinks()
    {
        QFETCH(QString, removed);
        QTemporaryDir dir;
        makeTree(dir.filePath(QStringLiteral("outside")), {QStringLiteral("keep.mp3"), QStringLiteral("deep/keep2.mp3")});
        // The links cover a folder outside, the way back up the tree, a file outside and nothing
        // at all.
        makeTree(dir.filePath(QStringLiteral("tree")),
                 {QStringLiteral("a.mp3"), QStringLiteral("out -> ../outside"), QStringLiteral("sub/up -> .."),
                  QStringLiteral("sub/file -> ../../outside/keep.mp3"), QStringLiteral("sub/broken -> ../nothing")});
        const QStringList outside = snapshot(dir.filePath(QStringLiteral("outside")));
        FileSystem::remove_E(dir.filePath(removed), nullptr);
        // Both questions are needed: exists() looks through a link and is false for a dead one, so
        // by itself it would take a remaining broken link for removed.
        QVERIFY(!QFileInfo(dir.filePath(removed)).exists() && !QFileInfo(dir.filePath(removed)).isSymLink());
        QCOMPARE(snapshot(dir.filePath(QStringLiteral("outside"))), outside);
    }

    void removeCanceledLeavesTheRest()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("tree"));
        makeTree(root, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("sub/3")});
        CancelAtItem progress(2);
        FileSystem::remove_E(root, &progress);
        QVERIFY(progress.isCanceled());
        // Items 1 and 2 are gone for good, because a removal cannot be undone. The subfolder had
        // not been reached and stays complete.
        QCOMPARE(snapshot(root), (QStringList{QStringLiteral("d sub"), QStringLiteral("f sub/3 sub/3")}));
    }

    void removeReadOnlyTreeChangesNothing()
    {
        const QString root = path(QStringLiteral("remove-read-only"));
        makeTree(root, {QStringLiteral("tree/a.mp3"), QStringLiteral("tree/z/b.mp3")});
        openToEveryone(root);
        // The protected file lies in the subfolder, so a removal that simply started would have
        // deleted a.mp3 before it noticed.
        QFile::setPermissions(root + QStringLiteral("/tree/z/b.mp3"), QFile::Permissions(0x4444));
        const QStringList before = snapshot(root);
        QCOMPARE(runUnprivileged(QStringLiteral("remove"), root + QStringLiteral("/tree")), 0xe4e25ff1_msg);
        // With a.mp3 still present, the refusal must have come before the first deletion.
        QCOMPARE(snapshot(root), before);
    }
};

} // namespace FileSystemOperationsTests

QUAVERO_TEST_GUILESS_MAIN(FileSystemOperationsTests::TestFileSystemOperations)
#include "tst_filesystemoperations.moc"
