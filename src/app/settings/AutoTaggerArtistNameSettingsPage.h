/*
 * Declares the page for artist name formats, where two selections together control three of the
 * four switches. createSettingWidgets creates the editors and updateGui recomputes the enabled
 * state from both selections.
 */
#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

class BooleanSettingEditorWidget;
class EnumSettingEditorWidget;

// How the automatic tagger writes artist names. The rows that only act on names as commonly written are off while neither format uses those.
// GUI thread only.
class AutoTaggerArtistNameSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit AutoTaggerArtistNameSettingsPage(QWidget *parent = nullptr);

    static const QString id;

    // This and the accessors that follow return null before createSettingWidgets has run.
    EnumSettingEditorWidget *artistNameFormatEditor() const { return _artistNameFormatEditor; }
    EnumSettingEditorWidget *sortableArtistNameFormatEditor() const { return _sortableArtistNameFormatEditor; }
    BooleanSettingEditorWidget *localizeArtistNamesEditor() const { return _localizeArtistNamesEditor; }
    BooleanSettingEditorWidget *localizeSpecialArtistNamesEditor() const { return _localizeSpecialArtistNamesEditor; }
    BooleanSettingEditorWidget *standardizeArtistNameChangesEditor() const { return _standardizeArtistNameChangesEditor; }
    BooleanSettingEditorWidget *removeContributingArtistNamesEditor() const { return _removeContributingArtistNamesEditor; }

protected:
    void createSettingWidgets() override;

private slots:
    // Must handle a partly built page, since it's connected while later editors are still missing.
    // It changes only whether rows are enabled, not their values.
    void updateGui();

private:
    // The two format editors are inputs to updateGui; the three after them are the rows it
    // switches.
    EnumSettingEditorWidget *_artistNameFormatEditor = nullptr;
    EnumSettingEditorWidget *_sortableArtistNameFormatEditor = nullptr;
    BooleanSettingEditorWidget *_localizeArtistNamesEditor = nullptr;
    BooleanSettingEditorWidget *_localizeSpecialArtistNamesEditor = nullptr;
    BooleanSettingEditorWidget *_standardizeArtistNameChangesEditor = nullptr;
    // Not touched by updateGui, so this row stays enabled with any format.
    BooleanSettingEditorWidget *_removeContributingArtistNamesEditor = nullptr;
};
