/*
 * Builds the settings page for downloading album covers: a switch, and below it a set of check
 * boxes for the image types. Each change of the switch runs updateGui, which enables or greys out
 * the type row. The description of the switch carries a link target that comes back through
 * onPageIdLinkActivated and opens the legal information dialog.
 */
#include "app/settings/ArtworkDownloadSettingsPage.h"

#include "app/dialogs/LegalInfoDialog.h"
#include "app/model/ImageHandler.h"
#include "app/serverapi/DbAlbumImageType.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"

const QString ArtworkDownloadSettingsPage::id = QStringLiteral("artworkDownload");

ArtworkDownloadSettingsPage::ArtworkDownloadSettingsPage(QWidget *parent) : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0x90408034_msg).toString(true));
    setIcon(IconProvider::icon("download"));
    setIdentifier(id);
    connect(this, &CommonDialogPage::pageIdLinkActivated, this, &ArtworkDownloadSettingsPage::onPageIdLinkActivated);
}

void ArtworkDownloadSettingsPage::createSettingWidgets()
{
    // Both editors are stored in members because updateGui has to reach them after this method has
    // returned.
    _downloadArtworkEditor =
        new BooleanSettingEditorWidget(ImageHandler::downloadArtworkSetting, UiString(0x65548e6a_msg).toString(true));
    connect(_downloadArtworkEditor, &SettingEditorWidget::valueChanged, this, &ArtworkDownloadSettingsPage::updateGui);
    addSettingWidget(_downloadArtworkEditor, UiString(0x65548e6a_msg).toString(true),
                     UiString(0x6f92a031_msg).arg(LegalInfoDialog::linkId).toString(true));

    _artworkDownloadTypesEditor =
        new EnumSettingEditorWidget(ImageHandler::artworkDownloadTypesSetting, EnumSettingEditorWidget::CheckBoxes);
    // "Other" goes last, after the specific kinds.
    for (int type = 1; type <= 13; ++type) {
        // Other is skipped wherever it falls between 1 and 13 and added after the loop, so it
        // appears once and last. The stored value is the enum number, so the display order has no
        // effect on it.
        if (type == int(DbAlbumImageType::Other))
            continue;
        _artworkDownloadTypesEditor->addValue(UiString(toUiString(DbAlbumImageType(type))).toString(true), type);
    }
    _artworkDownloadTypesEditor->addValue(UiString(toUiString(DbAlbumImageType::Other)).toString(true),
                                          int(DbAlbumImageType::Other));
    addSettingWidget(_artworkDownloadTypesEditor, UiString(0xa87eda8d_msg).toString(true), UiString(0xf307a8ad_msg).toString(true));
    // The signal reports later changes only; this call gives the type row its state when the page
    // is first built.
    updateGui();
}

void ArtworkDownloadSettingsPage::updateGui()
{
    // The switch is connected before the type editor exists, so a change signalled in between
    // finds a null pointer here.
    if (!_downloadArtworkEditor || !_artworkDownloadTypesEditor)
        return;
    // Takes the layout around the editor, not just the editor, so that the widgets sharing the row
    // follow the switch together.
    LayoutUtil::setWidgetsEnabled(LayoutUtil::parentLayout(_artworkDownloadTypesEditor), _downloadArtworkEditor->value());
}

void ArtworkDownloadSettingsPage::onPageIdLinkActivated(const QString &linkTarget)
{
    // Other link targets also arrive at this slot and are left alone.
    if (linkTarget != LegalInfoDialog::linkId)
        return;
    auto *dialog = new LegalInfoDialog(this);
    ModalUtil::exec(dialog, 0xd43d8a58_msg);
    // The page is the dialog's parent and would otherwise keep each opened dialog until the page
    // itself is destroyed.
    delete dialog;
}
