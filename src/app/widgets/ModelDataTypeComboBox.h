#pragma once

#include "app/model/DataTypeModel.h"
#include "guiutil/ExtComboBox.h"

class QTreeView;

// Picks one entry of the data-type chooser tree: a data type or, when the model offers them, a
// piece of tag script (a formatted variant, a separator). The popup is a tree, so entries at any
// depth can be chosen. Picking "[empty]" leaves nothing chosen.
class ModelDataTypeComboBox : public ExtComboBox
{
    Q_OBJECT

public:
    ModelDataTypeComboBox(const QList<ModelDataType> &dataTypes, DataTypeModelFlags flags, QWidget *parent = nullptr);

    // No data type for no choice and for tag-script snippets.
    ModelDataType currentDataType() const;
    // Clears the choice for a data type that is not offered.
    void setCurrentDataType(const ModelDataType &dataType);
    // The tag-script text of the choice; empty without one.
    QString currentTagScript() const;
    // The first entry, depth first, whose text is exactly this; clears the choice for none.
    void setCurrentTagScript(const QString &tagScript);

    DataTypeModel *dataTypeModel() const { return _model; }
    QTreeView *treeView() const { return _treeView; }

    // Never narrower than the expanded tree needs.
    QSize sizeHint() const override;

private slots:
    void onItemActivated();

private:
    void setCurrentItem(QStandardItem *item);

    DataTypeModel *_model;
    QTreeView *_treeView;
};
