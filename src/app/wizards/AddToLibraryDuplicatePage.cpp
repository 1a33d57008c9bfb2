/*
 * Shows the plan's duplicate groups as a tree and writes the user's choice back into them.
 * updatePage() walks the groups and their file sets, and addFileItem() enters each file row in two
 * maps, row to file and file to row, while _fileEntries leads from a file to its set.
 * onKeepButtonClicked() follows these maps from the selected rows to DuplicateFileSet::keptFile
 * and back to the rows whose marks change. The maps hold bare pointers into the plan's sets, so
 * clear() has to run before the plan is deleted.
 */
#include "app/wizards/AddToLibraryDuplicatePage.h"

#include "app/library/DuplicateGroup.h"
#include "app/library/MusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "app/model/ModelDataProvider.h"
#include "app/wizards/AddToLibraryWizard.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtTreeWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "tagutil/AudioFile.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

AddToLibraryDuplicatePage::AddToLibraryDuplicatePage(AddToLibraryWizard *wizard, QWidget *parent)
    : CommonDialogPage(parent), _wizard(wizard), _duplicateTree(new ExtTreeWidget(this)),
      _keepButton(new QToolButton(this))
{
    setTitle(UiString(0xefaeecaa_msg).toString(true));
    _duplicateTree->setHeaderHidden(false);
    _duplicateTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _keepButton->setText(UiString(0x19e8f875_msg).toString(true));
    _keepButton->setIcon(IconProvider::icon("check"));
    _keepButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int extent = IconProvider::defaultIconExtent();
    _keepButton->setIconSize(QSize(extent, extent));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(_duplicateTree);
    auto *buttonLayout = new QVBoxLayout();
    buttonLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    buttonLayout->addWidget(_keepButton);
    layout->addLayout(buttonLayout);

    // The tree keeps its selection model when it is cleared and refilled, so connecting once is
    // enough.
    connect(_duplicateTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddToLibraryDuplicatePage::updateGui);
    // Both signals' arguments are dropped: the slot works on the selected rows and passes over
    // group and heading rows, which stand for no file.
    connect(_duplicateTree, &QTreeWidget::itemDoubleClicked, this, &AddToLibraryDuplicatePage::onKeepButtonClicked);
    connect(_keepButton, &QToolButton::clicked, this, &AddToLibraryDuplicatePage::onKeepButtonClicked);
    updateGui();
}

CommonDialogPage::InputStatus AddToLibraryDuplicatePage::inputStatus() const
{
    InputStatus status;
    status.notifications.append(UserNotification(MessageType::Info, UiString(0x9d2b5106_msg).toString(true)));
    return status;
}

// Leaves the column types, the headers and the keptFile choices alone, as the choices live in the
// plan. With no row left to select, the closing updateGui() disables the button.
void AddToLibraryDuplicatePage::clear()
{
    _duplicateTree->clear();
    _fileEntries.clear();
    _itemFiles.clear();
    _fileItems.clear();
    updateGui();
}

