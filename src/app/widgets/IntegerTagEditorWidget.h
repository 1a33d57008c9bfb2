#pragma once

#include "app/widgets/LineTagEditorWidget.h"

// Edits a count or number (track number, play count) in a spin box from 0 up. 0 shows as an empty
// field and stands for no value: clearing the field or entering 0 removes the item.
class IntegerTagEditorWidget : public LineTagEditorWidget
{
    Q_OBJECT

public:
    IntegerTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
};
