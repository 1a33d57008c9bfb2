#include "app/library/DuplicateGroup.h"

#include "app/library/MusicLibraryProcessingData.h"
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
    // A file found on disk goes by its canonical path, which a path through a link does not name.
    const QString key = MusicLibraryProcessingData::fileKey(path);
    for (const DuplicateFileSet &set : _fileSets) {
        for (const AudioFile *file : set.files) {
            if (MusicLibraryProcessingData::fileKey(file->stream()->name()) == key)
                return duplicateGroupLosesIn(set, file);
        }
    }
    return false;
}
