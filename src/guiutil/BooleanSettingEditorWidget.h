/*
 * Declares a setting editor whose value is the state of a single check box, which callers can also
 * reach directly.
 */
#pragma once

#include "guiutil/SettingEditorWidget.h"

class ExtCheckBox;

// A check box for a "true"/"false" setting.
class BooleanSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    BooleanSettingEditorWidget(const QString &settingKey, const QString &text, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;
    bool offersStoredText(const QString &text) const override;
    QString shownText(const QString &text) const override;

    bool value() const;
    ExtCheckBox *checkBox() const { return _checkBox; }

private:
    // Created in the constructor as a child of this widget, which deletes it.
    ExtCheckBox *_checkBox;
};
