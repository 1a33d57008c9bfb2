/*
 * Edits an ordered list of conditions in a working copy and mirrors it in a list widget, where row
 * i shows condition i. Each handler changes the copy first and then the widget, so the two stay in
 * step. Appending adds a single row, while removing or moving rebuilds them all, as the row texts
 * contain their position. The library is read in readSettings() and changed only in
 * writeSettings(), so without that call the edits are lost with the page.
 */
#include "app/dialogs/LibraryDuplicateResolutionSettingsPage.h"

#include "app/dialogs/DuplicateResolutionConditionEditorDialog.h"
#include "app/library/MusicLibrary.h"
#include "app/model/ModelDataProvider.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

LibraryDuplicateResolutionSettingsPage::LibraryDuplicateResolutionSettingsPage(MusicLibrary *library, QWidget *parent)
    : LibraryEditorDialogPage(library, parent)
{
    setTitle(UiString(0xefaeecaa_msg).toString(true));
}

// The button has no parent yet; it gets one when its layout is attached to the page's widget.
QToolButton *LibraryDuplicateResolutionSettingsPage::createButton(const char *icon, unsigned int toolTipId)
{
    auto *button = new QToolButton();
    button->setIcon(IconProvider::icon(icon));
    button->setIconSize(IconProvider::defaultIconSize());
    button->setToolTip(UiString(toolTipId).toString(true));
    return button;
}

void LibraryDuplicateResolutionSettingsPage::createEditorWidgets()
{
    auto *widget = new QWidget();
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    _listWidget = new QListWidget();
    layout->addWidget(_listWidget);
    auto *buttons = new QVBoxLayout();
    buttons->setAlignment(Qt::AlignTop);
    _addButton = createButton("add", 0x9d99cae4_msg);
    _removeButton = createButton("remove", 0x176e1fa1_msg);
    _upButton = createButton("up", 0xecf7101c_msg);
    _downButton = createButton("down", 0x26040844_msg);
    for (QToolButton *button : {_addButton, _removeButton, _upButton, _downButton})
        buttons->addWidget(button);
    // Attaching the column to the widget's layout also makes the widget the parent of the four
    // buttons.
    layout->addLayout(buttons);
    addPageWidget(widget, UiString(0xefaeecaa_msg).toString(true), UiString(0x0701d645_msg).toString(true));

    // Covers selection changes by mouse and keyboard as well as those made by the handlers below.
    connect(_listWidget, &QListWidget::currentRowChanged, this, &LibraryDuplicateResolutionSettingsPage::updateGui);
    connect(_addButton, &QToolButton::clicked, this, &LibraryDuplicateResolutionSettingsPage::onAddButtonClicked);
    connect(_removeButton, &QToolButton::clicked, this, &LibraryDuplicateResolutionSettingsPage::onRemoveButtonClicked);
    connect(_upButton, &QToolButton::clicked, this, &LibraryDuplicateResolutionSettingsPage::onUpButtonClicked);
    connect(_downButton, &QToolButton::clicked, this, &LibraryDuplicateResolutionSettingsPage::onDownButtonClicked);
}

void LibraryDuplicateResolutionSettingsPage::readSettings()
{
    _conditions = library()->duplicateResolutionConditions();
    showConditions();
}

void LibraryDuplicateResolutionSettingsPage::writeSettings() const
{
    library()->setDuplicateResolutionConditions(_conditions);
}

// Index counts from 0 and is shown from 1, so index 0 reads as priority 1. The parts are nested as
// UiString arguments, and only the finished sentence is turned into a string.
QString LibraryDuplicateResolutionSettingsPage::conditionText(int index, const DuplicateResolutionCondition &condition)
{
    UiString comparison;
    if (condition.type == DuplicateResolutionCondition::KeepLower) {
        comparison = UiString(0x5bc9010d_msg);
    } else if (condition.type == DuplicateResolutionCondition::KeepHigher) {
        comparison = UiString(0x45fe2f02_msg);
    } else {
        // Each type other than KeepLower and KeepHigher is described by its preferred value,
        // formatted with the display hint of the data type it belongs to.
        const QVariant shown = ModelDataProvider::data(condition.preferredValue, Qt::DisplayRole,
                                                       ModelDataProvider::displayHint(condition.dataType));
        comparison = UiString(0x71264ae4_msg).arg(shown.toString());
    }
    const UiString sentence = UiString(0x69d72d20_msg).arg(toUiString(condition.dataType)).arg(comparison);
    return UiString(0xade1889b_msg).arg(index + 1).arg(sentence).toString(true);
}

void LibraryDuplicateResolutionSettingsPage::showConditions()
{
    // Clearing also drops the current row, so a caller that wants a selection must set it again
    // afterwards.
    _listWidget->clear();
    for (int i = 0; i < _conditions.size(); ++i)
        _listWidget->addItem(conditionText(i, _conditions.at(i)));
    updateGui();
}

void LibraryDuplicateResolutionSettingsPage::updateGui()
{
    const int row = _listWidget->currentRow();
    const int count = _listWidget->count();
    _removeButton->setEnabled(row != -1);
    _upButton->setEnabled(row > 0);
    // With three rows, row 0 allows down, row 1 both directions and row 2 up. The test for -1 is
    // needed because -1 < 2 would otherwise enable the button with nothing selected.
    _downButton->setEnabled(row != -1 && row < count - 1);
}

void LibraryDuplicateResolutionSettingsPage::onAddButtonClicked()
{
    auto *dialog = new DuplicateResolutionConditionEditorDialog(this);
    if (ModalUtil::exec(dialog, 0x2f857681_msg) == QDialog::Accepted) {
        // The condition is read from the dialog after it has closed, so the dialog is deleted only
        // at the end, on both outcomes.
        _conditions.append(dialog->condition());
        _listWidget->addItem(conditionText(_conditions.size() - 1, _conditions.last()));
        _listWidget->setCurrentRow(_conditions.size() - 1);
        updateGui();
    }
    delete dialog;
}

void LibraryDuplicateResolutionSettingsPage::onRemoveButtonClicked()
{
    const int row = _listWidget->currentRow();
    if (row < 0 || row >= _conditions.size())
        return;
    _conditions.removeAt(row);
    // Rows after the removed one move up a number: with three conditions, removing the second
    // turns priority 3 into 2. No row is selected afterwards.
    showConditions();
}

void LibraryDuplicateResolutionSettingsPage::onUpButtonClicked()
{
    const int row = _listWidget->currentRow();
    if (row <= 0 || row >= _conditions.size())
        return;
    _conditions.swapItemsAt(row, row - 1);
    showConditions();
    // The selection follows the moved condition, so repeated clicks carry the same one further:
    // from row 2 to 1, then to 0, where the button is disabled.
    _listWidget->setCurrentRow(row - 1);
    updateGui();
}

void LibraryDuplicateResolutionSettingsPage::onDownButtonClicked()
{
    const int row = _listWidget->currentRow();
    // The last row has no successor to swap with: with three conditions, rows 0 and 1 pass and row
    // 2 returns.
    if (row < 0 || row >= _conditions.size() - 1)
        return;
    _conditions.swapItemsAt(row, row + 1);
    showConditions();
    _listWidget->setCurrentRow(row + 1);
    updateGui();
}
