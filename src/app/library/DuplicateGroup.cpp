#include "app/library/DuplicateGroup.h"

#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"

namespace {

bool duplicateGroupLosesIn(const DuplicateFileSet &set, const AudioFile *file)
{
    return set.keptFile && set.keptFile != file;
}

} // namespace

bool DuplicateGroup::isDuplicateAudioFile(const AudioFile *file) const
{
    for (const DuplicateFileSet &set : _fileSets) {
        if (set.files.contains(file))
            return duplicateGroupLosesIn(set, file);
    }
    return false;
}

bool DuplicateGroup::isDuplicateAudioFilePath(const QString &path) const
{
    const Qt::CaseSensitivity cs = FileSystem::caseSensitivity();
    for (const DuplicateFileSet &set : _fileSets) {
        for (const AudioFile *file : set.files) {
            if (file->stream()->name().compare(path, cs) == 0)
                return duplicateGroupLosesIn(set, file);
        }
    }
    return false;
}
