/*
 * Builds the page for the interface language, a set of radio buttons over one application setting.
 * The first button has an empty value in place of a language code; the others pair a fixed name
 * with a code from LocaleUtil. One message appears twice, as the page's notice and at the end of
 * the row's description.
 */
#include "app/settings/UserInterfaceLanguageSettingsPage.h"

#include "app/main/QuaveroApp.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/IconProvider.h"

const QString UserInterfaceLanguageSettingsPage::id = QStringLiteral("userInterfaceLanguage");

UserInterfaceLanguageSettingsPage::UserInterfaceLanguageSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0xea109f2f_msg).toString(true));
    setIcon(IconProvider::icon("comment"));
    setIdentifier(id);
}

CommonDialogPage::InputStatus UserInterfaceLanguageSettingsPage::inputStatus() const
{
    InputStatus status;
    // Added on every call, whether or not another language has been chosen.
    status.notifications.append(UserNotification(MessageType::Info, UiString(0x6cdd4657_msg).toString(true)));
    return status;
}

void UserInterfaceLanguageSettingsPage::createSettingWidgets()
{
    // The key is used whole, as this page has no prefix.
    auto *editor = new EnumSettingEditorWidget(QuaveroApp::guiLocaleSetting, EnumSettingEditorWidget::RadioButtons);
    editor->addValue(UiString(0x5002fadb_msg).toString(true), QString());
    // The languages are named in their own language, the same in every interface language.
    editor->addValue(QStringLiteral("English"), LocaleUtil::languageToCode(QLocale::English, LocaleUtil::Iso639_1));
    // The value is the code, not the name shown; ISO 639-1 has "de" for German. A further language
    // needs one more such line.
    editor->addValue(QStringLiteral("Deutsch"), LocaleUtil::languageToCode(QLocale::German, LocaleUtil::Iso639_1));
    // The two sentences are joined first and capitalized as one text.
    addSettingWidget(editor, UiString(0xb8e7c137_msg).toString(true),
                     UiString::capitalized(UiString(0x70a57a26_msg).toString(false) + QLatin1Char(' ')
                                           + UiString(0x6cdd4657_msg).toString(false)));
}
