#pragma once

#include "guiutil/SettingEditorWidget.h"

class LocaleComboBox;

// A locale chosen from every locale Qt knows; stored as its BCP 47 name, an empty text for none.
class LocaleSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    explicit LocaleSettingEditorWidget(const QString &settingKey, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;
    bool offersStoredText(const QString &text) const override;
    QString shownText(const QString &text) const override;

    LocaleComboBox *comboBox() const { return _comboBox; }

private:
    LocaleComboBox *_comboBox;
};
