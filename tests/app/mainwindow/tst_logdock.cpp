// The program log dock over a real buffered logger: its commands, the table's filters, sort order
// and row limit, copying and saving the whole log whatever the table shows, clearing it, and a save
// that fails (a folder that is a file, and a folder the user may not write, under setpriv).
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/mainwindow/LogDockWidget.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/MessageType.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogTableWidget.h"

#include <QAction>
#include <QClipboard>
#include <QDomDocument>
#include <QFileDialog>
#include <QInputDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace LogDockTests {

using TestSupport::ModalAnswerer;

namespace {

// Names the variable that turns this test program into its own child: saveFails() sets it to the
// path to save to, and initTestCase() looks for it before anything else. The value is the path
// itself, so an empty value counts as not set.
const char saveChildEnvironment[] = "QUAVERO_LOGDOCK_SAVE_CHILD";
// save() queues its answer to the failure dialog under this id, so a save that fails with another
// message does not count as the expected failure.
constexpr quint32 openForWritingFailedId = 0x2506396d_msg;

// The messages of the log, in the order given: "<type> <text>".
struct LogLine
{
    MessageType type;
    const char *text;
};

// The tests count on these four lines: clear() compares with 4, rowLimit() with 1004, and
// sampleMessages() repeats them in the form of the saved text. Each type occurs, and information
// occurs twice, at both ends, so a lost filter or a wrong sort order changes the rows. A change
// here needs the same change in those places.
const QList<LogLine> &sampleLines()
{
    static const QList<LogLine> lines{{MessageType::Info, "first, an information"},
                                      {MessageType::Error, "second, an error"},
                                      {MessageType::Warning, "third, a warning"},
                                      {MessageType::Info, "fourth, information again"}};
    return lines;
}

// Only the logger is fed here. The table is brought up to date by refresh(), which the tests call
// themselves, or by waiting for it as clear() does at its end.
void logLines(BufferedLogger &logger, const QList<LogLine> &lines)
{
    for (const LogLine &line : lines) {
        const LogEvent event(QString::fromUtf8(line.text), line.type);
        logger.log(&event);
    }
}

// The text of a message in one language of a catalogue file.
QString catalogueText(const QString &path, quint32 id, const QString &language)
{
    QFile file(path);
    QDomDocument document;
    // An unreadable file or broken XML gives the same empty text as an id that is not found.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QString();
    const QDomNodeList entries = document.documentElement().elementsByTagName(QStringLiteral("t"));
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        // An entry may carry several ids that share its translations, so each id child is tried,
        // not just the first.
        for (QDomElement idElement = entry.firstChildElement(QStringLiteral("id")); !idElement.isNull();
             idElement = idElement.nextSiblingElement(QStringLiteral("id"))) {
            // Ids are written in hexadecimal in the catalogue. Text that is no number reads as 0,
            // an id that no test asks for.
            if (idElement.text().toUInt(nullptr, 16) != id)
                continue;
            for (QDomElement text = entry.firstChildElement(QStringLiteral("tr")); !text.isNull();
                 text = text.nextSiblingElement(QStringLiteral("tr"))) {
                if (text.attribute(QStringLiteral("l")) == language)
                    return text.text();
            }
        }
    }
    // Callers must check for the empty result before they search with it: contains() with an empty
    // text is true, so a missing catalogue entry would pass as a match.
    return QString();
}

// The message texts of the table's rows, top down.
QStringList tableTexts(const LogTableWidget *table)
{
    QStringList texts;
    // Column 3 holds the message. The item is used without a check, so every row must have one
    // there.
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, 3)->text());
    return texts;
}

// The message texts of a log text, checking that every line is a whole log line.
QStringList logTextMessages(const QString &text)
{
    // The parts are date and time with milliseconds, eight lower case hexadecimal digits, the
    // type, and the text. Only the last two are captured, so a line ending in "[ERROR] second, an
    // error" becomes "ERROR second, an error". The changing parts are checked for their form only.
    static const QRegularExpression line(QStringLiteral(
        "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[[0-9a-f]{8}\\] \\[(INFO|WARNING|ERROR)\\] (.*)$"));
    // Faults come back as list entries instead of failing here, so the caller's QCOMPARE prints
    // them next to what it expected. An empty log text ends here too.
    if (!text.endsWith(QLatin1Char('\n')))
        return {QStringLiteral("no line feed at the end")};
    QStringList messages;
    // The final line feed is cut off first; otherwise split() would add an empty last part, which
    // would be reported as a bad line.
    for (const QString &part : text.chopped(1).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(part);
        messages.append(match.hasMatch() ? match.captured(1) + QLatin1Char(' ') + match.captured(2)
                                         : QStringLiteral("bad line: ") + part);
    }
    return messages;
}

