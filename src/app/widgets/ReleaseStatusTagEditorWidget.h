#pragma once

#include "app/widgets/ComboBoxStringTagEditorWidget.h"

// Edits the release status with the fixed values of the metadata service.
class ReleaseStatusTagEditorWidget : public ComboBoxStringTagEditorWidget
{
    Q_OBJECT

public:
    ReleaseStatusTagEditorWidget(TagEditorType editorType, QWidget *parent);

    QWidget *createEditorWidget(QWidget *parent) override;
};
