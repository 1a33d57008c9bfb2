#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class UserNotification;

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
    // The first character of the text that the settings file cannot hold, as "U+XXXX"; empty when
    // the text can be stored as it is.
    static QString unstorableCharacter(const QString &text);
    // The same for the first part that holds one. The pattern editors refuse such a pattern,
    // saying why.
    QString unstorableCharacter() const;
    // The text as a pattern stores it: the characters the settings file cannot hold left out (the
    // editors refuse a pattern that holds one), all others as they are.
    static QString storableText(const QString &text);
    // The error with which an editor refuses a pattern that holds the character (as
    // unstorableCharacter gives it), added to the notifications; nothing for an empty character.
    static void addUnstorableCharacterNotice(const QString &character, QList<UserNotification> *notifications);

private:
    // Whether the settings file can hold the code unit at the index of the text: every character
    // an XML text may hold, so no control character but tab, line feed and carriage return, no
    // half of a surrogate pair, and neither of the non-characters U+FFFE and U+FFFF.
    static bool isStorableCharacter(const QString &text, int index);
    // The position of the first code unit of the text that the settings file cannot hold, or -1.
    static int unstorableCharacterIndex(const QString &text);
};
