#include "guiutil/LocaleComboBox.h"

#include "coreutil/LocaleUtil.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"

#include <QHash>
#include <QLocale>
#include <QPair>
#include <QVector>

namespace {

using LocaleEntries = QVector<QPair<QString, QString>>;

} // namespace

LocaleComboBox::LocaleComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    // Sorted by description once per interface language: every locale editor fills from it.
    // Widgets live on the GUI thread only, so the cache needs no lock.
    auto &cache = Static::variable([] { return QHash<int, LocaleEntries>(); });
    const int language = UiString::catalogueLanguage();
    auto found = cache.find(language);
    if (found == cache.end()) {
        LocaleEntries entries;
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
        for (const QLocale &locale : locales) {
            const QString description = LocaleUtil::interfaceAndNativeDescription(locale);
            if (!description.isEmpty())
                entries.append(qMakePair(description, locale.bcp47Name()));
        }
        // Two locales of one description: the later one wins.
        found = cache.insert(language, sortedByName(entries));
    }
    for (const QPair<QString, QString> &entry : qAsConst(*found))
        addItem(entry.first, entry.second);
}
