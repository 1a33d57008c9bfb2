/*
 * Declares the combo box editor for the release country, which overrides how the box is built,
 * filled, tested for emptiness and written back; the using lines keep base overloads visible that
 * the last two overrides would otherwise hide.
 */
#pragma once

#include "app/widgets/ComboBoxStringTagEditorWidget.h"

// Edits the release country by name; the tag stores its ISO 3166-1 code.
class ReleaseCountryTagEditorWidget : public ComboBoxStringTagEditorWidget
{
    Q_OBJECT

public:
    ReleaseCountryTagEditorWidget(TagEditorType editorType, QWidget *parent);

    using ComboBoxStringTagEditorWidget::isEmptyData;
    using ComboBoxStringTagEditorWidget::updateTagItem;

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
};
