#pragma once

#include "app/widgets/LineTagEditorWidget.h"

// Edits a date and time of which only the leading parts may be known (a year alone, a day without
// time) in the masked date field.
class DateTimeTagEditorWidget : public LineTagEditorWidget
{
    Q_OBJECT

public:
    DateTimeTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;

private slots:
    void onTextEdited();
};
