#include "app/identification/IdFingerprinter.h"

#include "app/identification/IdAudioFile.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/SystemErrorText.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <limits>

const QString IdFingerprinter::fingerprintProgram = QStringLiteral("fpcalc");
const QByteArray IdFingerprinter::emptyFingerprintMessage = QByteArrayLiteral("Empty fingerprint");
int (*IdFingerprinter::idealThreadCount)() = &QThread::idealThreadCount;

namespace {

QString idFingerprinterPath(const IdAudioFile *file)
{
    return file->audioFile()->stream()->name();
}

// Duration (milliseconds) and fingerprint from the program's KEY=VALUE lines; a later line of a
// key overrides an earlier one.
IdFingerprinter::Result idFingerprinterParse(const QByteArray &output)
{
    const QString text = StringUtil::convertNewlines(
        TextCodec::utf8->decode_E(output, -1, false, TextCodec::Drop), LineBreakType::Lf);
    IdFingerprinter::Result result(0, QString());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QStringRef key = line.leftRef(equals);
        if (key == QLatin1String("DURATION")) {
            bool ok = false;
            const int seconds = line.midRef(equals + 1).toInt(&ok, 10);
            result.first = ok && seconds <= std::numeric_limits<int>::max() / 1000 ? seconds * 1000 : 0;
        } else if (key == QLatin1String("FINGERPRINT")) {
            result.second = line.mid(equals + 1);
        }
    }
    return result;
}

} // namespace

QString IdFingerprinter::fingerprintProgramPath()
{
    return QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath(fingerprintProgram));
}

QString IdFingerprinter::programToStart()
{
    const QString besideExecutable =
        FileSystem::joinPath(QCoreApplication::applicationDirPath(), fingerprintProgram);
    const QFileInfo info(besideExecutable);
    if (info.isFile() && info.isExecutable())
        return besideExecutable;
    const QString onPath = QStandardPaths::findExecutable(fingerprintProgram);
    return onPath.isEmpty() ? besideExecutable : onPath;
}

IdFingerprinter::Results IdFingerprinter::fingerprint(const QList<IdAudioFile *> &files,
                                                      LinearProgressObject *progress, Failures *failures)
{
    IdFingerprinter fingerprinter(files, progress);
    fingerprinter.keepFailures(failures);
    fingerprinter.setupProcesses();
    fingerprinter.waitForProcessesToFinish();
    return fingerprinter._results;
}

IdFingerprinter::IdFingerprinter(const QList<IdAudioFile *> &files, LinearProgressObject *progress,
                                 QObject *parent)
    : QObject(parent), _files(files), _progress(progress), _program(programToStart())
{
    if (_progress) {
        _progress->setTargetValue(_files.size());
        // The cancel comes from another thread (or from a combined parent); it is handled between
        // two dispatches, never inside one.
        connect(_progress, &LinearProgressObject::progressCanceled, this, &IdFingerprinter::onCanceled,
                Qt::QueuedConnection);
    }
}

void IdFingerprinter::setupProcesses()
{
    int count = idealThreadCount();
    if (count <= 0)
        count = 1;
    count = qMin(count, _files.size());
    for (int i = 0; i < count; ++i) {
        auto *process = new QProcess(this);
        Run run;
        run.timer = new QTimer(this);
        run.timer->setSingleShot(true);
        connect(run.timer, &QTimer::timeout, this, [this, process] { stopProcess(process, RunFault::TimedOut); });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            Run &current = _runs[process];
            if (current.error < 0)
                current.error = error;
            onProcessChanged();
        });
        connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                &IdFingerprinter::onProcessChanged);
        connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
            if (process->bytesAvailable() > outputLimitBytes)
                stopProcess(process, RunFault::TooMuchOutput);
        });
        // Read as it comes and kept only up to its limit: a program that writes much there
        // cannot fill our memory.
        connect(process, &QProcess::readyReadStandardError, this, [this, process] {
            keepErrorOutput(process, _runs[process]);
        });
        _runs.insert(process, run);
        _processes.insert(process, nullptr);
        QTimer::singleShot(0, this, &IdFingerprinter::dispatchWork);
    }
}

