/*
 * Offers one check box for whether a library retags its files. readSettings() copies the library's
 * flag into the box and writeSettings() copies it back, so both need createEditorWidgets() to have
 * run.
 */
#include "app/dialogs/LibraryTaggingSettingsPage.h"

#include "app/library/MusicLibrary.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QCheckBox>
#include <QVBoxLayout>

LibraryTaggingSettingsPage::LibraryTaggingSettingsPage(MusicLibrary *library, QWidget *parent)
    : LibraryEditorDialogPage(library, parent)
{
    setTitle(UiString(0x1c190ed1_msg).toString(true));
}

void LibraryTaggingSettingsPage::createEditorWidgets()
{
    auto *widget = new QWidget();
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    _updateCheckBox = new QCheckBox(UiString(0x7c03fc2d_msg).toString(true));
    layout->addWidget(_updateCheckBox);
    // The box's own text is passed again here, so both places change together with one message id.
    addPageWidget(widget, UiString(0x7c03fc2d_msg).toString(true), UiString(0x3925e7e9_msg).toString(true));
}

void LibraryTaggingSettingsPage::readSettings()
{
    _updateCheckBox->setChecked(library()->retagFiles());
}

void LibraryTaggingSettingsPage::writeSettings() const
{
    library()->setRetagFiles(_updateCheckBox->isChecked());
}

// Asks only the library and not the check box, so it also works before the widgets exist. It adds
// nothing but Info messages, which means no state of the box is refused.
CommonDialogPage::InputStatus LibraryTaggingSettingsPage::inputStatus() const
{
    InputStatus status;
    if (library()->id() != -1)
        status.notifications.append({MessageType::Info, UiString(0x8431db39_msg).toString(true)});
    status.notifications.append({MessageType::Info, UiString(0x1d383032_msg).toString(true)});
    return status;
}
