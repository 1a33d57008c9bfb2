#include "app/identification/IdVersionInfo.h"

#include "app/identification/IdVersionItem.h"

#include <algorithm>

IdVersionInfo::IdVersionInfo() = default;

void IdVersionInfo::setVersionItems(const QList<IdVersionItem *> &items)
{
    _versionTypes.clear();
    for (const IdVersionItem *item : items)
        _versionTypes.unite(item->versionTypes());
    for (IdVersionItem *item : items)
        item->reProcess(_versionTypes);

    // Per type the longest text of the items, the earliest item on equal length; stored even when
    // empty. The types go in ascending order so that the result does not hang on hash order.
    _versionTexts.clear();
    QList<IdVersionType> types = _versionTypes.values();
    std::sort(types.begin(), types.end());
    for (IdVersionType type : qAsConst(types)) {
        QString longest;
        for (const IdVersionItem *item : items) {
            const QString text = item->versionText(type);
            if (text.size() > longest.size())
                longest = text;
        }
        _versionTexts.insert(type, longest);
    }
}

void IdVersionInfo::unite(const IdVersionInfo &other)
{
    _versionTypes.unite(other._versionTypes);
    for (auto it = other._versionTexts.constBegin(); it != other._versionTexts.constEnd(); ++it) {
        const auto own = _versionTexts.constFind(it.key());
        if (own == _versionTexts.constEnd() || it.value().size() > own.value().size())
            _versionTexts.insert(it.key(), it.value());
    }
}

bool IdVersionInfo::operator==(const IdVersionInfo &other) const
{
    return _versionTypes == other._versionTypes && _versionTexts == other._versionTexts;
}
