#pragma once

#include "app/widgets/ComboBoxStringTagEditorWidget.h"

// Edits genres: the ID3v1 genre names, or any other text.
class GenreTagEditorWidget : public ComboBoxStringTagEditorWidget
{
    Q_OBJECT

public:
    GenreTagEditorWidget(TagEditorType editorType, QWidget *parent);

    QWidget *createEditorWidget(QWidget *parent) override;
};
