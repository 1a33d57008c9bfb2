#pragma once

#include <QDomDocument>
#include <QMap>
#include <QRecursiveMutex>
#include <QSet>
#include <QSettings>
#include <QString>

#include <functional>

// The process-wide settings store: the user's settings document (the settings file) over the
// defaults document (a resource). A value is addressed by a key path of "/"-separated element
// names below the root `settings`; a segment may carry a list position: name[n] is the (n+1)-th
// element of that name, name[] appends a new one, name[*n] inserts a new one before the (n+1)-th.
// A value comes from the user's document when it holds any element of the key's last name at the
// key's parent path, else from the defaults. Reads are cached; every change empties the cache.
// Every call holds one recursive lock, so any thread may use the store.
class Settings
{
public:
    Settings() = delete;

    struct KeySegment
    {
        QString name;
        int index = 0;       // -1 for name[]
        bool insert = false; // name[] and name[*n]
    };

    static QString stringValue(const QString &key, int index = 0);
    // "true", "yes", "on" or "1", whatever the case and surrounding white space.
    static bool boolValue(const QString &key, int index = 0);
    // Whether the text is one of those words (a yes), or one of them or "false", "no", "off", "0".
    static bool isYesText(const QString &text);
    static bool isBooleanText(const QString &text);
    static int intValue(const QString &key, int index = 0) { return stringValue(key, index).toInt(); }
    // False when the key cannot be placed: a position beyond the end of its list, or no root.
    static bool setValue(const QString &key, const QString &value, int index = 0);
    static bool setIntValue(const QString &key, int value, int index = 0)
    {
        return setValue(key, QString::number(value), index);
    }
    static bool setBoolValue(const QString &key, bool value, int index = 0)
    {
        return setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"), index);
    }
    // The number of elements of the key's last name at its parent path.
    static int count(const QString &key);
    // Removes elements from the user's document so that the defaults show through.
    static bool remove(const QString &key);
    static bool removeChilds(const QString &key);

    static QString filePath(QSettings::Scope scope);
    // A file larger than maxFileSize or with more than maxElementCount elements is refused before
    // it is parsed and moved aside under a new name (never deleted); the user's document stays
    // as it was.
    static void load_E(const QString &path);
    // Writes the user's document as the file's whole new content, replacing the old file only once
    // the new one is complete. A file that failed to load is first kept beside it under a new name.
    static void save_E(const QString &path);
    static void loadDefaults_E(const QString &path);

    // The user's document with the values set aside in it, copied whole: taken when an editor of
    // the settings opens, and put back when its Cancel cannot read the file again, so that its
    // changes do not stay in the store for the next save to write.
    struct Snapshot
    {
        QDomDocument settings;
        QSet<QString> setAside;
    };
    static Snapshot snapshot();
    static void restore(const Snapshot &snapshot);

    // Real settings fit many times over; parsing more would take long and gigabytes of memory.
    // The queries of the store visit at most 100,000 nodes, so no more elements could be read.
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;
    static constexpr int maxElementCount = 100000;

    // A value of the user's document that the test refuses is set aside: the key reads as its
    // default until a new value is set. The document keeps the value, so a save does not change it
    // behind the user's back. True when the value was set aside; the caller tells the user, in the
    // words of the place where the user meets the setting.
    static bool checkValue(const QString &key, const std::function<bool(const QString &text)> &accepts);
    // checkValue for a whole number from minimum to maximum (base 10, white space around it taken).
    static bool checkRange(const QString &key, int minimum, int maximum);
    // Puts what the keys of the values set aside read in their place: the default where the
    // defaults have the key, else nothing (the element goes). For the user's own choice to keep
    // what the program shows (the settings dialog's OK), so that the next reading of the saved
    // file finds nothing to set aside again.
    static void settleSetAside();

    // Key paths: exposed for the settings editors and tests.
    static KeySegment parseKeySegment(const QString &segment);
    static QString fullKey(const QString &key, int index);
    static QString queryPath(const QString &key, bool lastIndex);
    static bool usesDefault(const QString &key);

    // The two documents; callers outside the store hold _mutex while they use them.
    static QDomDocument &settings();
    static QDomDocument &defaultSettings();

    static QMap<QString, QString> _cache;
    static QRecursiveMutex _mutex;

private:
    static void keepUnreadableFile_E(const QString &path);
    static QString unusedAsideName(const QString &path);
    // The file's bytes, unless it is too large or holds too many elements to be settings.
    static QByteArray readBoundedFile_E(const QString &path);

    // The settings file that failed to load, until it was kept aside or loaded.
    static QString _unreadableFile;
    // The full keys (fullKey) whose values in the user's document were set aside.
    static QSet<QString> _setAside;
};
