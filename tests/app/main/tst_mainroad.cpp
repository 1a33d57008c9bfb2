// The main road through the real program under Xvfb, driven with xdotool as a user would: start
// on a fresh profile and close the start-up wizard (Escape, then Yes), add three files (MP3, FLAC,
// Ogg Vorbis) through the file dialog, type a new title into a cell, save, quit; mutagen reads the
// new title, the audio is unchanged, the log has the start and stop lines. The second start shows
// no wizard and restores the window's geometry.
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace MainRoadTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// The driver's shell functions: the program's output is polled for message ids, each step that
// waits gives up after a minute, and screenshots go to the artifacts folder.
const char *const driverFunctions = R"SH(
set -u
fail() { echo "FAILED: $*" >> "$STEPS"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 3; }
wait_log() {
  for _ in $(seq 600); do
    grep -q "\[$1\]" "$OUT" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Waits until that many windows of the program are visible.
wait_windows() {
  for _ in $(seq 600); do
    [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits until at most that many windows of the program are visible.
wait_windows_down() {
  for _ in $(seq 600); do
    [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -le "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
shot() { [ -n "$ARTIFACTS" ] && import -window root "$ARTIFACTS/mainroad-$1.png" 2>/dev/null; true; }
step() { echo "$1" >> "$STEPS"; }
# The first start's wizard over the window, which has the focus: Escape asks whether to close it,
# Return says Yes, and the first start is saved as done.
close_wizard() {
  wait_windows 2 || fail "no start-up wizard"
  sleep 0.5
  shot wizard
  xdotool key Escape
  wait_windows 3 || fail "no question on closing the wizard"
  sleep 0.5
  shot wizard-question
  xdotool key Return
  wait_windows_down 1 || fail "the wizard stays open"
  grep -q "<firstStart>false</firstStart>" "$SETTINGS" || fail "the first start is not saved as done"
  step "wizard closed"
}
unset QT_QPA_PLATFORM
"$PROGRAM" --stdout-logging > "$OUT" 2>&1 &
pid=$!
wait_log a2e82d24 || fail "no start"
if [ -n "${WIZARD:-}" ]; then close_wizard; fi
win=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
xdotool windowfocus --sync "$win"
sleep 0.5
step started
)SH";

// Adds the files through the file dialog, edits the first title in place, saves and quits. Without a window manager the focus does not come back by itself after a dialog.
const char *const firstRun = R"SH(
shot started
xdotool key ctrl+o
wait_windows 2 || fail "no file dialog"
sleep 0.5
xdotool type --delay 30 "$FOLDER/"
xdotool key Return
sleep 0.5
xdotool type --delay 30 '"a.mp3" "b.flac" "c.ogg"'
xdotool key Return
wait_log 163d0d79 || fail "files not added"
step added
sleep 0.5
shot added
xdotool windowfocus --sync "$win"
sleep 0.3
xdotool key ctrl+Home Right
sleep 0.3
xdotool type --delay 30 "Main road title"
xdotool key Return
sleep 0.5
shot edited
step edited
xdotool windowfocus --sync "$win"
xdotool key ctrl+s
wait_log d7fb2223 || fail "not saved"
step saved
wait_windows 2 || fail "no success message"
sleep 0.3
shot saved
xdotool key Escape
sleep 0.3
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
wait "$pid"
echo "exit $?" >> "$STEPS"
)SH";

// Sees that no wizard came, reads the window's size and quits.
const char *const secondRun = R"SH(
sleep 1
[ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -eq 1 ] || fail "a second window"
step "one window"
xdotool getwindowgeometry --shell "$win" | grep -E '^(WIDTH|HEIGHT)=' >> "$STEPS"
xdotool key ctrl+q
wait "$pid"
echo "exit $?" >> "$STEPS"
)SH";

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

QStringList titlesOf(const QJsonObject &seen)
{
    QStringList titles;
    for (const QJsonValue &value :
         seen.value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject().value(QStringLiteral("TIT2")).toArray())
        titles.append(value.toString());
    return titles;
}

} // namespace

class TestMainRoad : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    QString _home;
    QString _folder;

    // Runs the driver script under Xvfb; returns its step lines.
    QStringList drive(const QString &name, const char *steps, bool wizard = false)
    {
        const QString script = _dir.filePath(name + QStringLiteral(".sh"));
        const QString stepsFile = _dir.filePath(name + QStringLiteral(".steps"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return {QStringLiteral("cannot write the driver")};
        file.write(driverFunctions);
        file.write(steps);
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), _home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), _home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _home + QStringLiteral("/run"));
        environment.insert(QStringLiteral("PROGRAM"), QStringLiteral(QUAVERO_BINARY_DIR "/src/app/quavero"));
        environment.insert(QStringLiteral("OUT"), _dir.filePath(name + QStringLiteral(".out")));
        environment.insert(QStringLiteral("STEPS"), stepsFile);
        environment.insert(QStringLiteral("FOLDER"), _folder);
        environment.insert(QStringLiteral("ARTIFACTS"), qEnvironmentVariable("QUAVERO_TEST_ARTIFACTS"));
        environment.insert(QStringLiteral("SETTINGS"), settingsFile());
        if (wizard)
            environment.insert(QStringLiteral("WIZARD"), QStringLiteral("1"));
        QProcess xvfb;
        xvfb.setProcessEnvironment(environment);
        xvfb.setProcessChannelMode(QProcess::MergedChannels);
        xvfb.start(tool(QStringLiteral("xvfb-run")),
                   {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1920x1080x24"),
                    QStringLiteral("bash"), script});
        if (!xvfb.waitForFinished(600000)) {
            xvfb.kill();
            xvfb.waitForFinished();
        }
        QFile stepsRead(stepsFile);
        QStringList lines;
        if (stepsRead.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(stepsRead.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty() || !lines.last().startsWith(QLatin1String("exit")))
            qWarning("%s: %s", qPrintable(name), xvfb.readAll().constData());
        return lines;
    }

    QString settingsFile() const
    {
        return _home + QStringLiteral("/.local/share/Quavero/config/settings.xml");
    }

    QString programOutput(const QString &name) const
    {
        QFile file(_dir.filePath(name + QStringLiteral(".out")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        for (const QString &name : {QStringLiteral("xvfb-run"), QStringLiteral("xdotool"), QStringLiteral("bash")}) {
            if (tool(name).isEmpty())
                QSKIP(qPrintable(name + QStringLiteral(" is missing: scripts/setup installs it")));
        }
        QVERIFY(_dir.isValid());
        _home = _dir.filePath(QStringLiteral("home"));
        _folder = _dir.filePath(QStringLiteral("music"));
        QVERIFY(QDir().mkpath(_home + QStringLiteral("/run")));
        QFile::setPermissions(_home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir().mkpath(_folder));
        // A first start ("firstStart" not preset), so the wizard and no version check; no hints.
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
        QFile settings(settingsFile());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings version=\"3.4.8\">"
                       "<internetAccess>false</internetAccess>"
                       "<showHints><showAutoTaggerHint>false</showAutoTaggerHint>"
                       "<showAddToLibraryHint>false</showAddToLibraryHint></showHints></settings>\n");
        settings.close();
        const QList<QPair<QString, QString>> files = {{"mpeg/id3v24.mp3", "a.mp3"},
                                                      {"flac/tagged.flac", "b.flac"},
                                                      {"ogg/vorbis.ogg", "c.ogg"}};
        for (const auto &file : files) {
            const QString copy = Fixtures::copy(file.first, _folder);
            QVERIFY2(!copy.isEmpty(), qPrintable(Fixtures::lastError()));
            QVERIFY(QFile::rename(copy, _folder + QLatin1Char('/') + file.second));
        }
    }

    void addEditSave()
    {
        const QString mp3 = _folder + QStringLiteral("/a.mp3");
        const QString audioBefore = Oracle::audioMd5(mp3);
        QVERIFY2(!audioBefore.isEmpty(), qPrintable(Oracle::lastError()));
        QVERIFY(!titlesOf(Oracle::mutagen(mp3)).contains(QStringLiteral("Main road title")));

        const QStringList steps = drive(QStringLiteral("first"), firstRun, true);
        const QString output = programOutput(QStringLiteral("first"));
        QVERIFY2(steps.contains(QStringLiteral("wizard closed")), qPrintable(steps.join('|') + '\n' + output));
        QVERIFY2(steps.contains(QStringLiteral("added")), qPrintable(steps.join('|') + '\n' + output));
        QVERIFY2(steps.contains(QStringLiteral("saved")), qPrintable(steps.join('|') + '\n' + output));
        // The program's output says why it did not exit with 0 (under the sanitizers: their report).
        QVERIFY2(steps.last() == QLatin1String("exit 0"), qPrintable(steps.join('|') + '\n' + output));

        // What an independent reader sees, and the audio as it was.
        const QJsonObject seen = Oracle::mutagen(mp3);
        QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
        QCOMPARE(titlesOf(seen), QStringList{QStringLiteral("Main road title")});
        QCOMPARE(Oracle::audioMd5(mp3), audioBefore);

        // One log file with the start and the stop.
        const QString logFolder = _home + QStringLiteral("/.local/share/Quavero/log");
        const QStringList logs = QDir(logFolder).entryList({QStringLiteral("*.txt")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(logFolder + QLatin1Char('/') + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        QVERIFY(lines.contains("[a2e82d24] [INFO] Successfully started Quavero version 3.4.8."));
        QVERIFY(lines.contains("[163d0d79] [INFO] Successfully added 3 files."));
        QVERIFY(lines.contains("[d7fb2223] [INFO] Successfully saved 1 file."));
        QVERIFY(lines.contains("[2fe52668] [INFO] Successfully stopped Quavero version 3.4.8."));
        QVERIFY(!lines.contains("[ERROR]"));
    }

    void geometryRestored()
    {
        // The first start took three quarters of the screen (without a window manager nothing
        // maximises it); the second restores that geometry instead of Qt's default size.
        const QStringList steps = drive(QStringLiteral("second"), secondRun);
        QVERIFY2(steps.contains(QStringLiteral("one window")), qPrintable(steps.join('|')));
        QVERIFY2(steps.contains(QStringLiteral("WIDTH=1440")), qPrintable(steps.join('|')));
        QVERIFY2(steps.contains(QStringLiteral("HEIGHT=810")), qPrintable(steps.join('|')));
        QVERIFY2(steps.last() == QLatin1String("exit 0"),
                 qPrintable(steps.join('|') + '\n' + programOutput(QStringLiteral("second"))));
    }
};

} // namespace MainRoadTests

QUAVERO_TEST_GUILESS_MAIN(MainRoadTests::TestMainRoad)
#include "tst_mainroad.moc"
