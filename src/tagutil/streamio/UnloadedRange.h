#pragma once

#include <QVector>
#include <QtGlobal>

class IoStream;

// A range of a container that a writer does not load into memory (the media data of MP4, RIFF
// and AIFF files), with the offset it must have once the tags around it are rewritten.
struct UnloadedRange
{
    qint64 offset = 0;
    qint64 size = 0;
    qint64 newOffset = 0;
};

// Moves each range to its new offset inside the stream itself, so that memory stays within one
// IoStream chunk whatever the size of the media data: a range moving towards the end gets zero
// bytes inserted at its offset (one growth of the stream per range), one moving towards the start
// loses the bytes just before it; the bytes behind a range move with it. The bytes between the
// ranges are left for the caller to write (its loaded parts), and the caller sets the final length.
// The ranges must follow each other in file order and must not overlap, in the old layout and in
// the new one; otherwise the call throws before anything changes. Throws the stream's failures.
void moveUnloadedRangesInPlace_E(IoStream &stream, const QVector<UnloadedRange> &ranges);
