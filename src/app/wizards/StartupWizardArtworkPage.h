#pragma once

#include "guiutil/CommonDialogPage.h"

#include <QString>

class BooleanSettingEditorWidget;
class ImageSizeSettingEditorWidget;
class QLabel;
class QVBoxLayout;

// The start-up wizard's album cover settings: whether covers are downloaded, and their preferred
// size. The editors read the settings when made and write them only when asked.
class StartupWizardArtworkPage : public CommonDialogPage
{
    Q_OBJECT

public:
    inline static const QString artworkImageFile = QStringLiteral(":/images/image.png");

    explicit StartupWizardArtworkPage(QWidget *parent);

    // Always valid; tells whether downloading is on.
    InputStatus inputStatus() const override;
    void writeSettings() const;

    BooleanSettingEditorWidget *downloadEditor() const { return _downloadEditor; }
    ImageSizeSettingEditorWidget *sizeEditor() const { return _sizeEditor; }
    QLabel *downloadDescriptionLabel() const { return _downloadDescriptionLabel; }

private slots:
    void onLinkActivated(const QString &link);

private:
    // A row of title, description and editor; returns the description's label (null without one).
    QLabel *addRow(QVBoxLayout *layout, QWidget *editor, const QString &title, const QString &description);

    BooleanSettingEditorWidget *_downloadEditor;
    ImageSizeSettingEditorWidget *_sizeEditor;
    QLabel *_downloadDescriptionLabel;
};
