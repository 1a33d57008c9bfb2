#pragma once

#include "app/model/DataTypeModel.h"
#include "app/widgets/ModelDataTypeTreeView.h"

#include <QList>
#include <QWidget>

class ModelDataType;
class UpdateSet;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedLayout;

// Chooses one update set: a stored one from a list, or one defined on the spot by checking data
// types (with their update types) in a tree. The choice is read from and written to a settings key
// as a reference (type 0 with a stored set's id, type 1 with the data types). GUI thread only.
class UpdateSetSelectorWidget : public QWidget
{
    Q_OBJECT

public:
    // The tree always has check boxes, whatever the tree flags. Without predefined sets both radio
    // buttons are hidden and the tree is shown.
    UpdateSetSelectorWidget(bool offerPredefinedSets, ModelDataTypeTreeViewFlags treeFlags,
                            DataTypeModelFlags modelFlags, QWidget *parent = nullptr);
    ~UpdateSetSelectorWidget() override;

    void setDataTypes(const QList<ModelDataType> &dataTypes);
    // The stored set of the current row (the built-in set when it is no longer stored), or the
    // checked data types with their update types; an empty set with id -1 when neither applies.
    UpdateSet selectedUpdateSet() const;

    void readFromSettings(const QString &key);
    void writeToSettings(const QString &key) const;
    // Lists the stored sets again, keeping the current one by id (else the built-in set).
    void refreshUpdateSets();
    void selectAllTypes();
    void unselectAllTypes();

    ModelDataTypeTreeView *treeView() const { return _treeView; }
    QListWidget *listWidget() const { return _listWidget; }
    QRadioButton *predefinedButton() const { return _predefinedButton; }
    QRadioButton *manualButton() const { return _manualButton; }
    QLabel *configureLabel() const { return _configureLabel; }
    // 0 the stored sets, 1 the tree.
    int currentPage() const;

signals:
    void selectionChanged();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onRadioButtonClicked();
    void onConfigureLinkClicked();

private:
    QStackedLayout *_pages = nullptr;
    QRadioButton *_predefinedButton = nullptr;
    QRadioButton *_manualButton = nullptr;
    QListWidget *_listWidget = nullptr;
    QLabel *_configureLabel = nullptr;
    ModelDataTypeTreeView *_treeView = nullptr;
};
