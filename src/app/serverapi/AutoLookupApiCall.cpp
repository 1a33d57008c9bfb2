#include "app/serverapi/AutoLookupApiCall.h"

#include "tagutil/TagItemType.h"

#include <initializer_list>

namespace {

QList<TagItemType> autoLookupTypes(std::initializer_list<int> numbers)
{
    QList<TagItemType> types;
    for (int number : numbers)
        types.append(static_cast<TagItemType>(number));
    return types;
}

} // namespace

const QMap<int, QList<TagItemType>> &AutoLookupApiCall::groupMetadataTagItemTypes()
{
    static const QMap<int, QList<TagItemType>> table{
        {0, autoLookupTypes({11, 13, 1, 6})},
        {1, autoLookupTypes({1, 6})},
    };
    return table;
}

const QList<TagItemType> &AutoLookupApiCall::fileMetadataTagItemTypes()
{
    static const QList<TagItemType> table = autoLookupTypes({11, 13, 1,  6,  104, 108, 106, 30, 28, 94, 46, 77,
                                                             90, 2,  3,  4,  5,   7,   8,   9,  16, 18, 20, 48,
                                                             49, 91, 92, 93, 95,  96,  97,  29, 31, 72});
    return table;
}
