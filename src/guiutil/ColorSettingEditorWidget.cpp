/*
 * Shows one colour setting and lets the user change it. The label's palette is the only place the
 * current colour is kept: color() reads it from there and setColor() puts it there. Both the
 * dialog and readSetting() go through setColor(), so loading a setting emits valueChanged just as
 * a user's choice does.
 */
#include "guiutil/ColorSettingEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ColorSettingEditorWidget::ColorSettingEditorWidget(const QString &settingKey, QWidget *parent)
    : SettingEditorWidget(settingKey, parent), _colorLabel(new QLabel(this)), _changeButton(new QToolButton(this))
{
    _colorLabel->setBackgroundRole(QPalette::Window);
    _colorLabel->setAutoFillBackground(true);
    _colorLabel->setFrameStyle(QFrame::StyledPanel);
    _changeButton->setIcon(IconProvider::icon("color"));
    _changeButton->setIconSize(IconProvider::defaultIconSize());
    _changeButton->setToolTip(UiString(0x9c773612_msg).toString(true));
    connect(_changeButton, &QToolButton::clicked, this, &ColorSettingEditorWidget::onChangeColor);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_colorLabel);
    layout->addWidget(_changeButton);
}

QColor ColorSettingEditorWidget::color() const
{
    return _colorLabel->palette().color(QPalette::Window);
}

void ColorSettingEditorWidget::setColor(const QColor &color)
{
    QPalette palette = _colorLabel->palette();
    palette.setBrush(QPalette::Window, color);
    // Perceived brightness (ITU-R BT.601 weights) below one half of 255 * 1000 wants white text.
    const int luminance = 299 * color.red() + 587 * color.green() + 114 * color.blue();
    // Pure red gives 299 * 255 = 76245 and so white text; pure green gives 149685 and so black.
    palette.setBrush(QPalette::WindowText, luminance < 127501 ? QColor(Qt::white) : QColor(Qt::black));
    _colorLabel->setPalette(palette);
    emit valueChanged();
}

void ColorSettingEditorWidget::onChangeColor()
{
    const QColor chosen = ModalUtil::getColor(color(), this, 0x9c773612_msg, QString());
    if (chosen.isValid())
        setColor(chosen);
}

bool ColorSettingEditorWidget::offersStoredText(const QString &text) const
{
    // Accepts whatever Qt can parse, so a name such as "red" passes too, though writeSetting()
    // would store it as "#ff0000".
    return QColor::isValidColor(text);
}

void ColorSettingEditorWidget::readSetting()
{
    QColor stored;
    stored.setNamedColor(Settings::stringValue(settingKey()));
    // Text that does not parse as a colour leaves the label as it was and emits nothing.
    if (stored.isValid())
        setColor(stored);
}

void ColorSettingEditorWidget::writeSetting() const
{
    Settings::setValue(settingKey(), color().name());
}
