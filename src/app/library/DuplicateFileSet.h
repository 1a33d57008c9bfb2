#pragma once

#include <QList>

class AudioFile;

// Files that would land on one destination apart from the suffix: files being added and files
// already in the library. Exactly one of them stays once the set is resolved.
struct DuplicateFileSet
{
    QList<const AudioFile *> files;
    // Null until the set is resolved.
    const AudioFile *keptFile = nullptr;
};
