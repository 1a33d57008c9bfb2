/*
 * Shows the library list beside four buttons and carries out what they ask. Each change takes the
 * same path: change the library or the default setting, save the settings file, rebuild the list
 * from the registry, then let updateGui() match the buttons to the current row. The wizard, the
 * dialog and the question run modally, and nothing is changed unless the user accepts.
 */
#include "app/widgets/LibraryListSettingEditorWidget.h"

#include "app/dialogs/LibraryEditorDialog.h"
#include "app/library/MusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/widgets/LibraryListWidget.h"
#include "app/wizards/AddNewLibraryWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *libraryListButton(QWidget *parent, const char *icon, unsigned int toolTipId)
{
    auto *button = new QToolButton(parent);
    button->setIcon(IconProvider::icon(icon));
    button->setIconSize(IconProvider::defaultIconSize());
    button->setToolTip(UiString(toolTipId).toString(true));
    return button;
}

} // namespace

LibraryListSettingEditorWidget::LibraryListSettingEditorWidget(QWidget *parent)
    : QWidget(parent),
      _listWidget(new LibraryListWidget(this)),
      _addButton(libraryListButton(this, "add", 0x9d99cae4_msg)),
      _editButton(libraryListButton(this, "edit", 0x2495e06b_msg)),
      _removeButton(libraryListButton(this, "remove", 0x176e1fa1_msg)),
      _defaultButton(libraryListButton(this, "check", 0x3ac12579_msg))
{
    // A click flips the checked state by itself; updateGui() then sets it to what the settings
    // say.
    _defaultButton->setCheckable(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_listWidget);
    // Focus given to this editor goes to the list, so the arrow keys work at once.
    setFocusProxy(_listWidget);
    auto *buttons = new QVBoxLayout();
    buttons->setAlignment(Qt::AlignTop);
    for (QToolButton *button : {_addButton, _editButton, _removeButton, _defaultButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(_addButton, &QToolButton::clicked, this, &LibraryListSettingEditorWidget::onAddButtonClicked);
    connect(_editButton, &QToolButton::clicked, this, &LibraryListSettingEditorWidget::onEditButtonClicked);
    connect(_removeButton, &QToolButton::clicked, this, &LibraryListSettingEditorWidget::onRemoveButtonClicked);
    // clicked() is used because setChecked() in updateGui() does not emit it; a slot on toggled()
    // would run on each change of row and alter the default.
    connect(_defaultButton, &QToolButton::clicked, this, &LibraryListSettingEditorWidget::onToggleDefaultButtonClicked);
    connect(_listWidget, &QListWidget::currentRowChanged, this, &LibraryListSettingEditorWidget::updateGui);
    connect(_listWidget, &QListWidget::itemDoubleClicked, this, &LibraryListSettingEditorWidget::onEditButtonClicked);
    _listWidget->refreshMusicLibraries();
    // With no libraries there is no change of row to trigger this, and the buttons would stay
    // enabled.
    updateGui();
}

void LibraryListSettingEditorWidget::updateGui()
{
    const MusicLibrary *library = _listWidget->selectedLibrary();
    _editButton->setEnabled(library != nullptr);
    _removeButton->setEnabled(library != nullptr);
    _defaultButton->setEnabled(library != nullptr);
    // Without a selected library the button is both disabled and unchecked, even if a default
    // exists.
    _defaultButton->setChecked(library && library == MusicLibrary::defaultLibrary());
}

void LibraryListSettingEditorWidget::onAddButtonClicked()
{
    auto *wizard = new AddNewLibraryWizard(this);
    if (ModalUtil::exec(wizard, 0xcba59a1b_msg) == QDialog::Accepted) {
        // Stored, the library joins the registry and leaves the wizard.
        wizard->library()->writeToSettings();
        saveSettings();
        _listWidget->refreshMusicLibraries();
        // The rows follow the ids, so the last row is the new library's as long as a new library
        // gets the highest id.
        _listWidget->setCurrentRow(_listWidget->count() - 1);
        updateGui();
    }
    // The wizard goes last, since its library is still read from it above.
    delete wizard;
}

void LibraryListSettingEditorWidget::onEditButtonClicked()
{
    MusicLibrary *library = _listWidget->selectedLibrary();
    // A double click on a row comes here too, so the enabled state of the button is not relied on.
    if (!library)
        return;
    auto *dialog = new LibraryEditorDialog(library, this);
    if (ModalUtil::exec(dialog, 0x8e0f2a61_msg) == QDialog::Accepted) {
        library->writeToSettings();
        saveSettings();
        // The name may have changed, and the rows hold copies of the names.
        _listWidget->refreshMusicLibraries();
        updateGui();
    }
    delete dialog;
}

void LibraryListSettingEditorWidget::onRemoveButtonClicked()
{
    if (ModalUtil::question(this, window()->windowTitle(), 0xc04c3610_msg, UiString(0xc04c3610_msg).toString(false),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // The library is looked up after the question has closed, because events are handled while it
    // is open; the row current now is the one that counts.
    MusicLibrary *library = _listWidget->selectedLibrary();
    if (!library)
        return;
    // The library goes with this parent; its folder on disk stays.
    QObject removed;
    library->removeFromSettings(&removed);
    saveSettings();
    // The list still holds the pointer to the library. It is rebuilt before the local parent goes
    // out of scope at the end of this method.
    _listWidget->refreshMusicLibraries();
    updateGui();
}

void LibraryListSettingEditorWidget::onToggleDefaultButtonClicked()
{
    MusicLibrary *library = _listWidget->selectedLibrary();
    if (!library)
        return;
    const QString &key = MusicLibrary::librariesDefaultLibrarySetting;
    // If library 3 is the default, a click on 3 removes the setting and leaves no default, while a
    // click on 5 stores 5 in its place. The count is tested first so that a missing setting is not
    // compared as a number.
    if (Settings::count(key) > 0 && Settings::intValue(key) == library->id())
        Settings::remove(key);
    else
        Settings::setIntValue(key, library->id());
    saveSettings();
    _listWidget->refreshMusicLibraries();
    updateGui();
}

void LibraryListSettingEditorWidget::saveSettings()
{
    // Declared outside the try block because the dialog in the catch block still needs it. The
    // exception ends here, so callers go on to refresh their list after a failed save.
    BufferedLogger logger;
    try {
        Settings::save_E(QuaveroApp::configFile());
    } catch (const Exception &) {
        Logger::error(0xc3c08298_msg);
        LogMessageDialog::showDialog(&logger, this);
    }
}
