#pragma once

#include "app/model/UpdateSet.h"

#include "guiutil/SettingEditorWidget.h"

#include <QList>
#include <QStringList>

class QListWidget;
class QToolButton;

// Lists the stored update sets (the built-in one aside) for adding, editing and removing. It works
// on copies: the settings change only in writeSetting(), which the configure dialog calls when it
// is accepted. GUI thread only.
class UpdateSetListSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    explicit UpdateSetListSettingEditorWidget(QWidget *parent = nullptr);
    ~UpdateSetListSettingEditorWidget() override;

    void readSetting() override;
    // Removes the sets taken out of the list, then stores every listed set. Sets added here take
    // the ids they are stored under, so a second call overwrites them instead of adding them again.
    void writeSetting() const override;

    // Lists a set that is not stored yet (id -1) after the others and makes it current; the add
    // button hands the set of its accepted dialog here.
    void appendUpdateSet(const UpdateSet &set);

    const QList<UpdateSet> &updateSets() const { return _updateSets; }
    QListWidget *listWidget() const { return _listWidget; }
    QToolButton *addButton() const { return _addButton; }
    QToolButton *editButton() const { return _editButton; }
    QToolButton *removeButton() const { return _removeButton; }

private slots:
    void updateGui();
    void onAddButtonClicked();
    void onEditButtonClicked();
    void onRemoveButtonClicked();

private:
    // The names a set of the row may not take: the built-in set's and those of the other listed
    // sets (all of them for row -1, a new set).
    QStringList namesExcept(int row) const;

    // What is shown, in order: stored sets by ascending id, then the sets added since.
    mutable QList<UpdateSet> _updateSets;
    // Taken out of the list and still to be deleted from the settings.
    mutable QList<UpdateSet> _removedUpdateSets;
    QListWidget *_listWidget = nullptr;
    QToolButton *_addButton = nullptr;
    QToolButton *_editButton = nullptr;
    QToolButton *_removeButton = nullptr;
};
