#include "guiutil/ValidatedInputComboBox.h"

#include <QMap>

#include "guiutil/LayoutUtil.h"

#include <QApplication>
#include <QCompleter>

ValidatedInputComboBox::ValidatedInputComboBox(QWidget *parent) : ExtComboBox(parent)
{
    setEditable(true);
    setMaxVisibleItems(20);
    setInsertPolicy(QComboBox::NoInsert);
    if (QCompleter *proposals = completer()) {
        proposals->setCompletionMode(QCompleter::PopupCompletion);
        proposals->setFilterMode(Qt::MatchContains);
        proposals->setCaseSensitivity(Qt::CaseInsensitive);
        proposals->setMaxVisibleItems(20);
    }
    connect(qApp, &QApplication::focusChanged, this, &ValidatedInputComboBox::onFocusChanged);
}

int ValidatedInputComboBox::validatedIndex() const
{
    const QString text = currentText();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return -1;
    if (currentIndex() >= 0 && text == itemText(currentIndex()))
        return currentIndex();
    const int match = findData(trimmed, Qt::DisplayRole, Qt::MatchFixedString);
    return match >= 0 ? match : currentIndex();
}

void ValidatedInputComboBox::onFocusChanged(QWidget *old, QWidget *now)
{
    if (LayoutUtil::isAncestorOf(this, old) && !LayoutUtil::isAncestorOf(this, now))
        setCurrentIndex(validatedIndex()); // also puts the entry's own text back in place of the typed one
}

ValidatedInputComboBox::NamedValues ValidatedInputComboBox::sortedByName(int first, int last,
                                                                         QString (*nameOf)(int))
{
    QMap<QString, int> byName;
    for (int value = first; value <= last; ++value)
        byName.insert(nameOf(value), value);
    NamedValues sorted;
    sorted.reserve(byName.size());
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.append(qMakePair(it.key(), it.value()));
    return sorted;
}

void ValidatedInputComboBox::addNamedValues(const NamedValues &values)
{
    for (const QPair<QString, int> &entry : values)
        addItem(entry.first, entry.second);
}
