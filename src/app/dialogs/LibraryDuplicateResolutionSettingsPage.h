#pragma once

#include "app/dialogs/LibraryEditorDialogPage.h"
#include "app/library/DuplicateResolutionCondition.h"

#include <QList>

class QListWidget;
class QToolButton;

// The ordered conditions that decide which file of a duplicate set a library keeps, the first
// deciding first: a working copy with add, remove, up and down, written to the library as a whole.
class LibraryDuplicateResolutionSettingsPage : public LibraryEditorDialogPage
{
    Q_OBJECT

public:
    LibraryDuplicateResolutionSettingsPage(MusicLibrary *library, QWidget *parent);

    void createEditorWidgets() override;
    void readSettings() override;
    void writeSettings() const override;

    // "Priority <index + 1>: Keep file where <data type> is <comparison>".
    static QString conditionText(int index, const DuplicateResolutionCondition &condition);

    const QList<DuplicateResolutionCondition> &conditions() const { return _conditions; }
    // Null until the page is loaded.
    QListWidget *listWidget() const { return _listWidget; }
    QToolButton *addButton() const { return _addButton; }
    QToolButton *removeButton() const { return _removeButton; }
    QToolButton *upButton() const { return _upButton; }
    QToolButton *downButton() const { return _downButton; }

private slots:
    void updateGui();
    void onAddButtonClicked();
    void onRemoveButtonClicked();
    void onUpButtonClicked();
    void onDownButtonClicked();

private:
    void showConditions();
    QToolButton *createButton(const char *icon, unsigned int toolTipId);

    QList<DuplicateResolutionCondition> _conditions;
    QListWidget *_listWidget = nullptr;
    QToolButton *_addButton = nullptr;
    QToolButton *_removeButton = nullptr;
    QToolButton *_upButton = nullptr;
    QToolButton *_downButton = nullptr;
};
