#pragma once

#include <QByteArray>
#include <QList>

namespace TestSupport {

// Where the frames of raw audio that begins at offset start begin after the first one, as far as
// their headers tell: MPEG-1 Layer III and ADTS frames by the lengths their headers give, WavPack
// blocks by their sizes, FLAC frames by the next header that carries the next frame number and the
// first one's fields. At most count offsets; none for audio of another kind.
QList<int> laterFrameStarts(const QByteArray &bytes, int start, int count);

} // namespace TestSupport
