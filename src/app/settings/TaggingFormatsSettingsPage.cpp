/*
 * Builds a settings page with a single editor for the written tag types. The constructor sets only
 * title and icon; the editor is made in createSettingWidgets().
 */
#include "app/settings/TaggingFormatsSettingsPage.h"

#include "app/widgets/TaggingFormatsSettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioTaggingOptions.h"

TaggingFormatsSettingsPage::TaggingFormatsSettingsPage(const QString &settingsKeyPrefix, QWidget *parent)
    : CommonDialogSettingsPage(settingsKeyPrefix, parent)
{
    setTitle(UiString(0xb7280369_msg).toString(true));
    setIcon(IconProvider::icon("tag"));
}

CommonDialogPage::InputStatus TaggingFormatsSettingsPage::inputStatus() const
{
    // The warning is added on every call, whatever the editor holds, and valid keeps its default,
    // so the page itself reports no input as wrong.
    InputStatus status;
    status.notifications.append(UserNotification(MessageType::Warning, UiString(0x9721e00d_msg).toString(true)));
    return status;
}

void TaggingFormatsSettingsPage::createSettingWidgets()
{
    addSettingWidget(new TaggingFormatsSettingEditorWidget(settingsKeyPrefix() + QLatin1Char('/')
                                                           + AudioTaggingOptions::writtenTagTypesSetting),
                     UiString(0xb7280369_msg).toString(true), UiString(0xb8bf744f_msg).toString(true));
}
