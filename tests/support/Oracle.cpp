/*
 * Runs outside programs over a media file and turns what they print into JSON objects, tag lists
 * or MD5 texts. Most readers go through runChecked(), which starts the program by run() and
 * records or clears the thread's last error, and then parseObject(), which sets that error again
 * when the output holds no object. The mutagen reader differs: on the application's thread it asks
 * one long-lived Python process line by line, and elsewhere it starts a process for each call. An
 * empty result is explained by lastError(), which has to be read on the same thread and before the
 * next call replaces it.
 */
#include "support/Oracle.h"

#include "support/ExternalTool.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

namespace {

// One text per thread, so that readers running in parallel do not overwrite each other's error.
thread_local QString lastOracleError;

const QString mutagenScript = QStringLiteral(QUAVERO_SOURCE_DIR "/tests/support/mutagen-dump.py");

// The environment of every oracle: no Python variables of a user interpreter leak in.
QProcessEnvironment oracleEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PYTHONPATH", "PYTHONHOME", "PYTHONSTARTUP", "VIRTUAL_ENV"})
        environment.remove(QString::fromLatin1(name));
    // LC_ALL overrides the other locale variables, so output does not vary with the user's
    // language and fits the fromUtf8() calls that decode it.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    return environment;
}

// One mutagen reader per test process, started at the first question and asked file after file:
// starting Python and importing mutagen cost far more than reading a small file. Only the main
// thread asks it; the reader ends with the application.
class MutagenServer
{
public:
    // Returns null off the application's thread or without an application, because a QProcess must
    // be used on the thread it was made on; the caller then falls back to a process of its own.
    static MutagenServer *forThisThread()
    {
        if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
            return nullptr;
        static MutagenServer *server = [] {
            auto *made = new MutagenServer;
            // The post routine runs while the application is being destroyed, so the QProcess ends
            // before it. The pointer is not reset: afterwards the instance() check above is what
            // keeps it from being handed out.
            qAddPostRoutine([] { delete server; });
            return made;
        }();
        return server;
    }

    // The one answer line, or an empty array with lastOracleError saying why.
    QByteArray ask(const QString &path, const QString &payloadPath)
    {
        // Covers the first question as well as a reader that has ended since the last one; start()
        // has already set the error when it fails.
        if (_process.state() != QProcess::Running && !start())
            return QByteArray();
        const QJsonObject request{{QStringLiteral("path"), path}, {QStringLiteral("payload"), payloadPath}};
        // Compact JSON escapes line breaks inside strings, so even a path containing one stays a
        // single request line.
        _process.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        QByteArray line;
        while (!line.endsWith('\n')) {
            // Looks at the buffer before waiting, since a whole line may already be there and no
            // further signal would come. A wait can also end with only part of a line, hence the
            // loop. The five minutes apply to each wait, not to the whole answer.
            if (!_process.canReadLine() && !_process.waitForReadyRead(5 * 60 * 1000)) {
                lastOracleError = QStringLiteral("the mutagen reader gave no answer for %1: %2\n%3")
                                      .arg(path, _process.errorString(), QString::fromUtf8(_process.readAllStandardError()));
                // A reader that is merely late must not survive: its answer would be taken for
                // that of the next file. Once it is stopped, the state check makes the next
                // question start a new one.
                _process.kill();
                _process.waitForFinished();
                return QByteArray();
            }
            if (_process.canReadLine())
                line = _process.readLine();
        }
        return line;
    }

private:
    MutagenServer() = default;
    ~MutagenServer()
    {
        // Closing its input tells the reader that no more requests come; it gets ten seconds to
        // end by itself before it is killed.
        _process.closeWriteChannel();
        if (!_process.waitForFinished(10000))
            _process.kill();
    }

    bool start()
    {
        _process.setProcessEnvironment(oracleEnvironment());
        // With -I Python ignores its environment variables and the user's site folder, so the
        // modules come from the system interpreter alone.
        _process.start(TestSupport::systemPython(), {QStringLiteral("-I"), mutagenScript, QStringLiteral("--serve")});
        if (_process.waitForStarted(10000))
            return true;
        lastOracleError = QStringLiteral("the mutagen reader could not be started: %1").arg(_process.errorString());
        return false;
    }

    QProcess _process;
};

// The error output goes in whole, but only the first 2000 bytes of the standard output, as a dump
// can be long.
QString describe(const QString &program, const QStringList &arguments,
                 const TestSupport::Oracle::Result &result)
{
    return QStringLiteral("%1 %2 -> %3\n%4%5")
        .arg(program, arguments.join(QLatin1Char(' ')))
        .arg(result.started ? QString::number(result.exitCode) : QStringLiteral("not started"))
        .arg(QString::fromUtf8(result.err), QString::fromUtf8(result.out.left(2000)));
}

