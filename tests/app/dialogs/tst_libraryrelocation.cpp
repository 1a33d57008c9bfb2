// Moving a music library's root folder: which road a new root takes, the trees it leaves, the
// conflict check, links that move as links, the cancel between files and a full disk after which
// the moved files go back, a moving back that fails too, the rollback of a failed whole-folder
// move, and the general page that runs it when its move choice holds at write time. Another file
// system is a small tmpfs mounted in the test's folder (skipped where mounting is refused).
#include "support/LibraryFiles.h"
#include "support/ModalAnswerer.h"
#include "support/OpenWatch.h"
#include "support/Screenshot.h"
#include "support/SmallFileSystem.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/dialogs/LibraryRelocationThread.h"
#include "app/dialogs/LibraryTaggingSettingsPage.h"
#include "app/library/FsMusicLibrary.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/SystemErrorText.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ProgressDialog.h"
#include "guiutil/TreeViewDialog.h"

#include <QCryptographicHash>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace LibraryRelocationTests {

namespace {

// Three album folders, a hidden file at the top, a hidden folder and an empty folder.
void makeLibraryTree(const QString &root)
{
    const QStringList files = {QStringLiteral("Album A/01 One.mp3"), QStringLiteral("Album A/02 Two.mp3"),
                               QStringLiteral("Album B/01 Three.flac"), QStringLiteral("Album B/.cover.jpg"),
                               QStringLiteral("Album C/Disc 1/01 Four.ogg"), QStringLiteral(".library"),
                               QStringLiteral(".hidden/notes.txt")};
    for (const QString &file : files) {
        const QString path = QDir(root).filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.toUtf8().repeated(3));
    }
    QVERIFY(QDir().mkpath(QDir(root).filePath(QStringLiteral("Empty/Inner"))));
}

// Relative path -> SHA-256 of every file below the folder.
QMap<QString, QByteArray> treeHashes(const QString &folder)
{
    QMap<QString, QByteArray> hashes;
    for (const QString &file : TestSupport::filesBelow(folder)) {
        QFile in(QDir(folder).filePath(file));
        if (in.open(QIODevice::ReadOnly))
            hashes.insert(file, QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex());
    }
    return hashes;
}

// Every entry below the folder, files and folders, relative and sorted.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

void makeFiles(const QString &folder, int count)
{
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < count; ++i) {
        QFile out(QDir(folder).filePath(QStringLiteral("%1.mp3").arg(i, 4, 10, QLatin1Char('0'))));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("x");
    }
}


// Cancels the run from its worker when the step counter reaches the step, after calling the
// function there; the count is exact.
void cancelAtStep(LibraryRelocationThread *thread, int step, std::function<void()> atStep = {})
{
    CombinedProgressObject *progress = thread->progressObject();
    // Direct: in the worker, which adds its step counter before it reports its text.
    QObject::connect(progress, &ProgressObject::progressUpdated, progress, [progress, step, atStep] {
        auto *steps = qobject_cast<LinearProgressObject *>(progress->childProgress(0));
        if (!steps || steps->property("watched").toBool())
            return;
        steps->setProperty("watched", true);
        QObject::connect(steps, &ProgressObject::progressUpdated, steps, [progress, steps, step, atStep] {
            if (steps->currentValue() != step || progress->isCanceled())
                return;
            if (atStep)
                atStep();
            progress->cancel();
        }, Qt::DirectConnection);
    }, Qt::DirectConnection);
}

// What the listing before the question saw of its progress, and a cancel at its first folder.
struct CountWatch
{
    bool offThread = false;
    bool cancelable = false;
    QString text;
    int folders = 0;
    bool cancel = false;
    // A folder taken away once the walk has read its first folder.
    QString vanishing;
};

CountWatch &countWatch()
{
    static CountWatch watch;
    return watch;
}

// Set while the page runs; the hook writes in the worker, the test reads after the wait.
void watchCount(const QString &, ProgressObject *progress)
{
    CountWatch &watch = countWatch();
    ++watch.folders;
    watch.offThread = QThread::currentThread() != qApp->thread();
    watch.cancelable = progress && progress->canBeCanceled();
    watch.text = progress ? progress->text() : QString();
    if (watch.cancel && progress)
        progress->cancel();
    if (!watch.vanishing.isEmpty()) {
        QDir(watch.vanishing).removeRecursively();
        watch.vanishing.clear();
    }
}

