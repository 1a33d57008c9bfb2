#pragma once

#include "app/widgets/PatternEditorWidget.h"

class ContentAssistLineEdit;

// Gives each level one tag-script line with content assist; a line of blanks is no level.
class AdvancedPatternEditorWidget : public PatternEditorWidget
{
    Q_OBJECT

public:
    explicit AdvancedPatternEditorWidget(bool multiRow, QWidget *parent = nullptr);

    BasicNamingPattern pattern() const override;
    void setPattern(const BasicNamingPattern &pattern) override;

    const QList<ContentAssistLineEdit *> &lineEdits() const { return _lineEdits; }

protected:
    bool canAddRow() const override;
    QWidget *onRowAdded(QHBoxLayout *contentLayout, QHBoxLayout *buttonLayout) override;
    void onRowRemoved(int editorRowIndex) override;

private:
    QList<ContentAssistLineEdit *> _lineEdits;
};
