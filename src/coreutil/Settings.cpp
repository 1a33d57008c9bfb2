/*
 * Turns a key into a query path and runs it on the user's document, or on the defaults when the
 * user's document has nothing there or its value was set aside. Texts read go into a cache that
 * does not record which document they came from, so whatever changes a document or the set-aside
 * keys empties it. A load forgets the keys set aside, so the value checks have to run after it;
 * setting a key takes it out of the set again. The methods call each other with the lock held,
 * which is why it is recursive.
 */
#include "coreutil/Settings.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/XmlUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>

#include <optional>

QMap<QString, QString> Settings::_cache;
QRecursiveMutex Settings::_mutex;
// Held as a clean path, because keepUnreadableFile_E compares it with the cleaned path of the
// save.
QString Settings::_unreadableFile;
QSet<QString> Settings::_setAside;

namespace {

QDomDocument emptySettingsDocument()
{
    return XmlUtil::createDocument(QStringLiteral("settings"), QStringLiteral("1.0"), QStringLiteral("UTF-8"));
}

// Serves both keys, whose positions count from 0, and query paths, whose positions count from 1;
// the caller makes the shift.
QString indexed(const QString &name, int index)
{
    return QStringLiteral("%1[%2]").arg(name).arg(index);
}

// Start tags and empty-element tags, counted without parsing: a "<" in text must be escaped, so
// every "<" that does not end an element or open a comment, a declaration or a processing
// instruction starts one. One inside a comment or character data counts too, which errs on the
// safe side.
int elementCount(const QByteArray &data, int limit)
{
    int count = 0;
    const char *const end = data.constData() + data.size();
    // The scan ends once the count reaches limit + 1, which is enough to refuse the file. The test
    // of p + 1 keeps p[1] inside the data.
    for (const char *p = data.constData(); p + 1 < end && count <= limit; ++p) {
        if (*p == '<' && p[1] != '/' && p[1] != '!' && p[1] != '?')
            ++count;
    }
    return count;
}

} // namespace

QDomDocument &Settings::settings()
{
    // This lambda and the one in defaultSettings read the same but have different closure types,
    // which is what makes them two documents.
    return Static::variable([] { return emptySettingsDocument(); });
}

QDomDocument &Settings::defaultSettings()
{
    return Static::variable([] { return emptySettingsDocument(); });
}

// "a" gives index 0, "a[2]" gives 2, "a[]" gives -1 with insert, and "a[*2]" gives 2 with insert.
// A bracket that is not closed at the end stays part of the name, and a position that is not a
// number counts as 0.
Settings::KeySegment Settings::parseKeySegment(const QString &segment)
{
    KeySegment parsed;
    const int open = segment.indexOf(QLatin1Char('['));
    if (open < 0 || !segment.endsWith(QLatin1Char(']'))) {
        parsed.name = segment;
        return parsed;
    }
    parsed.name = segment.left(open);
    QString inside = segment.mid(open + 1, segment.size() - open - 2);
    if (inside.isEmpty()) {
        parsed.index = -1;
        parsed.insert = true;
        return parsed;
    }
    if (inside.startsWith(QLatin1Char('*'))) {
        parsed.insert = true;
        inside.remove(0, 1);
    }
    bool ok = false;
    const int index = inside.toInt(&ok);
    parsed.index = ok ? index : 0;
    return parsed;
}

QString Settings::fullKey(const QString &key, int index)
{
    // A key that ends in a position keeps it, and index is then ignored. "a/b" with 0 becomes
    // "a/b[0]", so both spellings share one cache entry and one set-aside entry.
    return key.endsWith(QLatin1Char(']')) ? key : indexed(key, index);
}

// "a/b[2]" becomes "settings/a[1]/b[3]" with lastIndex and "settings/a[1]/b", which matches the
// whole list, without it.
QString Settings::queryPath(const QString &key, bool lastIndex)
{
    const QStringList segments = key.split(QLatin1Char('/'));
    QString path = QStringLiteral("settings");
    for (int i = 0; i < segments.size(); ++i) {
        const KeySegment segment = parseKeySegment(segments.at(i));
        path += QLatin1Char('/');
        if (i + 1 < segments.size() || lastIndex)
            path += indexed(segment.name, segment.index + 1);
        else
            path += segment.name;
    }
    return path;
}

bool Settings::usesDefault(const QString &key)
{
    QMutexLocker locker(&_mutex);
    // The query leaves out the last position, so lists are not mixed: once the user's document
    // holds one b, "a/b[3]" is looked up there too, even if the defaults have more entries.
    return _setAside.contains(fullKey(key, 0)) || XmlUtil::query(settings(), queryPath(key, false)).isEmpty();
}

