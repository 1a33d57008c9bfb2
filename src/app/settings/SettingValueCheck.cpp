#include "app/settings/SettingValueCheck.h"

#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/library/MusicLibrary.h"
#include "app/settings/SettingRangeTable.h"
#include "app/settings/SettingsDialog.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/CommonDialogSettingsPage.h"
#include "guiutil/SettingEditorWidget.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QMutexLocker>
#include <QPair>
#include <QSet>

#include <functional>
#include <memory>

namespace {

// The warnings, by where the setting is met: on a page, on no page, in a music library's entry.
constexpr quint32 pageNumberId = 0x3d2eb3be_msg;
constexpr quint32 pageYesNoId = 0x3dae30d0_msg;
constexpr quint32 pageChoiceId = 0xbf640632_msg;
constexpr quint32 keptNumberId = 0xa75c9f79_msg;
constexpr quint32 keptYesNoId = 0xdbf1bebb_msg;
constexpr quint32 libraryNumberId = 0xdeb91f09_msg;
constexpr quint32 libraryYesNoId = 0x78d7396c_msg;

// Where the user meets a setting: its page (below the pages above it) and the label of its row.
struct SettingPlace
{
    QString page;
    QString label;
    const SettingEditorWidget *editor = nullptr;
};

// The settings dialog, made and never shown, with the editors of every page (or of the one page
// named): each key's place and its editor, which knows what values it offers.
class SettingPlaces
{
public:
    explicit SettingPlaces(const QString &onlyPageId = QString())
        : _dialog(std::make_unique<SettingsDialog>()), _onlyPageId(onlyPageId)
    {
        for (CommonDialogPage *page : _dialog->topLevelPages())
            collect(page, QStringList());
    }

    const QHash<QString, SettingPlace> &places() const { return _places; }
    // The place of the key's editor, or of the editor of a key above it (one editor may keep several
    // values below its key); an empty place without an editor where no page shows the key.
    SettingPlace place(const QString &key) const
    {
        for (QString above = key; !above.isEmpty(); above = above.section(QLatin1Char('/'), 0, -2)) {
            const auto found = _places.constFind(above);
            if (found != _places.constEnd())
                return found.value();
            if (!above.contains(QLatin1Char('/')))
                break;
        }
        return SettingPlace();
    }

private:
    void collect(CommonDialogPage *page, QStringList path)
    {
        path.append(page->title());
        auto *settingsPage = qobject_cast<CommonDialogSettingsPage *>(page);
        if (settingsPage && (_onlyPageId.isEmpty() || page->identifier() == _onlyPageId)) {
            settingsPage->load();
            for (const SettingEditorWidget *editor : settingsPage->settingWidgets()) {
                const QString label = settingsPage->settingTitle(editor);
                _places.insert(editor->settingKey(),
                               {path.join(QStringLiteral(" > ")), label.isEmpty() ? page->title() : label, editor});
            }
        }
        for (CommonDialogPage *child : page->childPages())
            collect(child, path);
    }

    std::unique_ptr<SettingsDialog> _dialog;
    const QString _onlyPageId;
    QHash<QString, SettingPlace> _places;
};

QString yesNoWord(const QString &text)
{
    return UiString(Settings::isYesText(text) ? 0x818aec35_msg : 0xd9d534d9_msg).toString(false);
}

// The keys below the element (the whole document for an empty key) whose default is a yes or a
// no, relative to it.
QStringList yesNoDefaults(const QString &under)
{
    QStringList keys;
    QMutexLocker locker(&Settings::_mutex);
    const QDomDocument &defaults = Settings::defaultSettings();
    const QDomElement top = under.isEmpty()
                                ? defaults.documentElement()
                                : XmlUtil::queryNode(defaults, Settings::queryPath(under, true)).toElement();
    QList<QPair<QDomElement, QString>> open{{top, QString()}};
    while (!open.isEmpty()) {
        const QPair<QDomElement, QString> next = open.takeFirst();
        QHash<QString, int> seen;
        for (QDomElement child = next.first.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const int index = seen[child.tagName()]++;
            const QString name = index == 0 ? child.tagName() : QStringLiteral("%1[%2]").arg(child.tagName()).arg(index);
            const QString key = next.second.isEmpty() ? name : next.second + QLatin1Char('/') + name;
            const QString text = child.text().trimmed();
            if (!child.firstChildElement().isNull())
                open.append({child, key});
            else if (text == QLatin1String("true") || text == QLatin1String("false"))
                keys.append(key);
        }
    }
    return keys;
}

class ValueCheck
{
public:
    explicit ValueCheck(const QString &onlyPageId = QString()) : _onlyPageId(onlyPageId), _places(onlyPageId) {}

