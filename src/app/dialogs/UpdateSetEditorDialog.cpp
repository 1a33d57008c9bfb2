/*
 * Edits the name and the checked tag fields of one update set through a pointer to the caller's
 * object. The constructor copies the set into the widgets, and each change of name or selection
 * runs updateDialogGui again. The checks in inputStatus read the widgets, not the set, which stays
 * untouched until accept copies both values back. Names that are already taken come in separately
 * through setOtherNames.
 */
#include "app/dialogs/UpdateSetEditorDialog.h"

#include "app/model/ModelDataType.h"
#include "app/model/UpdateSet.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

// The set is read here and written in accept, so the pointer must not be null and the object must
// outlive the dialog.
UpdateSetEditorDialog::UpdateSetEditorDialog(UpdateSet *updateSet, QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags),
      _updateSet(updateSet),
      _nameEditor(new ExtLineEdit()),
      _treeView(new ModelDataTypeTreeView(
          ModelDataTypeTreeViewFlag::CheckableItems | ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
          DataTypeModelFlag::TagItemsWithoutText))
{
    setWindowIcon(IconProvider::icon("editTag"));
    setWindowTitle(UiString(0x250aaa7a_msg).toString(true));

    auto *layout = new QVBoxLayout();
    layout->addWidget(new QLabel(UiString(0xdeb27740_msg).toString(true)));
    _nameEditor->setText(_updateSet->name);
    layout->addWidget(_nameEditor);
    connect(_nameEditor, &QLineEdit::textChanged, this, &UpdateSetEditorDialog::updateDialogGui);

    layout->addSpacing(14);
    layout->addWidget(new QLabel(UiString(0xaa8b097f_msg).toString(true)));
    _treeView->header()->hide();
    _treeView->setUniformRowHeights(true);
    _treeView->setMinimumSize(500, 300);
    // The tree gets its tag fields before the set's choice is applied to them.
    _treeView->setDataTypes(ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField}));
    _treeView->setSelectedUpdateSet(*_updateSet);
    connect(_treeView, qOverload<>(&ModelDataTypeTreeView::selectionChanged), this, &UpdateSetEditorDialog::updateDialogGui);
    layout->addWidget(_treeView);
    setDialogLayout(layout);

    // The name and the choice were filled in before their signals were connected or by this
    // constructor itself, so the first state is brought up to date explicitly.
    _nameEditor->setFocus();
    updateDialogGui();
}

CommonDialogPage::InputStatus UpdateSetEditorDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    const QString name = _nameEditor->text().trimmed();
    // A blank name skips the comparison with the other names, so the name yields one error at
    // most. The field check below is independent, so a blank name with nothing checked shows two
    // errors.
    if (name.isEmpty()) {
        status.notifications.append({MessageType::Error, UiString(0xa66f7dd6_msg).toString(true)});
        status.valid = false;
    } else if (std::any_of(_otherNames.cbegin(), _otherNames.cend(), [&name](const QString &other) {
                   return other.trimmed().compare(name, Qt::CaseInsensitive) == 0;
               })) {
        status.notifications.append({MessageType::Error, UiString(0xe51d6907_msg).arg(name).toString(true)});
        status.valid = false;
    }
    if (_treeView->selectedDataTypes().isEmpty()) {
        status.notifications.append({MessageType::Error, UiString(0xb2c561d7_msg).toString(true)});
        status.valid = false;
    }
    return status;
}

void UpdateSetEditorDialog::setOtherNames(const QStringList &names)
{
    _otherNames = names;
    // The new list can make the present name invalid, or valid again, without any edit.
    updateDialogGui();
}

QSize UpdateSetEditorDialog::sizeHint() const
{
    return QSize(1000, 1200);
}

void UpdateSetEditorDialog::accept()
{
    // As typed: only the check ignores surrounding blanks.
    _updateSet->name = _nameEditor->text();
    _updateSet->updateTypes = _treeView->selectedUpdateSet().updateTypes;
    QDialog::accept();
}