QString Settings::stringValue(const QString &key, int index)
{
    QMutexLocker locker(&_mutex);
    const QString full = fullKey(key, index);
    const auto cached = _cache.constFind(full);
    if (cached != _cache.constEnd())
        return cached.value();
    const QDomDocument &document = usesDefault(full) ? defaultSettings() : settings();
    const QString text = XmlUtil::nodeText(
        XmlUtil::queryNode(document, queryPath(full, true) + QStringLiteral("/text()")));
    _cache.insert(full, text);
    return text;
}

namespace {

const QStringList &settingsYesWords()
{
    static const QStringList words{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on"),
                                   QStringLiteral("1")};
    return words;
}

const QStringList &settingsNoWords()
{
    static const QStringList words{QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("off"),
                                   QStringLiteral("0")};
    return words;
}

} // namespace

bool Settings::boolValue(const QString &key, int index)
{
    return isYesText(stringValue(key, index));
}

bool Settings::isYesText(const QString &text)
{
    // Any other text, the empty one included, reads as no; isBooleanText tells a real "no" from a
    // wrong word.
    return settingsYesWords().contains(text.trimmed().toLower());
}

bool Settings::isBooleanText(const QString &text)
{
    const QString word = text.trimmed().toLower();
    return settingsYesWords().contains(word) || settingsNoWords().contains(word);
}

bool Settings::setValue(const QString &key, const QString &value, int index)
{
    QMutexLocker locker(&_mutex);
    // Emptied before the walk, since elements added on the way can change what other keys read
    // even when the walk then returns false.
    _cache.clear();
    _setAside.remove(fullKey(key, index));
    const QStringList segments = fullKey(key, index).split(QLatin1Char('/'));
    QDomNode current = XmlUtil::queryNode(settings(), QStringLiteral("settings"));
    try {
        for (const QString &text : segments) {
            const KeySegment segment = parseKeySegment(text);
            const QList<QDomNode> siblings = XmlUtil::query(current, segment.name);
            const int count = siblings.size();
            // With two siblings, index 2 appends a third, 1 takes the second and 3 returns false.
            // A missing parent has count 0 and index 0, so it is made on the way. "name[*2]" also
            // lands here, as there is no sibling to insert before.
            if (segment.index == -1 || segment.index == count)
                current = XmlUtil::addChildElement_E(current, segment.name);
            else if (segment.index < -1 || segment.index > count)
                return false;
            else if (segment.insert)
                current = XmlUtil::insertChildElement_E(current, segment.name, siblings.at(segment.index));
            else
                current = siblings.at(segment.index);
        }
    } catch (const Exception &) {
        return false; // logged when made
    }
    QDomElement element = current.toElement();
    XmlUtil::setElementText(element, value);
    return true;
}

int Settings::count(const QString &key)
{
    QMutexLocker locker(&_mutex);
    // With the first value set aside, the list of the defaults is counted, in step with what
    // stringValue reads.
    const QDomDocument &document = usesDefault(key) ? defaultSettings() : settings();
    return XmlUtil::query(document, queryPath(key, false)).size();
}

bool Settings::remove(const QString &key)
{
    QMutexLocker locker(&_mutex);
    _cache.clear();
    _setAside.remove(fullKey(key, 0));
    bool removed = true;
    // "a/b" removes the whole list of b elements, "a/b[1]" just the second one.
    const QList<QDomNode> nodes = XmlUtil::query(settings(), queryPath(key, key.endsWith(QLatin1Char(']'))));
    for (QDomNode node : nodes) {
        if (node.parentNode().removeChild(node).isNull())
            removed = false;
    }
    return removed;
}

bool Settings::removeChilds(const QString &key)
{
    QMutexLocker locker(&_mutex);
    _cache.clear();
    bool removed = true;
    // The emptied element itself stays, so usesDefault still finds it in the user's document;
    // remove is the call that brings the default back.
    QDomNode node = XmlUtil::queryNode(settings(), queryPath(key, true));
    while (node.hasChildNodes()) {
        if (node.removeChild(node.lastChild()).isNull()) {
            // A child that cannot be removed would stay the last one and keep the loop running for
            // ever.
            removed = false;
            break;
        }
    }
    return removed;
}

QString Settings::filePath(QSettings::Scope scope)
{
    return FileSystem::joinPath(FileSystem::applicationDataDir(scope == QSettings::UserScope),
                                QStringLiteral("config/settings.xml"));
}

// For settings.xml the names tried are settings.xml.unreadable, then settings.xml.unreadable-2, -3
// and so on, so an earlier copy is not overwritten.
QString Settings::unusedAsideName(const QString &path)
{
    QString name = path + QStringLiteral(".unreadable");
    for (int n = 2; FileSystem::exists(name); ++n)
        name = QStringLiteral("%1.unreadable-%2").arg(path).arg(n);
    return name;
}

