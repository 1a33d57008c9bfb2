/*
 * Lays out the library list above a check box and answers the wizard from these widgets' current
 * state, keeping no copy of the choice.
 */
#include "app/wizards/AddToLibrarySelectionPage.h"

#include "app/widgets/LibraryListWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QCheckBox>
#include <QVBoxLayout>

AddToLibrarySelectionPage::AddToLibrarySelectionPage(QWidget *parent)
    : CommonDialogPage(parent), _libraryList(new LibraryListWidget(this)),
      _useAsDefaultCheckBox(new QCheckBox(UiString(0xcdc300e5_msg).toString(true), this))
{
    setTitle(UiString(0xfacae26b_msg).toString(true));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_libraryList);
    layout->addWidget(_useAsDefaultCheckBox, 0, Qt::AlignCenter);
}

CommonDialogPage::InputStatus AddToLibrarySelectionPage::inputStatus() const
{
    InputStatus status;
    // Counts rows, not a selection: with rows but none current the page is valid, yet
    // selectedLibrary() gives null and the wizard's nextPage() stays here.
    status.valid = _libraryList->count() > 0;
    return status;
}

MusicLibrary *AddToLibrarySelectionPage::selectedLibrary() const
{
    return _libraryList->selectedLibrary();
}

bool AddToLibrarySelectionPage::useSelectedLibraryAsDefault() const
{
    // Checking the box stores nothing by itself; nextPage() sets and saves the default.
    return _useAsDefaultCheckBox->isChecked();
}
