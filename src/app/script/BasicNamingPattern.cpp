/*
 * Saves a naming pattern, a flag and a list of levels each made of text parts, under a settings
 * key and reads it back. Characters that do not pass isStorableCharacter() are dropped from the
 * parts on writing. The drop is silent, so a caller that wants to tell the user has to ask
 * unstorableCharacter() and add the notice itself.
 */
#include "app/script/BasicNamingPattern.h"

#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/UserNotification.h"

const QString BasicNamingPattern::isSimpleSetting = QStringLiteral("isSimple");
const QString BasicNamingPattern::levelSetting = QStringLiteral("level");
const QString BasicNamingPattern::partSetting = QStringLiteral("part");

QString BasicNamingPattern::partsKey(const QString &key, int levelIndex)
{
    // For key "p" and level 2 this gives "p/level[2]/part"; the parts of that level are then
    // numbered values under this one key.
    return QStringLiteral("%1/%2[%3]/%4").arg(key, levelSetting).arg(levelIndex).arg(partSetting);
}

// The index must lie inside the text. A surrogate passes only next to its other half, so both
// units of a pair pass and a lone one fails.
bool BasicNamingPattern::isStorableCharacter(const QString &text, int index)
{
    const ushort c = text.at(index).unicode();
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    if (c == 0xfffe || c == 0xffff)
        return false;
    if (QChar::isHighSurrogate(c))
        return index + 1 < text.size() && text.at(index + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return index > 0 && text.at(index - 1).isHighSurrogate();
    return true;
}

int BasicNamingPattern::unstorableCharacterIndex(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (!isStorableCharacter(text, i))
            return i;
    }
    return -1;
}

QString BasicNamingPattern::unstorableCharacter(const QString &text)
{
    const int index = unstorableCharacterIndex(text);
    if (index < 0)
        return QString();
    // The code is padded to four hex digits, so a vertical tab is reported as "U+000B".
    return QStringLiteral("U+") + QStringLiteral("%1").arg(text.at(index).unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

QString BasicNamingPattern::unstorableCharacter() const
{
    for (const QStringList &level : levels) {
        for (const QString &part : level) {
            const QString character = unstorableCharacter(part);
            if (!character.isEmpty())
                return character;
        }
    }
    return QString();
}

QString BasicNamingPattern::storableText(const QString &text)
{
    // Text with nothing to drop is returned as it is.
    if (unstorableCharacterIndex(text) < 0)
        return text;
    QString stored;
    stored.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // Neighbours are looked up in the original text, so two halves separated by a dropped
        // character are both dropped and do not join into a new pair.
        if (isStorableCharacter(text, i))
            stored.append(text.at(i));
    }
    return stored;
}

// An empty character means that nothing was found and adds nothing; otherwise the list must not be
// null.
void BasicNamingPattern::addUnstorableCharacterNotice(const QString &character,
                                                      QList<UserNotification> *notifications)
{
    if (!character.isEmpty())
        notifications->append(
            UserNotification(MessageType::Error, UiString(0x90e43af9_msg).arg(character).toString(true)));
}

BasicNamingPattern BasicNamingPattern::readFromSettings(const QString &key)
{
    BasicNamingPattern pattern;
    // Without an entry under the key the caller gets a default pattern.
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
    // Clearing first keeps surplus levels and parts of a longer earlier pattern from being read
    // back with the new one.
    Settings::removeChilds(key);
    Settings::setBoolValue(key + QLatin1Char('/') + isSimpleSetting, pattern.isSimple, 0);
    for (int i = 0; i < pattern.levels.size(); ++i) {
        const QString parts = partsKey(key, i);
        const QStringList &level = pattern.levels.at(i);
        for (int j = 0; j < level.size(); ++j)
            Settings::setValue(parts, storableText(level.at(j)), j);
    }
}
