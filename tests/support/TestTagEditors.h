#pragma once

#include "app/widgets/LineTagEditorWidget.h"

#include <QStringList>

class QComboBox;
class QLineEdit;

namespace TestSupport {

// A line editor of text values whose control is a QLineEdit, as a typed string editor makes it:
// its text changes go to onInputChanged, Return to onReturnPressed. The protected parts of the
// line editor are open to the tests.
class TextLineTagEditor : public LineTagEditorWidget
{
public:
    TextLineTagEditor(TagItemType type, TagEditorType editorType, QWidget *parent = nullptr);

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;
    using LineTagEditorWidget::setDetails;
    using LineTagEditorWidget::detailValues;
    using LineTagEditorWidget::detailFileCount;

    QLineEdit *lineEdit(int index) const;
    // The event types the editor was sent or posted, in order ("started", "finished").
    QStringList editingEvents;

    void editingStartedEvent(QEvent *event) override;
    void editingFinishedEvent(QEvent *event) override;
};

// A line editor whose control is a combo box that is not editable, with a fixed list of entries:
// a stored value outside the list shows as no entry.
class ChoiceLineTagEditor : public LineTagEditorWidget
{
public:
    ChoiceLineTagEditor(TagItemType type, const QStringList &entries, TagEditorType editorType,
                        QWidget *parent = nullptr);

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    QComboBox *comboBox(int index) const;

private:
    QStringList _entries;
};

} // namespace TestSupport
