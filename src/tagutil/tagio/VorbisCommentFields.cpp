/*
 * Turns the static reading and writing tables into lookups that are built on first use. Reading
 * goes from a normalised key to a row by exact match, then by prefix, then to the free-text row;
 * writing goes from an item type to a row and from there to its field names. The maps hold
 * addresses of table rows, so the rows must stay in place as long as the program runs.
 */
#include "tagutil/tagio/VorbisCommentFields.h"

#include <QHash>

namespace {

struct ReadIndex
{
    QHash<QString, const VorbisCommentReadField *> byKey;
    QList<const VorbisCommentReadField *> prefixRows;
    const VorbisCommentReadField *freeText = nullptr;
};

const ReadIndex &readIndex()
{
    // A function-local static is initialised once even when several threads make the first call.
    static const ReadIndex index = [] {
        ReadIndex result;
        for (const VorbisCommentReadField &field : vorbisCommentReadFields()) {
            const QStringList keys = QString::fromLatin1(field.keys).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (keys.isEmpty()) {
                result.freeText = &field;
            } else if (field.keyPrefix) {
                // Prefix rows are compared with their whole, unsplit key text later, so such a row
                // must hold exactly one key without spaces.
                result.prefixRows.append(&field);
            } else {
                // Keys "a b" give two entries for one row; a key repeated in a later row replaces
                // the earlier entry.
                for (const QString &key : keys)
                    result.byKey.insert(key, &field);
            }
        }
        Q_ASSERT(result.freeText);
        return result;
    }();
    return index;
}

} // namespace

const VorbisCommentReadField &VorbisCommentFields::readField(const QString &key)
{
    const ReadIndex &index = readIndex();
    if (const VorbisCommentReadField *field = index.byKey.value(key))
        return *field;
    // Table order decides between overlapping prefixes, so a longer one must stand before a
    // shorter one that begins it.
    for (const VorbisCommentReadField *field : index.prefixRows) {
        if (key.startsWith(QLatin1String(field->keys)))
            return *field;
    }
    return *index.freeText;
}

const VorbisCommentWriteField *VorbisCommentFields::writeField(TagItemType type)
{
    static const QHash<TagItemType, const VorbisCommentWriteField *> byType = [] {
        QHash<TagItemType, const VorbisCommentWriteField *> result;
        for (const VorbisCommentWriteField &field : vorbisCommentWriteFields())
            result.insert(field.type, &field);
        return result;
    }();
    return byType.value(type);
}

QStringList VorbisCommentFields::fieldNames(const VorbisCommentWriteField &field)
{
    // Split once per row: every save asks for the names of every group it writes.
    static const QHash<const VorbisCommentWriteField *, QStringList> names = [] {
        QHash<const VorbisCommentWriteField *, QStringList> result;
        for (const VorbisCommentWriteField &row : vorbisCommentWriteFields())
            result.insert(&row, QString::fromLatin1(row.fieldNames).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        return result;
    }();
    // Rows are found by address, so a copy of a row misses here and is split afresh below.
    const auto it = names.constFind(&field);
    if (it != names.cend())
        return it.value();
    return QString::fromLatin1(field.fieldNames).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QList<TagItemType> VorbisCommentFields::supportedTags()
{
    static const QList<TagItemType> types = [] {
        QList<TagItemType> result;
        for (const VorbisCommentWriteField &field : vorbisCommentWriteFields())
            result.append(field.type);
        return result;
    }();
    return types;
}
