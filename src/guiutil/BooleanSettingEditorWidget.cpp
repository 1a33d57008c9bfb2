/*
 * Ties a check box to one boolean setting. readSetting() and writeSetting() carry the state
 * between Settings and the box; ticking the box stores nothing by itself, it only leads to
 * valueChanged.
 */
#include "guiutil/BooleanSettingEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtCheckBox.h"

#include <QVBoxLayout>

BooleanSettingEditorWidget::BooleanSettingEditorWidget(const QString &settingKey, const QString &text,
                                                       QWidget *parent)
    : SettingEditorWidget(settingKey, parent), _checkBox(new ExtCheckBox(text, this))
{
    _checkBox->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_checkBox);
    connect(_checkBox, &QCheckBox::toggled, this, &SettingEditorWidget::valueChanged);
}

void BooleanSettingEditorWidget::readSetting()
{
    // Loading a state other than the one shown emits toggled, and so reaches valueChanged just as
    // a click does.
    _checkBox->setChecked(Settings::boolValue(settingKey()));
}

void BooleanSettingEditorWidget::writeSetting() const
{
    Settings::setBoolValue(settingKey(), _checkBox->isChecked());
}

bool BooleanSettingEditorWidget::offersStoredText(const QString &text) const
{
    return Settings::isBooleanText(text);
}

QString BooleanSettingEditorWidget::shownText(const QString &text) const
{
    // Any text that does not count as a yes gets the second message, even one that
    // offersStoredText() turns down.
    return UiString(Settings::isYesText(text) ? 0xa697ae07_msg : 0x30b07cdf_msg).toString(false);
}

bool BooleanSettingEditorWidget::value() const
{
    return _checkBox->isChecked();
}
