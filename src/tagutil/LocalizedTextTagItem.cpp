#include "tagutil/LocalizedTextTagItem.h"

LocalizedTextTagItem::LocalizedTextTagItem(QObject *parent) : DescribedTextTagItem(parent) {}

LocalizedTextTagItem::LocalizedTextTagItem(const QString &text, const QString &description,
                                           QLocale::Language language, QObject *parent)
    : DescribedTextTagItem(text, description, parent), _language(language)
{
}
