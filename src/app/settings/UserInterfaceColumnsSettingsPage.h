#pragma once

#include "guiutil/CommonDialogSettingsPage.h"

class ColumnsSettingEditorWidget;

// Which columns the main table shows, in which order; the file name column cannot be left out.
// GUI thread only.
class UserInterfaceColumnsSettingsPage : public CommonDialogSettingsPage
{
    Q_OBJECT

public:
    explicit UserInterfaceColumnsSettingsPage(QWidget *parent = nullptr);

    static const QString id;

    InputStatus inputStatus() const override;

    // Null until the page is loaded.
    ColumnsSettingEditorWidget *columnsEditor() const { return _columnsEditor; }

protected:
    void createSettingWidgets() override;

private:
    ColumnsSettingEditorWidget *_columnsEditor = nullptr;
};
