#pragma once

#include "guiutil/SettingEditorWidget.h"

class ExtSpinBox;
class QRadioButton;

// An album cover size in pixels: small, medium or large, or another size from 16 to 2048 in a spin
// box that is enabled only while "other size" is chosen. Emits no valueChanged(). GUI thread only.
class ImageSizeSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    ImageSizeSettingEditorWidget(const QString &key, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;

    QRadioButton *smallButton() const { return _smallButton; }
    QRadioButton *mediumButton() const { return _mediumButton; }
    QRadioButton *largeButton() const { return _largeButton; }
    QRadioButton *otherButton() const { return _otherButton; }
    ExtSpinBox *spinBox() const { return _spinBox; }

private slots:
    void updateGui();

private:
    QRadioButton *_smallButton;
    QRadioButton *_mediumButton;
    QRadioButton *_largeButton;
    QRadioButton *_otherButton;
    ExtSpinBox *_spinBox;
};
