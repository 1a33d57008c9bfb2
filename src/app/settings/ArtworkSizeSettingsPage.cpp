/*
 * Builds a page with a single row that edits the preferred artwork size.
 */
#include "app/settings/ArtworkSizeSettingsPage.h"

#include "app/model/ImageHandler.h"
#include "app/widgets/ImageSizeSettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

// The resizing page inserts this id into a description to refer here, so the constructor must
// register the page under the same value.
const QString ArtworkSizeSettingsPage::id = QStringLiteral("artworkSize");

ArtworkSizeSettingsPage::ArtworkSizeSettingsPage(QWidget *parent) : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0xf5d40153_msg).toString(true));
    setIcon(IconProvider::icon("resizeImage"));
    setIdentifier(id);
}

void ArtworkSizeSettingsPage::createSettingWidgets()
{
    addSettingWidget(new ImageSizeSettingEditorWidget(ImageHandler::preferredArtworkSizeSetting),
                     UiString(0xf5d40153_msg).toString(true), UiString(0xa78bfa03_msg).toString(true));
}
