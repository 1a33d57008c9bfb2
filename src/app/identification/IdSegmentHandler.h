#pragma once

#include <QList>

class IdAudioFile;
class IdGroup;

// The segmenting stage: marks where the words of every identification string end a segment and what
// kind of text they are, then cuts each string into segments.
class IdSegmentHandler
{
public:
    IdSegmentHandler() = delete;

    // Marks the words of the files' strings, with the recurring word groups found for the run (may be
    // empty), and replaces each file's segments with new ones.
    static void findSegments(const QList<IdAudioFile *> &files, const QList<IdGroup *> &groups);
};