// Success clears the error of an earlier call, so this has to come before parseObject(), whose own
// message would otherwise be lost.
TestSupport::Oracle::Result runChecked(const QString &program, const QStringList &arguments)
{
    const TestSupport::Oracle::Result result = TestSupport::Oracle::run(program, arguments);
    lastOracleError = result.ok() ? QString() : describe(program, arguments, result);
    return result;
}

// Takes an object as it is, or the first element of an array: [{"a":1}] gives {"a":1}. An empty
// object counts as a failure too, since callers recognise failure by emptiness.
QJsonObject parseObject(const QByteArray &json, const QString &program)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QJsonObject object;
    if (document.isObject())
        object = document.object();
    else if (document.isArray() && !document.array().isEmpty())
        object = document.array().first().toObject();
    if (object.isEmpty())
        lastOracleError = QStringLiteral("%1 gave no JSON object (%2): %3")
                              .arg(program, error.errorString(), QString::fromUtf8(json.left(2000)));
    return object;
}

} // namespace

// Leaves lastOracleError alone, so a caller can try a command whose failure is not worth
// reporting. A program that does not start keeps the exit code -1 and has the reason in err.
TestSupport::Oracle::Result TestSupport::Oracle::run(const QString &program,
                                                     const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(oracleEnvironment());
    process.start(program, arguments);
    Result result;
    result.started = process.waitForStarted(10000);
    if (!result.started) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    // A program that reads its standard input sees the end at once instead of waiting for text.
    process.closeWriteChannel();
    process.waitForFinished(5 * 60 * 1000);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // A crashed program has no meaningful exit code; -1 makes ok() false for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QJsonObject TestSupport::Oracle::mutagen(const QString &path)
{
    return mutagen(path, QString());
}

QJsonObject TestSupport::Oracle::mutagen(const QString &path, const QString &payloadPath)
{
    if (MutagenServer *server = MutagenServer::forThisThread()) {
        // Absolute paths: the reader keeps the folder the test process had when it started it.
        const QByteArray answer = server->ask(QFileInfo(path).absoluteFilePath(),
                                              payloadPath.isEmpty() ? QString() : QFileInfo(payloadPath).absoluteFilePath());
        // ask() has set the error by now, so it must not be cleared on this path.
        if (answer.isEmpty())
            return QJsonObject();
        // This path does not pass through runChecked(), so the old error is cleared here, before
        // parseObject() may set a new one.
        lastOracleError.clear();
        const QJsonObject object = parseObject(answer, QStringLiteral("mutagen"));
        // The reader reports an unreadable file inside its answer and goes on serving, so the
        // failure shows as this key and not as an exit code.
        if (!object.contains(QLatin1String("__error__")))
            return object;
        lastOracleError =
            QStringLiteral("mutagen could not read %1:\n%2").arg(path, object[QLatin1String("__error__")].toString());
        return QJsonObject();
    }
    QStringList arguments{QStringLiteral("-I"), mutagenScript, path};
    if (!payloadPath.isEmpty())
        arguments << QStringLiteral("--payload") << payloadPath;
    const Result result = runChecked(TestSupport::systemPython(), arguments);
    return result.ok() ? parseObject(result.out, QStringLiteral("mutagen")) : QJsonObject();
}

// Looks at the disk on each call; nothing is remembered.
bool TestSupport::Oracle::hasTaglib()
{
    return QFileInfo(taglibDump()).isExecutable();
}

QString TestSupport::Oracle::taglibDump()
{
    return QStringLiteral(QUAVERO_BINARY_DIR "/tools/taglibdump/quavero-taglib-dump");
}

QJsonObject TestSupport::Oracle::taglibId3(const QString &path)
{
    // Checked first so that a missing tool gets a message of its own instead of a general failure
    // to start.
    if (!hasTaglib()) {
        lastOracleError = QStringLiteral("%1 was not built (libtag1-dev is missing)").arg(taglibDump());
        return QJsonObject();
    }
    const Result result = runChecked(taglibDump(), {QStringLiteral("id3"), path});
    return result.ok() ? parseObject(result.out, QStringLiteral("TagLib")) : QJsonObject();
}

QJsonObject TestSupport::Oracle::taglibAsf(const QString &path)
{
    if (!hasTaglib()) {
        lastOracleError = QStringLiteral("%1 was not built (libtag1-dev is missing)").arg(taglibDump());
        return QJsonObject();
    }
    const Result result = runChecked(taglibDump(), {QStringLiteral("asf"), path});
    return result.ok() ? parseObject(result.out, QStringLiteral("TagLib")) : QJsonObject();
}

QJsonObject TestSupport::Oracle::taglibMp4(const QString &path)
{
    if (!hasTaglib()) {
        lastOracleError = QStringLiteral("%1 was not built (libtag1-dev is missing)").arg(taglibDump());
        return QJsonObject();
    }
    const Result result = runChecked(taglibDump(), {QStringLiteral("mp4"), path});
    return result.ok() ? parseObject(result.out, QStringLiteral("TagLib")) : QJsonObject();
}

QJsonObject TestSupport::Oracle::ffprobe(const QString &path)
{
    const Result result = runChecked(QStringLiteral("ffprobe"),
                                     {QStringLiteral("-v"), QStringLiteral("error"),
                                      QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                                      QStringLiteral("-of"), QStringLiteral("json"), path});
    return result.ok() ? parseObject(result.out, QStringLiteral("ffprobe")) : QJsonObject();
}

// An empty list can also mean that there are no fields; lastError() is then empty, because the run
// succeeded.
QStringList TestSupport::Oracle::metaflacTags(const QString &path)
{
    const Result result = runChecked(QStringLiteral("metaflac"),
                                     {QStringLiteral("--export-tags-to=-"), path});
    if (!result.ok())
        return QStringList();
    QStringList tags = QString::fromUtf8(result.out).split(QLatin1Char('\n'));
    // The final line break leaves an empty last element after the split; empty lines further up
    // stay.
    while (!tags.isEmpty() && tags.last().isEmpty())
        tags.removeLast();
    return tags;
}

QJsonObject TestSupport::Oracle::exiftool(const QString &path)
{
    const Result result = runChecked(QStringLiteral("exiftool"),
                                     {QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-a"),
                                      QStringLiteral("-n"), path});
    return result.ok() ? parseObject(result.out, QStringLiteral("exiftool")) : QJsonObject();
}

// Maps only the first audio stream, so an embedded cover, which ffmpeg treats as video, does not
// enter the sum. The "MD5=" prefix stays in the result.
QString TestSupport::Oracle::audioMd5(const QString &path)
{
    const Result result = runChecked(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
         path, QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-f"), QStringLiteral("md5"),
         QStringLiteral("-")});
    const QString md5 = QString::fromUtf8(result.out).trimmed();
    if (result.ok() && !md5.startsWith(QLatin1String("MD5="))) {
        lastOracleError = QStringLiteral("ffmpeg gave no MD5 for %1: %2").arg(path, md5);
        return QString();
    }
    return result.ok() ? md5 : QString();
}