    // Every value, or with a page named only the values of its editors. The values set aside on
    // the pages are told after beforeTelling ran, in the words the pages then have (the interface
    // language may change by what was set aside).
    int run(bool onlyPages, const std::function<void()> &beforeTelling = {})
    {
        checkPages();
        if (!_pending.isEmpty() && beforeTelling) {
            beforeTelling();
            tellPending(SettingPlaces(_onlyPageId));
        } else {
            tellPending(_places);
        }
        if (!onlyPages) {
            checkKept();
            checkLibraries();
            checkLibraryRoots();
        }
        return _setAside + _nestedRoots;
    }

private:
    // A value of a page set aside, until it is told: its key and the value that was stored.
    struct Pending
    {
        QString key;
        QString value;
    };

    // A value of a key some page shows: a number by its row, any other value by its editor.
    void checkPages()
    {
        for (auto it = _places.places().cbegin(); it != _places.places().cend(); ++it) {
            const QString &key = it.key();
            _checked.insert(key);
            const QString value = Settings::stringValue(key);
            const SettingRangeTable::Row row = SettingRangeTable::row(key);
            const SettingEditorWidget *editor = it.value().editor;
            if (row.isNull() ? setAside(key, [editor](const QString &text) { return editor->offersStoredText(text); })
                             : setAsideOutside(key, row))
                _pending.append({key, value});
        }
    }

    void tellPending(const SettingPlaces &places)
    {
        for (const Pending &pending : qAsConst(_pending)) {
            const QString &key = pending.key;
            const SettingPlace place = places.place(key);
            const SettingRangeTable::Row row = SettingRangeTable::row(key);
            const QString defaultText = Settings::stringValue(key);
            if (!row.isNull()) {
                Logger::warning(pageNumberId, {place.page, place.label, pending.value, row.minimum, row.maximum,
                                               defaultText, key});
                continue;
            }
            const SettingEditorWidget *editor = place.editor;
            const bool yesNo = qobject_cast<const BooleanSettingEditorWidget *>(editor) != nullptr;
            const QString shownDefault = editor ? editor->shownText(defaultText) : defaultText;
            Logger::warning(yesNo ? pageYesNoId : pageChoiceId,
                            {place.page, place.label, pending.value, shownDefault, key, defaultText});
        }
        _pending.clear();
    }

    // The values the program keeps that no page shows: numbers by their rows, and the settings whose
    // default is a yes or a no (a library's are checked with its entry).
    void checkKept()
    {
        for (const SettingRangeTable::Row &row : SettingRangeTable::rows()) {
            if (_checked.contains(row.key))
                continue;
            _checked.insert(row.key);
            const QString value = Settings::stringValue(row.key);
            if (!setAsideOutside(row.key, row))
                continue;
            // A value an editor keeps below its own key (how an update set is given) is its page's.
            const SettingPlace place = _places.place(row.key);
            if (place.editor)
                Logger::warning(pageNumberId, {place.page, place.label, value, row.minimum, row.maximum,
                                               Settings::stringValue(row.key), row.key});
            else
                Logger::warning(keptNumberId, {row.key, value, row.minimum, row.maximum, Settings::stringValue(row.key)});
        }
        const QString libraries = MusicLibrary::libraryDefaultSettingsSetting.section(QLatin1Char('/'), 0, 0);
        for (const QString &key : yesNoDefaults(QString())) {
            if (_checked.contains(key) || key.startsWith(libraries + QLatin1Char('/')))
                continue;
            const QString value = Settings::stringValue(key);
            if (setAside(key, &Settings::isBooleanText)) {
                const QString defaultText = Settings::stringValue(key);
                Logger::warning(keptYesNoId, {key, value, yesNoWord(defaultText), defaultText});
            }
        }
    }

