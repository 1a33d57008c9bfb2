/*
 * Declares the setting editor whose value is the text of one QLineEdit, loaded and stored under
 * the base class's key.
 */
#pragma once

#include "guiutil/SettingEditorWidget.h"

class QLineEdit;

// A line of text.
class StringSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    explicit StringSettingEditorWidget(const QString &settingKey, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;

    QLineEdit *lineEdit() const { return _lineEdit; }

private:
    QLineEdit *_lineEdit;
};
