/*
 * Edits copies of the stored update sets and leaves the settings alone until writeSetting().
 * readSetting() fills a list of sets and a list widget whose rows match it index for index. The
 * row number is the only link between the two, so the add, edit and remove slots have to change
 * both together. Sets taken out wait in a second list until writeSetting() deletes them from the
 * settings. updateGui() derives the button states from the current row and runs on each row
 * change.
 */
#include "app/widgets/UpdateSetListSettingEditorWidget.h"

#include "app/dialogs/UpdateSetEditorDialog.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *updateSetListButton(QWidget *parent, const char *icon, unsigned int toolTipId)
{
    auto *button = new QToolButton(parent);
    button->setIcon(IconProvider::icon(icon));
    button->setIconSize(IconProvider::defaultIconSize());
    button->setToolTip(UiString(toolTipId).toString(true));
    return button;
}

} // namespace

UpdateSetListSettingEditorWidget::UpdateSetListSettingEditorWidget(QWidget *parent)
    : SettingEditorWidget(QString(), parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _listWidget = new QListWidget(this);
    _listWidget->setIconSize(IconProvider::defaultIconSize());
    // Focus given to the editor as a whole goes to the list, so the arrow keys work there at once.
    setFocusProxy(_listWidget);
    layout->addWidget(_listWidget);

    auto *buttons = new QVBoxLayout();
    buttons->setAlignment(Qt::AlignTop);
    _addButton = updateSetListButton(this, "add", 0x9d99cae4_msg);
    _editButton = updateSetListButton(this, "edit", 0x0559d66d_msg);
    _removeButton = updateSetListButton(this, "remove", 0x176e1fa1_msg);
    buttons->addWidget(_addButton);
    buttons->addWidget(_editButton);
    buttons->addWidget(_removeButton);
    layout->addLayout(buttons);

    // A double click shares the slot of the edit button, so both act on the current row.
    connect(_listWidget, &QListWidget::currentRowChanged, this, &UpdateSetListSettingEditorWidget::updateGui);
    connect(_listWidget, &QListWidget::itemDoubleClicked, this, &UpdateSetListSettingEditorWidget::onEditButtonClicked);
    connect(_addButton, &QToolButton::clicked, this, &UpdateSetListSettingEditorWidget::onAddButtonClicked);
    connect(_editButton, &QToolButton::clicked, this, &UpdateSetListSettingEditorWidget::onEditButtonClicked);
    connect(_removeButton, &QToolButton::clicked, this, &UpdateSetListSettingEditorWidget::onRemoveButtonClicked);
    // The list is still empty and its current row is -1, so edit and remove start out disabled.
    updateGui();
}

UpdateSetListSettingEditorWidget::~UpdateSetListSettingEditorWidget() = default;

void UpdateSetListSettingEditorWidget::updateGui()
{
    const bool current = _listWidget->currentRow() >= 0;
    _addButton->setEnabled(true);
    _editButton->setEnabled(current);
    _removeButton->setEnabled(current);
}

void UpdateSetListSettingEditorWidget::readSetting()
{
    // values() copies the sets in ascending id order, which is why looking at the first one is
    // enough to find id 0. With stored ids 0, 3 and 7, rows 0 and 1 end up showing the sets 3 and
    // 7.
    _updateSets = UpdateSet::updateSetMap().values();
    // The built-in set is neither edited nor removed here.
    if (!_updateSets.isEmpty() && _updateSets.first().id == 0)
        _updateSets.removeFirst();
    // Reading again drops removals that were not written yet, just as it replaces unsaved edits
    // and additions.
    _removedUpdateSets.clear();

    _listWidget->clear();
    const QIcon icon = IconProvider::icon("editTag");
    for (const UpdateSet &set : qAsConst(_updateSets))
        _listWidget->addItem(new QListWidgetItem(icon, set.name));
    if (_listWidget->count() > 0)
        _listWidget->setCurrentRow(0);
    // Needed for an empty list, where no row is made current above.
    updateGui();
}

void UpdateSetListSettingEditorWidget::appendUpdateSet(const UpdateSet &set)
{
    _updateSets.append(set);
    _listWidget->addItem(new QListWidgetItem(IconProvider::icon("editTag"), set.name));
    // Both lists grew at the end, so the last row is also the index of the new set in _updateSets.
    _listWidget->setCurrentRow(_listWidget->count() - 1);
    updateGui();
}

void UpdateSetListSettingEditorWidget::writeSetting() const
{
    for (UpdateSet &set : _removedUpdateSets)
        set.removeFromSettings();
    // Forgetting the removed sets keeps a second call from deleting them again.
    _removedUpdateSets.clear();
    // In place: a set stored for the first time takes its new id here.
    for (UpdateSet &set : _updateSets)
        set.writeToSettings();
}

QStringList UpdateSetListSettingEditorWidget::namesExcept(int row) const
{
    // The built-in name is added by hand because readSetting() left that set out of _updateSets.
    // With sets A, B and C, row 1 gives the built-in name, A and C; row -1 equals no index and
    // gives all of them.
    QStringList names{UpdateSet::updateAllSet().name};
    for (int i = 0; i < _updateSets.size(); ++i) {
        if (i != row)
            names.append(_updateSets.at(i).name);
    }
    return names;
}

void UpdateSetListSettingEditorWidget::onAddButtonClicked()
{
    UpdateSet set;
    // The dialog works on the local set, which outlives it: the dialog is deleted before this
    // method returns. The set enters the list only on acceptance.
    auto *dialog = new UpdateSetEditorDialog(&set, this);
    dialog->setWindowTitle(UiString(0x6747b3c7_msg).toString(true));
    dialog->setOtherNames(namesExcept(-1));
    if (ModalUtil::exec(dialog, 0x6747b3c7_msg) == QDialog::Accepted)
        appendUpdateSet(set);
    delete dialog;
}

void UpdateSetListSettingEditorWidget::onEditButtonClicked()
{
    const int row = _listWidget->currentRow();
    if (row < 0 || row >= _updateSets.size())
        return;
    // The dialog holds a pointer into _updateSets, so nothing may add or remove sets while it is
    // open; a reallocation would leave the pointer dangling.
    auto *dialog = new UpdateSetEditorDialog(&_updateSets[row], this);
    dialog->setOtherNames(namesExcept(row));
    if (ModalUtil::exec(dialog, 0x250aaa7a_msg) == QDialog::Accepted) {
        // The row shows nothing of the set but its name, so that is all there is to refresh.
        _listWidget->item(row)->setText(_updateSets.at(row).name);
        updateGui();
    }
    delete dialog;
}

void UpdateSetListSettingEditorWidget::onRemoveButtonClicked()
{
    const int row = _listWidget->currentRow();
    if (row < 0 || row >= _updateSets.size())
        return;
    if (ModalUtil::question(this, window()->windowTitle(), 0xf22f41b6_msg, UiString(0xf22f41b6_msg).toString(true),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // Both removals use the row read before the question. takeItem() hands the item over to the
    // caller, hence the delete; the current row may change with it, so the buttons are updated
    // last.
    _removedUpdateSets.append(_updateSets.takeAt(row));
    delete _listWidget->takeItem(row);
    updateGui();
}
