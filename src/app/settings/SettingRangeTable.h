#pragma once

#include <QList>
#include <QString>

// The whole-number settings with the values their settings pages offer. The pages' editors take
// their minimum and maximum from here, and the values read from the settings file are checked
// against the same rows (SettingValueCheck), so that a hand-edited file cannot give a value that no
// page would.
class SettingRangeTable
{
public:
    SettingRangeTable() = delete;

    struct Row
    {
        QString key; // the whole key path
        int minimum = 0;
        int maximum = 0;

        bool isNull() const { return key.isEmpty(); }
    };

    static const QList<Row> &rows();
    // The row of a key; a null row when the table has none.
    static Row row(const QString &key);
    // The settings of one music library, by key below a library's entry: they are checked in the
    // template of new libraries and in every stored library. A key below the duplicate conditions
    // stands for that key of each condition.
    static const QList<Row> &libraryRows();
    static Row libraryRow(const QString &key);
};
