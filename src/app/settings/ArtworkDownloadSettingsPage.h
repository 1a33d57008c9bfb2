#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

class BooleanSettingEditorWidget;
class EnumSettingEditorWidget;

// Whether album covers are downloaded and of which types; the types only while downloading is on.
// GUI thread only.
class ArtworkDownloadSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit ArtworkDownloadSettingsPage(QWidget *parent = nullptr);

    static const QString id;

    BooleanSettingEditorWidget *downloadArtworkEditor() const { return _downloadArtworkEditor; }
    EnumSettingEditorWidget *artworkDownloadTypesEditor() const { return _artworkDownloadTypesEditor; }

protected:
    void createSettingWidgets() override;

private slots:
    void updateGui();
    // The link to the agreement's section on third-party websites opens it; page links are the
    // dialog's.
    void onPageIdLinkActivated(const QString &linkTarget);

private:
    BooleanSettingEditorWidget *_downloadArtworkEditor = nullptr;
    EnumSettingEditorWidget *_artworkDownloadTypesEditor = nullptr;
};
