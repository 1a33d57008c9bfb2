/*
 * Builds the page that chooses the main table's columns and refuses a choice without the file
 * name. createSettingWidgets() makes the editor and ties its changes to the dialog's update;
 * inputStatus() then judges the selection as shown in the editor, not the stored one.
 */
#include "app/settings/UserInterfaceColumnsSettingsPage.h"

#include "app/mainwindow/AppMainWindow.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/ColumnsSettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

const QString UserInterfaceColumnsSettingsPage::id = QStringLiteral("userInterfaceColumns");

UserInterfaceColumnsSettingsPage::UserInterfaceColumnsSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0xddef22b9_msg).toString(true));
    setIcon(IconProvider::icon("column"));
    setIdentifier(id);
}

CommonDialogPage::InputStatus UserInterfaceColumnsSettingsPage::inputStatus() const
{
    InputStatus status;
    // Before the widgets are created there is no selection to judge, so the status keeps its
    // defaults.
    if (!_columnsEditor || _columnsEditor->selectedColumns().contains(ModelDataType(FileAttributeType::FileName)))
        return status;
    status.notifications.append(UserNotification(
        MessageType::Error, UiString(0x8a46db1b_msg).arg(toUiString(FileAttributeType::FileName)).toString(true)));
    // The message alone only informs; this flag is what marks the input as unacceptable.
    status.valid = false;
    return status;
}

void UserInterfaceColumnsSettingsPage::createSettingWidgets()
{
    _columnsEditor = new ColumnsSettingEditorWidget(AppMainWindow::userInterfaceColumnsSetting);
    addSettingWidget(_columnsEditor, UiString(0xddef22b9_msg).toString(true), UiString(0x4d3440af_msg).toString(true));
    // Without this connection nothing here would tell the dialog that the selection, and with it
    // the status, has changed.
    connect(_columnsEditor, &ColumnsSettingEditorWidget::selectedColumnsChanged, this,
            &CommonDialogPage::updateDialogGui);
}