    // The template of new libraries and every stored library: the numbers of the library rows and
    // the settings whose default in the template is a yes or a no.
    void checkLibraries()
    {
        const QStringList yesNoKeys = yesNoDefaults(MusicLibrary::libraryDefaultSettingsSetting);
        checkLibrary(MusicLibrary::libraryDefaultSettingsSetting, yesNoKeys);
        const int count = Settings::count(MusicLibrary::librariesSetting);
        for (int i = 0; i < count; ++i)
            checkLibrary(MusicLibrary::entryKey(i), yesNoKeys);
    }

    void checkLibrary(const QString &entryKey, const QStringList &yesNoKeys)
    {
        const QString name = Settings::stringValue(entryKey + QLatin1Char('/') + MusicLibrary::nameSetting);
        const QString conditionPrefix = MusicLibrary::duplicateResolutionConditionsSetting + QLatin1Char('/');
        const QString conditions = entryKey + QLatin1Char('/') + MusicLibrary::duplicateResolutionConditionsSetting;
        const int conditionCount = Settings::count(conditions);
        for (const SettingRangeTable::Row &row : SettingRangeTable::libraryRows()) {
            QStringList keys;
            if (row.key.startsWith(conditionPrefix)) {
                const QString last = row.key.mid(conditionPrefix.size());
                for (int n = 0; n < conditionCount; ++n)
                    keys.append(QStringLiteral("%1[%2]/%3").arg(conditions).arg(n).arg(last));
            } else {
                keys.append(entryKey + QLatin1Char('/') + row.key);
            }
            for (const QString &key : qAsConst(keys)) {
                const QString value = Settings::stringValue(key);
                if (setAsideOutside(key, row))
                    Logger::warning(libraryNumberId, {name, key.mid(entryKey.size() + 1), value, row.minimum,
                                                      row.maximum, Settings::stringValue(key)});
            }
        }
        for (const QString &relative : yesNoKeys) {
            const QString key = entryKey + QLatin1Char('/') + relative;
            const QString value = Settings::stringValue(key);
            if (setAside(key, &Settings::isBooleanText)) {
                const QString defaultText = Settings::stringValue(key);
                Logger::warning(libraryYesNoId, {name, relative, value, yesNoWord(defaultText), defaultText});
            }
        }
    }

    // Libraries whose root folders are one folder, or one inside the other's (stored by an older
    // version or by hand; the editors refuse them): each would organise, and resolve the duplicates
    // among, the other's files. Told once a pair; their settings stay as they are, and the
    // add-to-library wizard adds files to neither until one gets another root folder.
    void checkLibraryRoots()
    {
        QSet<QPair<int, int>> told;
        for (const MusicLibrary *library : MusicLibrary::libraryMap()) {
            for (const LibraryGeneralSettingsPage::RootConflict &conflict :
                 LibraryGeneralSettingsPage::rootConflicts(library->rootPath(), library)) {
                const int other = conflict.library->id();
                const QPair<int, int> pair(qMin(library->id(), other), qMax(library->id(), other));
                if (told.contains(pair))
                    continue;
                told.insert(pair);
                const auto [id, arguments] = LibraryGeneralSettingsPage::rootConflictMessage(library, conflict);
                Logger::warning(id, arguments);
            }
        }
        _nestedRoots += told.size();
    }

    bool setAside(const QString &key, const std::function<bool(const QString &)> &accepts)
    {
        const bool aside = Settings::checkValue(key, accepts);
        _setAside += aside ? 1 : 0;
        return aside;
    }

    bool setAsideOutside(const QString &key, const SettingRangeTable::Row &row)
    {
        const bool aside = Settings::checkRange(key, row.minimum, row.maximum);
        _setAside += aside ? 1 : 0;
        return aside;
    }

    const QString _onlyPageId;
    SettingPlaces _places;
    QList<Pending> _pending;
    QSet<QString> _checked;
    int _setAside = 0;
    int _nestedRoots = 0;
};

} // namespace

int SettingValueCheck::checkSettings()
{
    // Without a value of the user's own there is nothing to check (a first start).
    {
        QMutexLocker locker(&Settings::_mutex);
        if (Settings::settings().documentElement().firstChildElement().isNull())
            return 0;
    }
    return ValueCheck().run(false);
}

int SettingValueCheck::checkPage(const QString &pageId, const std::function<void()> &beforeTelling)
{
    return ValueCheck(pageId).run(true, beforeTelling);
}

int SettingValueCheck::load_E(const QString &path)
{
    Settings::load_E(path);
    return checkSettings();
}
