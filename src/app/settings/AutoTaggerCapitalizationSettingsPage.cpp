/*
 * Builds the page for automatic capitalization: a choice of style, and an editor for the set of
 * tag fields it applies to. The styles offered are bounded by the range table, the fields by the
 * TagField category.
 */
#include "app/settings/AutoTaggerCapitalizationSettingsPage.h"

#include "app/identification/IdMainHandler.h"
#include "app/model/ModelDataType.h"
#include "app/settings/SettingRangeTable.h"
#include "app/widgets/UpdateSetSettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/IconProvider.h"

AutoTaggerCapitalizationSettingsPage::AutoTaggerCapitalizationSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0x4d38d594_msg).toString(true));
    setIcon(IconProvider::icon("capitalize"));
}

void AutoTaggerCapitalizationSettingsPage::createSettingWidgets()
{
    auto *styleEditor = new EnumSettingEditorWidget(IdMainHandler::capitalizationStyleSetting,
                                                    EnumSettingEditorWidget::RadioButtons);
    // Indexed by the stored style value, 0 to 5, so the order of the texts is tied to the saved
    // numbers.
    const unsigned int styleTexts[] = {0xf2f0e411_msg, 0xf28f9e6f_msg, 0x97c4fe14_msg,
                                       0x469c459b_msg, 0xe8fb1727_msg, 0xe198d24b_msg};
    // The range must stay inside the six texts above: a maximum of 5 reads the last one, and a
    // maximum of 6 would read past the array.
    const SettingRangeTable::Row styles = SettingRangeTable::row(IdMainHandler::capitalizationStyleSetting);
    for (int style = styles.minimum; style <= styles.maximum; ++style)
        styleEditor->addValue(UiString(styleTexts[style]).toString(true), style);
    addSettingWidget(styleEditor, UiString(0x4d38d594_msg).toString(true), UiString(0xb8a31120_msg).toString(true));

    // Both flag sets are empty here, unlike on the page for changed tags, which asks for update
    // type boxes and for items without text.
    auto *updateSetEditor = new UpdateSetSettingEditorWidget(IdMainHandler::capitalizationUpdateSetSetting,
                                                             ModelDataTypeTreeViewFlags(), DataTypeModelFlags());
    updateSetEditor->setDataTypes(ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField}));
    addSettingWidget(updateSetEditor, UiString(0xfb83f49b_msg).toString(true), UiString(0x1de953cd_msg).toString(true));
}