// The lines of sampleLines() as logTextMessages() returns them, oldest first, which is the order
// of the copied and saved text and not that of the table at its start.
QStringList sampleMessages()
{
    return {"INFO first, an information", "ERROR second, an error", "WARNING third, a warning",
            "INFO fourth, information again"};
}

} // namespace

// Each test function gets a fresh logger and dock from init(), while the temporary folder is
// shared by all of them, so the tests use different file names in it. The same program also serves
// as the child of saveFails(), in which case it ends inside initTestCase() and no test function
// runs.
class TestLogDock : public QObject
{
    Q_OBJECT

    std::unique_ptr<BufferedLogger> _logger;
    // Declared after the logger, whose plain pointer it was given, so that it is also destroyed
    // before it.
    std::unique_ptr<LogDockWidget> _dock;
    QTemporaryDir _dir;

    // Saves through the dock into the path; with failed set, the failure is expected in a log
    // dialog. Returns whether the answers went as queued.
    static bool save(LogDockWidget *dock, const QString &path, bool failed)
    {
        // The answers must be queued before the action is triggered, because trigger() comes back
        // only when the modal dialogs it opened have been closed.
        ModalAnswerer answerer;
        answerer.answerExec("QFileDialog", 0x889749fd_msg, [path](QDialog *dialog) {
            static_cast<QFileDialog *>(dialog)->selectFile(path);
            return int(QDialog::Accepted);
        });
        // Queued second, as the failure can only show once the file dialog has been accepted.
        if (failed)
            answerer.answerExec("LogMessageDialog", openForWritingFailedId, QDialog::Accepted);
        dock->saveAction()->trigger();
        return answerer.isDone();
    }

    // Run as a child program without privileges: saves into the path and reports.
    static void saveInChild(const QString &path)
    {
        // The child never reaches the rest of initTestCase() or init(), so it loads its catalogues
        // and builds its logger and dock here.
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        BufferedLogger logger;
        LogDockWidget dock(&logger);
        logLines(logger, sampleLines());
        const bool done = save(&dock, path, true);
        // saveFails() searches the output for "ANSWERED 1 EXISTS 0": both dialogs came as queued
        // and no file was made. The wording must stay the same in both places.
        std::printf("ANSWERED %d EXISTS %d\n", done ? 1 : 0, QFile::exists(path) ? 1 : 0);
        // _Exit() does not flush the stdio buffers, so without this the line would be lost when
        // the output goes to a pipe.
        std::fflush(stdout);
        // Leaves at once, without destructors or exit handlers, so the test framework cannot go on
        // to the test functions in the child.
        std::_Exit(0);
    }

private slots:
    void initTestCase()
    {
        const QByteArray request = qgetenv(saveChildEnvironment);
        if (!request.isEmpty()) {
            // The child ends without unwinding: the folder its test object made goes first.
            _dir.remove();
            // Does not return; everything below is set up for the parent only.
            saveInChild(QString::fromUtf8(request));
        }
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        // The list is shared by the whole program, so the path is added only if it is not there
        // yet.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
        QVERIFY(_dir.isValid());
    }

    void init()
    {
        _logger = std::make_unique<BufferedLogger>();
        _dock = std::make_unique<LogDockWidget>(_logger.get());
        // Emptied after the dock is built, so that nothing logged up to then adds to the four
        // sample messages.
        _logger->reset();
        logLines(*_logger, sampleLines());
        // Fills the table now, so that the tests can compare its rows without waiting.
        _dock->logTableWidget()->refresh();
    }

    void cleanup()
    {
        // The dock goes first because it was built on a pointer to the logger.
        _dock.reset();
        _logger.reset();
    }

