#pragma once

#include "app/widgets/LineTagEditorWidget.h"

// Edits a flag ("part of compilation") as a choice of nothing, yes or no. In a table cell the
// choice ends the edit: a pick applies it, a popup closed without one discards it.
class BooleanTagEditorWidget : public LineTagEditorWidget
{
    Q_OBJECT

public:
    BooleanTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;

private slots:
    void onPopupHidden(bool activated);
};