bool runThread(LibraryRelocationThread *thread)
{
    thread->start();
    return thread->wait(60000);
}

// A stored library (an id of its own) at the root, shown on a general page in a tree dialog with
// the tagging page beside it.
struct PageHost
{
    explicit PageHost(const QString &root, int id = 7)
    {
        library.setId(id);
        library.setName(QStringLiteral("Sorted"));
        library.setRootPath(root);
        general = new LibraryGeneralSettingsPage(&library, nullptr);
        tagging = new LibraryTaggingSettingsPage(&library, nullptr);
        dialog.setTopLevelPages({general, tagging});
        dialog.show();
    }

    void enterRoot(const QString &path) { general->rootPathEdit()->setText(QDir::toNativeSeparators(path)); }

    FsMusicLibrary library;
    TreeViewDialog dialog;
    LibraryGeneralSettingsPage *general;
    LibraryTaggingSettingsPage *tagging;
};

} // namespace

class TestLibraryRelocation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::prepareLibraryTests(); }

    void wholeFolderDecision_data()
    {
        QTest::addColumn<QString>("oldRoot");
        QTest::addColumn<QString>("newRoot");
        QTest::addColumn<int>("sensitivity");
        QTest::addColumn<bool>("whole");
        const int sensitive = Qt::CaseSensitive;
        const int insensitive = Qt::CaseInsensitive;
        QTest::newRow("inside") << "/M/Lib" << "/M/Lib/New" << sensitive << true;
        QTest::newRow("inside, slashes") << "/M/Lib/" << "/M/Lib/New/" << sensitive << true;
        QTest::newRow("other case, insensitive") << "/M/Lib" << "/M/lib/Sub" << insensitive << true;
        QTest::newRow("other case, sensitive") << "/M/Lib" << "/M/lib/Sub" << sensitive << false;
        QTest::newRow("parent") << "/M/Lib" << "/M" << sensitive << false;
        QTest::newRow("longer name") << "/M/Lib" << "/M/Library" << sensitive << false;
        QTest::newRow("longer name, insensitive") << "/M/Lib" << "/M/library" << insensitive << false;
        QTest::newRow("sibling") << "/M/Lib" << "/M/Other" << sensitive << false;
        QTest::newRow("dot-dot out") << "/M/Lib" << "/M/Lib/../Other" << sensitive << false;
        QTest::newRow("dot-dot in") << "/M/Lib" << "/M/X/../Lib/Sub" << sensitive << true;
    }

    void wholeFolderDecision()
    {
        QFETCH(QString, oldRoot);
        QFETCH(QString, newRoot);
        QFETCH(int, sensitivity);
        QFETCH(bool, whole);
        QCOMPARE(LibraryRelocationThread::movesWholeFolder(oldRoot, newRoot, Qt::CaseSensitivity(sensitivity)), whole);
    }

    // Below the temporary folder: the library at "M/Lib", moved to the new root given relative to
    // the temporary folder; what each root holds afterwards.
    void relocatedTree_data()
    {
        QTest::addColumn<QString>("newRoot");
        // Entries below M/Lib outside the new root; "-" when M/Lib is gone.
        QTest::addColumn<QStringList>("oldRootAfter");
        QTest::newRow("into a subfolder") << "M/Lib/New" << QStringList();
        QTest::newRow("deep into a subfolder")
            << "M/Lib/a/b/New" << QStringList{QStringLiteral("a"), QStringLiteral("a/b")};
        QTest::newRow("sibling") << "M/Sibling" << QStringList{QStringLiteral("-")};
        QTest::newRow("longer name") << "M/Library" << QStringList{QStringLiteral("-")};
        QTest::newRow("new folders on the way") << "N/O/P" << QStringList{QStringLiteral("-")};
    }

    void relocatedTree()
    {
        QFETCH(QString, newRoot);
        QFETCH(QStringList, oldRootAfter);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("M/Lib"));
        makeLibraryTree(oldPath);
        const QMap<QString, QByteArray> before = treeHashes(oldPath);
        QStringList folders = entriesBelow(oldPath);
        const QString newPath = dir.filePath(newRoot);

        BufferedLogger logger;
        LibraryRelocationThread thread(oldPath, newPath, nullptr);
        QVERIFY(runThread(&thread));
        QCOMPARE(thread.progressObject()->state(), ProgressObject::Finished);
        QVERIFY(thread.isRelocated());
        QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);
        QCOMPARE(treeHashes(newPath), before);
        // Empty folders come along too.
        QVERIFY(entriesBelow(newPath).contains(QStringLiteral("Empty/Inner")));
        if (oldRootAfter == QStringList{QStringLiteral("-")}) {
            QVERIFY(!QFileInfo::exists(oldPath));
        } else {
            const QString inner = newRoot.mid(int(qstrlen("M/Lib/")));
            QStringList left = entriesBelow(oldPath);
            left.erase(std::remove_if(left.begin(), left.end(),
                                      [&](const QString &entry) {
                                          return entry == inner || entry.startsWith(inner + QLatin1Char('/'));
                                      }),
                       left.end());
            QCOMPARE(left, oldRootAfter);
        }
        // No folder under a temporary name is left beside the old root.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("M"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)
                     .filter(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))),
                 QStringList());
    }

    // The entries move up into the folder that held the old root, which goes once it is empty.
    void relocatedToParent()
    {
        QTemporaryDir dir;
        const QString parent = dir.filePath(QStringLiteral("M"));
        const QString oldPath = parent + QStringLiteral("/Lib");
        makeLibraryTree(oldPath);
        const QMap<QString, QByteArray> before = treeHashes(oldPath);
        LibraryRelocationThread thread(oldPath, parent, nullptr);
        QVERIFY(runThread(&thread));
        QVERIFY(thread.isRelocated());
        QCOMPARE(treeHashes(parent), before);
        QVERIFY(!QFileInfo::exists(oldPath));
    }

    void conflictChangesNothing()
    {
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = dir.filePath(QStringLiteral("S"));
        makeLibraryTree(oldPath);
        makeFiles(newPath + QStringLiteral("/Album B"), 0);
        QFile clash(newPath + QStringLiteral("/Album B/01 Three.flac"));
        QVERIFY(clash.open(QIODevice::WriteOnly));
        clash.close();
        const QStringList oldBefore = entriesBelow(oldPath);
        const QStringList newBefore = entriesBelow(newPath);

        BufferedLogger logger;
        LibraryRelocationThread thread(oldPath, newPath, nullptr);
        QVERIFY(runThread(&thread));
        QCOMPARE(thread.progressObject()->state(), ProgressObject::Canceled);
        QVERIFY(!thread.isRelocated());
        QCOMPARE(logger.lastError().id(), 0x04dd65d5_msg);
        QCOMPARE(entriesBelow(oldPath), oldBefore);
        QCOMPARE(entriesBelow(newPath), newBefore);
    }

    // A cancel stops the run after the file at hand and moves the moved files back, newest first:
    // the library is whole at its old root, byte for byte, and the warning tells how far it got.
    // The cancel comes from the worker itself at the hundredth file, so the count is exact.
    void cancelMovesBack_data()
    {
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("same file system") << false;
        QTest::newRow("another file system") << true;
    }

    void cancelMovesBack()
    {
        QFETCH(bool, otherFileSystem);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        TestSupport::SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), 32 * 1024 * 1024);
        if (otherFileSystem && !disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        const QString newPath = (otherFileSystem ? disk.path() : dir.path()) + QStringLiteral("/S/T");
        makeFiles(oldPath + QStringLiteral("/Album"), 2000);
        makeLibraryTree(oldPath);
        const QMap<QString, QByteArray> before = treeHashes(oldPath);
        const QStringList entriesBefore = entriesBelow(oldPath);

        BufferedLogger logger;
        LibraryRelocationThread thread(oldPath, newPath, nullptr);
        CombinedProgressObject *progress = thread.progressObject();
        cancelAtStep(&thread, 100);

        // The dialog the page shows, as it first comes up.
        auto *progressDialog = new ProgressDialog(progress);
        progress->setText(UiString(0xa799c33c_msg).toString(true));
        QTRY_VERIFY(progressDialog->isVisible());
        QVERIFY(progressDialog->cancelButton()->isVisible());
        TestSupport::saveScreenshot(progressDialog, QStringLiteral("libraryrelocation-progress"));

        QVERIFY(runThread(&thread));
        delete progressDialog;
        QCOMPARE(progress->state(), ProgressObject::Canceled);
        QVERIFY(!thread.isRelocated());
        const LogEvent warning = logger.lastErrorOrWarning();
        QCOMPARE(warning.id(), 0x8b9ce98e_msg);
        QCOMPARE(warning.arguments(), (QList<QVariant>{100, 2007, QDir::toNativeSeparators(oldPath)}));
        QCOMPARE(logger.lastError().type(), MessageType::None);
        QCOMPARE(treeHashes(oldPath), before);
        QCOMPARE(entriesBelow(oldPath), entriesBefore);
        // The folders made for the run went again.
        QVERIFY(!QFileInfo::exists(FileSystem::parentPath(newPath)));
    }

    // The new root on a disk that fills after a few files: the moved ones go back, the library is
    // whole at its old root, and the page shows what happened.
    void fullDiskMovesBack()
    {
        QTemporaryDir dir;
        TestSupport::SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = disk.path() + QStringLiteral("/Library");
        makeLibraryTree(oldPath);
        for (int i = 0; i < 5; ++i) {
            QFile out(oldPath + QStringLiteral("/Album A/1%1 Big.mp3").arg(i));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).repeated(5000));
        }
        const QMap<QString, QByteArray> before = treeHashes(oldPath);
        const QStringList entriesBefore = entriesBelow(oldPath);

        PageHost host(oldPath);
        host.enterRoot(newPath);
        QVERIFY(host.general->moveButton()->isChecked());
        TestSupport::ModalAnswerer answerer;
        answerer.answerQuestion(0xa0b7ec11_msg, QMessageBox::Yes);
        answerer.answerExec("LogMessageDialog", 0x655ec318_msg, QDialog::Accepted);
        BufferedLogger logger;
        host.general->writeSettings();
        QVERIFY(answerer.isDone());
        QCOMPARE(host.library.rootPath(), oldPath);
        QCOMPARE(logger.lastError().id(), 0xd2010c73_msg);
        QCOMPARE(logger.lastError().arguments().value(2).toString(), SystemErrorText::of(ENOSPC));
        const LogEvent warning = logger.lastErrorOrWarning();
        QVERIFY(warning.arguments().value(0).toInt() > 0);
        QCOMPARE(warning.arguments().mid(1), (QList<QVariant>{before.size(), QDir::toNativeSeparators(oldPath)}));
        QCOMPARE(treeHashes(oldPath), before);
        QCOMPARE(entriesBelow(oldPath), entriesBefore);
        QCOMPARE(entriesBelow(disk.path()), QStringList());
    }

    // Moving back fails for every moved file (their old folder was taken away meanwhile): the
    // library takes the root that holds most files, and the error says what lies where.
    void failedMovingBack_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<bool>("newRootHoldsMost");
        QTest::addColumn<unsigned int>("errorId"); // the forms of the two counts
        QTest::newRow("most moved") << 150 << true << 0x0e46ac2e_msg;
        QTest::newRow("most left") << 50 << false << 0x0e46ac2e_msg;
        QTest::newRow("one moved") << 1 << false << 0xa46b2245_msg;
        QTest::newRow("one left") << 199 << true << 0xae5f08f1_msg;
    }

    void failedMovingBack()
    {
        QFETCH(int, cancelAt);
        QFETCH(bool, newRootHoldsMost);
        QFETCH(unsigned int, errorId);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = dir.filePath(QStringLiteral("S"));
        makeFiles(oldPath + QStringLiteral("/Album"), 200);

        BufferedLogger logger;
        LibraryRelocationThread thread(oldPath, newPath, nullptr);
        cancelAtStep(&thread, cancelAt, [oldPath] {
            QDir(oldPath).rename(QStringLiteral("Album"), QStringLiteral("Away"));
        });
        QVERIFY(runThread(&thread));
        QCOMPARE(thread.progressObject()->state(), ProgressObject::Canceled);
        QCOMPARE(thread.isRelocated(), newRootHoldsMost);
        const LogEvent error = logger.lastError();
        QCOMPARE(error.id(), errorId);
        const QString oldShown = QDir::toNativeSeparators(oldPath);
        const QString newShown = QDir::toNativeSeparators(newPath);
        QCOMPARE(error.arguments(), (QList<QVariant>{200 - cancelAt, oldShown, cancelAt, newShown,
                                                     newRootHoldsMost ? newShown : oldShown}));
        QCOMPARE(TestSupport::filesBelow(newPath).size(), cancelAt);
        QCOMPARE(TestSupport::filesBelow(oldPath).size(), 200 - cancelAt);
    }

    // The whole-folder move cannot be canceled; when it fails after the rename the library gets
    // its old name back instead of staying under the temporary one.
    void failedWholeFolderMoveRestoresTheOldFolder()
    {
        QTemporaryDir dir;
        const QString parent = dir.filePath(QStringLiteral("M"));
        const QString oldPath = parent + QStringLiteral("/Lib");
        makeLibraryTree(oldPath);
        const QMap<QString, QByteArray> before = treeHashes(oldPath);
        const QStringList entriesBefore = entriesBelow(oldPath);
        // A folder name longer than any file system takes fails once the old folder is renamed.
        const QString newPath = oldPath + QLatin1Char('/') + QString(300, QLatin1Char('n')) + QStringLiteral("/New");

        BufferedLogger logger;
        LibraryRelocationThread thread(oldPath, newPath, nullptr);
        QVERIFY(!thread.progressObject()->canBeCanceled());
        QVERIFY(runThread(&thread));
        QCOMPARE(thread.progressObject()->state(), ProgressObject::Canceled);
        QVERIFY(!thread.isRelocated());
        QCOMPARE(logger.lastError().type(), MessageType::Error);
        QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("Lib")});
        QCOMPARE(entriesBelow(oldPath), entriesBefore);
        QCOMPARE(treeHashes(oldPath), before);
    }

    // A link moves as the link with its own text, wherever it leads; what it leads to is never
    // opened, and the old links go. On another file system following the link to "/" would
    // fill the small disk.
    void linksMoveAsLinks_data()
    {
        QTest::addColumn<QString>("text"); // "@" stands for the folder of the test
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("to a folder outside, same file system") << "@/Outside" << false;
        for (const auto &link : QList<QPair<const char *, QString>>{
                 {"to a folder outside", QStringLiteral("@/Outside")},
                 {"to a file outside", QStringLiteral("@/Outside/0000.mp3")},
                 {"into the library", QStringLiteral("../Album B")},
                 {"leading nowhere", QStringLiteral("../../Nothing/x.mp3")},
                 {"to the root", QStringLiteral("/")}})
            QTest::addRow("%s, another file system", link.first) << link.second << true;
    }

    void linksMoveAsLinks()
    {
        QFETCH(QString, text);
        QFETCH(bool, otherFileSystem);
        QTemporaryDir dir;
        TestSupport::SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), 1024 * 1024);
        if (otherFileSystem && !disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        text.replace(QLatin1Char('@'), dir.path());
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = (otherFileSystem ? disk.path() : dir.path()) + QStringLiteral("/S");
        const QString outside = dir.filePath(QStringLiteral("Outside"));
        makeLibraryTree(oldPath);
        makeFiles(outside, 2);
        QVERIFY(QFile::link(text, oldPath + QStringLiteral("/Album A/Linked")));
        const QMap<QString, QByteArray> outsideBefore = treeHashes(outside);
        TestSupport::OpenWatch watch({outside});
        QVERIFY(watch.isWatching());

        BufferedLogger logger;
        LibraryRelocationThread thread(oldPath, newPath, nullptr);
        QVERIFY(runThread(&thread));
        QCOMPARE(logger.lastErrorOrWarning().message(), QString());
        QVERIFY(thread.isRelocated());
        QVERIFY(!watch.anythingOpened());
        QCOMPARE(TestSupport::linkText(newPath + QStringLiteral("/Album A/Linked")), QFile::encodeName(text));
        QVERIFY(!QFileInfo::exists(oldPath));
        QCOMPARE(treeHashes(outside), outsideBefore);
    }

    // Root R edited on the general page and written with move chosen: the move is asked first,
    // naming how many files go from where to where; taken, its result is shown and logged;
    // declined, nothing moves and the root stays.
    void pageRelocates_data()
    {
        QTest::addColumn<QString>("newRoot");
        QTest::addColumn<bool>("otherPageCurrent");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("into R/New") << "R/New" << false << true;
        QTest::newRow("to sibling S") << "S" << false << true;
        QTest::newRow("to sibling S, OK on another page") << "S" << true << true;
        QTest::newRow("to sibling S, declined") << "S" << false << false;
    }

    void pageRelocates()
    {
        QFETCH(QString, newRoot);
        QFETCH(bool, otherPageCurrent);
        QFETCH(bool, confirmed);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = dir.filePath(newRoot);
        makeLibraryTree(oldPath);
        const QMap<QString, QByteArray> before = treeHashes(oldPath);
        const QStringList entriesBefore = entriesBelow(oldPath);

        PageHost host(oldPath);
        host.enterRoot(newPath);
        QVERIFY(host.general->moveButton()->isVisible());
        if (otherPageCurrent) {
            host.dialog.setCurrentPage(host.tagging);
            QVERIFY(!host.general->moveButton()->isVisible());
        }
        TestSupport::ModalAnswerer answerer;
        answerer.answerQuestion(0xa0b7ec11_msg, confirmed ? QMessageBox::Yes : QMessageBox::No);
        const QString result = QStringLiteral("Moved 7 files from \"%1\" to \"%2\".").arg(oldPath, newPath);
        QString shown;
        if (confirmed) {
            answerer.answerExec("QMessageBox", 0x1c1652ca_msg, [&shown](QDialog *box) {
                shown = static_cast<QMessageBox *>(box)->text();
                return int(QDialog::Accepted);
            });
        }
        BufferedLogger logger;
        host.general->writeSettings();
        QVERIFY(answerer.isDone());
        QCOMPARE(answerer.calls().first().text,
                 QStringLiteral("Move 7 files from \"%1\" to \"%2\"? If you choose No, nothing is moved and the "
                                "destination folder keeps its storage location \"%1\".")
                     .arg(oldPath, newPath));
        if (!confirmed) {
            QCOMPARE(host.library.rootPath(), oldPath);
            QCOMPARE(entriesBelow(oldPath), entriesBefore);
            QVERIFY(!QFileInfo::exists(newPath));
            QVERIFY(logger.events().isEmpty());
            return;
        }
        QCOMPARE(shown, result);
        QCOMPARE(logger.events().size(), 1);
        QCOMPARE(logger.events().first().type(), MessageType::Info);
        QCOMPARE(logger.events().first().message(), result);
        QCOMPARE(host.library.rootPath(), newPath);
        QCOMPARE(treeHashes(newPath), before);
        if (newRoot == QLatin1String("R/New"))
            QCOMPARE(QDir(oldPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{QStringLiteral("New")});
        else
            QVERIFY(!QFileInfo::exists(oldPath));
    }

    // Keep, a library not stored yet, and an unchanged root: the new folder is made, nothing moves.
    void pageCreatesFolderWithoutMoving_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("offered");
        QTest::newRow("keep") << 7 << true << true;
        QTest::newRow("new library") << -1 << false << false;
    }

    void pageCreatesFolderWithoutMoving()
    {
        QFETCH(int, id);
        QFETCH(bool, keep);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = dir.filePath(QStringLiteral("S/Sorted"));
        makeLibraryTree(oldPath);
        const QStringList oldBefore = entriesBelow(oldPath);

        PageHost host(oldPath, id);
        host.enterRoot(newPath);
        QCOMPARE(host.general->moveButton()->isVisible(), offered);
        if (keep)
            host.general->keepButton()->click();
        host.general->writeSettings();
        QCOMPARE(host.library.rootPath(), newPath);
        QVERIFY(QFileInfo(newPath).isDir());
        QCOMPARE(entriesBelow(newPath), QStringList());
        QCOMPARE(entriesBelow(oldPath), oldBefore);
    }

    // A conflict leaves disk and root alone and is shown, not swallowed.
    void pageShowsConflict()
    {
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = dir.filePath(QStringLiteral("S"));
        makeLibraryTree(oldPath);
        makeFiles(newPath, 0);
        QFile clash(newPath + QStringLiteral("/.library"));
        QVERIFY(clash.open(QIODevice::WriteOnly));
        clash.close();
        const QStringList oldBefore = entriesBelow(oldPath);

        PageHost host(oldPath);
        host.enterRoot(newPath);
        QVERIFY(host.general->moveButton()->isChecked());
        TestSupport::ModalAnswerer answerer;
        answerer.answerQuestion(0xa0b7ec11_msg, QMessageBox::Yes);
        answerer.answerExec("LogMessageDialog", 0x04dd65d5_msg, QDialog::Accepted);
        host.general->writeSettings();
        QVERIFY(answerer.isDone());
        QCOMPARE(host.library.rootPath(), oldPath);
        QCOMPARE(host.library.name(), QStringLiteral("Sorted"));
        QCOMPARE(entriesBelow(oldPath), oldBefore);
        QCOMPARE(TestSupport::filesBelow(newPath), QStringList{QStringLiteral(".library")});
    }

    // A folder that cannot be listed while the files are counted (it went meanwhile) is shown, and
    // nothing is asked or moved.
    void pageShowsListingFailure()
    {
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = dir.filePath(QStringLiteral("S"));
        makeLibraryTree(oldPath);

        PageHost host(oldPath);
        host.enterRoot(newPath);
        countWatch() = CountWatch();
        countWatch().vanishing = oldPath + QStringLiteral("/Album C");
        LibraryRelocationThread::setListingHook(watchCount);
        const auto unhook = qScopeGuard([] { LibraryRelocationThread::setListingHook(nullptr); });
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("LogMessageDialog", 0xd4a59819_msg, QDialog::Accepted);
        BufferedLogger logger;
        host.general->writeSettings();
        QVERIFY(answerer.isDone());
        QCOMPARE(logger.lastError().arguments(),
                 QList<QVariant>{QDir::toNativeSeparators(oldPath + QStringLiteral("/Album C"))});
        QCOMPARE(host.library.rootPath(), oldPath);
        QVERIFY(!QFileInfo::exists(newPath));
    }

    // Cancel pressed while the files are counted, off the GUI thread, for the question: nothing is
    // asked, nothing moves and the root stays. Cancel pressed as soon as the progress dialog of the
    // move exists: the root stays, the warning is shown, and when the page returns every file is
    // back in the old folder.
    void pageCancel_data()
    {
        QTest::addColumn<bool>("whileCounting");
        QTest::newRow("while counting") << true;
        QTest::newRow("while moving") << false;
    }

    void pageCancel()
    {
        QFETCH(bool, whileCounting);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = dir.filePath(QStringLiteral("S"));
        makeFiles(oldPath, 2000);
        // Built once before, so that the first one's set-up does not hold back the cancel.
        delete new ProgressDialog(new LinearProgressObject(this));

        PageHost host(oldPath);
        host.enterRoot(newPath);
        countWatch() = CountWatch();
        countWatch().cancel = whileCounting;
        LibraryRelocationThread::setListingHook(watchCount);
        const auto unhook = qScopeGuard([] { LibraryRelocationThread::setListingHook(nullptr); });
        TestSupport::ModalAnswerer answerer;
        if (!whileCounting) {
            answerer.answerQuestion(0xa0b7ec11_msg, [this] {
                // The next progress dialog is the move's.
                QTimer::singleShot(0, this, [] {
                    for (QWidget *widget : QApplication::topLevelWidgets()) {
                        if (auto *progressDialog = qobject_cast<ProgressDialog *>(widget))
                            progressDialog->reject();
                    }
                });
                return QMessageBox::Yes;
            });
            answerer.answerExec("LogMessageDialog", 0x8b9ce98e_msg, QDialog::Accepted);
        }
        BufferedLogger logger;
        host.general->writeSettings();
        QVERIFY(answerer.isDone());
        QVERIFY(countWatch().offThread);
        QVERIFY(countWatch().cancelable);
        QCOMPARE(countWatch().text, UiString(0xfee559da_msg).toString(true).arg(QDir::toNativeSeparators(oldPath)).arg(2000));
        QCOMPARE(TestSupport::filesBelow(oldPath).size(), 2000);
        QVERIFY(!QFileInfo::exists(newPath));
        QCOMPARE(host.library.rootPath(), oldPath);
        if (whileCounting) {
            QCOMPARE(answerer.calls().size(), 0);
            QVERIFY(logger.events().isEmpty());
            return;
        }
        const LogEvent warning = logger.lastErrorOrWarning();
        QCOMPARE(warning.id(), 0x8b9ce98e_msg);
        QVERIFY(warning.arguments().value(0).toInt() < 2000);
    }

    // The tree changes between the question and the move: a file removed meanwhile is left out of
    // the move and its count; one added meanwhile moves along with a whole folder, and otherwise
    // stays where it is and the page says so. Nothing is lost, and the tree is not walked again.
    void pageTreeChangedAfterQuestion_data()
    {
        QTest::addColumn<QString>("newRoot");
        QTest::addColumn<bool>("added"); // else removed
        QTest::addColumn<unsigned int>("shownId");
        QTest::newRow("file added, into R/New") << "R/New" << true << 0x1c1652ca_msg;
        QTest::newRow("file added, to sibling S") << "S" << true << 0xbd645d22_msg;
        QTest::newRow("file removed, to sibling S") << "S" << false << 0x1c1652ca_msg;
    }

    void pageTreeChangedAfterQuestion()
    {
        QFETCH(QString, newRoot);
        QFETCH(bool, added);
        QFETCH(unsigned int, shownId);
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(QStringLiteral("R"));
        const QString newPath = dir.filePath(newRoot);
        makeLibraryTree(oldPath);
        const QString changed = added ? QStringLiteral("Album A/03 Late.mp3") : QStringLiteral("Album B/01 Three.flac");
        QMap<QString, QByteArray> expected = treeHashes(oldPath);
        int folders = 1;
        for (QDirIterator it(oldPath, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++folders;

        PageHost host(oldPath);
        host.enterRoot(newPath);
        countWatch() = CountWatch();
        LibraryRelocationThread::setListingHook(watchCount);
        const auto unhook = qScopeGuard([] { LibraryRelocationThread::setListingHook(nullptr); });
        TestSupport::ModalAnswerer answerer;
        answerer.answerQuestion(0xa0b7ec11_msg, [&] {
            const QString path = QDir(oldPath).filePath(changed);
            if (added) {
                QFile late(path);
                if (late.open(QIODevice::WriteOnly))
                    late.write("late");
            } else {
                QFile::remove(path);
            }
            return QMessageBox::Yes;
        });
        QString shown;
        answerer.answerExec(shownId == 0xbd645d22_msg ? "LogMessageDialog" : "QMessageBox", shownId,
                            [&shown](QDialog *box) {
                                if (auto *messageBox = qobject_cast<QMessageBox *>(box))
                                    shown = messageBox->text();
                                return int(QDialog::Accepted);
                            });
        BufferedLogger logger;
        host.general->writeSettings();
        QVERIFY(answerer.isDone());
        QCOMPARE(host.library.rootPath(), newPath);
        const int walked = countWatch().folders;
        if (added) {
            expected.insert(changed, QCryptographicHash::hash("late", QCryptographicHash::Sha256).toHex());
        } else {
            expected.remove(changed);
            // The result names the files that moved.
            QCOMPARE(shown, QStringLiteral("Moved 6 files from \"%1\" to \"%2\".").arg(oldPath, newPath));
        }
        if (shownId == 0xbd645d22_msg) {
            // The late file stays in its folder of the old root, which the warning names.
            QCOMPARE(logger.lastErrorOrWarning().arguments(),
                     (QList<QVariant>{QDir::toNativeSeparators(oldPath), QDir::toNativeSeparators(newPath)}));
            QCOMPARE(TestSupport::filesBelow(oldPath), QStringList{changed});
            expected.remove(changed);
        }
        QCOMPARE(treeHashes(newPath), expected);
        QCOMPARE(logger.lastError().type(), MessageType::None);
        // The question's listing read every folder of the tree once, the move none.
        QCOMPARE(walked, folders);
    }
};

} // namespace LibraryRelocationTests

QUAVERO_TEST_MAIN(LibraryRelocationTests::TestLibraryRelocation)
#include "tst_libraryrelocation.moc"
