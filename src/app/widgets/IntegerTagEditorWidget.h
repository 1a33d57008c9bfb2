#pragma once

#include "app/widgets/LineTagEditorWidget.h"

// Edits a count or number (track number, play count) from 0 up, in a spin box, or for the play count,
// whose 64 bits a spin box's int cannot hold, in a line of digits. 0 shows as an empty field and
// stands for no value: clearing the field or entering 0 removes the item.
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

private:
    // Whether the type's values can pass the int range.
    bool holdsWideCounts() const;
};
