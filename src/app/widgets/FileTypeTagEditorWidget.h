#pragma once

#include "app/widgets/ComboBoxStringTagEditorWidget.h"

// Edits the file type stored in a tag: the common audio formats, or any other text.
class FileTypeTagEditorWidget : public ComboBoxStringTagEditorWidget
{
    Q_OBJECT

public:
    FileTypeTagEditorWidget(TagEditorType editorType, QWidget *parent);

    QWidget *createEditorWidget(QWidget *parent) override;
};
