#include "app/script/BasicNamingPattern.h"

#include "coreutil/Settings.h"

const QString BasicNamingPattern::isSimpleSetting = QStringLiteral("isSimple");
const QString BasicNamingPattern::levelSetting = QStringLiteral("level");
const QString BasicNamingPattern::partSetting = QStringLiteral("part");

QString BasicNamingPattern::partsKey(const QString &key, int levelIndex)
{
    return QStringLiteral("%1/%2[%3]/%4").arg(key, levelSetting).arg(levelIndex).arg(partSetting);
}

QString BasicNamingPattern::storableText(const QString &text)
{
    QString stored;
    stored.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != 0xfffe && c.unicode() != 0xffff)
            stored.append(c);
    }
    return stored;
}

BasicNamingPattern BasicNamingPattern::readFromSettings(const QString &key)
{
    BasicNamingPattern pattern;
    if (Settings::count(key) == 0)
        return pattern;
    // The pattern exists, so a missing flag reads as false.
    pattern.isSimple = Settings::boolValue(key + QLatin1Char('/') + isSimpleSetting, 0);
    const int levelCount = Settings::count(key + QLatin1Char('/') + levelSetting);
    for (int i = 0; i < levelCount; ++i) {
        const QString parts = partsKey(key, i);
        const int partCount = Settings::count(parts);
        QStringList level;
        for (int j = 0; j < partCount; ++j) {
            const QString part = Settings::stringValue(parts, j);
            // A part never reads back empty: an empty one stands for a separator of one blank.
            level.append(part.isEmpty() ? QStringLiteral(" ") : part);
        }
        pattern.levels.append(level);
    }
    return pattern;
}

void BasicNamingPattern::writeToSettings(const BasicNamingPattern &pattern, const QString &key)
{
    Settings::removeChilds(key);
    Settings::setBoolValue(key + QLatin1Char('/') + isSimpleSetting, pattern.isSimple, 0);
    for (int i = 0; i < pattern.levels.size(); ++i) {
        const QString parts = partsKey(key, i);
        const QStringList &level = pattern.levels.at(i);
        for (int j = 0; j < level.size(); ++j)
            Settings::setValue(parts, storableText(level.at(j)), j);
    }
}
