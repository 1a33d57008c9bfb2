/*
 * Builds the page with two independent switches, one for reprocessing artwork from files and one
 * for downloaded artwork. Neither affects the other, so the editors aren't kept in members and no
 * update slot is needed.
 */
#include "app/settings/ArtworkFormattingSettingsPage.h"

#include "app/model/ImageHandler.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/IconProvider.h"

// Other pages put this id into their notices to refer here, so it has to match the identifier set
// in the constructor.
const QString ArtworkFormattingSettingsPage::id = QStringLiteral("artworkFormatting");

ArtworkFormattingSettingsPage::ArtworkFormattingSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0xee889569_msg).toString(true));
    setIcon(IconProvider::icon("convertImage"));
    setIdentifier(id);
}

// The notice doesn't depend on the switches; it's added on each call.
CommonDialogPage::InputStatus ArtworkFormattingSettingsPage::inputStatus() const
{
    InputStatus status;
    status.notifications.append(UserNotification(MessageType::Info, UiString(0x7a424430_msg).toString(true)));
    return status;
}

void ArtworkFormattingSettingsPage::createSettingWidgets()
{
    const QString fileText = UiString(0x7ed5d3b3_msg).toString(true);
    addSettingWidget(new BooleanSettingEditorWidget(ImageHandler::reprocessFileArtworkSetting, fileText), fileText,
                     UiString(0x03a5da19_msg).toString(true));
    const QString downloadText = UiString(0xd54bf6fd_msg).toString(true);
    addSettingWidget(new BooleanSettingEditorWidget(ImageHandler::reprocessDownloadedArtworkSetting, downloadText),
                     downloadText, UiString(0xc1ed2f61_msg).toString(true));
}
