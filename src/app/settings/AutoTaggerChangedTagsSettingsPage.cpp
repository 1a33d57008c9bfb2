/*
 * Builds a page with one row, where the user picks the tag fields that the automatic tagger
 * updates.
 */
#include "app/settings/AutoTaggerChangedTagsSettingsPage.h"

#include "app/identification/IdMainHandler.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/UpdateSetSettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

AutoTaggerChangedTagsSettingsPage::AutoTaggerChangedTagsSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0xfb83f49b_msg).toString(true));
    setIcon(IconProvider::icon("editTag"));
}

void AutoTaggerChangedTagsSettingsPage::createSettingWidgets()
{
    // The flags ask for a combo box for the update type and for tag items without text as well.
    auto *updateSetEditor = new UpdateSetSettingEditorWidget(
        IdMainHandler::updateSetSetting, ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
        DataTypeModelFlag::TagItemsWithoutText);
    // Limits the list to the tag field category, leaving out other model data types.
    updateSetEditor->setDataTypes(ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField}));
    addSettingWidget(updateSetEditor, UiString(0xfb83f49b_msg).toString(true), UiString(0x6235cd56_msg).toString(true));
}
