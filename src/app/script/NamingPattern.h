#pragma once

#include "app/script/BasicNamingPattern.h"

#include <QString>

// Where a file goes and what it is called: a fixed subfolder path, one folder level per level of
// the folder pattern, and the file's base name from the first level of the file pattern.
class NamingPattern
{
public:
    static const QString subfolderPathSetting;
    static const QString folderSetting;
    static const QString fileSetting;

    QString subfolderPath;
    BasicNamingPattern folderPattern;
    BasicNamingPattern filePattern;

    static NamingPattern readFromSettings(const QString &key);
    // Replaces whatever is stored under the key.
    static void writeToSettings(const NamingPattern &pattern, const QString &key);

    // The tag-script text of the destination folder, relative to the library's root.
    QString folderNamePatternString() const;
    // The tag-script text of the file's base name.
    QString fileNamePatternString() const;
    // The first character of the subfolder path or a part that the settings file cannot hold, as
    // BasicNamingPattern::unstorableCharacter gives it; empty when there is none.
    QString unstorableCharacter() const;
};
