#pragma once

#include "coreutil/Static.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QSysInfo>

class QProcess;

// What the program asks of the operating system beyond Qt: identifiers of the computer and of the
// operating system, flushing a file or folder to disk, and starting a process. Each identifier is
// computed once per process, on first use, and is the same for every caller.
class PlatformUtil
{
public:
    PlatformUtil() = delete;

    // 32 bytes from the processor identification instruction, each register little-endian:
    // leaf 0 EBX, ECX, EDX; leaf 1 EAX; leaf 3 EAX, EBX, ECX, EDX. Zeros where it is not available.
    static const QByteArray &cpuIdentifier();
    // The system's machine identifier text (/etc/machine-id); empty when there is none.
    static const QByteArray &driveIdentifier();
    // SHA-1 of the processor identifier followed by the drive identifier: 20 bytes.
    static const QByteArray &machineIdentifier();
    // The operating system's display name.
    static const QString &operatingSystemIdentifier()
    {
        return Static::constant([] { return QSysInfo::prettyProductName(); });
    }

    static void startProcess(QProcess *process, const QString &program, const QStringList &arguments,
                             QIODevice::OpenMode mode);

    static void synchronizeFile_E(const QString &path);
    static void synchronizeDirectory_E(const QString &path);
};
