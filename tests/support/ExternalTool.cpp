/*
 * Starts a child process, feeds it the given input, waits for it to end and hands back its
 * standard output, with a flag that tells a tool that printed nothing from one that failed.
 */
#include "support/ExternalTool.h"

#include <QProcess>
#include <QtTest/QtTest>

QByteArray TestSupport::runTool(const QString &program, const QStringList &arguments, bool *ok,
                                const QByteArray &input)
{
    QProcess process;
    process.start(program, arguments);
    *ok = false;
    if (!process.waitForStarted(30000)) {
        qWarning("%s could not be started: %s", qPrintable(program), qPrintable(process.errorString()));
        return QByteArray();
    }
    if (!input.isEmpty())
        process.write(input);
    // Ends the tool's standard input even when nothing was written; a tool that reads up to end of
    // file would otherwise keep waiting.
    process.closeWriteChannel();
    process.waitForFinished(600000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s failed (exit code %d): %s", qPrintable(program), qPrintable(arguments.join(' ')),
                 process.exitCode(), process.readAllStandardError().constData());
        return QByteArray();
    }
    *ok = true;
    return process.readAllStandardOutput();
}

QString TestSupport::systemPython()
{
    return QStringLiteral("/usr/bin/python3");
}
