// Text that other applications put on the clipboard, read as a table of cells, shown again as
// tab-separated text and pasted into a text field. Nothing of it may crash or hang, whatever the
// text; a ragged table leaves nothing behind.
#include "app/model/ExtMimeData.h"
#include "app/model/MimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "coreutil/Exception.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QObject owner;
    const ExtMimeData *mimeData = ExtMimeData::fromText(text, &owner);
    if (!mimeData) {
        if (!owner.children().isEmpty())
            std::abort();
        return 0;
    }
    const MimeDataEntry *root = mimeData->rootEntry();
    if (root->childCount() != root->rows() * root->columns())
        std::abort();
    for (int i = 0; i < root->childCount(); ++i) {
        if (!qobject_cast<const VariantMimeDataEntry *>(root->child(i)))
            std::abort();
    }
    mimeData->formats();
    const QString table = mimeData->retrieveData(ExtMimeData::textMimeType, QVariant::String).toString();
    if (table != table.trimmed())
        std::abort();
    QList<TagItem *> items;
    try {
        root->toTagItemsHelper_E(items, TagItemType::Title, &owner);
    } catch (const Exception &) {
        // A two-dimensional block, or a value a title does not take.
    }
    if (items.size() > root->childCount())
        std::abort();
    return 0;
}
