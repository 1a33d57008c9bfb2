#pragma once

#include "app/model/ModelDataType.h"
#include "guiutil/SettingEditorWidget.h"

#include <QList>

class ModelDataTypeListWidget;

// The table's columns, one data type name per element of a repeated key, in order. GUI thread
// only.
class ColumnsSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    ColumnsSettingEditorWidget(const QString &key, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;

    QList<ModelDataType> selectedColumns() const;
    ModelDataTypeListWidget *listWidget() const { return _listWidget; }

signals:
    void selectedColumnsChanged();

private:
    ModelDataTypeListWidget *_listWidget;
};