    void construction()
    {
        QCOMPARE(_dock->objectName(), QStringLiteral("LogDockWidget"));
        QCOMPARE(_dock->windowTitle(), QStringLiteral("Program log"));
        QCOMPARE(_dock->features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        const auto *toolBar = _dock->findChild<QToolBar *>();
        QVERIFY(toolBar);
        QStringList items;
        // The tool bar is turned into one text, with "-" for a separator and "*" after a checked
        // action, so a single comparison covers the order, the grouping and the starting states.
        for (const QAction *action : toolBar->actions()) {
            items.append(action->isSeparator() ? QStringLiteral("-")
                                               : action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
        }
        QCOMPARE(items.join(QLatin1Char(',')),
                 QStringLiteral("Show error messages*,Show warning messages*,Show information messages*,-,"
                                "Sort ascending,Sort descending*,-,Save,Copy,Clear,-,Set number of displayed rows"));
        // Every type shown, newest first, at most 250 rows.
        QCOMPARE(tableTexts(_dock->logTableWidget()),
                 (QStringList{"fourth, information again", "third, a warning", "second, an error",
                              "first, an information"}));
        QCOMPARE(_dock->logTableWidget()->rowLimit(), 250);
        _dock->resize(700, 250);
        TestSupport::saveScreenshot(_dock.get(), QStringLiteral("log-dock"));
    }

    void richTextMessage()
    {
        // A message written as rich text (the hints when the service cannot be reached) reads as
        // plain text in its row, its list items in the tool tip's lines.
        _logger->reset();
        const LogEvent event(UiString(0x83e8d6ee_msg).arg(QStringLiteral("https://example.org/")).toString(true),
                             MessageType::Error);
        _logger->log(&event);
        _dock->logTableWidget()->refresh();
        // The log was emptied before this one message, so it is in row 0.
        const QTableWidgetItem *item = _dock->logTableWidget()->item(0, 3);
        QVERIFY(item);
        // No "<" may be left, which shows that the markup is gone and not merely displayed.
        QVERIFY2(!item->text().contains(QLatin1Char('<')), qPrintable(item->text()));
        QVERIFY(item->text().startsWith(QStringLiteral("Failed to access the server.")));
        QVERIFY(item->text().contains(QStringLiteral("\u2022 Make sure your internet connection is working.")));
        const QStringList lines = item->toolTip().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.last(), QStringLiteral("\u2022 Click the \"Show details\" link below to see additional error "
                                              "details."));
        // Plain messages stay as they are.
        logLines(*_logger, {{MessageType::Error, "a < b, plain"}});
        _dock->logTableWidget()->refresh();
        // Newest first, so the plain message is now in row 0. Its "<" is not markup and must stay.
        QCOMPARE(_dock->logTableWidget()->item(0, 3)->text(), QStringLiteral("a < b, plain"));
    }

    void detailsLinkNamedAsShown_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "eng-US";
        QTest::newRow("German") << "ger-DE";
    }

    void detailsLinkNamedAsShown()
    {
        // The hint names the link by the text the log message shows on it.
        QFETCH(QString, language);
        const QString link = catalogueText(QStringLiteral(":/translations/guiutil.xml"), 0xd4f879da, language);
        const QString hint = catalogueText(QStringLiteral(":/translations/quavero-app.xml"), 0x83e8d6ee, language);
        // Needed before the search below, which would succeed with an empty link text.
        QVERIFY(!link.isEmpty() && !hint.isEmpty());
        // Only the first letter is raised: "show details" would become "Show details". The rest is
        // compared exactly as it is in the catalogue.
        const QString shown = link.left(1).toUpper() + link.mid(1);
        QVERIFY2(hint.contains(shown), qPrintable(hint));
    }