QStringList TestSupport::Oracle::audioMd5s(const QStringList &paths)
{
    // Starting ffmpeg costs far more than decoding a small file: one run decodes many, each input
    // into an MD5 file of its own. A file ffmpeg cannot open fails its whole run, which is then
    // halved until each part runs or holds one file.
    constexpr int filesPerRun = 64;
    // Splits off full groups first: 150 paths become runs of 64, 64 and 22, joined in the list's
    // order.
    if (paths.size() > filesPerRun)
        return audioMd5s(paths.mid(0, filesPerRun)) + audioMd5s(paths.mid(filesPerRun));
    if (paths.size() <= 1)
        return paths.isEmpty() ? QStringList() : QStringList{audioMd5(paths.first())};
    QTemporaryDir dir;
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error")};
    for (const QString &path : paths)
        arguments << QStringLiteral("-i") << path;
    // Options apply to the output that follows them, so each group ends with its file. Input i
    // goes to the file named i, which is how the sums find their way back to the paths.
    for (int i = 0; i < paths.size(); ++i)
        arguments << QStringLiteral("-map") << QStringLiteral("%1:a:0").arg(i) << QStringLiteral("-f")
                  << QStringLiteral("md5") << dir.filePath(QString::number(i));
    // Uses run() because a failed group is no final result: with 64 files and one bad, the halves
    // of 32 are tried, then 16, down to the single file, where audioMd5() records the error. An
    // unusable folder ends there too, as audioMd5() needs none.
    if (!dir.isValid() || !run(QStringLiteral("ffmpeg"), arguments).ok()) {
        const int half = paths.size() / 2;
        return audioMd5s(paths.mid(0, half)) + audioMd5s(paths.mid(half));
    }
    QStringList md5s;
    for (int i = 0; i < paths.size(); ++i) {
        QFile file(dir.filePath(QString::number(i)));
        const QString md5 = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
        // Appends an empty text for a missing sum, so that the result keeps one entry per path at
        // the same index.
        md5s << (md5.startsWith(QLatin1String("MD5=")) ? md5 : QString());
    }
    return md5s;
}

QString TestSupport::Oracle::lastError()
{
    return lastOracleError;
}
