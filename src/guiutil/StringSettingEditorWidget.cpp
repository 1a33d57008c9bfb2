/*
 * Edits one text setting in a line edit: readSetting shows the string stored under the setting's
 * key, writeSetting stores the text back, and a change of the text goes out as valueChanged.
 */
#include "guiutil/StringSettingEditorWidget.h"

#include "coreutil/Settings.h"

#include <QLineEdit>
#include <QVBoxLayout>

StringSettingEditorWidget::StringSettingEditorWidget(const QString &settingKey, QWidget *parent)
    : SettingEditorWidget(settingKey, parent), _lineEdit(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_lineEdit);
    connect(_lineEdit, &QLineEdit::textChanged, this, &SettingEditorWidget::valueChanged);
}

void StringSettingEditorWidget::readSetting()
{
    // Loading a text that differs from the shown one also emits valueChanged, since setText emits
    // textChanged.
    _lineEdit->setText(Settings::stringValue(settingKey()));
}

void StringSettingEditorWidget::writeSetting() const
{
    Settings::setValue(settingKey(), _lineEdit->text());
}
