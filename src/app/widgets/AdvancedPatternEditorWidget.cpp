/*
 * Edits a naming pattern as one tag-script line per level, on top of the row handling of
 * PatternEditorWidget. The list of line edits is filled by onRowAdded() and shortened by
 * onRowRemoved(), so that its indexes follow the editor rows. pattern() reads the levels from that
 * list, and setPattern() rebuilds the rows and then fills them through it.
 */
#include "app/widgets/AdvancedPatternEditorWidget.h"

#include "app/widgets/TagScriptPopup.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ContentAssistLineEdit.h"

#include <QHBoxLayout>
#include <QToolTip>

namespace {

// "Enter name pattern"
constexpr unsigned int enterNamePatternId = 0xdd97d981_msg;

} // namespace

AdvancedPatternEditorWidget::AdvancedPatternEditorWidget(bool multiRow, QWidget *parent)
    : PatternEditorWidget(multiRow, parent)
{
}

QWidget *AdvancedPatternEditorWidget::onRowAdded(QHBoxLayout *contentLayout, QHBoxLayout *)
{
    auto *lineEdit = new ContentAssistLineEdit(this);
    contentLayout->addWidget(lineEdit);
    _lineEdits.append(lineEdit);
    lineEdit->setPlaceholderText(UiString(enterNamePatternId).toString(true));
    lineEdit->setContentAssistPopup(new TagScriptPopup(TagScriptPopupType::AllDataTypes));
    lineEdit->setAutoTrigger(true);
    connect(lineEdit, &QLineEdit::textChanged, this, &PatternEditorWidget::patternChanged);
    return lineEdit;
}

void AdvancedPatternEditorWidget::onRowRemoved(int editorRowIndex)
{
    if (editorRowIndex >= 0 && editorRowIndex < _lineEdits.size())
        _lineEdits.removeAt(editorRowIndex);
}

bool AdvancedPatternEditorWidget::canAddRow() const
{
    // The check looks at the last line alone; a blank line further up does not stop a new row.
    // When it refuses, it moves the focus to the blank line and shows a hint there.
    if (_lineEdits.isEmpty() || !_lineEdits.last()->text().trimmed().isEmpty())
        return true;
    ContentAssistLineEdit *lineEdit = _lineEdits.last();
    lineEdit->setFocus(Qt::OtherFocusReason);
    QToolTip::showText(lineEdit->mapToGlobal(QPoint(0, 0)), UiString(enterNamePatternId).toString(true), lineEdit);
    return false;
}

BasicNamingPattern AdvancedPatternEditorWidget::pattern() const
{
    BasicNamingPattern result;
    result.isSimple = false;
    for (const ContentAssistLineEdit *lineEdit : _lineEdits) {
        // Blanks inside and around a level's text belong to it; only a blank line is no level.
        if (!lineEdit->text().trimmed().isEmpty())
            result.levels.append(QStringList{lineEdit->text()});
    }
    return result;
}

void AdvancedPatternEditorWidget::setPattern(const BasicNamingPattern &pattern)
{
    // The line edits forward textChanged to patternChanged, so filling them would announce
    // half-built patterns. Blocking leaves one signal at the end, which stays silent too if the
    // caller had already blocked signals.
    const bool blocked = blockSignals(true);
    // Runs backwards so that a removal does not shift the rows still to be visited.
    for (int i = rows().size() - 1; i >= 0; --i) {
        if (!rows().at(i)->isWidgetRow)
            removeRow(i);
    }
    for (int i = 0; i < qMax(pattern.levels.size(), 1); ++i)
        addRow();
    // The parts of a level are joined into one line: "a" and "b" show as "ab", and pattern()
    // returns them as a single part.
    for (int level = 0; level < pattern.levels.size() && level < _lineEdits.size(); ++level)
        _lineEdits.at(level)->setText(pattern.levels.at(level).join(QString()));
    blockSignals(blocked);
    emit patternChanged();
}
