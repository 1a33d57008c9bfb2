/*
 * Runs the kill-check tool as a child process and turns the listing it prints into a map from file
 * suffix to path. Two static maps keyed by the size text keep the result and its temporary folder,
 * so the files stay on disk for later callers.
 */
#include "support/KillCheckFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace TestSupport {

QString savekillTool()
{
    return QStringLiteral(QUAVERO_BINARY_DIR "/tools/savekill/quavero-savekill");
}

QMap<QString, QString> killCheckFiles(const QString &sizeMib)
{
    static QMap<QString, std::shared_ptr<QTemporaryDir>> folders;
    static QMap<QString, QMap<QString, QString>> made;
    QMap<QString, QString> &files = made[sizeMib];
    // An empty result does not count as made, so the tool runs again on the next call.
    if (!files.isEmpty())
        return files;
    auto folder = std::make_shared<QTemporaryDir>();
    folders.insert(sizeMib, folder);
    QProcess make;
    make.start(savekillTool(), {QStringLiteral("make"), QStringLiteral("--dir"), folder->path(),
                                QStringLiteral("--size-mib"), sizeMib});
    if (make.waitForFinished(300000) && make.exitCode() == 0)
        for (const QByteArray &line : make.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) {
                // Cutting at the last space keeps spaces in the path: "/tmp/a b.flac 12" gives
                // "/tmp/a b.flac".
                const QString path = QString::fromUtf8(line.left(line.lastIndexOf(' ')));
                files.insert(QFileInfo(path).suffix(), path);
            }
    return files;
}

} // namespace TestSupport
