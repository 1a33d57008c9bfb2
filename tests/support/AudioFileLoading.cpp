/*
 * Opens a file and reads its tags under adjusted tagging options.
 */
#include "support/AudioFileLoading.h"

#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/AudioTaggingOptions.h"

std::unique_ptr<AudioFile> TestSupport::loadAudioFile_E(const QString &path, bool cleanUp)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    // This is a local copy, so the change counts only after setTaggingOptions, which must precede
    // the read.
    AudioTaggingOptions options = file->taggingOptions();
    options.updateTaggingDate = false;
    file->setTaggingOptions(options);
    file->readTag_E(AudioTagType::All, cleanUp);
    return file;
}