QByteArray Settings::readBoundedFile_E(const QString &path)
{
    const qint64 size = FileSystem::size_E(path);
    QByteArray data;
    std::optional<Exception> refusal;
    // The size is tested before reading, so an oversized file does not get into memory. A file of
    // exactly maxFileSize bytes still passes.
    if (size > maxFileSize) {
        refusal.emplace(0xc720d10b_msg, QList<QVariant>{QDir::toNativeSeparators(path), size, maxFileSize});
    } else {
        data = FileSystem::readFile_E(path);
        if (elementCount(data, maxElementCount) > maxElementCount)
            refusal.emplace(0x8353e028_msg, QList<QVariant>{QDir::toNativeSeparators(path), maxElementCount});
    }
    if (!refusal)
        return data;
    // Every start would refuse it again: out of the way, but kept for the user to look into.
    const QString aside = unusedAsideName(path);
    FileSystem::rename_E(path, aside);
    Logger::warning(0xb7749c68_msg, {QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside)});
    throw *refusal;
}

void Settings::load_E(const QString &path)
{
    QMutexLocker locker(&_mutex);
    _cache.clear();
    try {
        // White-space values (a separator of a naming pattern, say) must read back as written.
        settings() = XmlUtil::createDocumentFromByteArray_E(readBoundedFile_E(path), true);
        _unreadableFile.clear();
        // The keys belonged to the old document; values of the new one have to be checked afresh.
        _setAside.clear();
    } catch (const Exception &) {
        // Makes a later save_E to this path copy the file first. If readBoundedFile_E has already
        // moved it away, there is nothing left to copy.
        _unreadableFile = FileSystem::cleanPath(path);
        throw Exception(0xa4690abc_msg, {QDir::toNativeSeparators(path)});
    }
}

bool Settings::checkRange(const QString &key, int minimum, int maximum)
{
    return checkValue(key, [minimum, maximum](const QString &value) {
        bool ok = false;
        // A number too large for an int fails the conversion and is refused like any other wrong
        // text.
        const int number = value.trimmed().toInt(&ok, 10);
        return ok && number >= minimum && number <= maximum;
    });
}

bool Settings::checkValue(const QString &key, const std::function<bool(const QString &text)> &accepts)
{
    QMutexLocker locker(&_mutex);
    // A key already set aside reads as its default, so checking it again returns false and the
    // user is not told twice.
    if (usesDefault(key) || accepts(stringValue(key)))
        return false;
    // stringValue has just cached the refused text, which would otherwise still be read.
    _cache.clear();
    _setAside.insert(fullKey(key, 0));
    return true;
}

void Settings::settleSetAside()
{
    QMutexLocker locker(&_mutex);
    // A copy, because remove and setValue take keys out of _setAside during the loop.
    const QSet<QString> keys = _setAside;
    for (const QString &key : keys) {
        // In the else branch stringValue runs before setValue takes the key out of the set, so it
        // still gives the default.
        if (XmlUtil::query(defaultSettings(), queryPath(key, true)).isEmpty())
            remove(key);
        else
            setValue(key, stringValue(key));
    }
    _setAside.clear();
    _cache.clear();
}

void Settings::loadDefaults_E(const QString &path)
{
    QMutexLocker locker(&_mutex);
    _cache.clear();
    // A failed read throws before the assignment, and the earlier defaults stay in use.
    defaultSettings() = XmlUtil::createDocumentFromFile_E(path, true);
}

Settings::Snapshot Settings::snapshot()
{
    QMutexLocker locker(&_mutex);
    // A document is shared between its copies: only a deep copy keeps the state of this moment.
    return {settings().cloneNode(true).toDocument(), _setAside};
}

void Settings::restore(const Snapshot &snapshot)
{
    QMutexLocker locker(&_mutex);
    _cache.clear();
    // Copied again, so that later changes to the store do not reach into the snapshot.
    settings() = snapshot.settings.cloneNode(true).toDocument();
    _setAside = snapshot.setAside;
}

void Settings::keepUnreadableFile_E(const QString &path)
{
    if (_unreadableFile.isEmpty() || _unreadableFile != FileSystem::cleanPath(path))
        return;
    if (FileSystem::exists(path)) {
        // The user's file may be only a little damaged: never save over it without a copy.
        const QString copy = unusedAsideName(path);
        FileSystem::copy_E(path, copy, nullptr);
        Logger::warning(0x0d7f49e6_msg, {QDir::toNativeSeparators(path), QDir::toNativeSeparators(copy)});
    }
    // Reached only once the copy is made: if copy_E throws, the note stays and the next save tries
    // again.
    _unreadableFile.clear();
}

void Settings::save_E(const QString &path)
{
    QMutexLocker locker(&_mutex);
    QDomElement root = XmlUtil::queryNode(settings(), QStringLiteral("settings")).toElement();
    if (!root.isNull())
        root.setAttribute(QStringLiteral("version"), QCoreApplication::applicationVersion());
    // Has to come before the write; an exception here leaves the file on disk as it was.
    keepUnreadableFile_E(path);
    XmlUtil::writeDocumentToFile_E(settings(), path, false);
}
