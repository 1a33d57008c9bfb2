/*
 * Builds, once, a tree of entries that insert tag script, from a list of data types and a set of
 * flags. The constructor runs the add steps in display order; they append entries or groups, and
 * groups are filled through addItem, directly or by way of addDataTypeItems and addNumberItems.
 * Pruning then removes empty groups and needless top levels. What tells an entry from a group is
 * tagScriptRole: entries hold a valid value there, even if it is an empty text, and groups hold
 * none. The lookups search the finished tree by that text.
 */
#include "app/model/DataTypeModel.h"

#include "app/script/DefaultNames.h"
#include "app/script/TsFunction.h"
#include "app/script/TsVariable.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItem.h"

#include <QSet>

#include <algorithm>

namespace {

struct DataTypeModelSeparator
{
    const char *label; // empty: the capitalised word "space" in brackets
    const char *tagScript;
};

// Comma, parentheses and square brackets are syntax characters of tag script: quoted.
const DataTypeModelSeparator dataTypeModelSeparators[] = {
    {"-", nullptr}, // the hyphen separator
    {"", " "},
    {"_", "_"},
    {".", "."},
    {",", "','"},
    {";", ";"},
    {"(", "'('"},
    {"[", "'['"},
    {")", "')'"},
    {"]", "']'"},
};

struct DataTypeModelDynamicAttribute
{
    quint32 label;
    const char *tagScript;
    bool numberVariants; // also as 2 and 3 digit numbers
};

const DataTypeModelDynamicAttribute dataTypeModelDynamicAttributes[] = {
    {0x81da3577_msg, "%_total_files%", true},         // selected file count
    {0xdb48f5f7_msg, "%_counter%", true},             // running file counter
    {0xb4e08678_msg, "%_covers%", false},             // album cover count
    {0x325f002e_msg, "%_cover_height%", false},       // album cover height (pixels)
    {0x0e3dcc94_msg, "%_cover_width%", false},        // album cover width (pixels)
    {0xab6889e0_msg, "%_cover_size%", false},         // album cover size (bytes)
    {0x3dbff0ed_msg, "%_cover_type%", false},         // album cover type
    {0x300e6fb4_msg, "%_cover_mimetype%", false},     // album cover MIME type
    {0x3ae5cb36_msg, "$date(yyyy-MM-dd)", false},     // current date
    {0x711a53c0_msg, "$date(yyyy-MM-dd hh-mm-ss)", false}, // current date and time
    {0xf1e619d6_msg, "%_timestamp%", false},          // current timestamp
    {0x42781d24_msg, "%_rand%", false},               // random number
    {0x09de5ceb_msg, "%_tag%", false},                // audio file tags
    {0xe0a6ffe1_msg, "%_mode%", false},               // channel mode
};

QString dataTypeModelLabel(quint32 id)
{
    return UiString(id).toString(true);
}

QString dataTypeModelLabel(quint32 id, const QString &argument)
{
    return UiString(id).arg(argument).toString(true);
}

// The display text of a data type as a label: first letter upper-cased.
QString dataTypeModelLabel(const ModelDataType &dataType)
{
    return UiString::capitalized(toUiString(dataType));
}

bool dataTypeModelIsTag(const ModelDataType &dataType, std::initializer_list<TagItemType> types)
{
    // The type number alone is not enough: file and audio attributes have numbers of their own,
    // both counted from 0, which can equal that of a tag type.
    if (dataType.category() != ModelDataTypeCategory::TagField)
        return false;
    for (TagItemType type : types) {
        if (dataType.type() == static_cast<int>(type))
            return true;
    }
    return false;
}

} // namespace

const QString DataTypeModel::hyphenSeparator = QStringLiteral(" - ");

DataTypeModel::DataTypeModel(const QList<ModelDataType> &dataTypes, DataTypeModelFlags flags, QObject *parent)
    : QStandardItemModel(parent), _dataTypes(dataTypes), _flags(flags)
{
    QStandardItem *root = invisibleRootItem();
    addEmptyItem(root);
    addSeparatorItems(root);
    addTagItems(root);
    addFileAttributeItems(root);
    addAudioAttributeItems(root);
    addDynamicAttributeItems(root);
    addFunctionItems(root);
    // The order matters: empty groups must be gone before the root's rows are counted, or one
    // unused group beside the only filled one would keep that level in place.
    removeEmptyItems(root);
    removeUnnecessaryParentItems();
}

QString DataTypeModel::tagScriptIdentifier(const ModelDataType &dataType)
{
    // A data type without a variable has to give an empty text, not "%%", since callers test
    // isEmpty to leave it out.
    const QString name = TsVariable::nameForModelDataType(dataType);
    return name.isEmpty() ? QString() : QLatin1Char('%') + name + QLatin1Char('%');
}

