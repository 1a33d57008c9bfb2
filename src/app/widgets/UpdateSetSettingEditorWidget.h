#pragma once

#include "app/model/DataTypeModel.h"
#include "app/widgets/ModelDataTypeTreeView.h"

#include "guiutil/SettingEditorWidget.h"

#include <QList>

class ModelDataType;
class UpdateSetSelectorWidget;

// The update set reference under one settings key, chosen in an update set selector: a stored set
// or data types checked on the spot. GUI thread only.
class UpdateSetSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    UpdateSetSettingEditorWidget(const QString &settingKey, ModelDataTypeTreeViewFlags treeFlags,
                                 DataTypeModelFlags modelFlags, QWidget *parent = nullptr);
    ~UpdateSetSettingEditorWidget() override;

    // The data types offered in the tree, every one unchecked.
    void setDataTypes(const QList<ModelDataType> &dataTypes);

    void readSetting() override;
    void writeSetting() const override;

    UpdateSetSelectorWidget *selector() const { return _selector; }

private:
    UpdateSetSelectorWidget *_selector = nullptr;
};
