// The undoable file and folder actions: every action's checks and messages on apply and undo,
// voiding of failed actions, kept file data, the questions before undo and redo through the modal
// seam, and whole runs through the operation queue (copies into new nested folders; a copy onto an
// existing file).
#include "support/ModalAnswerer.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "support/ThrownException.h"

#include "app/model/CompoundOperation.h"
#include "app/model/FileSystemOperation.h"
#include "app/model/OperationQueue.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

namespace FileSystemOperationTests {

using TestSupport::ModalAnswerer;

namespace {

// Ids of the summary exceptions that apply_E and undo_E throw once their actions have run. The
// summary is logged as well, after the failing action's own error, so a failing step with one bad
// action shows two errors in that order.
constexpr quint32 applyFailedId = 0x4d466f7a_msg;
constexpr quint32 undoFailedId = 0x5dce044e_msg;
// The questions that canUndo and canRedo put up. ModalAnswerer is given these ids before the call,
// so a question with the other id does not count as the expected one.
constexpr quint32 undoQuestionId = 0xbf717970_msg;
constexpr quint32 redoQuestionId = 0xd2fff5ea_msg;
constexpr quint32 copyExistsId = 0xc6e6983c_msg; // from the file system: destination exists

// Ids are compared as text so that a failed comparison prints them in the form used in this
// source. The width of 8 with '0' as fill keeps leading zeros: 0xabc gives "0x00000abc".
QString hexId(quint32 id)
{
    return QStringLiteral("0x%1").arg(id, 8, 16, QLatin1Char('0'));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot named x_data
// supplies the rows for x. Most of the work is table driven: a row describes the disk before, one
// action, the steps to run and the disk after, in the small entry language of makeEntries and
// checkEntries. The later tests cover what one action cannot show: order, voiding in the middle of
// a list, the confirmation question and the way through OperationQueue.
class TestFileSystemOperation : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() for each test function and each data row, so nothing a row leaves on disk
    // reaches the next one. Replacing or destroying the object removes the folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> _dir;

    // A path of the test folder; empty stays empty and an absolute path stays as it is.
    QString path(const QString &relative) const
    {
        // Both cases must bypass filePath(). For an empty name it returns the test folder itself,
        // so a "no path" row would act on that folder; for an absolute name it warns and returns
        // an empty string, so the "root" rows would turn into "no path" rows.
        if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
            return relative;
        return _dir->filePath(relative);
    }

    // Entries separated by ";": "f:name=content" a file, "d:name" a folder.
    void makeEntries(const QString &spec)
    {
        // Empty parts are skipped, so an empty spec does nothing and a trailing ";" is harmless.
        // The split comes first, so neither a name nor a content can contain ";".
        for (const QString &entry : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Drops the two characters of the prefix. What does not start with "d:" is treated as
            // a file entry.
            const QString what = entry.mid(2);
            if (entry.startsWith(QLatin1String("d:"))) {
                // mkpath also makes missing parents and succeeds if the folder is already there. A
                // failing QVERIFY here records the failure but returns only from this helper; the
                // calling test runs on.
                QVERIFY(QDir().mkpath(path(what)));
            } else {
                // The first "=" separates name and content, so the content may contain more of
                // them, and "f:n=" makes an empty file. The "=" is required: without it indexOf
                // gives -1, left(-1) and mid(0) both return the whole text, and "f:n" would write
                // "n" into a file n.
                const int equals = what.indexOf(QLatin1Char('='));
                // Rows such as "f:n/inner=keep" have no "d:n" before them and rely on writeFile to
                // make the parent folder.
                TestSupport::writeFile(path(what.left(equals)), what.mid(equals + 1).toUtf8());
            }
        }
    }

    // Conditions separated by ";": "f:name=content" a file with that content, "d:name" a folder,
    // "!name" nothing there.
    void checkEntries(const QString &spec)
    {
        // The checks return from this helper at the first condition that fails, so later
        // conditions of the same spec are then not looked at. An empty spec checks nothing, which
        // is why some rows with an empty "after" say nothing about the disk.
        for (const QString &entry : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (entry.startsWith(QLatin1Char('!'))) {
                // Neither a file nor a folder may stand there; the entry text is passed along
                // because the bare expression would not tell which condition failed.
                QVERIFY2(!QFileInfo::exists(path(entry.mid(1))), qPrintable(entry));
            } else if (entry.startsWith(QLatin1String("d:"))) {
                QVERIFY2(QFileInfo(path(entry.mid(2))).isDir(), qPrintable(entry));
            } else {
                const QString what = entry.mid(2);
                const int equals = what.indexOf(QLatin1Char('='));
                const QString file = path(what.left(equals));
                // Tested before the content, so that a missing file or a folder in its place is
                // reported with its entry and not as a difference in content.
                QVERIFY2(QFileInfo(file).isFile(), qPrintable(entry));
                QCOMPARE(QString::fromUtf8(TestSupport::readFile(file)), what.mid(equals + 1));
            }
        }
    }

    // Keeps the order in which the events were logged. The tests depend on it: an action's error
    // must come before the summary, and the infos of an undo must come from the last action to the
    // first.
    static QStringList ids(const BufferedLogger &logger, MessageType type)
    {
        QStringList result;
        for (const LogEvent &event : logger.events()) {
            if (event.type() == type)
                result << hexId(event.id());
        }
        return result;
    }

private slots:
    // Runs once before the other slots. The catalogues hold the message texts, and confirmation()
    // compares whole English questions, so they must be in place before it runs.
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
    }

