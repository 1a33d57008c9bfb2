/*
 * Builds the page that controls how reformatted artwork is resized: a switch for the preferred
 * size, a switch for square covers and a choice of how squaring is done. The square switch drives
 * updateGui, which enables the row with the method. The preferred size switch stands alone and
 * merely refers to the page where the size is set.
 */
#include "app/settings/ArtworkResizingSettingsPage.h"

#include "app/model/ImageHandler.h"
#include "app/settings/ArtworkFormattingSettingsPage.h"
#include "app/settings/ArtworkSizeSettingsPage.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

ArtworkResizingSettingsPage::ArtworkResizingSettingsPage(QWidget *parent) : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0x24959b28_msg).toString(true));
    setIcon(IconProvider::icon("resizeImage"));
}

CommonDialogPage::InputStatus ArtworkResizingSettingsPage::inputStatus() const
{
    InputStatus status;
    status.notifications.append(UserNotification(
        MessageType::Info, UiString(0x7f4bef00_msg).arg(ArtworkFormattingSettingsPage::id).toString(true)));
    return status;
}

void ArtworkResizingSettingsPage::createSettingWidgets()
{
    _forcePreferredSizeEditor = new BooleanSettingEditorWidget(ImageHandler::forcePreferredArtworkSizeSetting,
                                                               UiString(0x463b7132_msg).toString(true));
    // Inserts the id of the size page into the description, since the size itself isn't edited
    // here.
    addSettingWidget(_forcePreferredSizeEditor, UiString(0x24959b28_msg).toString(true),
                     UiString(0xd65b03e1_msg).arg(ArtworkSizeSettingsPage::id).toString(true));

    const QString squareText = UiString(0x78fa7a0e_msg).toString(true);
    _forceSquareEditor = new BooleanSettingEditorWidget(ImageHandler::forceSquareArtworkSizeSetting, squareText);
    // Connected before the method editor exists, so updateGui must cope with being called early.
    connect(_forceSquareEditor, &SettingEditorWidget::valueChanged, this, &ArtworkResizingSettingsPage::updateGui);
    addSettingWidget(_forceSquareEditor, squareText, UiString(0x520ae016_msg).toString(true));

    _distortEditor =
        new EnumSettingEditorWidget(ImageHandler::distortArtworkSetting, EnumSettingEditorWidget::RadioButtons);
    // The two choices are stored as the strings "true" and "false", not as booleans; code reading
    // the selected value has to compare accordingly.
    _distortEditor->addValue(UiString(0x75d68dd6_msg).toString(true), QStringLiteral("true"));
    _distortEditor->addValue(UiString(0x1b25370c_msg).toString(true), QStringLiteral("false"));
    addSettingWidget(_distortEditor, UiString(0xf3d00c0c_msg).toString(true), UiString(0x438ffd3c_msg).toString(true));
    // Sets the initial state of the method row, which no signal has done yet.
    updateGui();
}

void ArtworkResizingSettingsPage::updateGui()
{
    // Returns early until both editors have been created.
    if (!_forceSquareEditor || !_distortEditor)
        return;
    LayoutUtil::setWidgetsEnabled(LayoutUtil::parentLayout(_distortEditor), _forceSquareEditor->value());
}
