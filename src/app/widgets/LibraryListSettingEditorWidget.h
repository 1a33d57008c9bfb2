#pragma once

#include <QWidget>

class LibraryListWidget;
class QToolButton;

// The editor of the music library list: add (through the new-library wizard), edit, remove and
// make one the default. Every change is stored and the settings file saved at once.
class LibraryListSettingEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LibraryListSettingEditorWidget(QWidget *parent = nullptr);

    // Writes the settings file; a failure is shown, the change stays in memory.
    void saveSettings();

    LibraryListWidget *listWidget() const { return _listWidget; }
    QToolButton *addButton() const { return _addButton; }
    QToolButton *editButton() const { return _editButton; }
    QToolButton *removeButton() const { return _removeButton; }
    QToolButton *defaultButton() const { return _defaultButton; }

private slots:
    void updateGui();
    void onAddButtonClicked();
    void onEditButtonClicked();
    void onRemoveButtonClicked();
    void onToggleDefaultButtonClicked();

private:
    LibraryListWidget *_listWidget;
    QToolButton *_addButton;
    QToolButton *_editButton;
    QToolButton *_removeButton;
    QToolButton *_defaultButton;
};