    // Qt Test calls this before each test function and, for the data driven ones, before each row.
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
    }

    // One row per outcome of a single action. "second" depends on the type: the content for
    // CreateFile, the destination for CopyFile and MoveFile, unused for the others. Rows whose
    // steps are just "undo" undo an action that was never applied; this reaches the checks of undo
    // with a disk state that a preceding apply would have changed or refused.
    void actionSteps_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Passed to setKeepFileData: whether the action holds on to the bytes of the file for a
        // later undo or redo.
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("steps");       // "apply", "undo" or "apply,undo": the last one is checked
        QTest::addColumn<quint32>("failure");     // the error of the last step, 0 for success
        QTest::addColumn<quint32>("info");        // the info of the last step on success
        QTest::addColumn<QString>("arguments");   // of that message: test paths joined by "|"; "*" unchecked
        QTest::addColumn<QString>("after");

        using F = FileSystemOperation;
        // Applying.
        QTest::newRow("create file") << "" << int(F::CreateFile) << "n" << "data" << false << "apply"
                                     << 0u << 0xf2925182_msg << "n" << "f:n=data";
        QTest::newRow("create file, no path") << "" << int(F::CreateFile) << "" << "data" << false << "apply"
                                              << 0xce53f4d8_msg << 0u << "" << "";
        // An existing file is not overwritten: the action fails and "old" is still there
        // afterwards.
        QTest::newRow("create file, exists") << "f:n=old" << int(F::CreateFile) << "n" << "data" << false << "apply"
                                             << 0x50462f81_msg << 0u << "n" << "f:n=old";
        QTest::newRow("delete file") << "f:n=old" << int(F::DeleteFile) << "n" << "" << false << "apply"
                                     << 0u << 0x390dc5d8_msg << "n" << "!n";
        QTest::newRow("delete file, no path") << "" << int(F::DeleteFile) << "" << "" << false << "apply"
                                              << 0xa3e4c330_msg << 0u << "" << "";
        QTest::newRow("delete file, missing") << "" << int(F::DeleteFile) << "n" << "" << false << "apply"
                                              << 0x7b23a5ef_msg << 0u << "n" << "";
        // A delete of a file never takes a folder tree that stands at its path.
        QTest::newRow("delete file, a folder") << "f:n/inner=keep" << int(F::DeleteFile) << "n" << "" << true
                                               << "apply" << 0x7b23a5ef_msg << 0u << "n" << "f:n/inner=keep";
        QTest::newRow("copy file") << "f:a=x" << int(F::CopyFile) << "a" << "b" << false << "apply"
                                   << 0u << 0xac3333df_msg << "a|b" << "f:a=x;f:b=x";
        // A copy without a destination and one without a source report the same error, and that
        // message carries no arguments, hence the empty column in both rows.
        QTest::newRow("copy file, no destination") << "f:a=x" << int(F::CopyFile) << "a" << "" << false << "apply"
                                                   << 0xa24359ec_msg << 0u << "" << "f:a=x";
        QTest::newRow("copy file, no source") << "" << int(F::CopyFile) << "" << "b" << false << "apply"
                                              << 0xa24359ec_msg << 0u << "" << "!b";
        // This error comes from the file system layer and not from the operation's own checks, so
        // its arguments are left unchecked with "*".
        QTest::newRow("copy file, onto a file") << "f:a=x;f:b=y" << int(F::CopyFile) << "a" << "b" << false
                                                << "apply" << copyExistsId << 0u << "*" << "f:a=x;f:b=y";
        QTest::newRow("move file") << "f:a=x" << int(F::MoveFile) << "a" << "b" << false << "apply"
                                   << 0u << 0x648721ce_msg << "a|b" << "!a;f:b=x";
        QTest::newRow("move file, no source") << "" << int(F::MoveFile) << "" << "b" << false << "apply"
                                              << 0xa69c091f_msg << 0u << "" << "";
        QTest::newRow("create folder") << "" << int(F::CreateFolder) << "d" << "" << false << "apply"
                                       << 0u << 0x9d143d9d_msg << "d" << "d:d";
        QTest::newRow("create folder, no path") << "" << int(F::CreateFolder) << "" << "" << false << "apply"
                                                << 0xcf99d42d_msg << 0u << "" << "";
        // "/" passes through path() unchanged, so the action really gets the root and must refuse
        // it before touching the disk.
        QTest::newRow("create folder, root") << "" << int(F::CreateFolder) << "/" << "" << false << "apply"
                                             << 0x5305688d_msg << 0u << "/" << "";
        QTest::newRow("create folder, exists") << "d:d" << int(F::CreateFolder) << "d" << "" << false << "apply"
                                               << 0xcd85d3e9_msg << 0u << "d" << "d:d";
        // Missing parents are not made along the way: "p/d" fails and "!p" checks that no p is
        // left behind. Nested folders therefore need one action per level, the outer one first.
        QTest::newRow("create folder, no parent") << "" << int(F::CreateFolder) << "p/d" << "" << false << "apply"
                                                  << 0xec6696c7_msg << 0u << "p/d" << "!p";
        QTest::newRow("delete empty folder") << "d:d" << int(F::DeleteEmptyFolder) << "d" << "" << false << "apply"
                                             << 0u << 0x56c52b47_msg << "d" << "!d";
        QTest::newRow("delete empty folder, no path") << "" << int(F::DeleteEmptyFolder) << "" << "" << false
                                                      << "apply" << 0x6899fb68_msg << 0u << "" << "";
        QTest::newRow("delete empty folder, root") << "" << int(F::DeleteEmptyFolder) << "/" << "" << false
                                                   << "apply" << 0x3bfca9f0_msg << 0u << "/" << "";
        QTest::newRow("delete empty folder, missing") << "" << int(F::DeleteEmptyFolder) << "d" << "" << false
                                                      << "apply" << 0x0ddc76c8_msg << 0u << "d" << "";
        QTest::newRow("delete empty folder, not empty") << "f:d/x=1" << int(F::DeleteEmptyFolder) << "d" << ""
                                                        << false << "apply" << 0xf0b77c41_msg << 0u << "d"
                                                        << "f:d/x=1";
        // A file at the path gives the same error as a folder with content, and the file stays.
        QTest::newRow("delete empty folder, a file") << "f:d=1" << int(F::DeleteEmptyFolder) << "d" << "" << false
                                                     << "apply" << 0xf0b77c41_msg << 0u << "d" << "f:d=1";

