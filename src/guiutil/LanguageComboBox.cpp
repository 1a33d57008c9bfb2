#include "guiutil/LanguageComboBox.h"

#include "coreutil/Static.h"

#include <QLocale>
#include <QMap>
#include <QPair>
#include <QVector>

namespace {

// Sorted by name once per process: every language editor fills from it.
const QVector<QPair<QString, int>> &languageEntries()
{
    return Static::constant([] {
        QMap<QString, int> byName; // two values of one name: the later one wins
        for (int value = int(QLocale::C) + 1; value <= int(QLocale::LastLanguage); ++value)
            byName.insert(QLocale::languageToString(static_cast<QLocale::Language>(value)), value);
        QVector<QPair<QString, int>> sorted;
        sorted.reserve(byName.size());
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            sorted.append(qMakePair(it.key(), it.value()));
        return sorted;
    });
}

} // namespace

LanguageComboBox::LanguageComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    for (const QPair<QString, int> &entry : languageEntries())
        addItem(entry.first, entry.second);
}
