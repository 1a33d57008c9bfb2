#pragma once

#include "app/widgets/ComboBoxStringTagEditorWidget.h"

// Edits the script of the release's texts by name; the tag stores its ISO 15924 code.
class ScriptTagEditorWidget : public ComboBoxStringTagEditorWidget
{
    Q_OBJECT

public:
    ScriptTagEditorWidget(TagEditorType editorType, QWidget *parent);

    using ComboBoxStringTagEditorWidget::isEmptyData;
    using ComboBoxStringTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
};
