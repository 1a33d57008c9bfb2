#pragma once

#include "app/identification/IdVersionType.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class IdVersionItem;

// The version kinds and texts of several version items: of the segments of a segment group, or of
// the groups chosen for one file. A plain value.
class IdVersionInfo
{
public:
    IdVersionInfo();

    // Rebuilds the info from the items. Every item is analysed again with the union of their types,
    // so that a kind one segment shows is sought in the others without the bracket requirement.
    void setVersionItems(const QList<IdVersionItem *> &items);
    // Adds the other's types; per type the longer text wins, the own one on equal length.
    void unite(const IdVersionInfo &other);

    const QSet<IdVersionType> &versionTypes() const { return _versionTypes; }
    const QMap<IdVersionType, QString> &versionTexts() const { return _versionTexts; }
    bool hasVersionType(IdVersionType type) const { return _versionTypes.contains(type); }
    QString versionText(IdVersionType type) const { return _versionTexts.value(type); }
    bool isEmpty() const { return _versionTypes.isEmpty() && _versionTexts.isEmpty(); }

    bool operator==(const IdVersionInfo &other) const;
    bool operator!=(const IdVersionInfo &other) const { return !(*this == other); }

private:
    QSet<IdVersionType> _versionTypes;
    QMap<IdVersionType, QString> _versionTexts;
};
