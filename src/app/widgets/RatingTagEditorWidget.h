#pragma once

#include "app/widgets/LineTagEditorWidget.h"

// Edits the rating of a song as five stars, with a button per line that removes the rating.
// Made for the multi-field editor and the single tag editor dialog, neither as a table cell nor as
// a dock panel.
class RatingTagEditorWidget : public LineTagEditorWidget
{
    Q_OBJECT

public:
    RatingTagEditorWidget(TagEditorType editorType, QWidget *parent);

    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    QList<QWidget *> createCustomEditorButtons(QWidget *editorWidget, QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
};