QStandardItem *DataTypeModel::itemForTagScript(QStandardItem *start, const QString &tagScript)
{
    if (!start || tagScript.isEmpty())
        return nullptr;
    // Groups and the root hold no value in this role, so they never match themselves but are still
    // searched below.
    const QVariant text = start->data(tagScriptRole);
    if (text.isValid() && text.toString() == tagScript)
        return start;
    for (int row = 0; row < start->rowCount(); ++row) {
        if (QStandardItem *found = itemForTagScript(start->child(row), tagScript))
            return found;
    }
    return nullptr;
}

QStandardItem *DataTypeModel::itemForDataType(QStandardItem *start, const ModelDataType &dataType)
{
    // Compares the tag script, not dataTypeRole; a data type without a variable gives an empty
    // text and so null.
    return itemForTagScript(start, tagScriptIdentifier(dataType));
}

QModelIndex DataTypeModel::indexForDataType(const ModelDataType &dataType) const
{
    if (dataType.category() == ModelDataTypeCategory::None)
        return QModelIndex();
    const QStandardItem *item = itemForDataType(invisibleRootItem(), dataType);
    return item ? item->index() : QModelIndex();
}

QModelIndex DataTypeModel::indexForTagScript(const QString &tagScript) const
{
    const QStandardItem *item = itemForTagScript(invisibleRootItem(), tagScript);
    return item ? item->index() : QModelIndex();
}

void DataTypeModel::addEmptyItem(QStandardItem *parent)
{
    if (!_flags.testFlag(DataTypeModelFlag::EmptyItem))
        return;
    auto *item = new QStandardItem(dataTypeModelLabel(0xe0bce7de_msg));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // An empty QString still makes a valid QVariant, which marks this row as an entry, so
    // removeEmptyItems keeps it.
    item->setData(QString(), tagScriptRole);
    parent->appendRow(item);
}

void DataTypeModel::addSeparatorItems(QStandardItem *parent)
{
    if (!_flags.testFlag(DataTypeModelFlag::SeparatorItems))
        return;
    // This group has no icon, so addItem finds none to hand on to the entries.
    QStandardItem *group = addGroup(parent, dataTypeModelLabel(0xcb088148_msg), nullptr);
    for (const DataTypeModelSeparator &separator : dataTypeModelSeparators) {
        const QString label = *separator.label ? QString::fromLatin1(separator.label)
                                                : QStringLiteral("[%1]").arg(dataTypeModelLabel(0x3c7d053a_msg));
        const QString tagScript = separator.tagScript ? QString::fromLatin1(separator.tagScript) : hyphenSeparator;
        addItem(group, label, tagScript);
    }
}

void DataTypeModel::addTagItems(QStandardItem *parent)
{
    QStandardItem *tags = addGroup(parent, dataTypeModelLabel(0xe495ab44_msg), "tag");
    const bool withoutText = _flags.testFlag(DataTypeModelFlag::TagItemsWithoutText);
    // The list serves only as a filter: the order of the entries comes from TagItem::byCategory,
    // and a duplicate in the list adds no second entry.
    const QSet<ModelDataType> offered(_dataTypes.cbegin(), _dataTypes.cend());
    for (int category = 0; category < tagItemCategoryCount; ++category) {
        const auto tagCategory = static_cast<TagItemCategory>(category);
        // Each category gets its group before it is known whether anything goes in;
        // removeEmptyItems drops the unused ones.
        QStandardItem *group = addGroup(tags, UiString::capitalized(toUiString(tagCategory)), "tag");
        for (TagItemType type : TagItem::byCategory(tagCategory)) {
            const ModelDataType dataType(type);
            if (offered.contains(dataType) && (withoutText || TagItem::hasStringRepresentation(type)))
                addDataTypeItems(group, dataType);
        }
    }
}

void DataTypeModel::addFileAttributeItems(QStandardItem *parent)
{
    QStandardItem *group = addGroup(parent, dataTypeModelLabel(0x47b0b929_msg), "audioFile");
    const QSet<ModelDataType> offered(_dataTypes.cbegin(), _dataTypes.cend());
    // Relies on the enumeration running without gaps from 0 to fileAttributeTypeCount - 1.
    for (int type = 0; type < fileAttributeTypeCount; ++type) {
        const ModelDataType dataType(static_cast<FileAttributeType>(type));
        if (offered.contains(dataType))
            addDataTypeItems(group, dataType);
    }
}

