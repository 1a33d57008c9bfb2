#pragma once

#include "app/dialogs/LibraryEditorDialogPage.h"

#include <QList>
#include <QString>

class ExtLineEdit;
class QAbstractButton;
class QLabel;

// What a library does with the duplicates it does not keep, and the subfolder of its root folder
// that receives them for the strategies that keep them in a folder of their own.
class LibraryDuplicateActionSettingsPage : public LibraryEditorDialogPage
{
    Q_OBJECT

public:
    LibraryDuplicateActionSettingsPage(MusicLibrary *library, QWidget *parent);

    InputStatus inputStatus() const override;
    void createEditorWidgets() override;
    void readSettings() override;
    void writeSettings() const override;

    // The subfolder as typed: trimmed, with "/" separators.
    static QString enteredSubfolderPath(const QString &text);
    // The checked strategy; -1 when none is.
    int checkedStrategy() const;

    const QString &rootPath() const { return _rootPath; }
    // Empty, or null, until the page is loaded.
    const QList<QAbstractButton *> &strategyButtons() const { return _strategyButtons; }
    QLabel *rootPathLabel() const { return _rootPathLabel; }
    ExtLineEdit *subfolderEdit() const { return _subfolderEdit; }

public slots:
    void onRootPathChanged(const QString &rootPath);

private slots:
    void updateGui();

private:
    QString _rootPath;
    QList<QAbstractButton *> _strategyButtons;
    QLabel *_rootPathLabel = nullptr;
    ExtLineEdit *_subfolderEdit = nullptr;
};
