// Text that other applications put on the clipboard, read as a table of cells, shown again as
// tab-separated text and pasted into a text field. Nothing of it may crash or hang, whatever the
// text; a ragged table leaves nothing behind, and a text cut to a target is that table cut.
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
    // Cut to a small target, the same table is taken up to the target's rows and columns.
    if (size >= 2) {
        const int maxRows = data[0] % 8 + 1;
        const int maxColumns = data[1] % 8 + 1;
        const ExtMimeData *cut = ExtMimeData::fromText(text, &owner, maxRows, maxColumns);
        if (!cut || cut->rootEntry()->rows() != qMin(root->rows(), maxRows)
            || cut->rootEntry()->columns() != qMin(root->columns(), maxColumns))
            std::abort();
        for (int i = 0; i < cut->rootEntry()->childCount(); ++i) {
            const int row = i / cut->rootEntry()->columns();
            const int column = i % cut->rootEntry()->columns();
            const auto *taken = qobject_cast<const VariantMimeDataEntry *>(cut->rootEntry()->child(i));
            const auto *whole = qobject_cast<const VariantMimeDataEntry *>(root->child(row * root->columns() + column));
            if (!taken || !whole || taken->value() != whole->value())
                std::abort();
        }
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
