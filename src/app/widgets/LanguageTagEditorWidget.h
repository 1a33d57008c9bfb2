#pragma once

#include "app/widgets/ComboBoxStringTagEditorWidget.h"

// Edits the language of a recording by name; the tag stores its ISO 639-2/T code.
class LanguageTagEditorWidget : public ComboBoxStringTagEditorWidget
{
    Q_OBJECT

public:
    LanguageTagEditorWidget(TagEditorType editorType, QWidget *parent);

    using ComboBoxStringTagEditorWidget::isEmptyData;
    using ComboBoxStringTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
};