void IdFingerprinter::waitForProcessesToFinish()
{
    if (!_processes.isEmpty()) {
        QEventLoop loop;
        connect(this, &IdFingerprinter::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (_progress)
        _progress->finish();
}

void IdFingerprinter::onProcessChanged()
{
    QTimer::singleShot(0, this, &IdFingerprinter::dispatchWork);
}

void IdFingerprinter::dispatchWork()
{
    if (_processes.isEmpty())
        return;
    if (isCanceled())
        _files.clear();
    for (auto it = _processes.begin(); it != _processes.end(); ++it) {
        QProcess *process = it.key();
        if (process->state() != QProcess::NotRunning)
            continue;
        if (it.value())
            collect(process, it.value());
        if (_files.isEmpty()) {
            it.value() = nullptr;
        } else {
            it.value() = _files.takeLast();
            start(process, it.value());
        }
    }
    for (IdAudioFile *file : qAsConst(_processes)) {
        if (file)
            return;
    }
    if (_files.isEmpty()) {
        // A later queued dispatch finds nothing to do and stays quiet.
        _processes.clear();
        emit finished();
    }
}

void IdFingerprinter::onCanceled()
{
    _files.clear();
    for (auto it = _processes.cbegin(); it != _processes.cend(); ++it) {
        if (it.value())
            stopProcess(it.key(), RunFault::Canceled);
    }
    // Processes that were idle or had already stopped are handled here.
    onProcessChanged();
}

void IdFingerprinter::collect(QProcess *process, IdAudioFile *file)
{
    Run &run = _runs[process];
    run.timer->stop();
    const QByteArray output = process->readAllStandardOutput();
    keepErrorOutput(process, run);
    if (run.fault == RunFault::Canceled)
        return;
    // Output that arrived with the end of the program was never seen by the check while running.
    if (run.fault == RunFault::None && output.size() > outputLimitBytes)
        run.fault = RunFault::TooMuchOutput;
    if (run.fault == RunFault::None && run.error < 0 && process->exitStatus() == QProcess::NormalExit) {
        const Result result = idFingerprinterParse(output);
        if (result.first > 0 && !result.second.isEmpty()) {
            _results.insert(file, result);
            if (_progress)
                _progress->increaseCurrentValue(1);
            return;
        }
    }
    QString details;
    const bool programFailed = run.fault == RunFault::None && run.error == QProcess::FailedToStart;
    if (programFailed)
        details = startFailureText(_program, process->errorString());
    else if (run.fault == RunFault::TimedOut)
        details = UiString(0x3d758bfa_msg).arg(timeLimitSeconds).toString(true);
    else if (run.fault == RunFault::TooMuchOutput)
        details = UiString(0x2929e3d8_msg).toString(true);
    // The program fails the same way on a file too short (or too quiet) to fingerprint as on a
    // damaged one; only its message tells them apart.
    else if (process->exitCode() != 0 && run.errorOutput.contains(emptyFingerprintMessage))
        details = UiString(0x1f5a4d4e_msg).toString(true);
    else if (process->exitCode() != 0)
        details = UiString(0xfabdf753_msg).arg(process->exitCode()).toString(true);
    else
        details = SystemErrorText::fromText(process->errorString());
    if (_failures)
        _failures->insert(file, {details, programFailed});
    else
        Logger::error(0xfabdf752_msg, {QDir::toNativeSeparators(idFingerprinterPath(file)), details});
    if (_progress)
        _progress->increaseCurrentValue(1);
}

QString IdFingerprinter::startFailureText(const QString &program, const QString &errorString)
{
    const QString shown = QDir::toNativeSeparators(program);
    if (!QFileInfo::exists(program))
        return UiString(0x85556ca3_msg).arg(shown).toString(true);
    // Qt puts the call that failed before the system's text ("execve: ..."): only the reason is
    // told. One call of arg: a path that holds "%2" stays as it is.
    return UiString(0x5dab5dea_msg)
        .toString(true)
        .arg(shown, SystemErrorText::fromText(errorString.section(QStringLiteral(": "), -1)));
}

void IdFingerprinter::start(QProcess *process, IdAudioFile *file)
{
    const QString path = idFingerprinterPath(file);
    Logger::info(0x9d582fcd_msg, {QDir::toNativeSeparators(path)});
    Run &run = _runs[process];
    run.error = -1;
    run.fault = RunFault::None;
    run.errorOutput.clear();
    run.timer->start(timeLimitSeconds * 1000);
    process->start(_program, {path}, QIODevice::ReadOnly);
}

void IdFingerprinter::keepErrorOutput(QProcess *process, Run &run)
{
    const QByteArray read = process->readAllStandardError();
    run.errorOutput.append(read.left(qMax(0, errorOutputLimitBytes - run.errorOutput.size())));
}

void IdFingerprinter::stopProcess(QProcess *process, RunFault fault)
{
    if (process->state() == QProcess::NotRunning)
        return;
    // When the loop was busy past the limit, the timer and the program's end are due together: an
    // end not yet noticed is taken first, for a program that ended in time has not timed out.
    if (fault == RunFault::TimedOut && process->waitForFinished(0))
        return;
    Run &run = _runs[process];
    if (run.fault == RunFault::None)
        run.fault = fault;
    run.timer->stop();
    process->kill();
}

bool IdFingerprinter::isCanceled() const
{
    return _progress && _progress->isCanceled();
}