        // Undoing.
        QTest::newRow("undo create file") << "" << int(F::CreateFile) << "n" << "data" << false << "apply,undo"
                                          << 0u << 0x88f2d6f4_msg << "n" << "!n";
        QTest::newRow("undo create file, no path") << "" << int(F::CreateFile) << "" << "" << false << "undo"
                                                   << 0x1eba2e83_msg << 0u << "" << "";
        // Skipping the apply stands for a file that has vanished since it was created: the undo
        // has nothing to delete and reports that as an error.
        QTest::newRow("undo create file, missing") << "" << int(F::CreateFile) << "n" << "" << false << "undo"
                                                   << 0x5e4797c2_msg << 0u << "n" << "";
        // A folder that took the created file's place is left alone.
        QTest::newRow("undo create file, a folder") << "f:n/inner=keep" << int(F::CreateFile) << "n" << "" << false
                                                    << "undo" << 0x5e4797c2_msg << 0u << "n" << "f:n/inner=keep";
        QTest::newRow("undo delete file") << "f:n=old" << int(F::DeleteFile) << "n" << "" << true << "apply,undo"
                                          << 0u << 0xa47b6272_msg << "n" << "f:n=old";
        // Kept data of zero length must still count as kept. If emptiness were taken for "nothing
        // saved", this row would fail in the same way as the "not backed up" row below.
        QTest::newRow("undo delete file, empty file") << "f:n=" << int(F::DeleteFile) << "n" << "" << true
                                                      << "apply,undo" << 0u << 0xa47b6272_msg << "n" << "f:n=";
        QTest::newRow("undo delete file, no path") << "" << int(F::DeleteFile) << "" << "" << false << "undo"
                                                   << 0xbedfa096_msg << 0u << "" << "";
        // The delete itself succeeds with keep off; the loss shows on undo, which fails and leaves
        // the file missing.
        QTest::newRow("undo delete file, not backed up") << "f:n=old" << int(F::DeleteFile) << "n" << "" << false
                                                         << "apply,undo" << 0x9a40a33b_msg << 0u << "n" << "!n";
        // Kept data that was never saved cannot be written back.
        QTest::newRow("undo delete file, never applied") << "f:n=new" << int(F::DeleteFile) << "n" << "" << true << "undo"
                                                  << 0x9a40a33b_msg << 0u << "n" << "f:n=new";
        QTest::newRow("undo copy file") << "f:a=x" << int(F::CopyFile) << "a" << "b" << false << "apply,undo"
                                        << 0u << 0x0d44f43a_msg << "a|b" << "f:a=x;!b";
        // The destination is an existing folder, so the copy lands in f/a. The undo must work on
        // that resolved path: with the plain "f" it would aim at the folder. The expected
        // arguments "a|f/a" and the surviving "d:f" check this.
        QTest::newRow("undo copy file into a folder") << "f:a=x;d:f" << int(F::CopyFile) << "a" << "f" << false
                                                      << "apply,undo" << 0u << 0x0d44f43a_msg << "a|f/a"
                                                      << "f:a=x;d:f;!f/a";
        QTest::newRow("undo copy file, no source") << "" << int(F::CopyFile) << "" << "b" << false << "undo"
                                                   << 0xfe07cc51_msg << 0u << "" << "";
        QTest::newRow("undo move file") << "f:a=x" << int(F::MoveFile) << "a" << "b" << false << "apply,undo"
                                        << 0u << 0x29db21f6_msg << "a|b" << "f:a=x;!b";
        // Same resolution for a move: the file has to come back from f/a to a, and the folder f
        // stays.
        QTest::newRow("undo move file into a folder") << "f:a=x;d:f" << int(F::MoveFile) << "a" << "f" << false
                                                      << "apply,undo" << 0u << 0x29db21f6_msg << "a|f/a"
                                                      << "f:a=x;d:f;!f/a";
        QTest::newRow("undo move file, no destination") << "" << int(F::MoveFile) << "a" << "" << false << "undo"
                                                        << 0xa56f2610_msg << 0u << "" << "";
        QTest::newRow("undo create folder") << "" << int(F::CreateFolder) << "d" << "" << false << "apply,undo"
                                            << 0u << 0xb75ba740_msg << "d" << "!d";
        QTest::newRow("undo create folder, no path") << "" << int(F::CreateFolder) << "" << "" << false << "undo"
                                                     << 0xac684ec5_msg << 0u << "" << "";
        QTest::newRow("undo create folder, missing") << "" << int(F::CreateFolder) << "d" << "" << false << "undo"
                                                     << 0xcf8f5419_msg << 0u << "d" << "";
        // Undoing a create must not take along what others have put into the folder since, so a
        // folder with content stays and the action fails.
        QTest::newRow("undo create folder, not empty") << "f:d/x=1" << int(F::CreateFolder) << "d" << "" << false
                                                       << "undo" << 0x699fe92c_msg << 0u << "d" << "f:d/x=1";
        QTest::newRow("undo delete empty folder") << "d:d" << int(F::DeleteEmptyFolder) << "d" << "" << false
                                                  << "apply,undo" << 0u << 0x63905bad_msg << "d" << "d:d";
        QTest::newRow("undo delete empty folder, no path") << "" << int(F::DeleteEmptyFolder) << "" << "" << false
                                                           << "undo" << 0x30387438_msg << 0u << "" << "";
        // The folder to be brought back already exists. This counts as a failure, not as work
        // already done.
        QTest::newRow("undo delete empty folder, exists") << "d:d" << int(F::DeleteEmptyFolder) << "d" << "" << false
                                                          << "undo" << 0x20df6371_msg << 0u << "d" << "d:d";
        QTest::newRow("undo delete empty folder, no parent") << "" << int(F::DeleteEmptyFolder) << "p/d" << ""
                                                             << false << "undo" << 0xb547bf2f_msg << 0u << "p/d"
                                                             << "!p";
    }

    // One action: the last step's message, its arguments, the summary exception and the voiding.
    void actionSteps()
    {
        QFETCH(QString, setup);
        QFETCH(int, type);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, keep);
        QFETCH(QString, steps);
        QFETCH(quint32, failure);
        QFETCH(quint32, info);
        QFETCH(QString, arguments);
        QFETCH(QString, after);

        // The disk has to be prepared before the first step runs; building the action below does
        // not change it.
        makeEntries(setup);
        FileSystemOperation operation;
        // Set before the action is added and applied, since the file data is kept or dropped while
        // the steps run.
        operation.setKeepFileData(keep);
        using F = FileSystemOperation;
        switch (type) {
        case F::CreateFile: operation.createFile(path(first), second.toUtf8()); break;
        case F::DeleteFile: operation.deleteFile(path(first)); break;
        case F::CopyFile: operation.copyFile(path(first), path(second)); break;
        case F::MoveFile: operation.moveFile(path(first), path(second)); break;
        case F::CreateFolder: operation.createFolder(path(first)); break;
        case F::DeleteEmptyFolder: operation.deleteEmptyFolder(path(first)); break;
        }
        // Building accepts an empty path as well: the action is added with its type, and the
        // complaint comes with apply or undo. The "no path" rows depend on this.
        QCOMPARE(operation.actionCount(), 1);
        QCOMPARE(operation.action(0).type, type);

        const QStringList stepList = steps.split(QLatin1Char(','));
        // Runs the steps before the last one. For "apply,undo" that is the apply; for a single
        // step the loop does nothing. These steps are expected to succeed, so an exception from
        // them is not caught here.
        for (int i = 0; i < stepList.size() - 1; ++i) {
            if (stepList.at(i) == QLatin1String("apply"))
                operation.apply_E();
            else
                operation.undo_E();
        }
        const bool undo = stepList.last() == QLatin1String("undo");
        // Made after the preparing steps so that it holds the messages of the last step alone.
        // Made earlier, it would also hold the info of the apply in "apply,undo", and the
        // comparison with exactly one info would fail.
        BufferedLogger logger;
        const std::optional<Exception> thrown =
            TestSupport::thrownBy([&] { undo ? operation.undo_E() : operation.apply_E(); });

        // Messages show native paths, so the expected ones are converted too. "a|f/a" becomes two
        // full paths inside the test folder; an empty column becomes an empty list, which demands
        // a message without arguments.
        QStringList expectedArguments;
        if (arguments != QLatin1String("*")) {
            for (const QString &argument : arguments.split(QLatin1Char('|'), Qt::SkipEmptyParts))
                expectedArguments << QDir::toNativeSeparators(path(argument));
        }
        if (failure) {
            QVERIFY(thrown.has_value());
            QCOMPARE(hexId(thrown->id()), hexId(undo ? undoFailedId : applyFailedId));
            // The action's own error, then the summary; nothing reported as done.
            QCOMPARE(ids(logger, MessageType::Error), (QStringList{hexId(failure), hexId(thrown->id())}));
            QVERIFY(ids(logger, MessageType::Info).isEmpty());
            if (arguments != QLatin1String("*")) {
                QStringList seen;
                // The first event is the action's own error; the summary follows it and its
                // arguments are not compared.
                const LogEvent event = logger.events().first();
                for (const QVariant &value : event.arguments())
                    seen << value.toString();
                QCOMPARE(seen, expectedArguments);
            }
            // After a failure the action is emptied: its type becomes VoidAction and both values
            // become invalid, so no path or kept data remains that a later step could act on.
            QCOMPARE(operation.action(0).type, int(F::VoidAction));
            QVERIFY(!operation.action(0).first.isValid());
            QVERIFY(!operation.action(0).second.isValid());
            // A voided action is skipped from then on, both ways.
            logger.reset();
            // Neither call may log or throw. As checkEntries runs after them, the "after" column
            // of a failing row also proves that these two calls left the disk alone.
            operation.apply_E();
            operation.undo_E();
            QVERIFY(logger.events().isEmpty());
        } else {
            // The text is taken from the exception only if there is one, because the macro may
            // evaluate its second argument on success too.
            QVERIFY2(!thrown.has_value(), thrown ? qPrintable(thrown->message()) : "");
            // Exactly one info, so an action that reported itself twice would fail here.
            QCOMPARE(ids(logger, MessageType::Info), QStringList{hexId(info)});
            QVERIFY(ids(logger, MessageType::Error).isEmpty());
            QStringList seen;
            const LogEvent event = logger.lastEvent();
            for (const QVariant &value : event.arguments())
                seen << value.toString();
            QCOMPARE(seen, expectedArguments);
            // A successful step keeps the type, so the action can still be undone or redone.
            QCOMPARE(operation.action(0).type, type);
        }
        // Reached after success and failure alike: a failing action must leave the disk as the row
        // says, too.
        checkEntries(after);
    }

    // Without actions the three steps are no error: they neither throw the summary exception nor
    // log anything.
    void emptyOperation()
    {
        FileSystemOperation operation;
        BufferedLogger logger;
        operation.apply_E();
        operation.undo_E();
        operation.redo_E();
        QVERIFY(logger.events().isEmpty());
        QVERIFY(operation.referencedAudioFiles().isEmpty());
    }

    // The file that a delete removed is back in its place: the undo leaves it.
    void undoDeleteFileWhenTheFileIsBack()
    {
        makeEntries(QStringLiteral("f:n=old"));
        FileSystemOperation operation;
        operation.setKeepFileData(true);
        operation.deleteFile(path(QStringLiteral("n")));
        operation.apply_E();
        // The bytes read before the delete are held in the action's second value, from where the
        // undo would write them back.
        QCOMPARE(operation.action(0).second.toByteArray(), QByteArray("old"));
        // Puts another file at the same path between apply and undo, so that writing back "old"
        // would destroy "new".
        makeEntries(QStringLiteral("f:n=new"));
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(operation.undo_E(), undoFailedId);
        QCOMPARE(ids(logger, MessageType::Error), (QStringList{hexId(0x2b30faee_msg), hexId(undoFailedId)}));
        checkEntries(QStringLiteral("f:n=new"));
    }

    // With the file data dropped a redo creates an empty file; kept, it writes the bytes again.
    void createFileRedo_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("content");
        QTest::newRow("data dropped") << false << "";
        QTest::newRow("data kept") << true << "bytes";
    }

    void createFileRedo()
    {
        QFETCH(bool, keep);
        QFETCH(QString, content);
        FileSystemOperation operation;
        operation.setKeepFileData(keep);
        operation.createFile(path(QStringLiteral("n")), "bytes");
        operation.apply_E();
        checkEntries(QStringLiteral("f:n=bytes"));
        // The first apply writes "bytes" in both rows. Only afterwards does the flag matter: with
        // keep off the content is released from the action, and its second value becomes invalid.
        QCOMPARE(operation.action(0).second.isValid(), keep);
        operation.undo_E();
        checkEntries(QStringLiteral("!n"));
        operation.redo_E();
        // An empty content makes this "f:n=", a file that exists but has no bytes; with the data
        // kept it is "f:n=bytes".
        checkEntries(QStringLiteral("f:n=") + content);
    }

    // Several actions: the failing one is voided, the others run, the undo skips it.
    void failureInTheMiddle()
    {
        makeEntries(QStringLiteral("f:a=1;f:b=2;f:taken=old"));
        FileSystemOperation operation;
        operation.copyFile(path(QStringLiteral("a")), path(QStringLiteral("a2")));
        // The second of three actions, at index 1, is the one that fails, because "taken" already
        // exists.
        operation.copyFile(path(QStringLiteral("b")), path(QStringLiteral("taken")));
        operation.createFolder(path(QStringLiteral("d")));
        BufferedLogger logger;
        QUAVERO_COMPARE_THROWN(operation.apply_E(), applyFailedId);
        // The error of the copy comes first and the summary is thrown at the end, after the folder
        // has been made. The infos below show that the third action ran in spite of the failure
        // before it.
        QCOMPARE(ids(logger, MessageType::Error), (QStringList{hexId(copyExistsId), hexId(applyFailedId)}));
        QCOMPARE(ids(logger, MessageType::Info), (QStringList{hexId(0xac3333df_msg), hexId(0x9d143d9d_msg)}));
        QCOMPARE(operation.action(1).type, int(FileSystemOperation::VoidAction));
        checkEntries(QStringLiteral("f:a2=1;f:taken=old;d:d"));

        logger.reset();
        // Does not throw, although one action had failed: the voided action counts as nothing to
        // do, not as a new error.
        operation.undo_E();
        // From the last to the first; the voided copy is skipped, so the file it met stays.
        QCOMPARE(ids(logger, MessageType::Info), (QStringList{hexId(0xb75ba740_msg), hexId(0x0d44f43a_msg)}));
        checkEntries(QStringLiteral("!a2;f:taken=old;!d;f:a=1;f:b=2"));
    }

    // A folder that appeared after building makes its create fail; the undo keeps that folder.
    void folderAppearedAfterBuilding()
    {
        FileSystemOperation operation;
        // Adding the action neither makes the folder nor reserves its name; the disk is looked at
        // on apply. This leaves room for the folder to appear in between.
        operation.createFolder(path(QStringLiteral("d")));
        makeEntries(QStringLiteral("f:d/someone=else"));
        QUAVERO_COMPARE_THROWN(operation.apply_E(), applyFailedId);
        // If the failed create were not voided, this undo would go for a folder that the operation
        // never made. It would also throw here, as that folder is not empty.
        operation.undo_E();
        checkEntries(QStringLiteral("f:d/someone=else"));
    }

    // Undoing a folder before the files in it fails; the reverse order of undo avoids that.
    void undoOrderEmptiesFolders()
    {
        makeEntries(QStringLiteral("f:a=1"));
        FileSystemOperation operation;
        operation.createFolder(path(QStringLiteral("d")));
        // The move depends on the folder made just before it. On undo the file first goes from d/a
        // back to a, which leaves d empty, and then d can be removed. In building order, d would
        // still hold the file and its removal would fail.
        operation.moveFile(path(QStringLiteral("a")), path(QStringLiteral("d/a")));
        operation.apply_E();
        checkEntries(QStringLiteral("!a;f:d/a=1"));
        operation.undo_E();
        checkEntries(QStringLiteral("f:a=1;!d"));
    }

    // The name in the question is chosen in this order: the operation's own description, then that
    // of the step around it, then a fixed phrase. That phrase differs by direction, "the last
    // operation" for undo and "the next operation" for redo. The last row sets both names and
    // expects the operation's own.
    void confirmation_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("stepDescription"); // of the compound around it
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("undo, unnamed, yes") << true << "" << "" << int(QMessageBox::Yes)
            << "Undoing \"the last operation\" involves changing the file system. Are you sure you want to do this?";
        QTest::newRow("redo, unnamed, yes") << false << "" << "" << int(QMessageBox::Yes)
            << "Redoing \"the next operation\" involves changing the file system. Are you sure you want to do this?";
        QTest::newRow("undo, named, no") << true << "copy 3 files" << "" << int(QMessageBox::No)
            << "Undoing \"copy 3 files\" involves changing the file system. Are you sure you want to do this?";
        QTest::newRow("redo, named, escape") << false << "copy 3 files" << "" << int(QMessageBox::Escape)
            << "Redoing \"copy 3 files\" involves changing the file system. Are you sure you want to do this?";
        QTest::newRow("undo, the step named") << true << "" << "rename 17 audio files" << int(QMessageBox::Yes)
            << "Undoing \"rename 17 audio files\" involves changing the file system. Are you sure you want to do this?";
        QTest::newRow("redo, the step named") << false << "" << "rename 17 audio files" << int(QMessageBox::No)
            << "Redoing \"rename 17 audio files\" involves changing the file system. Are you sure you want to do this?";
        QTest::newRow("undo, both named") << true << "move 2 files" << "rename 17 audio files" << int(QMessageBox::Yes)
            << "Undoing \"move 2 files\" involves changing the file system. Are you sure you want to do this?";
    }

    // The question names the operation, else the step around it as the undo command names it,
    // comes over the window that owns the queue, with its title, and looks at nothing on disk.
    void confirmation()
    {
        QFETCH(bool, undo);
        QFETCH(QString, description);
        QFETCH(QString, stepDescription);
        QFETCH(int, answer);
        QFETCH(QString, text);
        // Declared before the queue, so it is destroyed after it and the queue's pointer to it
        // stays valid throughout.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Quavero window"));
        OperationQueue queue(&window);
        auto *compound = new CompoundOperation(&queue);
        compound->setDescription(stepDescription);
        auto *operation = new FileSystemOperation();
        operation->setDescription(description);
        // Even the parent "never" does not exist, so this action could be neither applied nor
        // undone. The question must come up all the same.
        operation->createFolder(path(QStringLiteral("never/made")));
        compound->addOperation(operation);

        ModalAnswerer answerer;
        // The answer has to be lined up before the call, since canUndo and canRedo do not return
        // until the modal question is closed.
        answerer.answerQuestion(undo ? undoQuestionId : redoQuestionId, QMessageBox::StandardButton(answer));
        const bool result = undo ? compound->canUndo() : compound->canRedo();
        QVERIFY(answerer.isDone());
        // Yes alone allows the step; No and Escape both count as a refusal.
        QCOMPARE(result, answer == QMessageBox::Yes);
        // The compound passes the question on to the operation inside it, and the user must still
        // see it just once.
        QCOMPARE(answerer.calls().size(), 1);
        QCOMPARE(answerer.calls().first().title, QStringLiteral("Quavero window"));
        QCOMPARE(answerer.calls().first().text, text);
    }

    // Copies of three files into new nested folders through the queue: applied, undone after Yes,
    // kept after No, redone after Yes.
    void copyIntoNewFoldersThroughTheQueue()
    {
        makeEntries(QStringLiteral("f:src/one.mp3=1;f:src/two.flac=22;f:src/three.ogg=333;d:dest"));
        QWidget window;
        OperationQueue queue(&window);
        auto *compound = new CompoundOperation();
        auto *operation = new FileSystemOperation();
        // The outer folder comes first, since createFolder fails without a parent; the copies
        // follow once both levels exist. Undo runs this backwards, so files go before the folders
        // that hold them.
        operation->createFolder(path(QStringLiteral("dest/Artist")));
        operation->createFolder(path(QStringLiteral("dest/Artist/Album")));
        for (const QString &name : {QStringLiteral("one.mp3"), QStringLiteral("two.flac"), QStringLiteral("three.ogg")})
            operation->copyFile(path(QStringLiteral("src/") + name), path(QStringLiteral("dest/Artist/Album/") + name));
        compound->addOperation(operation);
        const QString copied = QStringLiteral("f:dest/Artist/Album/one.mp3=1;f:dest/Artist/Album/two.flac=22;"
                                              "f:dest/Artist/Album/three.ogg=333");
        const QString sources = QStringLiteral("f:src/one.mp3=1;f:src/two.flac=22;f:src/three.ogg=333");

        {
            BufferedLogger logger;
            queue.apply(compound); // no problem: no dialog
            // Two folders and three copies, one info each.
            QCOMPARE(ids(logger, MessageType::Info).size(), 5);
            QVERIFY(logger.lastErrorOrWarning().type() == MessageType::None);
        }
        checkEntries(copied + QLatin1Char(';') + sources);

        {
            ModalAnswerer answerer;
            // A refusal must change neither the files nor the place in the queue: the compound is
            // still the next one to undo, so the same undo can be tried again below.
            answerer.answerQuestion(undoQuestionId, QMessageBox::No);
            queue.undo();
            QVERIFY(answerer.isDone());
        }
        checkEntries(copied);
        QCOMPARE(queue.nextUndoOperation(), compound);

        {
            ModalAnswerer answerer;
            answerer.answerQuestion(undoQuestionId, QMessageBox::Yes);
            queue.undo();
            QVERIFY(answerer.isDone());
        }
        // "!dest/Artist" covers the album folder and the copies below it. "dest" existed before
        // the operation and has to survive, as do the sources.
        checkEntries(QStringLiteral("d:dest;!dest/Artist;") + sources);
        QCOMPARE(queue.nextRedoOperation(), compound);

        {
            ModalAnswerer answerer;
            answerer.answerQuestion(redoQuestionId, QMessageBox::Yes);
            // Works since no action was voided on the way: the folders are made anew and the files
            // are copied again from the sources, which were left in place.
            queue.redo();
            QVERIFY(answerer.isDone());
        }
        checkEntries(copied + QLatin1Char(';') + sources);
        QCOMPARE(queue.nextUndoOperation(), compound);
    }

    // A copy onto an existing file is voided: the queue shows the failure, the other copy is made,
    // and the undo takes back only that one, leaving the file it met.
    void copyOntoAnExistingFileThroughTheQueue()
    {
        makeEntries(QStringLiteral("f:src/a=new a;f:src/b=new b;f:dest/a=old a"));
        QWidget window;
        OperationQueue queue(&window);
        auto *operation = new FileSystemOperation();
        operation->copyFile(path(QStringLiteral("src/a")), path(QStringLiteral("dest/a")));
        operation->copyFile(path(QStringLiteral("src/b")), path(QStringLiteral("dest/b")));
        {
            ModalAnswerer answerer;
            // The queue does not pass the exception on to its caller; it shows it in a dialog. The
            // answer must be registered first, or the modal dialog would wait for input.
            answerer.answerExec("LogMessageDialog", applyFailedId, QDialog::Accepted);
            queue.apply(operation);
            QVERIFY(answerer.isDone());
        }
        // The operation is still alive after the apply in spite of the failure, and the queue
        // keeps it as a step to undo, since its second copy did succeed.
        QCOMPARE(operation->action(0).type, int(FileSystemOperation::VoidAction));
        checkEntries(QStringLiteral("f:dest/a=old a;f:dest/b=new b"));
        {
            ModalAnswerer answerer;
            answerer.answerQuestion(undoQuestionId, QMessageBox::Yes);
            BufferedLogger logger;
            queue.undo(); // nothing fails: no dialog
            QVERIFY(answerer.isDone());
            // A single info for two actions: the undo of dest/b. The voided copy stays silent, and
            // "old a" is checked below.
            QCOMPARE(ids(logger, MessageType::Info), QStringList{hexId(0x0d44f43a_msg)});
        }
        checkEntries(QStringLiteral("f:dest/a=old a;!dest/b;f:src/a=new a;f:src/b=new b"));
    }
};

} // namespace FileSystemOperationTests

// The class has Q_OBJECT and is declared in a source file, not in a header, so its moc file must
// be included here after the class; without it the meta-object would be undefined at link time.
QUAVERO_TEST_MAIN(FileSystemOperationTests::TestFileSystemOperation)
#include "tst_filesystemoperation.moc"
