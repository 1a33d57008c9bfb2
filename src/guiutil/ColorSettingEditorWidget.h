#pragma once

#include "guiutil/SettingEditorWidget.h"

class QColor;
class QLabel;
class QToolButton;

// A colour as a filled label and a button that opens the colour dialog. Stored as "#rrggbb".
class ColorSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    explicit ColorSettingEditorWidget(const QString &settingKey, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;
    bool offersStoredText(const QString &text) const override;

    QColor color() const;
    // Fills the label, with white or black text by the colour's luminance.
    void setColor(const QColor &color);

    QLabel *colorLabel() const { return _colorLabel; }
    QToolButton *changeButton() const { return _changeButton; }

public slots:
    void onChangeColor();

private:
    QLabel *_colorLabel;
    QToolButton *_changeButton;
};
