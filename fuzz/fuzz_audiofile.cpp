// Whole files through AudioFile, as the file collection loads and saves them: the first input byte
// picks a supported suffix (so every container of the stream table, with the tags other programs
// put around it, gets its turn), the rest is the file. Reading all tags must end in a result or an
// Exception; a file whose tags were read is saved again, and a save that reports success must
// leave a file whose tags read again.
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTagType.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QString writeInput(const QByteArray &content, const QString &suffix)
{
    const QString folder = QDir(FuzzSupport::workDir()).filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    // One name per suffix, each in the same folder of one file at a time.
    for (const QFileInfo &old : QDir(folder).entryInfoList(QDir::Files))
        QFile::remove(old.filePath());
    const QString path = QDir(folder).filePath(QStringLiteral("fuzz.") + suffix);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

bool readTags(const QString &path)
{
    AudioFile file(new FileStream(path));
    try {
        file.readTag_E(AudioTagType::All, true);
    } catch (const Exception &) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = FuzzSupport::bytes(data, size);
    const QStringList &suffixes = AudioFile::supportedFileExtensions();
    const QString suffix = suffixes.at(FuzzSupport::choose(input, suffixes.size()));
    const QString path = writeInput(input, suffix);

    // The audio attributes are left to the container and codec targets: reading them walks the
    // audio, which neither the tags nor the save need.
    AudioFile file(new FileStream(path));
    try {
        file.readTag_E(AudioTagType::All, true);
    } catch (const Exception &) {
        return 0;
    }
    try {
        file.saveTag_E(AudioTagType::All);
    } catch (const Exception &) {
        return 0;
    }
    if (!readTags(path)) {
        fprintf(stderr, "a file saved without error does not read again\n");
        std::abort();
    }
    return 0;
}
