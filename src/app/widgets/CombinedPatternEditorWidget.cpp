/*
 * Stacks two pattern editors under two radio buttons and lets the checked button decide which one
 * pattern() reads and which is visible. A click goes through updateGui, while setPattern checks a
 * button in code and refreshes the visibility itself; both end in patternChanged. Settings such as
 * indentation, icon and rows go to both editors, so the hidden one is ready when the user
 * switches.
 */
#include "app/widgets/CombinedPatternEditorWidget.h"

#include "app/widgets/AdvancedPatternEditorWidget.h"
#include "app/widgets/SimplePatternEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QRadioButton>
#include <QVBoxLayout>

CombinedPatternEditorWidget::CombinedPatternEditorWidget(bool multiRow, QWidget *parent)
    : QWidget(parent),
      _simpleRadioButton(new QRadioButton(UiString(0xbaa24c72_msg).toString(true), this)),
      _advancedRadioButton(new QRadioButton(UiString(0x80e156d2_msg).toString(true), this)),
      _simpleEditor(new SimplePatternEditorWidget(multiRow, this)),
      _advancedEditor(new AdvancedPatternEditorWidget(multiRow, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_simpleRadioButton);
    layout->addWidget(_advancedRadioButton);
    layout->addSpacing(14);
    layout->addWidget(_simpleEditor);
    layout->addWidget(_advancedEditor);
    // The buttons share a parent and are therefore exclusive: checking one unchecks the other,
    // which is why no code here ever unchecks a button.
    _simpleRadioButton->setChecked(true);

    connect(_simpleRadioButton, &QRadioButton::clicked, this, &CombinedPatternEditorWidget::updateGui);
    connect(_advancedRadioButton, &QRadioButton::clicked, this, &CombinedPatternEditorWidget::updateGui);
    // Changes of both editors are forwarded, whichever is checked, so a listener should call
    // pattern() for the current value.
    connect(_simpleEditor, &PatternEditorWidget::patternChanged, this, &CombinedPatternEditorWidget::patternChanged);
    connect(_advancedEditor, &PatternEditorWidget::patternChanged, this, &CombinedPatternEditorWidget::patternChanged);
    updateGui();
}

BasicNamingPattern CombinedPatternEditorWidget::pattern() const
{
    return _simpleRadioButton->isChecked() ? _simpleEditor->pattern() : _advancedEditor->pattern();
}

void CombinedPatternEditorWidget::setPattern(const BasicNamingPattern &pattern)
{
    // Both editors take the pattern, so whatever the hidden one held is replaced too; isSimple
    // only picks the one to show.
    _simpleEditor->setPattern(pattern);
    _advancedEditor->setPattern(pattern);
    if (pattern.isSimple)
        _simpleRadioButton->setChecked(true);
    else
        _advancedRadioButton->setChecked(true);
    // setChecked does not emit clicked, so updateGui does not run and the visibility must be
    // brought in line here.
    showCheckedEditor();
    emit patternChanged();
}

void CombinedPatternEditorWidget::setIndentation(int pixels)
{
    _simpleEditor->setIndentation(pixels);
    _advancedEditor->setIndentation(pixels);
}

void CombinedPatternEditorWidget::setLineIcon(const QIcon &icon)
{
    _simpleEditor->setLineIcon(icon);
    _advancedEditor->setLineIcon(icon);
}

QWidget *CombinedPatternEditorWidget::addRow()
{
    _simpleEditor->addRow();
    return _advancedEditor->addRow();
}

void CombinedPatternEditorWidget::updateGui()
{
    showCheckedEditor();
    emit patternChanged();
}

void CombinedPatternEditorWidget::showCheckedEditor()
{
    // Painting is held back until both editors have changed, so that no state with both or neither
    // of them shows on screen.
    setUpdatesEnabled(false);
    _simpleEditor->setVisible(_simpleRadioButton->isChecked());
    _advancedEditor->setVisible(_advancedRadioButton->isChecked());
    setUpdatesEnabled(true);
}
