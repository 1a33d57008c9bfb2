/*
 * Builds the page for the format and quality of reformatted artwork: radio buttons for the format,
 * then a quality editor. Both write to ImageHandler settings through their editors, and the page
 * keeps no state of its own.
 */
#include "app/settings/ArtworkImageFormatSettingsPage.h"

#include "app/model/ImageHandler.h"
#include "app/settings/ArtworkFormattingSettingsPage.h"
#include "app/widgets/ImageQualitySettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ImageUtil.h"

ArtworkImageFormatSettingsPage::ArtworkImageFormatSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0x705a7c5b_msg).toString(true));
    setIcon(IconProvider::icon("convertImage"));
}

CommonDialogPage::InputStatus ArtworkImageFormatSettingsPage::inputStatus() const
{
    InputStatus status;
    // The id of the formatting page is inserted into the text, so the notice can refer the user to
    // the page that decides when reformatting happens.
    status.notifications.append(UserNotification(
        MessageType::Info, UiString(0x7f4bef00_msg).arg(ArtworkFormattingSettingsPage::id).toString(true)));
    return status;
}

void ArtworkImageFormatSettingsPage::createSettingWidgets()
{
    auto *formatEditor =
        new EnumSettingEditorWidget(ImageHandler::forceArtworkFormatSetting, EnumSettingEditorWidget::RadioButtons);
    formatEditor->addValue(UiString(0x3f63a4d2_msg).toString(true), QString());
    // The choices follow what ImageUtil reports as writable. Upper case is for the label only: a
    // format reported as "png" is shown as PNG but stored as "png".
    for (const QString &format : ImageUtil::supportedCommonWriteFormats())
        formatEditor->addValue(UiString(0x034d67bf_msg).arg(format.toUpper()).toString(true), format);
    addSettingWidget(formatEditor, UiString(0x705a7c5b_msg).toString(true), UiString(0xb05dc0bf_msg).toString(true));
    addSettingWidget(new ImageQualitySettingEditorWidget(ImageHandler::forceArtworkQualitySetting),
                     UiString(0xcc6ddeca_msg).toString(true), UiString(0x2e65f4f2_msg).toString(true));
}