// For any reason but NextUpdate the tree stays as it is. Without a plan a rebuild ends with
// headers and no rows.
void AddToLibraryDuplicatePage::updatePage(UpdateReason reason)
{
    if (reason != NextUpdate)
        return;
    window()->setCursor(Qt::WaitCursor);
    clear();

    // Five fixed types, then those the library's resolution conditions compare and the list lacks.
    // With one extra type there are six: column 0 is the name, 1 to 6 hold the values and 7 the
    // keep mark, eight labels in all. The list must be complete before rows are added, because
    // addFileItem() and setKeepIcon() derive their column numbers from it.
    _columnDataTypes = {FileAttributeType::FileSize, AudioAttributeType::PlayDuration, AudioAttributeType::AudioBitrate,
                        AudioAttributeType::AudioChannels, AudioAttributeType::AudioCodec};
    if (const MusicLibrary *library = _wizard->library()) {
        for (const DuplicateResolutionCondition &condition : library->duplicateResolutionConditions()) {
            if (!_columnDataTypes.contains(condition.dataType))
                _columnDataTypes.append(condition.dataType);
        }
    }
    QStringList labels{UiString(0xf87233c3_msg).toString(true)};
    for (const ModelDataType &type : qAsConst(_columnDataTypes))
        labels.append(UiString::capitalized(toUiString(type)));
    labels.append(UiString(0x7ef6dd0e_msg).toString(true));
    _duplicateTree->setColumnCount(labels.size());
    _duplicateTree->setHeaderLabels(labels);

    if (const MusicLibraryProcessingData *plan = _wizard->processingData()) {
        for (DuplicateGroup *group : plan->duplicateGroups()) {
            auto *groupItem = new QTreeWidgetItem(_duplicateTree);
            groupItem->setText(0, group->name());
            groupItem->setIcon(0, group->icon());
            QList<const AudioFile *> newFiles;
            QList<const AudioFile *> existingFiles;
            // Has to be a reference: _fileEntries stores the address of the plan's own set, and
            // the address of a loop copy would dangle after each pass.
            for (DuplicateFileSet &set : group->fileSets()) {
                for (const AudioFile *file : qAsConst(set.files)) {
                    _fileEntries.insert(file, &set);
                    if (plan->newAudioFilePaths().contains(file))
                        newFiles.append(file);
                    else
                        existingFiles.append(file);
                }
            }
            // Planned files are listed under the name the plan gives them, the others under their
            // present one.
            if (!newFiles.isEmpty()) {
                auto *item = new QTreeWidgetItem(groupItem, {UiString(0xe00dab1a_msg).toString(true)});
                for (const AudioFile *file : qAsConst(newFiles))
                    addFileItem(item, file, plan->newAudioFilePaths().value(file));
            }
            if (!existingFiles.isEmpty()) {
                auto *item = new QTreeWidgetItem(groupItem, {UiString(0x9f85f53c_msg).toString(true)});
                for (const AudioFile *file : qAsConst(existingFiles))
                    addFileItem(item, file, file->stream()->name());
            }
        }
    }
    _duplicateTree->expandAll();
    // Every column as wide as its values and its header, which the default width cuts in German.
    LayoutUtil::resizeColumnsToContents(_duplicateTree);
    updateGui();
    window()->unsetCursor();
}

// Expects the file in _fileEntries already: the mark is read from its set's keptFile, and a file
// without a set is marked as not kept.
QTreeWidgetItem *AddToLibraryDuplicatePage::addFileItem(QTreeWidgetItem *parent, const AudioFile *file,
                                                        const QString &path)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, FileSystem::fileName(path));
    item->setIcon(0, IconProvider::icon("audioFile"));
    for (int i = 0; i < _columnDataTypes.size(); ++i)
        item->setText(i + 1, ModelDataProvider::data(file, _columnDataTypes.at(i), Qt::DisplayRole).toString());
    const DuplicateFileSet *set = _fileEntries.value(file);
    setKeepIcon(item, set && set->keptFile == file);
    _itemFiles.insert(item, file);
    _fileItems.insert(file, item);
    return item;
}

void AddToLibraryDuplicatePage::setKeepIcon(QTreeWidgetItem *item, bool kept) const
{
    item->setIcon(_columnDataTypes.size() + 1, IconProvider::icon(kept ? "check" : "remove"));
    // Tests and screen readers tell the two apart by this.
    item->setData(_columnDataTypes.size() + 1, Qt::UserRole, kept);
}

// Only rows that stand for a file count, so a selected group or heading row alone leaves the
// button disabled.
void AddToLibraryDuplicatePage::updateGui()
{
    bool fileSelected = false;
    for (QTreeWidgetItem *item : _duplicateTree->selectedItems())
        fileSelected = fileSelected || _itemFiles.contains(item);
    _keepButton->setEnabled(fileSelected);
}

void AddToLibraryDuplicatePage::onKeepButtonClicked()
{
    // Holds every member of the sets already decided. With A and B of one set selected and A met
    // first, A becomes keptFile, both enter here, and B is skipped when its turn comes.
    QSet<const AudioFile *> handled;
    for (QTreeWidgetItem *item : _duplicateTree->selectedItems()) {
        const AudioFile *file = _itemFiles.value(item);
        DuplicateFileSet *set = file ? _fileEntries.value(file) : nullptr;
        // Of two selected files of one set, the first one wins.
        if (!set || handled.contains(file))
            continue;
        set->keptFile = file;
        for (const AudioFile *member : qAsConst(set->files)) {
            handled.insert(member);
            if (QTreeWidgetItem *row = _fileItems.value(member))
                setKeepIcon(row, member == file);
        }
    }
}
