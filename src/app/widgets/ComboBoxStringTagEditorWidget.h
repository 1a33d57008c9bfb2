#pragma once

#include "app/widgets/LineTagEditorWidget.h"

#include <QList>
#include <QPair>
#include <QString>

class ExtComboBox;
class QComboBox;

// The base of the editors that offer a list of values in a combo box: the typed or picked text is
// the value. A subclass makes the combo box here, adds its entries and sets the start index.
//
// A value that the list lacks stays visible: an editable combo box shows it as its text; a fixed
// list gets an extra entry for it (until the next load), so that the line never looks empty while
// the files hold a value, nor writes an empty choice back over it.
//
// A fixed list may name its values for display (addValueEntries): it then shows an item by the
// entry of its value and writes the entry's value, never the name.
class ComboBoxStringTagEditorWidget : public LineTagEditorWidget
{
    Q_OBJECT

public:
    ComboBoxStringTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    // An editable ExtComboBox without entries, connected by connectComboBox.
    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;

protected:
    // Input changes go to onInputChanged; a pick from the list or the completer to onActivated.
    void connectComboBox(ExtComboBox *comboBox);
    // The item whose value a line shows: the first of items when it is one of the editor's type and
    // the value is to be shown; else null.
    const TagItem *shownItem(const QList<const TagItem *> &items, bool showValue) const;
    // Makes the entry whose user data is value current; a value without entry gets an extra entry
    // named text. A null item or the value 0 (the "any" value of the locale enumerations) selects
    // nothing.
    static void showEntryByData(QComboBox *comboBox, const TagItem *item, int value, const QString &text);
    // Adds entries of a display name and the stored value it stands for, in order.
    static void addValueEntries(QComboBox *comboBox, const QList<QPair<QString, QString>> &entries);

protected slots:
    // A table cell ends its edit on a pick, as on Enter.
    void onActivated();

private:
    // Adds an entry marked as standing only for a value the list lacks, and makes it current.
    static void addKeptEntry(QComboBox *comboBox, const QString &text, const QVariant &data);
    // Takes out the entries addKeptEntry added.
    static void removeKeptEntries(QComboBox *comboBox);
};
