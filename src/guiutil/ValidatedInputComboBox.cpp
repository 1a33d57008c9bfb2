/*
 * Lets the user type into a combo box with completion and settles the text on an entry when focus
 * leaves. validatedIndex finds the entry without changing anything; onFocusChanged applies it. The
 * static helpers prepare entries for subclasses: named values are sorted for display, can be
 * cached per language, and are added with the value as user data.
 */
#include "guiutil/ValidatedInputComboBox.h"

#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/LayoutUtil.h"

#include <QApplication>
#include <QCollator>
#include <QCompleter>

#include <algorithm>
#include <numeric>

ValidatedInputComboBox::ValidatedInputComboBox(QWidget *parent) : ExtComboBox(parent)
{
    setEditable(true);
    setMaxVisibleItems(20);
    // Otherwise Return would add the typed text as a new entry.
    setInsertPolicy(QComboBox::NoInsert);
    // An editable QComboBox gets its completer in setEditable, so this block must follow that
    // call.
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
    // The current entry is tested first: where two entries share a text, the search below would
    // find the first and change the user's choice.
    if (currentIndex() >= 0 && text == itemText(currentIndex()))
        return currentIndex();
    const int match = findData(trimmed, Qt::DisplayRole, Qt::MatchFixedString);
    if (match >= 0)
        return match;
    // A name typed with a keyboard's straight apostrophe where the entries write a typographic
    // one ("N'Ko").
    const QString straight = StringUtil::withStraightApostrophes(trimmed);
    for (int i = 0; i < count(); ++i) {
        if (QString::compare(StringUtil::withStraightApostrophes(itemText(i)), straight, Qt::CaseInsensitive) == 0)
            return i;
    }
    return currentIndex();
}

void ValidatedInputComboBox::onFocusChanged(QWidget *old, QWidget *now)
{
    if (LayoutUtil::isAncestorOf(this, old) && !LayoutUtil::isAncestorOf(this, now))
        setCurrentIndex(validatedIndex()); // also puts the entry's own text back in place of the typed one
}

ValidatedInputComboBox::NamedValues ValidatedInputComboBox::sortedByName(int first, int last,
                                                                         QString (*nameOf)(int))
{
    NamedValues values;
    values.reserve(last - first + 1);
    for (int value = first; value <= last; ++value)
        values.append(qMakePair(nameOf(value), value));
    return sortedByName(values);
}

// For the names C, A, B the result is 1, 2, 0: the position of A, then of B, then of C.
QVector<int> ValidatedInputComboBox::displayOrder(const QStringList &names)
{
    const QCollator collator = StringUtil::displayCollator();
    QVector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Names that collate equal (differing in case only) keep their order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(names.at(a), names.at(b)) < 0; });
    return order;
}

const ValidatedInputComboBox::NamedValues &
ValidatedInputComboBox::namedValuesOfLanguage(QHash<int, NamedValues> &cache,
                                              const std::function<NamedValues()> &build)
{
    const int language = UiString::catalogueLanguage();
    auto found = cache.find(language);
    // build runs only on a miss. The returned reference points into the cache, so don't hold it
    // across a later insertion.
    if (found == cache.end())
        found = cache.insert(language, build());
    return *found;
}

void ValidatedInputComboBox::addNamedValues(const NamedValues &values)
{
    // addItem stores the value under Qt::UserRole, where validatedData reads it.
    for (const QPair<QString, int> &entry : values)
        addItem(entry.first, entry.second);
}
