/*
 * Shows a tag's text in a combo box and reads it back, for editable boxes as well as fixed lists.
 * Each load first takes out the extra entries of the previous one, then looks for the value among
 * the entries and otherwise keeps it as edit text or as a marked extra entry. Two item data roles
 * carry the state between the methods: one marks those extra entries, the other holds the value
 * that updateTagItem writes instead of the display name. Picks from the popup or the completer
 * meet in onActivated.
 */
#include "app/widgets/ComboBoxStringTagEditorWidget.h"

#include "guiutil/ExtComboBox.h"
#include "tagutil/TagItem.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// Marks an entry that only shows a value the list lacks.
constexpr int comboBoxStringKeptEntryRole = Qt::UserRole + 1;
// The stored value of an entry of a list that names its values for display.
constexpr int comboBoxStringStoredValueRole = Qt::UserRole + 2;

// Only entry 0 is looked at, so a list must name all its values or none. An extra entry is
// appended at the end and does not disturb this as long as the list has entries of its own.
bool comboBoxStringNamesValues(const QComboBox *comboBox)
{
    return comboBox->count() > 0 && comboBox->itemData(0, comboBoxStringStoredValueRole).isValid();
}

} // namespace

ComboBoxStringTagEditorWidget::ComboBoxStringTagEditorWidget(TagItemType type, TagEditorType editorType,
                                                             QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

QWidget *ComboBoxStringTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *comboBox = new ExtComboBox(parent);
    // This has to come before completer() is used: the box gets its line edit and default
    // completer only when it becomes editable.
    comboBox->setEditable(true);
    // Otherwise Enter would add the typed text to the list as a new entry.
    comboBox->setInsertPolicy(QComboBox::NoInsert);
    comboBox->completer()->setCompletionMode(QCompleter::PopupCompletion);
    connectComboBox(comboBox);
    return comboBox;
}

void ComboBoxStringTagEditorWidget::connectComboBox(ExtComboBox *comboBox)
{
    // The popup's list takes the mouse release and the Enter of a pick itself, so the list view's
    // own activated signal never comes: the combo box tells of the pick once its popup has closed.
    connect(comboBox, &ExtComboBox::popupHidden, this, [this](bool activated) {
        if (activated)
            onActivated();
    });
    // A box that is not editable has no completer.
    if (QCompleter *completer = comboBox->completer())
        connect(completer, QOverload<const QModelIndex &>::of(&QCompleter::activated), this,
                &ComboBoxStringTagEditorWidget::onActivated);
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ComboBoxStringTagEditorWidget::onInputChanged);
    // In an editable box one pick can change both index and text, so onInputChanged may run twice
    // for it.
    connect(comboBox, &QComboBox::editTextChanged, this, &ComboBoxStringTagEditorWidget::onInputChanged);
}

// The key press is posted, not sent, so the signal that reported the pick has returned before the
// editor can be closed. The event queue takes ownership of the event and deletes it.
void ComboBoxStringTagEditorWidget::onActivated()
{
    // The cell delegate's editor filter commits and closes on Enter, so the pick ends the cell edit
    // the same way; elsewhere a pick only changes the text.
    if (editorType() == TagEditorType::TableCell)
        QCoreApplication::postEvent(this,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, QString(), false, 1));
}

const TagItem *ComboBoxStringTagEditorWidget::shownItem(const QList<const TagItem *> &items, bool showValue) const
{
    if (!showValue || items.isEmpty() || !items.first() || items.first()->type() != tagItemType())
        return nullptr;
    return items.first();
}

void ComboBoxStringTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items,
                                                bool showValue)
{
    auto *comboBox = static_cast<QComboBox *>(editorWidget);
    // Must precede the search, or an extra entry from the previous load could be found as if it
    // belonged to the list.
    removeKeptEntries(comboBox);
    const TagItem *item = shownItem(items, showValue);
    if (!item) {
        comboBox->setCurrentIndex(-1);
        return;
    }
    const QString text = item->toString(QString());
    const bool namesValues = comboBoxStringNamesValues(comboBox);
    // The match is case-sensitive so that a value "rock" is not shown as, and written back as, a
    // listed "Rock".
    const int index = namesValues
                          ? comboBox->findData(text, comboBoxStringStoredValueRole, Qt::MatchExactly | Qt::MatchCaseSensitive)
                          : comboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        comboBox->setCurrentIndex(index);
    } else if (comboBox->isEditable()) {
        // The index is cleared first because this also empties the edit text, and because
        // updateTagItem would otherwise still find the stored value of the entry selected before.
        comboBox->setCurrentIndex(-1);
        comboBox->setEditText(text);
    } else {
        addKeptEntry(comboBox, text, QVariant());
        // A value the list does not name is written back as it is.
        if (namesValues)
            comboBox->setItemData(comboBox->currentIndex(), text, comboBoxStringStoredValueRole);
    }
}

void ComboBoxStringTagEditorWidget::addValueEntries(QComboBox *comboBox, const QList<QPair<QString, QString>> &entries)
{
    for (const QPair<QString, QString> &entry : entries) {
        comboBox->addItem(entry.first);
        // The value gets a role of its own; Qt::UserRole, which showEntryByData searches, stays
        // unset.
        comboBox->setItemData(comboBox->count() - 1, entry.second, comboBoxStringStoredValueRole);
    }
}

void ComboBoxStringTagEditorWidget::showEntryByData(QComboBox *comboBox, const TagItem *item, int value,
                                                    const QString &text)
{
    removeKeptEntries(comboBox);
    if (!item || value == 0) {
        comboBox->setCurrentIndex(-1);
        return;
    }
    // An extra entry carries the value under this same role, so currentData() answers for it as
    // for a listed one.
    const int index = comboBox->findData(value, Qt::UserRole, Qt::MatchExactly);
    if (index >= 0)
        comboBox->setCurrentIndex(index);
    else
        addKeptEntry(comboBox, text, value);
}

bool ComboBoxStringTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    // Text of blanks alone counts as empty, but updateTagItem writes other text untrimmed.
    return static_cast<const QComboBox *>(editorWidget)->currentText().trimmed().isEmpty();
}

void ComboBoxStringTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    const auto *comboBox = static_cast<const QComboBox *>(editorWidget);
    // With an entry named "Yes" that stores "1", "1" is written. Without a current entry, as after
    // free typing was loaded, the data is invalid and the text itself is used.
    const QVariant stored = comboBox->currentData(comboBoxStringStoredValueRole);
    item->setValue(stored.isValid() ? stored.toString() : comboBox->currentText());
}

void ComboBoxStringTagEditorWidget::addKeptEntry(QComboBox *comboBox, const QString &text, const QVariant &data)
{
    comboBox->addItem(text, data);
    const int index = comboBox->count() - 1;
    comboBox->setItemData(index, true, comboBoxStringKeptEntryRole);
    comboBox->setCurrentIndex(index);
}

void ComboBoxStringTagEditorWidget::removeKeptEntries(QComboBox *comboBox)
{
    // Runs backwards because a removal shifts the later entries down: going forwards with extra
    // entries at 3 and 4, removing 3 would move the other to 3 and skip it. Removing the current
    // entry makes the box choose another, so callers set the index afterwards.
    for (int index = comboBox->count() - 1; index >= 0; --index) {
        if (comboBox->itemData(index, comboBoxStringKeptEntryRole).toBool())
            comboBox->removeItem(index);
    }
}
