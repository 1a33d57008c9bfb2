#pragma once

#include "app/model/ModelDataType.h"

#include <QFlags>
#include <QList>
#include <QStandardItemModel>
#include <QString>

class QStandardItem;

// What a chooser offers besides the data types of its list.
enum class DataTypeModelFlag : int {
    EmptyItem = 0x1,             // an entry "[empty]" with an empty tag-script text first
    SeparatorItems = 0x2,        // the separators group
    TagItemsWithoutText = 0x4,   // also tag fields without a text form (album covers, binary data)
    TagScriptVariants = 0x8,     // the formatted variants after each data type's entry
    DynamicAttributeItems = 0x10, // the dynamic attributes group
    FunctionItems = 0x20,        // the functions group
};
Q_DECLARE_FLAGS(DataTypeModelFlags, DataTypeModelFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataTypeModelFlags)

// The tree from which users pick a data type or a piece of tag script: groups (enabled, not
// selectable) and entries (selectable) that carry the tag-script text they insert (role
// Qt::UserRole + 3, also the tool tip) and their data type (Qt::UserRole; no data type for
// variants, separators, dynamic attributes and functions). Built once in the constructor and not
// changed afterwards.
class DataTypeModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int dataTypeRole = Qt::UserRole;
    static constexpr int tagScriptRole = Qt::UserRole + 3;

    // " - ": the hyphen separator, shared with the simple pattern editor.
    static const QString hyphenSeparator;

    DataTypeModel(const QList<ModelDataType> &dataTypes, DataTypeModelFlags flags, QObject *parent = nullptr);

    const QList<ModelDataType> &dataTypes() const { return _dataTypes; }
    DataTypeModelFlags flags() const { return _flags; }
    // The item flags of the base stay callable beside the model's own flags.
    using QStandardItemModel::flags;

    // "%name%" of the data type's variable; empty when it has none (no data type included).
    static QString tagScriptIdentifier(const ModelDataType &dataType);
    // Depth first from the start item: the first item whose tag-script text is the text; null for
    // a null start, an empty text (so the empty entry is never found) and no match.
    static QStandardItem *itemForTagScript(QStandardItem *start, const QString &tagScript);
    // The data type's own entry (variants carry other texts).
    static QStandardItem *itemForDataType(QStandardItem *start, const ModelDataType &dataType);
    // Invalid for no data type and for one that is not offered.
    QModelIndex indexForDataType(const ModelDataType &dataType) const;
    QModelIndex indexForTagScript(const QString &tagScript) const;

protected:
    // The construction steps, each appending rows to the parent.
    void addEmptyItem(QStandardItem *parent);
    void addSeparatorItems(QStandardItem *parent);
    void addTagItems(QStandardItem *parent);
    void addFileAttributeItems(QStandardItem *parent);
    void addAudioAttributeItems(QStandardItem *parent);
    void addDynamicAttributeItems(QStandardItem *parent);
    void addFunctionItems(QStandardItem *parent);
    // The formatted variants of the data type, after its own entry.
    void addTagScriptVariantItems(QStandardItem *parent, const ModelDataType &dataType);
    // The plain entry for one digit and "$num(...)" entries for more, from the lower to the upper
    // digit count.
    void addNumberItems(QStandardItem *parent, const QString &label, const QString &tagScript, int minDigits,
                        int maxDigits);
    // An entry with the parent's icon, the label, the text as tool tip and tag-script text, and the
    // data type.
    QStandardItem *addItem(QStandardItem *parent, const QString &label, const QString &tagScript,
                           const ModelDataType &dataType = ModelDataType());

    // Groups that hold no entries, bottom-up.
    static void removeEmptyItems(QStandardItem *parent);
    // While the root holds one group of groups, its groups take its place.
    void removeUnnecessaryParentItems();

private:
    QStandardItem *addGroup(QStandardItem *parent, const QString &label, const char *iconName);
    // A data type's entry and its variants, when the list offers it and it has a name.
    void addDataTypeItems(QStandardItem *parent, const ModelDataType &dataType);

    QList<ModelDataType> _dataTypes;
    DataTypeModelFlags _flags;
};
