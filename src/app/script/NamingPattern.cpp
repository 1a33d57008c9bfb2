/*
 * Loads, saves and joins a naming pattern kept under one settings key. The folder and file
 * patterns go through BasicNamingPattern with their own subkeys, while the subfolder path is a
 * single string.
 */
#include "app/script/NamingPattern.h"

#include "coreutil/Settings.h"

const QString NamingPattern::subfolderPathSetting = QStringLiteral("subfolderPath");
const QString NamingPattern::folderSetting = QStringLiteral("folder");
const QString NamingPattern::fileSetting = QStringLiteral("file");

NamingPattern NamingPattern::readFromSettings(const QString &key)
{
    NamingPattern pattern;
    pattern.subfolderPath = Settings::stringValue(key + QLatin1Char('/') + subfolderPathSetting, 0);
    pattern.folderPattern = BasicNamingPattern::readFromSettings(key + QLatin1Char('/') + folderSetting);
    pattern.filePattern = BasicNamingPattern::readFromSettings(key + QLatin1Char('/') + fileSetting);
    return pattern;
}

void NamingPattern::writeToSettings(const NamingPattern &pattern, const QString &key)
{
    // Clearing comes before the writes; done later, it would delete the new values.
    Settings::removeChilds(key);
    Settings::setValue(key + QLatin1Char('/') + subfolderPathSetting, BasicNamingPattern::storableText(pattern.subfolderPath), 0);
    BasicNamingPattern::writeToSettings(pattern.folderPattern, key + QLatin1Char('/') + folderSetting);
    BasicNamingPattern::writeToSettings(pattern.filePattern, key + QLatin1Char('/') + fileSetting);
}

QString NamingPattern::folderNamePatternString() const
{
    QString text = subfolderPath;
    // The slash is added only where one is missing: "Music" with levels "A" and "B" gives
    // "Music/A/B", an empty path gives "A/B", and an empty level adds no second slash.
    for (const QStringList &level : folderPattern.levels) {
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
        text += level.join(QString());
    }
    return text;
}

QString NamingPattern::fileNamePatternString() const
{
    // Levels after the first are ignored.
    return filePattern.levels.isEmpty() ? QString() : filePattern.levels.first().join(QString());
}

QString NamingPattern::unstorableCharacter() const
{
    // The order of the list decides which character is reported when several texts hold one.
    for (const QString &character : {BasicNamingPattern::unstorableCharacter(subfolderPath),
                                     folderPattern.unstorableCharacter(), filePattern.unstorableCharacter()}) {
        if (!character.isEmpty())
            return character;
    }
    return QString();
}
