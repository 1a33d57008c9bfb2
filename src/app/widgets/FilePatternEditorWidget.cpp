/*
 * Gives the simple and the advanced editor one row each, so both modes start with a place for the
 * pattern.
 */
#include "app/widgets/FilePatternEditorWidget.h"

#include "app/widgets/AdvancedPatternEditorWidget.h"
#include "app/widgets/SimplePatternEditorWidget.h"
#include "guiutil/IconProvider.h"

FilePatternEditorWidget::FilePatternEditorWidget(QWidget *parent) : CombinedPatternEditorWidget(false, parent)
{
    setLineIcon(IconProvider::icon("audioFile"));
    simpleEditor()->addRow();
    advancedEditor()->addRow();
}
