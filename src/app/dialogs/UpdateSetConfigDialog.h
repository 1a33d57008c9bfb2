#pragma once

#include "guiutil/CommonDialog.h"

class UpdateSetListSettingEditorWidget;

// "configure update sets": the list editor of the stored update sets. Its changes reach the
// settings, and the settings file, only when the dialog is accepted.
class UpdateSetConfigDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit UpdateSetConfigDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    CommonDialogPage::InputStatus inputStatus() const override;
    QSize sizeHint() const override;

    UpdateSetListSettingEditorWidget *listEditor() const { return _listEditor; }

public slots:
    // Writes the list and saves the settings file; a failed save is shown and keeps the dialog open.
    void accept() override;

private:
    UpdateSetListSettingEditorWidget *_listEditor;
};
