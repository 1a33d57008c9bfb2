#pragma once

#include "app/model/DataTypeModel.h"
#include "app/model/ModelDataType.h"

#include <QList>
#include <QWidget>

class QListWidget;
class QToolButton;

// An ordered list of data types that the user extends through a picker of the offered data types
// not listed yet, shortens, and reorders a contiguous block at a time. GUI thread only.
class ModelDataTypeListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ModelDataTypeListWidget(QWidget *parent = nullptr);

    // What the "Add items" picker offers (less the data types listed) and the flags of its tree.
    void setAvailableDataTypes(const QList<ModelDataType> &dataTypes) { _availableDataTypes = dataTypes; }
    void setDataTypeModelFlags(DataTypeModelFlags flags) { _dataTypeModelFlags = flags; }
    void setSelectedDataTypes(const QList<ModelDataType> &dataTypes);
    // In the order shown.
    const QList<ModelDataType> &selectedDataTypes() const { return _selectedDataTypes; }

    QListWidget *listWidget() const { return _listWidget; }
    QToolButton *addButton() const { return _addButton; }
    QToolButton *removeButton() const { return _removeButton; }
    QToolButton *upButton() const { return _upButton; }
    QToolButton *downButton() const { return _downButton; }

signals:
    void selectedDataTypesChanged();

private slots:
    void updateGui();
    void onAddButtonClicked();
    void onRemoveButtonClicked();
    void onUpButtonClicked();
    void onDownButtonClicked();

private:
    // Selects the rows (clearing the rest) and makes the row current without touching the selection.
    void selectRows(int top, int bottom, int current);

    QList<ModelDataType> _selectedDataTypes;
    QList<ModelDataType> _availableDataTypes;
    DataTypeModelFlags _dataTypeModelFlags;
    QListWidget *_listWidget;
    QToolButton *_addButton;
    QToolButton *_removeButton;
    QToolButton *_upButton;
    QToolButton *_downButton;
};
