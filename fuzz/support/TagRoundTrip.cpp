/*
 * Takes one tag format through locating, reading, writing and locating again, all in memory.
 * Input, output and the second look at the output each have their own stream. Input without a
 * readable tag, a refused write and empty output return early, so the abort is reached only when
 * the writer produced bytes in which the locator finds no tag.
 */
#include "support/TagRoundTrip.h"

#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagInfo.h"
#include "tagutil/tagio/ITagIo.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

void FuzzSupport::readAndRewrite(const ITagIo *format, const QByteArray &input, bool atStart)
{
    std::unique_ptr<MemoryStream> stream(memoryStream(input));
    std::unique_ptr<AudioTag> tag;
    try {
        stream->seek_E(atStart ? 0 : input.size());
        TagInfo *info = format->locateTag_E(stream.get(), atStart, stream.get());
        if (!info)
            return;
        stream->seek_E(info->bodyOffset());
        tag.reset(format->readTag_E(stream.get(), info, nullptr, nullptr));
    } catch (const Exception &) {
        return;
    }
    if (!tag)
        return;
    MemoryStream written;
    try {
        format->writeTag_E(&written, tag.get(), nullptr);
    } catch (const Exception &) {
        return; // a value the format cannot hold; the writer says so
    }
    const QByteArray bytes = written.data_E();
    if (bytes.isEmpty())
        return;
    MemoryStream again(bytes, QIODevice::ReadOnly);
    // Stays null when the locator finds nothing and also when it throws, so the one check below
    // covers both.
    TagInfo *info = nullptr;
    try {
        // A tag read from the end is written in the format's own place: ID3v2 in front.
        const bool againAtStart = atStart || format->isPrepended();
        again.seek_E(againAtStart ? 0 : bytes.size());
        info = format->locateTag_E(&again, againAtStart, &again);
    } catch (const Exception &) {
    }
    if (!info) {
        fprintf(stderr, "the written tag (%d bytes) is not found again\n", int(bytes.size()));
        std::abort();
    }
}
