#include "guiutil/ScriptComboBox.h"

#include "coreutil/Static.h"

#include <QLocale>
#include <QMap>
#include <QPair>
#include <QVector>

namespace {

// Sorted by name once per process: every script editor fills from it.
const QVector<QPair<QString, int>> &scriptEntries()
{
    return Static::constant([] {
        QMap<QString, int> byName; // two values of one name: the later one wins
        for (int value = int(QLocale::AnyScript) + 1; value <= int(QLocale::LastScript); ++value)
            byName.insert(QLocale::scriptToString(static_cast<QLocale::Script>(value)), value);
        QVector<QPair<QString, int>> sorted;
        sorted.reserve(byName.size());
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            sorted.append(qMakePair(it.key(), it.value()));
        return sorted;
    });
}

} // namespace

ScriptComboBox::ScriptComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    for (const QPair<QString, int> &entry : scriptEntries())
        addItem(entry.first, entry.second);
}
