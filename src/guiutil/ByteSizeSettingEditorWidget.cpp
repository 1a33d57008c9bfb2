/*
 * Ties a number-and-unit editor to one integer setting: readSetting loads the stored count into
 * it, writeSetting stores its count back, and the editor's change signal is passed on as this
 * widget's own.
 */
#include "guiutil/ByteSizeSettingEditorWidget.h"

#include "coreutil/Settings.h"
#include "guiutil/ByteSizeEditor.h"

#include <QVBoxLayout>

ByteSizeSettingEditorWidget::ByteSizeSettingEditorWidget(const QString &settingKey, QWidget *parent)
    : SettingEditorWidget(settingKey, parent), _editor(new ByteSizeEditor(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_editor);
    connect(_editor, &ByteSizeEditor::valueChanged, this, &SettingEditorWidget::valueChanged);
}

void ByteSizeSettingEditorWidget::readSetting()
{
    // A stored count outside the editor's range is bounded here, so the range should be set first.
    _editor->setValue(Settings::intValue(settingKey()));
}

void ByteSizeSettingEditorWidget::writeSetting() const
{
    Settings::setIntValue(settingKey(), _editor->value());
}

void ByteSizeSettingEditorWidget::setRange(int minimum, int maximum)
{
    _editor->setRange(minimum, maximum);
}
