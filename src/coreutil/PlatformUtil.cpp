#include "coreutil/PlatformUtil.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define QUAVERO_HAVE_CPUID 1
#endif

namespace {

QByteArray readCpuIdentifier()
{
    // Eight words of the processor's answers, each stored little-endian; a leaf the processor does
    // not know leaves its words zero. The words are gathered first and turned into bytes in one
    // place, so no write goes into the byte array through a pointer at an offset.
    quint32 words[8] = {};
#ifdef QUAVERO_HAVE_CPUID
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid answers false for a leaf above the highest one the processor knows.
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        words[0] = ebx;
        words[1] = ecx;
        words[2] = edx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        words[3] = eax;
    if (__get_cpuid(3, &eax, &ebx, &ecx, &edx)) {
        words[4] = eax;
        words[5] = ebx;
        words[6] = ecx;
        words[7] = edx;
    }
#endif
    QByteArray result;
    result.reserve(int(sizeof words));
    for (const quint32 word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            result.append(char((word >> shift) & 0xffu));
    }
    return result;
}

} // namespace

const QByteArray &PlatformUtil::cpuIdentifier()
{
    return Static::constant([] { return readCpuIdentifier(); });
}

const QByteArray &PlatformUtil::driveIdentifier()
{
    return Static::constant([] { return QSysInfo::machineUniqueId(); });
}

const QByteArray &PlatformUtil::machineIdentifier()
{
    return Static::constant([] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(cpuIdentifier());
        hash.addData(driveIdentifier());
        return hash.result();
    });
}

void PlatformUtil::startProcess(QProcess *process, const QString &program, const QStringList &arguments,
                                QIODevice::OpenMode mode)
{
    if (process)
        process->start(program, arguments, mode);
}

void PlatformUtil::synchronizeFile_E(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!FileSystem::isFile(path))
        throw Exception(0x983063d6_msg, {shown});
    QFile file(FileSystem::cleanPath(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(0x3fe7a564_msg, {shown});
    const int result = ::fsync(file.handle());
    file.close();
    if (result != 0)
        throw Exception(0x820fa749_msg, {shown});
}

void PlatformUtil::synchronizeDirectory_E(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!FileSystem::isDir(path))
        throw Exception(0x14c6ce93_msg, {shown});
    const int descriptor = ::open(FileSystem::cleanPath(path).toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor == -1)
        throw Exception(0x96317ffc_msg, {shown});
    const int result = ::fsync(descriptor);
    ::close(descriptor);
    if (result != 0)
        throw Exception(0xaf1e906b_msg, {shown});
}
