#include "guiutil/LocaleSettingEditorWidget.h"

#include "coreutil/Settings.h"
#include "guiutil/LocaleComboBox.h"

#include <QLocale>
#include <QVBoxLayout>

namespace {

bool localeSettingIsNone(const QLocale &locale)
{
    return locale == QLocale(QLocale::C, QLocale::AnyCountry);
}

} // namespace

LocaleSettingEditorWidget::LocaleSettingEditorWidget(const QString &settingKey, QWidget *parent)
    : SettingEditorWidget(settingKey, parent), _comboBox(new LocaleComboBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_comboBox);
    connect(_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SettingEditorWidget::valueChanged);
}

void LocaleSettingEditorWidget::readSetting()
{
    // An empty or unrecognised text gives the C locale: no choice.
    const QLocale locale(Settings::stringValue(settingKey()));
    if (localeSettingIsNone(locale))
        _comboBox->setCurrentIndex(-1);
    else
        _comboBox->setCurrentIndex(_comboBox->findData(locale.bcp47Name(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool LocaleSettingEditorWidget::offersStoredText(const QString &text) const
{
    if (text.isEmpty())
        return true;
    const QLocale locale(text);
    return !localeSettingIsNone(locale)
           && _comboBox->findData(locale.bcp47Name(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

QString LocaleSettingEditorWidget::shownText(const QString &text) const
{
    const int index =
        _comboBox->findData(QLocale(text).bcp47Name(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return text.isEmpty() || index < 0 ? text : _comboBox->itemText(index);
}

void LocaleSettingEditorWidget::writeSetting() const
{
    const QLocale locale(_comboBox->itemData(_comboBox->validatedIndex(), Qt::UserRole).toString());
    Settings::setValue(settingKey(), localeSettingIsNone(locale) ? QString() : locale.bcp47Name());
}
