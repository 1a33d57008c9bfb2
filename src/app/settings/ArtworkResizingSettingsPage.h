/*
 * Declares the resizing page, whose editors are created in createSettingWidgets and afterwards
 * linked through updateGui.
 */
#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

class BooleanSettingEditorWidget;
class EnumSettingEditorWidget;

// Shrinking and squaring of reformatted album covers; the squaring method only while squaring is on.
// GUI thread only.
class ArtworkResizingSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit ArtworkResizingSettingsPage(QWidget *parent = nullptr);

    CommonDialogPage::InputStatus inputStatus() const override;

    // This and the two accessors below return null until createSettingWidgets has run.
    BooleanSettingEditorWidget *forcePreferredSizeEditor() const { return _forcePreferredSizeEditor; }
    BooleanSettingEditorWidget *forceSquareEditor() const { return _forceSquareEditor; }
    EnumSettingEditorWidget *distortEditor() const { return _distortEditor; }

protected:
    void createSettingWidgets() override;

private slots:
    // Reads the square switch and enables or disables the method row; the preferred size plays no
    // part.
    void updateGui();

private:
    BooleanSettingEditorWidget *_forcePreferredSizeEditor = nullptr;
    BooleanSettingEditorWidget *_forceSquareEditor = nullptr;
    EnumSettingEditorWidget *_distortEditor = nullptr;
};
