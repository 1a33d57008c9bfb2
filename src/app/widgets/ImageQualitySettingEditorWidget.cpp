/*
 * Maps one integer setting to two radio buttons and a slider selector: -1 checks the first button,
 * any other value the second, with the selector holding the quality. readSetting() and
 * writeSetting() are the two directions of this mapping. updateGui() shows the selector to match
 * the buttons and has to run after every change of them.
 */
#include "app/widgets/ImageQualitySettingEditorWidget.h"

#include "app/model/ImageHandler.h"
#include "app/settings/SettingRangeTable.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/SliderSelector.h"

#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

ImageQualitySettingEditorWidget::ImageQualitySettingEditorWidget(const QString &key, QWidget *parent)
    : SettingEditorWidget(key, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _notForcedButton = new QRadioButton(UiString(0xbb5a991f_msg).toString(true), this);
    _convertButton = new QRadioButton(UiString(0x73af1a1c_msg).toString(true), this);
    _notForcedButton->setChecked(true);
    layout->addWidget(_notForcedButton);
    layout->addWidget(_convertButton);
    // clicked is not emitted by setChecked(), so code that checks a button calls updateGui()
    // itself.
    connect(_notForcedButton, &QRadioButton::clicked, this, &ImageQualitySettingEditorWidget::updateGui);
    connect(_convertButton, &QRadioButton::clicked, this, &ImageQualitySettingEditorWidget::updateGui);

    _selector = new SliderSelector(this);
    // The lowest value of the table, -1, is the button above.
    const SettingRangeTable::Row range = SettingRangeTable::row(ImageHandler::forceArtworkQualitySetting);
    // The table's minimum of -1 plus one makes 0 the lowest quality that can be chosen, which
    // keeps -1 free for the first button.
    _selector->setRange(range.minimum + 1, range.maximum);
    _selector->setDescription(UiString(0x315b82ac_msg).toString(true), UiString(0xe3525f3e_msg).toString(true));
    // Indented to line up with the texts of the radio buttons.
    _selector->setContentsMargins(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
                                      + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing),
                                  0, 0, 0);
    layout->addWidget(_selector);
    updateGui();
}

void ImageQualitySettingEditorWidget::readSetting()
{
    const int value = Settings::intValue(settingKey());
    if (value == -1) {
        _notForcedButton->setChecked(true);
    } else {
        _convertButton->setChecked(true);
        // A stored value outside the range is pulled to its nearest end: with a maximum of 100,
        // 150 becomes 100, and -5 becomes 0.
        const int quality = qBound(_selector->slider()->minimum(), value, _selector->slider()->maximum());
        _selector->slider()->setValue(quality);
        _selector->spinBox()->setValue(quality);
    }
    updateGui();
}

void ImageQualitySettingEditorWidget::writeSetting() const
{
    // The spin box's number counts only while converting is chosen; otherwise -1 is stored,
    // whatever the hidden selector holds.
    Settings::setIntValue(settingKey(), _notForcedButton->isChecked() ? -1 : _selector->spinBox()->value());
}

void ImageQualitySettingEditorWidget::updateGui()
{
    _selector->setVisible(_convertButton->isChecked());
}
