#pragma once

#include "app/widgets/LineTagEditorWidget.h"

// Edits a one-line text. A line that overwrites differing values starts empty and completes the
// values the files hold.
class StringTagEditorWidget : public LineTagEditorWidget
{
    Q_OBJECT

public:
    StringTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
};
