#pragma once

#include <QString>

#include <memory>

class AudioFile;

namespace TestSupport {

// Reads every tag of the file at path for a check, the tagging date left alone so that a save
// writes only what the test changed. cleanUp as in AudioStream::readTag_E: trims, empties,
// de-duplicates and orders the items as the application does. Throws as readTag_E does.
std::unique_ptr<AudioFile> loadAudioFile_E(const QString &path, bool cleanUp);

} // namespace TestSupport
