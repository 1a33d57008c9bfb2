#pragma once

#include <QStringList>

// What the add-to-library preview shows, every path relative to the library's root folder.
struct AddToLibraryPreviewData
{
    // The audio files of the affected folders after the run: the planned ones that it puts in
    // place first, then those already there that it leaves there (no losing duplicate it puts
    // aside, no file it moves to another name).
    QStringList audioFilePaths;
    // Where the related files (covers, playlists) go.
    QStringList relatedFilePaths;
    // Every entry the run makes: audio files it puts in place and related files, then the folders
    // still missing.
    QStringList changedPaths;
    // The related files whose place holds another file already: they clash and stay where they are.
    QStringList clashingPaths;

    bool isEmpty() const { return audioFilePaths.isEmpty() && relatedFilePaths.isEmpty() && changedPaths.isEmpty() && clashingPaths.isEmpty(); }
};
