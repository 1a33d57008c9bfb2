#include "tagutil/tagio/TagItemText.h"

#include "tagutil/LanguageTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/ScriptTagItem.h"

QString TagItemText::written(const TagItem *item)
{
    switch (item->type()) {
    case TagItemType::Language:
        return item->toString(LanguageTagItem::iso639Part2T);
    case TagItemType::ReleaseCountry:
        return item->toString(ReleaseCountryTagItem::iso3166Part1Alpha2);
    case TagItemType::Script:
        return item->toString(ScriptTagItem::iso15924);
    default:
        return item->toString(QString());
    }
}
