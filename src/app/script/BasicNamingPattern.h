#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One naming pattern as levels of tag-script pieces ("parts"); a level's text is its parts run
// together. Only holds, stores and joins texts.
class BasicNamingPattern
{
public:
    static const QString isSimpleSetting;
    static const QString levelSetting;
    static const QString partSetting;

    // Edited part by part rather than one free text per level; does not change how texts join.
    bool isSimple = true;
    QList<QStringList> levels;

    static BasicNamingPattern readFromSettings(const QString &key);
    // Replaces whatever is stored under the key.
    static void writeToSettings(const BasicNamingPattern &pattern, const QString &key);

    // The key of the parts of one level: <key>/level[<index>]/part.
    static QString partsKey(const QString &key, int levelIndex);
    // The text as a pattern stores it: without control characters and the two non-characters
    // U+FFFE and U+FFFF, which the settings file cannot hold (and no file name wants).
    static QString storableText(const QString &text);
};
