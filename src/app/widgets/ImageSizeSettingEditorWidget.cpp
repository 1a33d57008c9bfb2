/*
 * Edits one pixel size through three fixed choices and a spin box for other values. The checked
 * button decides what is stored, and the spin box counts only when none of the fixed sizes is
 * checked. Its number is kept while it is disabled, so a user can try a fixed size and return to
 * the earlier number.
 */
#include "app/widgets/ImageSizeSettingEditorWidget.h"

#include "app/model/ImageHandler.h"
#include "app/settings/SettingRangeTable.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtSpinBox.h"

#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Both readSetting() and writeSetting() use these, so a fixed choice that was stored is recognised
// when it is read again.
constexpr int imageSizeSmall = 250;
constexpr int imageSizeMedium = 500;
constexpr int imageSizeLarge = 1000;

} // namespace

ImageSizeSettingEditorWidget::ImageSizeSettingEditorWidget(const QString &key, QWidget *parent)
    : SettingEditorWidget(key, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _smallButton = new QRadioButton(UiString(0x985b8a42_msg).toString(true), this);
    _mediumButton = new QRadioButton(UiString(0x768ccac4_msg).toString(true), this);
    _largeButton = new QRadioButton(UiString(0x958a5d13_msg).toString(true), this);
    _otherButton = new QRadioButton(UiString(0x336ed7b0_msg).toString(true), this);
    _mediumButton->setChecked(true);
    // The buttons share one parent, which makes them exclusive: checking one unchecks the others.
    for (QRadioButton *button : {_smallButton, _mediumButton, _largeButton, _otherButton}) {
        layout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &ImageSizeSettingEditorWidget::updateGui);
    }

    // Indented to line up with the texts of the radio buttons.
    auto *container = new QWidget(this);
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
                                            + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing),
                                        0, 0, 0);
    _spinBox = new ExtSpinBox(container);
    // Strong focus leaves out the mouse wheel, so scrolling over the box does not give it the
    // focus.
    _spinBox->setFocusPolicy(Qt::StrongFocus);
    _spinBox->setSuffix(QLatin1Char(' ') + UiString(0x498c26e4_msg).toString(false));
    const SettingRangeTable::Row range = SettingRangeTable::row(ImageHandler::preferredArtworkSizeSetting);
    _spinBox->setRange(range.minimum, range.maximum);
    _spinBox->setValue(imageSizeMedium);
    containerLayout->addWidget(_spinBox);
    layout->addWidget(container);
    updateGui();
}

void ImageSizeSettingEditorWidget::readSetting()
{
    const int value = Settings::intValue(settingKey());
    if (value == imageSizeSmall)
        _smallButton->setChecked(true);
    else if (value == imageSizeMedium)
        _mediumButton->setChecked(true);
    else if (value == imageSizeLarge)
        _largeButton->setChecked(true);
    else
        _otherButton->setChecked(true);
    // Set for the fixed sizes too, so that switching to the other choice starts from the stored
    // size. The box limits a value outside its range.
    _spinBox->setValue(value);
    updateGui();
}

void ImageSizeSettingEditorWidget::writeSetting() const
{
    // With 640 in the box and the small button checked, 250 is stored. A 500 typed as another size
    // is stored as 500 and comes back as the medium choice.
    int value = _spinBox->value();
    if (_smallButton->isChecked())
        value = imageSizeSmall;
    else if (_mediumButton->isChecked())
        value = imageSizeMedium;
    else if (_largeButton->isChecked())
        value = imageSizeLarge;
    Settings::setIntValue(settingKey(), value);
}

void ImageSizeSettingEditorWidget::updateGui()
{
    // The box stays visible but can be changed only while the other choice is checked.
    _spinBox->setEnabled(_otherButton->isChecked());
}
