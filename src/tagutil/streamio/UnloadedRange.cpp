#include "tagutil/streamio/UnloadedRange.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"


void moveUnloadedRangesInPlace_E(IoStream &stream, const QVector<UnloadedRange> &ranges)
{
    qint64 oldEnd = 0;
    qint64 newEnd = 0;
    for (const UnloadedRange &range : ranges) {
        if (range.size < 0 || range.offset < oldEnd || range.newOffset < newEnd)
            throw Exception(0xb239f845_msg, {stream.identifier(), QString::number(range.offset),
                                             QString::number(range.newOffset)});
        oldEnd = range.offset + range.size;
        newEnd = range.newOffset + range.size;
    }

    qint64 shift = 0; // how far the earlier moves have already carried this range
    for (const UnloadedRange &range : ranges) {
        const qint64 current = range.offset + shift;
        const qint64 distance = range.newOffset - current;
        if (distance > 0) {
            // One growth for the whole distance: a full disk refuses it before anything moved.
            stream.seek_E(current);
            stream.insertZeros_E(distance);
        } else if (distance < 0) {
            stream.seek_E(range.newOffset);
            stream.remove_E(-distance);
        }
        shift += distance;
    }
}
