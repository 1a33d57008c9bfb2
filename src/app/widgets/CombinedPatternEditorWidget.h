#pragma once

#include "app/script/BasicNamingPattern.h"

#include <QWidget>

class AdvancedPatternEditorWidget;
class QIcon;
class QRadioButton;
class SimplePatternEditorWidget;

// A simple and an advanced pattern editor under two radio buttons; only the chosen one is shown and
// read. The two keep their own contents: switching neither converts nor copies.
class CombinedPatternEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CombinedPatternEditorWidget(bool multiRow, QWidget *parent = nullptr);

    BasicNamingPattern pattern() const;
    void setPattern(const BasicNamingPattern &pattern);
    void setIndentation(int pixels);
    void setLineIcon(const QIcon &icon);
    // A row in each editor; the advanced editor's new control.
    QWidget *addRow();

    QRadioButton *simpleRadioButton() const { return _simpleRadioButton; }
    QRadioButton *advancedRadioButton() const { return _advancedRadioButton; }
    SimplePatternEditorWidget *simpleEditor() const { return _simpleEditor; }
    AdvancedPatternEditorWidget *advancedEditor() const { return _advancedEditor; }

signals:
    void patternChanged();

private slots:
    void updateGui();

private:
    void showCheckedEditor();

    QRadioButton *_simpleRadioButton;
    QRadioButton *_advancedRadioButton;
    SimplePatternEditorWidget *_simpleEditor;
    AdvancedPatternEditorWidget *_advancedEditor;
};
