/*
 * Keeps sets of update rules both in the settings and in a map that is filled on first use.
 * Writing or removing a set changes the map and the settings together, so the two stay in step. A
 * second pair of functions stores a choice of set under a key of the caller's: the id for a stored
 * or built-in set, the rules themselves for one that is not stored. In both places the rules are
 * kept as one text of name and number pairs.
 */
#include "app/model/UpdateSet.h"

#include "app/script/TsVariable.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"

#include <QStringList>

#include <limits>

const QString UpdateSet::updateSetsSetting = QStringLiteral("updateSets/updateSet");
const QString UpdateSet::updateSetsNextIdSetting = QStringLiteral("updateSets/nextId");
const QString UpdateSet::idSetting = QStringLiteral("id");
const QString UpdateSet::nameSetting = QStringLiteral("name");
const QString UpdateSet::typeSetting = QStringLiteral("type");
const QString UpdateSet::dataSetting = QStringLiteral("data");

namespace {

// The index is the entry's position, not the set's id, which is why settingsKey() has to search.
// Position 2 gives "updateSets/updateSet[2]".
QString entryKey(int index)
{
    return QStringLiteral("%1[%2]").arg(UpdateSet::updateSetsSetting).arg(index);
}

QString child(const QString &key, const QString &name)
{
    return key + QLatin1Char('/') + name;
}

} // namespace

const UpdateSet &UpdateSet::updateAllSet()
{
    // Built once on the first call, name included; its rule map stays empty.
    static const UpdateSet set = [] {
        UpdateSet builtIn;
        builtIn.id = 0;
        builtIn.name = UiString(0x147a4bda_msg).toString(true);
        return builtIn;
    }();
    return set;
}

QMap<int, UpdateSet> &UpdateSet::updateSetMap()
{
    static QMap<int, UpdateSet> map = [] {
        QMap<int, UpdateSet> sets;
        sets.insert(0, updateAllSet());
        const int count = Settings::count(updateSetsSetting);
        for (int i = 0; i < count; ++i) {
            const QString key = entryKey(i);
            UpdateSet set;
            set.id = Settings::intValue(child(key, idSetting));
            set.name = Settings::stringValue(child(key, nameSetting));
            readDataFromSettings(set, child(key, dataSetting));
            // Inserting replaces, so of two entries with the same id the later one stays in the
            // map.
            sets.insert(set.id, set);
        }
        return sets;
    }();
    return map;
}

QString UpdateSet::settingsKey(int id)
{
    const int count = Settings::count(updateSetsSetting);
    for (int i = 0; i < count; ++i) {
        const QString key = entryKey(i);
        const QString text = Settings::stringValue(child(key, idSetting));
        bool ok = false;
        // A missing or malformed id converts to 0, so without the flag it would match a search for
        // id 0.
        if (text.toInt(&ok) == id && ok)
            return key;
    }
    return QString();
}

void UpdateSet::writeToSettings()
{
    QMap<int, UpdateSet> &registry = updateSetMap();
    QString key;
    // Any id below 1 gets a new one, so writing a copy of the built-in set creates a separate
    // stored set.
    if (id < 1) {
        bool ok = false;
        const int next = Settings::stringValue(updateSetsNextIdSetting).toInt(&ok);
        // A missing or unusable counter starts at 1. If it says 3 while sets 3 and 4 exist, the
        // loop below ends at 5 and the counter becomes 6.
        id = ok && next >= 1 ? next : 1;
        // A counter edited by hand may name a stored set, whose entry would then be written over.
        while (id < std::numeric_limits<int>::max() && (registry.contains(id) || !settingsKey(id).isNull()))
            ++id;
        // The wider type keeps the sum from overflowing at the largest int. That text no longer
        // fits an int, so the next new set searches from 1 again.
        Settings::setValue(updateSetsNextIdSetting, QString::number(qint64(id) + 1));
        key = entryKey(Settings::count(updateSetsSetting));
    } else {
        key = settingsKey(id);
    }
    // The map takes the set even if its id has no entry in the settings; in that case nothing is
    // stored below.
    registry.insert(id, *this);
    if (key.isNull())
        return;
    Settings::removeChilds(key);
    Settings::setIntValue(child(key, idSetting), id);
    Settings::setValue(child(key, nameSetting), name);
    writeDataToSettings(updateTypes, child(key, dataSetting));
}

