#include "guiutil/IntegerSettingEditorWidget.h"

#include "coreutil/Settings.h"

#include <QSpinBox>
#include <QVBoxLayout>

IntegerSettingEditorWidget::IntegerSettingEditorWidget(const QString &settingKey, QWidget *parent)
    : SettingEditorWidget(settingKey, parent), _spinBox(new QSpinBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_spinBox);
    connect(_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &SettingEditorWidget::valueChanged);
}

void IntegerSettingEditorWidget::readSetting()
{
    _spinBox->setValue(Settings::intValue(settingKey()));
}

void IntegerSettingEditorWidget::writeSetting() const
{
    Settings::setIntValue(settingKey(), _spinBox->value());
}
