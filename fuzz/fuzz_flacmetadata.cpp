// The metadata block list of a native FLAC stream behind its "fLaC" marker. What is read is
// encoded again, with the padding the tag writer would add, and must read back block for block.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/streamio/FlacMetadataBlock.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::unique_ptr<MemoryStream> stream(
        FuzzSupport::memoryStream(FuzzSupport::bytes(data, size), QStringLiteral("fuzz.flac")));
    FlacMetadataBlockList blocks;
    try {
        FlacMetadataBlock::checkFlacHeader_E(stream.get());
        blocks = FlacMetadataBlock::readFlacMetadataBlocks_E(stream.get());
    } catch (const Exception &) {
        return 0;
    }
    const int oldTotal = FlacMetadataBlock::totalSize(blocks);
    QByteArray encoded("fLaC");
    try {
        FlacMetadataBlock::appendPadding_E(stream.get(), blocks, oldTotal + 100, 4096, 1048576);
        for (const QByteArray &block : FlacMetadataBlock::writeFlacMetadataBlocks_E(stream.get(), blocks))
            encoded.append(block);
    } catch (const Exception &) {
        return 0;
    }
    MemoryStream again(encoded, QIODevice::ReadOnly);
    FlacMetadataBlockList reread;
    try {
        FlacMetadataBlock::checkFlacHeader_E(&again);
        reread = FlacMetadataBlock::readFlacMetadataBlocks_E(&again);
    } catch (const Exception &) {
        fprintf(stderr, "the encoded block list does not read again\n");
        std::abort();
    }
    if (reread.size() != blocks.size())
        std::abort();
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (reread[i]->type != blocks[i]->type || reread[i]->body != blocks[i]->body)
            std::abort();
    return 0;
}