    // The results that send the user to the log for details (saves, the automatic tagger, copies,
    // moves and renames) call it by the name of this panel, in either language.
    void logNamedAsThePanel_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<quint32>("id");
        const QList<quint32> ids{0x26968e5e, 0x948515a3, 0xb3b759a0, 0xb5f50bfe, 0x1e7e96f6, 0x0cc6fcc5};
        // Two languages with six ids each make twelve rows, named like "eng-US, 0x26968e5e", so a
        // failure tells which translation to look at.
        for (const char *language : {"eng-US", "ger-DE"}) {
            for (const quint32 id : ids)
                QTest::addRow("%s, 0x%08x", language, id) << QString::fromLatin1(language) << id;
        }
    }

    void logNamedAsThePanel()
    {
        QFETCH(QString, language);
        QFETCH(quint32, id);
        const QString app = QStringLiteral(":/translations/quavero-app.xml");
        const QString panel = catalogueText(app, 0x8c88e8d5, language);
        const QString text = catalogueText(app, id, language);
        QVERIFY(!panel.isEmpty() && !text.isEmpty());
        // Case is ignored because the name may stand in the middle of a sentence.
        QVERIFY2(text.contains(panel, Qt::CaseInsensitive), qPrintable(text));
        // Ties the id used above to the title the dock really shows. The dock's title is English
        // in this test, so only that language can be compared.
        if (language == QLatin1String("eng-US"))
            QCOMPARE(UiString(0x8c88e8d5_msg).toString(true), _dock->windowTitle());
    }

    // Filters and order change the table; the copied text is every message, oldest first.
    void copyWhateverTheTableShows_data()
    {
        QTest::addColumn<QStringList>("unchecked"); // filter actions by text
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("errors hidden") << QStringList{"Show error messages"} << false
                                       << QStringList{"fourth, information again", "third, a warning",
                                                      "first, an information"};
        QTest::newRow("ascending") << QStringList() << true
                                   << QStringList{"first, an information", "second, an error", "third, a warning",
                                                  "fourth, information again"};
        QTest::newRow("only errors, ascending")
            << QStringList{"Show warning messages", "Show information messages"} << true
            << QStringList{"second, an error"};
    }

    void copyWhateverTheTableShows()
    {
        QFETCH(QStringList, unchecked);
        QFETCH(bool, ascending);
        QFETCH(QStringList, rows);
        // All three filters start checked, so one trigger hides a type. Those not listed are left
        // alone.
        for (QAction *action : {_dock->showErrorsAction(), _dock->showWarningsAction(), _dock->showInformationAction()}) {
            if (unchecked.contains(action->text()))
                action->trigger();
        }
        if (ascending) {
            _dock->sortAscendingAction()->trigger();
            // The two sort actions exclude each other: descending is checked at the start and must
            // give way.
            QVERIFY(!_dock->sortDescendingAction()->isChecked());
        }
        QCOMPARE(tableTexts(_dock->logTableWidget()), rows);
        _dock->copyAction()->trigger();
        // Always compared with all four messages in logged order, even where the table shows a
        // single row.
        QCOMPARE(logTextMessages(QApplication::clipboard()->text()), sampleMessages());
        QCOMPARE(_dock->logText(), QApplication::clipboard()->text());
    }

    void rowLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("rows"); // of 1004 messages
        QTest::newRow("no limit") << 0 << true << 1004;
        QTest::newRow("the largest") << 1000 << true << 1000;
        QTest::newRow("one") << 1 << true << 1;
        QTest::newRow("canceled") << 5 << false << 250;
    }

    void rowLimit()
    {
        QFETCH(int, limit);
        QFETCH(bool, accepted);
        QFETCH(int, rows);
        QList<LogLine> many;
        // With the four sample messages this makes 1004, just above the largest limit of 1000, so
        // that limit still cuts off four rows and can be told from no limit.
        for (int i = 0; i < 1000; ++i)
            many.append({MessageType::Warning, "many"});
        logLines(*_logger, many);
        _dock->logTableWidget()->refresh();
        QCOMPARE(_dock->logTableWidget()->rowCount(), 250);
        {
            ModalAnswerer answerer;
            answerer.answerExec("QInputDialog", 0x3beb5af0_msg, [limit, accepted](QDialog *dialog) {
                auto *input = static_cast<QInputDialog *>(dialog);
                // The dialog offers 0 to 1000, starting at the current limit.
                if (input->intMinimum() != 0 || input->intMaximum() != 1000 || input->intValue() != 250
                    || input->windowTitle() != QLatin1String("Set number of displayed rows")
                    || input->labelText() != QLatin1String("Number of displayed rows:"))
                    return int(QDialog::Rejected);
                // Set in the canceled case as well, to show that the 5 is dropped and the limit
                // stays at 250.
                input->setIntValue(limit);
                return int(accepted ? QDialog::Accepted : QDialog::Rejected);
            });
            _dock->rowCountLimitAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        // A dialog that differs from the expected one is rejected above, which leaves 250 and
        // fails here in the rows that are to be accepted.
        QCOMPARE(_dock->logTableWidget()->rowLimit(), accepted ? limit : 250);
        QCOMPARE(_dock->logTableWidget()->rowCount(), rows);
    }

    // No keeps every message; Yes empties the log and the table at once, and later messages come.
    void clear()
    {
        {
            // Each question has its own answerer in its own block, so the No and the Yes cannot be
            // mixed up.
            ModalAnswerer answerer;
            answerer.answerQuestion(0x428a211a_msg, QMessageBox::No);
            _dock->clearAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(_logger->events().size(), 4);
        QCOMPARE(_dock->logTableWidget()->rowCount(), 4);
        {
            ModalAnswerer answerer;
            answerer.answerQuestion(0x428a211a_msg, QMessageBox::Yes);
            _dock->clearAction()->trigger();
            QVERIFY(answerer.isDone());
            QCOMPARE(answerer.calls().first().text, QStringLiteral("Do you really want to clear the current program log?"));
        }
        QVERIFY(_logger->events().isEmpty());
        // Compared without refresh() or waiting: the table must be empty as soon as the action
        // returns.
        QCOMPARE(_dock->logTableWidget()->rowCount(), 0);
        QVERIFY(_dock->logText().isEmpty());
        logLines(*_logger, {{MessageType::Error, "after clearing"}});
        // The test does not call refresh() here, so the table has to pick up the new message by
        // itself; QTRY_COMPARE gives it time for that.
        QTRY_COMPARE(tableTexts(_dock->logTableWidget()), QStringList{"after clearing"});
    }

    // The file gets exactly the chosen name, in UTF-8 with its byte order mark, and holds every
    // message oldest first whatever the table shows; a canceled dialog writes nothing.
    void save()
    {
        // Hides two of the four messages, so a save that followed the table would be noticed.
        _dock->showInformationAction()->trigger();
        // Has no extension on purpose: the check below makes sure that ".txt" is not appended.
        const QString path = _dir.filePath(QStringLiteral("program log"));
        QVERIFY(save(_dock.get(), path, false));
        QVERIFY(!QFile::exists(path + QStringLiteral(".txt")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xef\xbb\xbf"));
        // The mark takes three bytes; the text starts after it.
        QCOMPARE(logTextMessages(QString::fromUtf8(bytes.mid(3))), sampleMessages());

        ModalAnswerer answerer;
        // The only answer queued, so a canceled save must bring no failure dialog after it.
        answerer.answerExec("QFileDialog", 0x889749fd_msg, QDialog::Rejected);
        _dock->saveAction()->trigger();
        QVERIFY(answerer.isDone());
    }

    // A file that cannot be written: the failure is shown in a log dialog and nothing is written.
    void saveFails_data()
    {
        QTest::addColumn<bool>("withoutPrivileges");
        QTest::newRow("a file where the folder should be") << false;
        QTest::newRow("a folder the user may not write") << true;
    }

    void saveFails()
    {
        QFETCH(bool, withoutPrivileges);
        if (!withoutPrivileges) {
            // A path below a plain file cannot be opened by any user, not even root, so this case
            // runs in the present process.
            QFile blocker(_dir.filePath(QStringLiteral("plain file")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            const QString path = blocker.fileName() + QStringLiteral("/log.txt");
            QVERIFY(save(_dock.get(), path, true));
            QVERIFY(!QFile::exists(path));
            return;
        }
        // Root may write in spite of folder permissions, so the second case needs another user.
        // Any other user can simply lock the folder against itself and does without setpriv.
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing: no user to drop to");
        const QString folder = _dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        // Readable and searchable by everyone, writable by nobody but its owner.
        QFile::setPermissions(_dir.path(), QFile::Permissions(0x7755));
        // The hexadecimal digits stand for owner, user, group and others: 7 is read, write and
        // execute, 5 is read and execute. The temporary folder above needs this too, because it is
        // created for its owner alone and the child's user could not enter it.
        QFile::setPermissions(folder, QFile::Permissions(0x7755));
        // The program is copied here because the folder it was built in may be closed to the
        // child's user.
        const QString child = _dir.filePath(QStringLiteral("child-program"));
        if (!QFile::exists(child))
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), child));
        QFile::setPermissions(child, QFile::Permissions(0x7755));
        const QString path = folder + QStringLiteral("/log.txt");

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(saveChildEnvironment), path);
        environment.insert(QStringLiteral("HOME"), _dir.path());
        // The child needs no display this way.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // Puts error output into the same text, where the check for a refused change of user looks
        // for it.
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0) {
            // Changing user and group and dropping the extra groups leaves the child only the
            // rights of others, which do not include writing to the folder.
            process.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                       QStringLiteral("--clear-groups"), child});
        } else {
            // Here the child runs as the folder's owner, so the owner's own right to write has to
            // be taken away.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            process.start(child, QStringList());
        }
        QVERIFY(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAll());
        // Some environments forbid even root to change the user. The child then never ran its
        // save, so the case is skipped and not failed.
        if (process.exitCode() != 0 && output.contains(QLatin1String("Operation not permitted")))
            QSKIP("dropping privileges is not permitted here");
        QVERIFY2(output.contains(QLatin1String("ANSWERED 1 EXISTS 0")), qPrintable(output));
        QVERIFY(!QFile::exists(path));
    }
};

} // namespace LogDockTests

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it.
QUAVERO_TEST_MAIN(LogDockTests::TestLogDock)
#include "tst_logdock.moc"
