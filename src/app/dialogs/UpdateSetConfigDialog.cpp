/*
 * Puts the editor for the stored update sets into a dialog: the constructor loads the list from
 * the settings, and accepting writes it back before saving the settings file.
 */
#include "app/dialogs/UpdateSetConfigDialog.h"

#include "app/main/QuaveroApp.h"
#include "app/widgets/UpdateSetListSettingEditorWidget.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"

UpdateSetConfigDialog::UpdateSetConfigDialog(QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _listEditor(new UpdateSetListSettingEditorWidget())
{
    setWindowIcon(IconProvider::icon("editTag"));
    setWindowTitle(UiString(0x478dbf1a_msg).toString(true));
    setDialogWidget(_listEditor);
    _listEditor->readSetting();
    _listEditor->setFocus();
    updateDialogGui();
}

// Adds a hint for the user and no error, whatever the list holds.
CommonDialogPage::InputStatus UpdateSetConfigDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    status.notifications.append({MessageType::Info, UiString(0x1d3b926a_msg).toString(true)});
    return status;
}

QSize UpdateSetConfigDialog::sizeHint() const
{
    return QSize(800, 600);
}

void UpdateSetConfigDialog::accept()
{
    // The save below works on the settings, so the edited list has to be put there first.
    _listEditor->writeSetting();
    // Declared ahead of the try block because the handler hands it to the message dialog.
    BufferedLogger logger;
    try {
        Settings::save_E(QuaveroApp::configFile());
    } catch (const Exception &) {
        Logger::error(0x6aefddbe_msg, {});
        LogMessageDialog::showDialog(&logger, this);
        // Leaving before QDialog::accept keeps the dialog open, and accepting again repeats both
        // the write and the save.
        return;
    }
    QDialog::accept();
}
