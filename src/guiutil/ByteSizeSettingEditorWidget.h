#pragma once

#include "guiutil/SettingEditorWidget.h"

class ByteSizeEditor;

// A byte count in a number and a unit; stored as the count in decimal.
class ByteSizeSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    explicit ByteSizeSettingEditorWidget(const QString &settingKey, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;

    void setRange(int minimum, int maximum);
    ByteSizeEditor *editor() const { return _editor; }

private:
    ByteSizeEditor *_editor;
};