void DataTypeModel::addAudioAttributeItems(QStandardItem *parent)
{
    QStandardItem *group = addGroup(parent, dataTypeModelLabel(0x6c5c9fbd_msg), "music");
    const QSet<ModelDataType> offered(_dataTypes.cbegin(), _dataTypes.cend());
    // Entries follow the order of the enumeration here too, whatever the order of the list.
    for (int type = 0; type < audioAttributeTypeCount; ++type) {
        const ModelDataType dataType(static_cast<AudioAttributeType>(type));
        if (offered.contains(dataType))
            addDataTypeItems(group, dataType);
    }
}

void DataTypeModel::addDynamicAttributeItems(QStandardItem *parent)
{
    if (!_flags.testFlag(DataTypeModelFlag::DynamicAttributeItems))
        return;
    QStandardItem *group = addGroup(parent, dataTypeModelLabel(0xc17528ad_msg), "redo");
    for (const DataTypeModelDynamicAttribute &attribute : dataTypeModelDynamicAttributes) {
        const QString label = dataTypeModelLabel(attribute.label);
        const QString tagScript = QString::fromLatin1(attribute.tagScript);
        // For "%_counter%" this adds three entries: the plain text, "$num(%_counter%,2)" and
        // "$num(%_counter%,3)".
        if (attribute.numberVariants)
            addNumberItems(group, label, tagScript, 1, 3);
        else
            addItem(group, label, tagScript);
    }
}

void DataTypeModel::addFunctionItems(QStandardItem *parent)
{
    if (!_flags.testFlag(DataTypeModelFlag::FunctionItems))
        return;
    QStandardItem *group = addGroup(parent, dataTypeModelLabel(0x3c085059_msg), "function");
    for (const TsFunction::Signature &function : TsFunction::signatures())
        addItem(group, function.name, function.text);
}

// Runs right after the data type's plain entry was added. The checks below the date case are
// independent of each other, so a disc number gets both a two-digit variant and a folder variant.
void DataTypeModel::addTagScriptVariantItems(QStandardItem *parent, const ModelDataType &dataType)
{
    const QString identifier = tagScriptIdentifier(dataType);
    if (!_flags.testFlag(DataTypeModelFlag::TagScriptVariants) || identifier.isEmpty())
        return;
    const QString name = toUiString(dataType);

    // Dates are decided by the value kind, before any type number.
    if (dataType.category() == ModelDataTypeCategory::TagField
        && TagItem::dataType(static_cast<TagItemType>(dataType.type())) == TagItemDataType::DateTime) {
        addItem(parent, dataTypeModelLabel(0xbca50281_msg, name), QStringLiteral("$date(%1,yyyy)").arg(identifier));
        addItem(parent, dataTypeModelLabel(0xcde48213_msg, name),
                QStringLiteral("$mid($date(%1,yyyy),3)0").arg(identifier));
        // The closing 0 is literal text behind the function call: the year 1987 cut to its first
        // three characters, 198, becomes 1980.
        addItem(parent, dataTypeModelLabel(0xcde48214_msg, name),
                QStringLiteral("$left($date(%1,yyyy),3)0").arg(identifier));
        // Dates are finished here; none of the type checks below is reached for them.
        return;
    }

    if (dataTypeModelIsTag(dataType, {TagItemType::AlbumArtist})) {
        const ModelDataType artist(TagItemType::Artist);
        addItem(parent, UiString(0x57409291_msg).arg(name).arg(toUiString(artist)).toString(true),
                QStringLiteral("$if(%1,%2)").arg(identifier, tagScriptIdentifier(artist)));
    }

    // From 2 to 2 digits gives a single "$num(...,2)" entry; starting at 1 would repeat the plain
    // entry that is already there.
    if (dataTypeModelIsTag(dataType, {TagItemType::DiscCount, TagItemType::DiscNumber, TagItemType::MovementCount,
                                      TagItemType::MovementNumber, TagItemType::TrackCount,
                                      TagItemType::TrackNumber}))
        addNumberItems(parent, dataTypeModelLabel(dataType), identifier, 2, 2);

    if (dataTypeModelIsTag(dataType, {TagItemType::DiscNumber})) {
        // The last argument of $ifgreater is empty, so the folder text appears only when the disc
        // count is above 1. Both texts go in through one arg call, which does not search inserted
        // text for further placeholders.
        addItem(parent, dataTypeModelLabel(0x90bd31d9_msg, name),
                QStringLiteral("$ifgreater(%1,1,%2,)")
                    .arg(tagScriptIdentifier(ModelDataType(TagItemType::DiscCount)),
                         DefaultNames::discFolder(identifier)));
    }

    // The file size comes both as a tag field and as a file attribute, which differ in category,
    // so each needs its own test.
    if (dataTypeModelIsTag(dataType, {TagItemType::FileSize}) || dataType == ModelDataType(FileAttributeType::FileSize)
        || dataType == ModelDataType(AudioAttributeType::AudioSize)
        || dataType == ModelDataType(AudioAttributeType::AudioMetaDataSize))
        addItem(parent, dataTypeModelLabel(0x563f7171_msg, name), QStringLiteral("$fmtsize(%1)").arg(identifier));

    if (dataTypeModelIsTag(dataType, {TagItemType::PlaybackDelay, TagItemType::PlayDuration})
        || dataType == ModelDataType(AudioAttributeType::PlayDuration)) {
        // Two forms of the same value: divided by 1000, so that 245000 gives 245, and formatted as
        // a duration.
        addItem(parent, dataTypeModelLabel(0x478ee31d_msg, name), QStringLiteral("$/(%1,1000)").arg(identifier));
        addItem(parent, dataTypeModelLabel(0x478ee31e_msg, name), QStringLiteral("$fmtduration(%1)").arg(identifier));
    }
}

