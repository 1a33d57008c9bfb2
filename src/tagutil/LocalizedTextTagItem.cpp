/*
 * Adds a language to a described text and makes it count in equality and hash.
 */
#include "tagutil/LocalizedTextTagItem.h"

LocalizedTextTagItem::LocalizedTextTagItem(QObject *parent) : DescribedTextTagItem(parent) {}

LocalizedTextTagItem::LocalizedTextTagItem(const QString &text, const QString &description,
                                           QLocale::Language language, QObject *parent)
    : DescribedTextTagItem(text, description, parent), _language(language)
{
}

bool LocalizedTextTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<LocalizedTextTagItem>(other);
    return item && DescribedTextTagItem::isEqual(other) && item->_language == _language;
}

uint LocalizedTextTagItem::equalityHash() const
{
    // Mixes the language into the base hash, so that the hash follows the parts isEqual compares
    // and equal items hash alike.
    return qHash(int(_language), DescribedTextTagItem::equalityHash());
}
