/*
 * Puts the library list editor into a window that offers OK but no Cancel, with a constant
 * informational note as its input status.
 */
#include "app/dialogs/LibraryConfigDialog.h"

#include "app/widgets/LibraryListSettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

#include <QPushButton>

LibraryConfigDialog::LibraryConfigDialog(QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _listEditor(new LibraryListSettingEditorWidget())
{
    setWindowIcon(IconProvider::icon("folder"));
    setWindowTitle(UiString(0x590caae0_msg).toString(true));
    okButton()->setText(UiString(0x615f01ff_msg).toString(true));
    cancelButton()->hide();
    setDialogWidget(_listEditor);
    _listEditor->setFocus();
    // Virtual calls reach this class's overrides only after the base constructor has finished, so
    // the refresh is made here, with the editor in place.
    updateDialogGui();
}

CommonDialogPage::InputStatus LibraryConfigDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    status.notifications.append(
        {MessageType::Info,
         UiString(0xe8ebd9a2_msg).toString(true) + QLatin1Char(' ') + UiString(0x3609461a_msg).toString(true)});
    return status;
}

QSize LibraryConfigDialog::sizeHint() const
{
    return QSize(750, 550);
}
