#pragma once

#include "app/identification/IdStringType.h"

#include <QList>

class IdAudioFile;

// The first analysis stage of an identification run: sections of the file names and artist tags
// that name one artist in different forms ("The Lanterns", "Lanterns") are rewritten to one form,
// so that the later stages see the same words in every file.
class IdConsistentArtistHandler
{
public:
    IdConsistentArtistHandler() = delete;

    // Compares only sections at the same string position and section position across the files.
    static void ensureArtistNameConsistency(const QList<IdAudioFile *> &files, IdStringType type);
    // File names, then artist tags.
    static void ensureArtistNameConsistency(const QList<IdAudioFile *> &files);
};