void DataTypeModel::addNumberItems(QStandardItem *parent, const QString &label, const QString &tagScript,
                                   int minDigits, int maxDigits)
{
    // A lower limit under 1 is raised to 1, and nothing is added when the upper limit is smaller
    // than the lower. The tag script is filled in first and the digit count by a second arg call,
    // so the tag script must not contain a placeholder such as %2 itself.
    for (int digits = std::max(minDigits, 1); digits <= maxDigits; ++digits) {
        if (digits == 1)
            addItem(parent, label, tagScript);
        else
            addItem(parent, UiString(0x0917f1d1_msg).arg(label).arg(digits).toString(true),
                    QStringLiteral("$num(%1,%2)").arg(tagScript).arg(digits));
    }
}

QStandardItem *DataTypeModel::addItem(QStandardItem *parent, const QString &label, const QString &tagScript,
                                      const ModelDataType &dataType)
{
    auto *item = new QStandardItem(label);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The icon is copied at this moment, so a group needs its icon before its first entry;
    // addGroup sees to that.
    const QVariant icon = parent->data(Qt::DecorationRole);
    if (icon.isValid())
        item->setData(icon, Qt::DecorationRole);
    item->setData(tagScript, Qt::ToolTipRole);
    // Callers that pass no data type store a default ModelDataType, so a valid value in this role
    // does not by itself mean that the entry has a data type.
    item->setData(QVariant::fromValue(dataType), dataTypeRole);
    item->setData(tagScript, tagScriptRole);
    parent->appendRow(item);
    return item;
}

void DataTypeModel::removeEmptyItems(QStandardItem *parent)
{
    // Going from the last row to the first, a removal does not shift the rows still to be visited.
    for (int row = parent->rowCount() - 1; row >= 0; --row) {
        QStandardItem *child = parent->child(row);
        // Children come first, so that a group left with nothing but empty groups is itself empty
        // when tested.
        removeEmptyItems(child);
        if (!child->data(tagScriptRole).isValid() && child->rowCount() == 0)
            parent->removeRow(row);
    }
}

void DataTypeModel::removeUnnecessaryParentItems()
{
    QStandardItem *root = invisibleRootItem();
    // With a single top group holding the groups A, B and C, one round leaves A, B and C at the
    // top and ends the loop. If it holds only A, the next round looks at A in turn.
    while (root->rowCount() == 1) {
        QStandardItem *only = root->child(0);
        if (only->data(tagScriptRole).isValid())
            return;
        // A group that holds even one entry directly stays, so that its entries keep their
        // heading.
        for (int row = 0; row < only->rowCount(); ++row) {
            if (only->child(row)->data(tagScriptRole).isValid())
                return;
        }
        // The count is taken beforehand because takeRow shrinks the group. Taking row 0 each time
        // and inserting behind the old group keeps the order; the emptied group at row 0 is then
        // deleted.
        const int count = only->rowCount();
        for (int row = 0; row < count; ++row)
            root->insertRow(1 + row, only->takeRow(0));
        root->removeRow(0);
    }
}

QStandardItem *DataTypeModel::addGroup(QStandardItem *parent, const QString &label, const char *iconName)
{
    // Leaving tagScriptRole unset is what marks the item as a group for the lookups and the
    // pruning.
    auto *group = new QStandardItem(label);
    group->setFlags(Qt::ItemIsEnabled);
    if (iconName)
        group->setIcon(IconProvider::icon(iconName));
    parent->appendRow(group);
    return group;
}

void DataTypeModel::addDataTypeItems(QStandardItem *parent, const ModelDataType &dataType)
{
    // Without an identifier there is nothing to insert, so the entry and its variants are both
    // left out.
    const QString identifier = tagScriptIdentifier(dataType);
    if (identifier.isEmpty())
        return;
    addItem(parent, dataTypeModelLabel(dataType), identifier, dataType);
    addTagScriptVariantItems(parent, dataType);
}
