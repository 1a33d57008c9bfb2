#pragma once

#include "app/widgets/LineTagEditorWidget.h"

// Edits a text of several lines in a plain-text field; in a table cell, whose editor has one line,
// in a line field that shows each line feed as the return symbol U+23CE and stores it back as a
// line feed.
class MultiLineStringTagEditorWidget : public LineTagEditorWidget
{
    Q_OBJECT

public:
    MultiLineStringTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;

private:
    // The text the field stands for, line feeds included.
    static QString text(const QWidget *editorWidget);
};
