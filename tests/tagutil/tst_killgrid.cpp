// Saves of real MP3 and FLAC files killed at every write and flush of their run in place, each kill
// followed by one change to the file or its folder that is no save (its mode, its access time, its
// links, an extended attribute, a rename of the file or of its folder with another folder made at
// the old name) or by a read through another name (the second hard link, a symbolic link): after
// the next read, by the name that reaches the file then, every file is the old one or the new one.
// The kill-check tool makes the saves, kills them and reads as the saving program does.
#include "support/TestMain.h"

#include "support/KillCheckFiles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace KillGridTests {

using namespace TestSupport;

namespace {

// The kills that the tool's report counts for the file name.
int killsOf(const QByteArray &output, const QByteArray &fileName)
{
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith(fileName + ": kills "))
            return line.mid(fileName.size() + 8).split(',').value(0).toInt();
    return -1;
}

// Runs the kill-check tool's grid with the arguments, its journals in a state folder of the test's
// own: what it printed, and its exit code (-1 where it crashed or did not end).
QByteArray runGrid(const QStringList &arguments, int *exitCode)
{
    *exitCode = -1;
    QTemporaryDir home;
    if (!home.isValid())
        return "no temporary folder";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    QProcess grid;
    grid.setProcessEnvironment(environment);
    grid.setProcessChannelMode(QProcess::MergedChannels);
    grid.start(savekillTool(), QStringList{QStringLiteral("grid")} + arguments);
    const bool finished = grid.waitForFinished(600000);
    if (finished && grid.exitStatus() == QProcess::NormalExit)
        *exitCode = grid.exitCode();
    return grid.readAll();
}

} // namespace

class TestKillGrid : public QObject
{
    Q_OBJECT

private slots:
    // One row per change and kind of save: a title that fits (in place, two ranges in an MP3 with
    // its ID3v1 record; a FLAC title is one write that needs no journal) and a growing save of a
    // file with two hard links (in place, its audio moved). The tool kills the save at each event
    // of its run in turn.
    void everyKillThenAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("title");
        const QStringList changes{QStringLiteral("none"),        QStringLiteral("chmod"),
                                  QStringLiteral("touch-atime"), QStringLiteral("new-link"),
                                  QStringLiteral("remove-link"), QStringLiteral("xattr"),
                                  QStringLiteral("rename-file"), QStringLiteral("rename-folder"),
                                  QStringLiteral("other-link"),  QStringLiteral("symlink")};
        for (const QString &change : changes) {
            QTest::newRow(qPrintable(QStringLiteral("title, ") + change)) << change << true;
            QTest::newRow(qPrintable(QStringLiteral("growing, hard-linked, ") + change)) << change << false;
        }
    }

    void everyKillThenAChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, title);
        QVERIFY(QFile::exists(savekillTool()));
        const QString mp3 = killCheckFiles(QStringLiteral("0.3")).value(QStringLiteral("mp3"));
        const QString flac = killCheckFiles(QStringLiteral("0.3")).value(QStringLiteral("flac"));
        QVERIFY(!mp3.isEmpty() && !flac.isEmpty());
        QStringList arguments{QStringLiteral("--change"), change, QStringLiteral("--links"), QStringLiteral("2")};
        if (title)
            arguments << QStringLiteral("--small");
        int exitCode = -1;
        const QByteArray output = runGrid(arguments << mp3 << flac, &exitCode);
        if (exitCode == 77)
            QSKIP(output.constData());
        QVERIFY2(exitCode == 0, output.constData());
        QVERIFY(output.contains("PASS"));
        // Every save in place was killed somewhere: the two ranges of the MP3 title, each step of
        // the growing saves.
        QVERIFY2(killsOf(output, "big.mp3") >= (title ? 2 : 8), output.constData());
        if (!title)
            QVERIFY2(killsOf(output, "big.flac") >= 8, output.constData());
    }

    // Two fields of an MP3 changed together, each by a few letters: two runs of new bytes in one
    // granule of the ID3v2 tag and more in the ID3v1 record. Killed at each event of the run in
    // place (between the writes, in the middle of each), every file is the old one or the new one
    // after the next read.
    void pairsOfFieldsKilledEverywhere_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::newRow("title and album") << QStringLiteral("title,album");
        QTest::newRow("title and artist") << QStringLiteral("title,artist");
        QTest::newRow("album and artist") << QStringLiteral("album,artist");
    }

    void pairsOfFieldsKilledEverywhere()
    {
        QFETCH(QString, fields);
        QVERIFY(QFile::exists(savekillTool()));
        const QString mp3 = killCheckFiles(QStringLiteral("0.3")).value(QStringLiteral("mp3"));
        QVERIFY(!mp3.isEmpty());
        int exitCode = -1;
        const QByteArray output = runGrid(
            {QStringLiteral("--change"), QStringLiteral("none"), QStringLiteral("--fields"), fields, mp3}, &exitCode);
        QVERIFY2(exitCode == 0, output.constData());
        QVERIFY(output.contains("PASS"));
        // Killed at the start, in and after each write of the three runs at least.
        QVERIFY2(killsOf(output, "big.mp3") >= 7, output.constData());
    }
};

} // namespace KillGridTests

QUAVERO_TEST_GUILESS_MAIN(KillGridTests::TestKillGrid)
#include "tst_killgrid.moc"
