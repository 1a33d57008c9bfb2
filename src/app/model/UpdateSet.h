#pragma once

#include "app/model/ModelDataType.h"
#include "app/model/UpdateType.h"

#include <QMap>
#include <QString>

// Which data types an automatic change may touch, and by which rule. Id 0 is the built-in set,
// ids from 1 on are stored in the settings, -1 is a set that is not stored.
class UpdateSet
{
public:
    static const QString updateSetsSetting;
    static const QString updateSetsNextIdSetting;
    static const QString idSetting;
    static const QString nameSetting;
    static const QString typeSetting;
    static const QString dataSetting;

    int id = -1;
    QString name;
    QMap<ModelDataType, UpdateType> updateTypes;

    static const UpdateSet &updateAllSet();
    static QMap<int, UpdateSet> &updateSetMap();
    static QString settingsKey(int id);

    void writeToSettings();
    void removeFromSettings();
    void readFromSettings(const QString &key);
    static void writeToSettings(const UpdateSet &set, const QString &key);

    static void readDataFromSettings(UpdateSet &set, const QString &key);
    static void writeDataToSettings(const QMap<ModelDataType, UpdateType> &updateTypes, const QString &key);

    static QString dataString(const QMap<ModelDataType, UpdateType> &updateTypes);
    static QMap<ModelDataType, UpdateType> updateTypesFromDataString(const QString &text);
};

QString toUiString(UpdateType type);
