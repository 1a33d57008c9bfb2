#pragma once

#include "app/widgets/ComboBoxStringTagEditorWidget.h"

// Edits the release type with the fixed values of the metadata service.
class ReleaseTypeTagEditorWidget : public ComboBoxStringTagEditorWidget
{
    Q_OBJECT

public:
    ReleaseTypeTagEditorWidget(TagEditorType editorType, QWidget *parent);

    QWidget *createEditorWidget(QWidget *parent) override;
};
