#include "guiutil/LocaleComboBox.h"

#include "coreutil/LocaleUtil.h"
#include "coreutil/Static.h"

#include <QLocale>
#include <QMap>
#include <QPair>
#include <QVector>

namespace {

// Sorted by description once per process: every locale editor fills from it.
const QVector<QPair<QString, QString>> &localeEntries()
{
    return Static::constant([] {
        QMap<QString, QString> byDescription; // two locales of one description: the later one wins
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
        for (const QLocale &locale : locales) {
            const QString description = LocaleUtil::englishAndNativeDescription(locale);
            if (!description.isEmpty())
                byDescription.insert(description, locale.bcp47Name());
        }
        QVector<QPair<QString, QString>> sorted;
        sorted.reserve(byDescription.size());
        for (auto it = byDescription.cbegin(); it != byDescription.cend(); ++it)
            sorted.append(qMakePair(it.key(), it.value()));
        return sorted;
    });
}

} // namespace

LocaleComboBox::LocaleComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    for (const QPair<QString, QString> &entry : localeEntries())
        addItem(entry.first, entry.second);
}
