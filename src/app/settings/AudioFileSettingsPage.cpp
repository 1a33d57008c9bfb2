/*
 * Builds a page with two unrelated rows: a switch for trimming separators and an editor for the
 * suffixes of related files. Both settings belong to QuaveroApp, and each editor is bound to its
 * setting on construction, so the page needs no members or slots.
 */
#include "app/settings/AudioFileSettingsPage.h"

#include "app/main/QuaveroApp.h"
#include "app/widgets/FileSuffixSettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/IconProvider.h"

AudioFileSettingsPage::AudioFileSettingsPage(QWidget *parent) : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0xd8fe23f0_msg).toString(true));
    setIcon(IconProvider::icon("audioFile"));
}

void AudioFileSettingsPage::createSettingWidgets()
{
    // The same text labels the check box and titles its row.
    addSettingWidget(new BooleanSettingEditorWidget(QuaveroApp::trimSeparatorsSetting,
                                                    UiString(0x2c245a3f_msg).toString(true)),
                     UiString(0x2c245a3f_msg).toString(true), UiString(0xa2741435_msg).toString(true));
    addSettingWidget(new FileSuffixSettingEditorWidget(QuaveroApp::relatedFileSuffixesSetting),
                     UiString(0xd310800b_msg).toString(true), UiString(0x81604929_msg).toString(true));
}
