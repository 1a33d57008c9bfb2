// An ASF (WMA) file from its first byte: the tag and the audio attributes end in a result or an
// Exception. A Header Object that reads is prepared and written again and must read back with the
// same objects (unless it holds a data object, whose payload is never in memory). A file whose tag
// reads takes a small new tag in a copy, which must then read back with it.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/streamio/AsfObject.h"
#include "tagutil/streamio/AsfStreamIo.h"
#include "tagutil/streamio/AsfUuids.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Whether two levels hold the same objects: GUID, size and payload of each, children in order. An
// object of bare 24 bytes at the end of a level is left out: a reader never takes the last 24 bytes
// of a level for an object. Compared in place: a text of the whole tree made per level copied it
// once for every level it is nested in, a fifth of each input's time.
bool asfFuzzSameShape(const QList<AsfObject *> &left, const QList<AsfObject *> &right)
{
    const auto counted = [](const QList<AsfObject *> &objects) {
        int count = objects.size();
        if (count > 0 && objects.last()->size == AsfObject::headerSize)
            --count;
        return count;
    };
    const int count = counted(left);
    if (count != counted(right))
        return false;
    for (int i = 0; i < count; ++i) {
        const AsfObject *a = left.at(i);
        const AsfObject *b = right.at(i);
        if (a->uuid != b->uuid || a->size != b->size || a->data != b->data || !asfFuzzSameShape(a->childs, b->childs))
            return false;
    }
    return true;
}

// Writes a title and a genre into a copy of the input; when the writer accepts the file, the copy
// must read again and give the title back.
void asfFuzzWriteAndReadBack(const QByteArray &input)
{
    std::unique_ptr<MemoryStream> copy(FuzzSupport::memoryStream(input, QStringLiteral("fuzz.wma")));
    AudioTag tag;
    TagItem *title = TagItem::create(TagItemType::Title, nullptr);
    title->setValue(QStringLiteral("fuzz title"));
    tag.appendTagItem(title);
    TagItem *genre = TagItem::create(TagItemType::Genre, nullptr);
    genre->setValue(QStringLiteral("fuzz genre"));
    tag.appendTagItem(genre);
    try {
        AsfStreamIo::instance()->writeTags_E(copy.get(), &tag, {}, nullptr);
    } catch (const Exception &) {
        return;
    }
    FuzzSupport::requireTitleReadsBack(AsfStreamIo::instance(), copy.get(), QStringLiteral("fuzz title"), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    std::unique_ptr<MemoryStream> stream(FuzzSupport::memoryStream(input, QStringLiteral("fuzz.wma")));
    QObject parent;
    bool tagRead = false;
    try {
        AsfStreamIo::instance()->readTags_E(stream.get(), {}, nullptr, &parent);
        tagRead = true;
    } catch (const Exception &) {
    }
    if (tagRead)
        asfFuzzWriteAndReadBack(input);
    try {
        stream->seek_E(0);
        AsfStreamIo::instance()->readAudioAttributes_E(stream.get(), nullptr);
    } catch (const Exception &) {
    }

    QObject owner;
    QList<AsfObject *> tree;
    try {
        stream->seek_E(0);
        tree = readAsfObjectTree_E(stream.get(), stream->device()->size(), &owner);
        checkAsfHeader_E(stream.get(), tree);
        tree.first()->prepareToWrite_E(stream.get());
    } catch (const Exception &) {
        return 0;
    }
    // A data object inside the header has no payload in memory to write back.
    QList<AsfObject *> nestedData;
    tree.first()->findObjects(nestedData, AsfUuids::uuidData);
    if (!nestedData.isEmpty())
        return 0;
    MemoryStream written;
    tree.first()->writeToStream_E(&written);
    MemoryStream again(written.data_E(), QIODevice::ReadOnly);
    QObject againOwner;
    try {
        const QList<AsfObject *> reread = readAsfObjectTree_E(&again, again.device()->size(), &againOwner);
        if (reread.size() != 1 || !asfFuzzSameShape(reread, {tree.first()})) {
            fprintf(stderr, "the written header reads back differently\n");
            std::abort();
        }
    } catch (const Exception &) {
        fprintf(stderr, "the written header does not read again\n");
        std::abort();
    }
    return 0;
}
