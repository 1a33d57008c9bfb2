/*
 * Pairs tags already read with the result of a measuring callback, whose caught failures do not
 * reach the caller.
 */
#include "tagutil/streamio/IAudioStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"

#include <new>

IAudioStreamIo::TagsAndAttributes IAudioStreamIo::withMeasuredAttributes(IoStream *stream, QList<AudioTag *> tags,
                                                                          const std::function<AudioAttributes()> &measure)
{
    TagsAndAttributes result;
    result.tags = std::move(tags);
    // Set before measure runs, so a caught failure still returns true here, with attributes left
    // default-constructed.
    result.measured = true;
    try {
        result.attributes = measure();
    } catch (const Exception &) {
        // Logged where it was raised; the tags stay read.
    } catch (const std::bad_alloc &) {
        // Constructed for its logging only; nothing is thrown.
        Exception(0x8e0a4f37_msg, {stream->identifier()});
    }
    return result;
}
