#pragma once

#include "guiutil/SettingEditorWidget.h"

class QSpinBox;

// A whole number in a spin box; stored in decimal.
class IntegerSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    explicit IntegerSettingEditorWidget(const QString &settingKey, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;

    QSpinBox *spinBox() const { return _spinBox; }

private:
    QSpinBox *_spinBox;
};
