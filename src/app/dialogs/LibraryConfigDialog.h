#pragma once

#include "guiutil/CommonDialog.h"

class LibraryListSettingEditorWidget;

// "configure destination folders": a frame around the library list editor, which stores every
// change itself; the dialog only closes.
class LibraryConfigDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit LibraryConfigDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    CommonDialogPage::InputStatus inputStatus() const override;
    QSize sizeHint() const override;

    LibraryListSettingEditorWidget *listEditor() const { return _listEditor; }

private:
    LibraryListSettingEditorWidget *_listEditor;
};
