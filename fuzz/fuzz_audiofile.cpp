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
#include <QHash>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The folder's last change as the fuzzer left it.
qint64 folderChangeTime(const QString &folder)
{
    struct stat status;
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return -1;
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

// Each suffix has a folder of its own, where its one file is written over in place: a folder whose
// entries do not change is not searched again for a killed save's leftovers on every read, which
// took a sixth of each input's time when one folder took a new file per input. What a save left
// beside the file (a cover file, say) goes before the next input, so that no input sees another's.
QString writeInput(const QByteArray &content, const QString &suffix)
{
    struct Place
    {
        QString folder;
        QString path;
        qint64 changeTime = -1;
    };
    // Each suffix's names are made once: building them through QDir cost a twentieth of an input.
    static QHash<QString, Place> places;
    auto place = places.find(suffix);
    if (place == places.end()) {
        const QString folder = QDir(FuzzSupport::workDir()).filePath(QStringLiteral("files/") + suffix);
        place = places.insert(suffix, {folder, QDir(folder).filePath(QStringLiteral("fuzz.") + suffix), -1});
    }
    const QString &folder = place->folder;
    const QString &path = place->path;
    const qint64 changed = folderChangeTime(folder);
    if (changed < 0) {
        QDir().mkpath(folder);
    } else if (changed != place->changeTime) {
        for (const QFileInfo &old : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            if (old.filePath() != path && !QFile::remove(old.filePath()))
                QDir(old.filePath()).removeRecursively();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    file.close();
    place->changeTime = folderChangeTime(folder);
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
