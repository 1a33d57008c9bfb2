/*
 * Ties an update set selector to one settings key and passes reading and writing on to it. Call
 * setDataTypes() before readSetting(): it unchecks the whole tree and would wipe out the choice
 * just read.
 */
#include "app/widgets/UpdateSetSettingEditorWidget.h"

#include "app/model/ModelDataType.h"
#include "app/widgets/UpdateSetSelectorWidget.h"

#include <QVBoxLayout>

UpdateSetSettingEditorWidget::UpdateSetSettingEditorWidget(const QString &settingKey,
                                                           ModelDataTypeTreeViewFlags treeFlags,
                                                           DataTypeModelFlags modelFlags, QWidget *parent)
    : SettingEditorWidget(settingKey, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first argument turns on the radio buttons and the page of stored sets beside the tree.
    _selector = new UpdateSetSelectorWidget(true, treeFlags, modelFlags, this);
    layout->addWidget(_selector);
}

UpdateSetSettingEditorWidget::~UpdateSetSettingEditorWidget() = default;

void UpdateSetSettingEditorWidget::setDataTypes(const QList<ModelDataType> &dataTypes)
{
    _selector->setDataTypes(dataTypes);
    // Unchecking comes second because it has to reach the types just set.
    _selector->treeView()->setAllChecked(false);
}

void UpdateSetSettingEditorWidget::readSetting()
{
    _selector->readFromSettings(settingKey());
}

void UpdateSetSettingEditorWidget::writeSetting() const
{
    _selector->writeToSettings(settingKey());
}