void UpdateSet::removeFromSettings()
{
    if (id <= 0)
        return;
    updateSetMap().remove(id);
    const QString key = settingsKey(id);
    if (!key.isNull())
        Settings::remove(key);
    // The object keeps its name and rules but counts as not stored, so writing it again gives it a
    // new id.
    id = -1;
}

// Type 1 holds the rules in place and yields a nameless set with id -1; type 0 holds an id to look
// up. An id that no longer exists, or another type, falls back to the built-in set.
void UpdateSet::readFromSettings(const QString &key)
{
    const int type = Settings::intValue(child(key, typeSetting));
    if (type == 1) {
        id = -1;
        name.clear();
        readDataFromSettings(*this, child(key, dataSetting));
        return;
    }
    if (type == 0) {
        const int setId = Settings::intValue(child(key, dataSetting));
        *this = updateSetMap().value(setId, updateAllSet());
        return;
    }
    *this = updateAllSet();
}

void UpdateSet::writeToSettings(const UpdateSet &set, const QString &key)
{
    Settings::removeChilds(key);
    // A stored set is saved by id alone, so later changes to it take effect wherever it is
    // referred to. A set that is not stored saves its rules but not its name.
    if (set.id < 0) {
        Settings::setIntValue(child(key, typeSetting), 1);
        writeDataToSettings(set.updateTypes, child(key, dataSetting));
    } else {
        Settings::setIntValue(child(key, typeSetting), 0);
        Settings::setIntValue(child(key, dataSetting), set.id);
    }
}

void UpdateSet::readDataFromSettings(UpdateSet &set, const QString &key)
{
    set.updateTypes.clear();
    set.updateTypes = updateTypesFromDataString(Settings::stringValue(key));
}

void UpdateSet::writeDataToSettings(const QMap<ModelDataType, UpdateType> &updateTypes, const QString &key)
{
    Settings::setValue(key, dataString(updateTypes));
}

// Gives text of the form "x:1,y:3"; a data type without a script name is left out and so does not
// survive storing.
QString UpdateSet::dataString(const QMap<ModelDataType, UpdateType> &updateTypes)
{
    QString text;
    for (auto it = updateTypes.cbegin(); it != updateTypes.cend(); ++it) {
        const QString name = TsVariable::nameForModelDataType(it.key());
        if (!name.isEmpty())
            text += QStringLiteral("%1:%2,").arg(name).arg(int(it.value()));
    }
    // Drops the last comma; on an empty text this does nothing.
    text.chop(1);
    return text;
}

QMap<ModelDataType, UpdateType> UpdateSet::updateTypesFromDataString(const QString &text)
{
    QMap<ModelDataType, UpdateType> updateTypes;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char(':'));
        // Empty text splits into one empty part, which fails this test, so it gives an empty map.
        if (pieces.size() != 2)
            continue;
        const ModelDataType type = TsVariable::modelDataTypeForName(pieces.at(0));
        if (!type.isValid())
            continue;
        // A rule that is not a number converts to 0, which is NoUpdateRule; for a repeated name
        // the last rule wins.
        updateTypes.insert(type, static_cast<UpdateType>(pieces.at(1).toInt()));
    }
    return updateTypes;
}

QString toUiString(UpdateType type)
{
    switch (type) {
    case UpdateAlways:
        return UiString(0x7c8c0b53_msg).toString(false);
    case UpdateIfBetter:
        return UiString(0x5b184706_msg).toString(false);
    case UpdateIfEmpty:
        return UiString(0xdb372b1c_msg).toString(false);
    case KeepExistingAddNew:
        return UiString(0xd93af745_msg).toString(false);
    case NoUpdateRule:
        break;
    }
    return QString();
}
