/*
 * Moves the column list between the settings and a list widget, as one name per index under the
 * setting key. readSetting and writeSetting translate between names and data types through
 * TsVariable, and both drop what has no counterpart there, so the saved list can be shorter than
 * the shown one. Changes in the list widget are passed on as selectedColumnsChanged.
 */
#include "app/widgets/ColumnsSettingEditorWidget.h"

#include "app/script/TsVariable.h"
#include "app/widgets/ModelDataTypeListWidget.h"
#include "coreutil/Settings.h"

#include <QVBoxLayout>

ColumnsSettingEditorWidget::ColumnsSettingEditorWidget(const QString &key, QWidget *parent)
    : SettingEditorWidget(key, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _listWidget = new ModelDataTypeListWidget(this);
    layout->addWidget(_listWidget);
    _listWidget->setAvailableDataTypes(ModelDataType::allDataTypes());
    // The album cover has no text form but makes a column.
    _listWidget->setDataTypeModelFlags(DataTypeModelFlag::TagItemsWithoutText);
    connect(_listWidget, &ModelDataTypeListWidget::selectedDataTypesChanged, this,
            &ColumnsSettingEditorWidget::selectedColumnsChanged);
}

void ColumnsSettingEditorWidget::readSetting()
{
    QList<ModelDataType> columns;
    const int count = Settings::count(settingKey());
    for (int i = 0; i < count; ++i) {
        // A name that yields no data type is skipped, and the columns after it move up.
        const ModelDataType dataType = TsVariable::modelDataTypeForName(Settings::stringValue(settingKey(), i));
        if (dataType.category() != ModelDataTypeCategory::None)
            columns.append(dataType);
    }
    _listWidget->setSelectedDataTypes(columns);
}

void ColumnsSettingEditorWidget::writeSetting() const
{
    // The old elements go first: when five columns shrink to three, indexes 3 and 4 would
    // otherwise survive and be read back.
    Settings::remove(settingKey());
    int index = 0;
    for (const ModelDataType &dataType : _listWidget->selectedDataTypes()) {
        const QString name = TsVariable::nameForModelDataType(dataType);
        // The index advances only when a name is written, so the stored elements have no gap: if
        // the second of three types has no name, the third is stored at index 1.
        if (!name.isEmpty())
            Settings::setValue(settingKey(), name, index++);
    }
}

QList<ModelDataType> ColumnsSettingEditorWidget::selectedColumns() const
{
    return _listWidget->selectedDataTypes();
}
