#pragma once

#include "app/widgets/CombinedPatternEditorWidget.h"

// The combined editor of a file name: one row with the file icon, no add or remove button.
class FilePatternEditorWidget : public CombinedPatternEditorWidget
{
    Q_OBJECT

public:
    explicit FilePatternEditorWidget(QWidget *parent = nullptr);
};
