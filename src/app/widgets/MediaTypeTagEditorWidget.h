#pragma once

#include "app/widgets/ComboBoxStringTagEditorWidget.h"

// Edits the medium a recording comes from: the common media, or any other text.
class MediaTypeTagEditorWidget : public ComboBoxStringTagEditorWidget
{
    Q_OBJECT

public:
    MediaTypeTagEditorWidget(TagEditorType editorType, QWidget *parent);

    QWidget *createEditorWidget(QWidget *parent) override;
};
