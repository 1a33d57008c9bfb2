#pragma once

#include "guiutil/SettingEditorWidget.h"

class QRadioButton;
class SliderSelector;

// A forced album cover quality: none (-1), or a quality from 0 to 100 chosen with a slider that is
// shown only while converting is chosen. Emits no valueChanged(). GUI thread only.
class ImageQualitySettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    ImageQualitySettingEditorWidget(const QString &key, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;

    QRadioButton *notForcedButton() const { return _notForcedButton; }
    QRadioButton *convertButton() const { return _convertButton; }
    SliderSelector *selector() const { return _selector; }

private slots:
    void updateGui();

private:
    QRadioButton *_notForcedButton;
    QRadioButton *_convertButton;
    SliderSelector *_selector;
};
