#include "tagutil/streamio/ChangedBytes.h"

#include "coreutil/ChangedRuns.h"
#include "coreutil/IoStream.h"

#include <QIODevice>

#include <algorithm>

namespace {

// The most old bytes held at once for the comparison.
constexpr qint64 changedBytesBlockSize = 1024 * 1024;

// Writes count bytes over the stream at its position as writeChangedBytes_E does, of which the
// first held bytes lie over old ones: oldBlock(from, size) answers those from the position + from.
template <typename OldBlock>
void writeChangedBytesOver_E(IoStream *stream, const char *data, qint64 count, qint64 held, OldBlock oldBlock)
{
    const qint64 start = stream->device()->pos();
    ChangedRuns runs([&](qint64 from, qint64 to) {
        stream->seek_E(start + from);
        stream->write_E(data + from, to - from);
    });
    for (qint64 blockStart = 0; blockStart < held; blockStart += changedBytesBlockSize) {
        const qint64 blockSize = std::min(changedBytesBlockSize, held - blockStart);
        const QByteArray old = oldBlock(blockStart, blockSize);
        runs.feed(data + blockStart, old.constData(), blockSize);
    }
    runs.finish();
    if (held < count) {
        stream->seek_E(start + held);
        stream->write_E(data + held, count - held);
    }
    stream->seek_E(start + count);
}

} // namespace

void writeChangedBytes_E(IoStream *stream, const char *data, qint64 count)
{
    const qint64 start = stream->device()->pos();
    const qint64 held = std::clamp<qint64>(stream->device()->size() - start, 0, count);
    writeChangedBytesOver_E(stream, data, count, held, [stream, start](qint64 from, qint64 size) {
        stream->seek_E(start + from);
        return stream->read_E(size);
    });
}

void writeChangedBytes_E(IoStream *stream, const QByteArray &bytes, const QByteArray &old)
{
    // Views of the caller's bytes, which outlive the write: nothing is read or copied.
    const qint64 held = std::min<qint64>(old.size(), bytes.size());
    writeChangedBytesOver_E(stream, bytes.constData(), bytes.size(), held, [&old](qint64 from, qint64 size) {
        return QByteArray::fromRawData(old.constData() + from, int(size));
    });
}

void writeChangedBytes_E(IoStream *stream, const QByteArray &bytes)
{
    writeChangedBytes_E(stream, bytes.constData(), bytes.size());
}

void replaceChangedBytes_E(IoStream *stream, qint64 count, const QByteArray &bytes, const QByteArray &known)
{
    const qint64 start = stream->device()->pos();
    count = std::clamp<qint64>(stream->device()->size() - start, 0, count);
    const bool oldKnown = known.size() == count;
    if (count == bytes.size()) {
        if (oldKnown)
            writeChangedBytes_E(stream, bytes, known);
        else
            writeChangedBytes_E(stream, bytes);
        return;
    }
    const QByteArray old = oldKnown ? known : stream->read_E(count);
    const qint64 shorter = std::min<qint64>(count, bytes.size());
    qint64 head = 0;
    while (head < shorter && old.at(int(head)) == bytes.at(int(head)))
        ++head;
    // A common end moves with the bytes behind it anyway; at the end of the stream it would be the
    // only old bytes that move, and the stream could no longer grow or shrink at its end alone.
    qint64 tail = 0;
    const bool last = start + count >= stream->device()->size();
    while (!last && tail < shorter - head
           && old.at(int(count - 1 - tail)) == bytes.at(int(bytes.size() - 1 - tail)))
        ++tail;
    stream->seek_E(start + head);
    // A view of the caller's bytes, which outlive the replace (the stream copies what it keeps).
    stream->replace_E(count - head - tail,
                      QByteArray::fromRawData(bytes.constData() + head, int(bytes.size() - head - tail)));
    stream->seek_E(start + bytes.size());
}
