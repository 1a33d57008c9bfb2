/*
 * Shows what a pending update operation would do to its files and lets the user narrow it down.
 * setOperation() sorts the files and calls setupGui(), which fixes the rows and columns;
 * updateGui() then fills the value cells. Later changes of the update set or of a display option
 * run updateGui() alone, so the columns stay as they were. The operation itself is restricted only
 * in applySelectedChanges(), with the same selected set that the preview evaluates.
 */
#include "app/widgets/TaggingPreviewWidget.h"

#include "app/model/AudioFileSelection.h"
#include "app/model/DataTypeModel.h"
#include "app/model/ModelDataProvider.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/UpdateSet.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "app/widgets/TaggingPreviewTableWidget.h"
#include "app/widgets/UpdateSetSelectorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ExtTableWidget.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>

TaggingPreviewWidget::TaggingPreviewWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);

    auto *selectorBox = new QGroupBox(UiString(0x1cca1ec6_msg).toString(true), this);
    auto *selectorLayout = new QVBoxLayout(selectorBox);
    _updateSetSelector = new UpdateSetSelectorWidget(true, ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
                                                     DataTypeModelFlag::TagItemsWithoutText, selectorBox);
    selectorLayout->addWidget(_updateSetSelector);
    layout->addWidget(selectorBox, 0);

    _previewTable = new TaggingPreviewTableWidget(this);
    layout->addWidget(_previewTable, 1);

    connect(_updateSetSelector, &UpdateSetSelectorWidget::selectionChanged, this, &TaggingPreviewWidget::updateGui);
    connect(_previewTable, &TaggingPreviewTableWidget::previewChanged, this, &TaggingPreviewWidget::updateGui);
}

TaggingPreviewWidget::~TaggingPreviewWidget() = default;

// The operation and its audio files are kept as plain pointers and read on every refresh, so they
// must outlive their use here. After null, the old rows stay visible, but updateGui() and
// applySelectedChanges() do nothing.
void TaggingPreviewWidget::setOperation(ModelUpdateOperation *operation)
{
    _operation = operation;
    if (!_operation)
        return;
    _files = TaggingPreviewTableWidget::sortedByPath(_operation->selection().audioFiles());
    setupGui();
}

void TaggingPreviewWidget::applySelectedChanges()
{
    if (_operation)
        _operation->restrictByUpdateSet(_updateSetSelector->selectedUpdateSet());
}

void TaggingPreviewWidget::setupGui()
{
    if (!_operation)
        return;
    const QList<ModelDataType> changed = _operation->modifiedSelection().dataTypes();
    // The columns are the changed types plus the basic tags. Comment, left out of the basic ones,
    // gets a column only when it is among the changed types.
    QSet<ModelDataType> shown(changed.cbegin(), changed.cend());
    for (TagItemType type : TagItem::byCategory(TagItemCategory::BasicTags)) {
        if (type != TagItemType::Comment)
            shown.insert(ModelDataType(type));
    }
    // In the order of the tag editors' categories: a changed type that no category lists has no
    // column.
    _columns.clear();
    for (int category = 0; category < tagItemCategoryCount; ++category) {
        for (TagItemType type : TagItem::byCategory(static_cast<TagItemCategory>(category))) {
            if (shown.contains(ModelDataType(type)))
                _columns.append(ModelDataType(type));
        }
    }

    // The first label belongs to the file column, so there is one label more than there are
    // entries in _columns.
    QStringList headerLabels{UiString(0x2e108a13_msg).toString(true)};
    for (const ModelDataType &dataType : qAsConst(_columns))
        headerLabels.append(UiString::capitalized(toUiString(dataType)));
    _previewTable->resetTable(_files, headerLabels);

    {
        // The manual choice starts with every changed data type checked; the predefined choice
        // stays as it was.
        const QSignalBlocker blocker(_updateSetSelector);
        _updateSetSelector->treeView()->setDataTypes(changed);
        _updateSetSelector->treeView()->setAllChecked(true);
    }
    // Needed because the selector's signals were blocked above and so triggered no refresh.
    updateGui();
}

void TaggingPreviewWidget::updateGui()
{
    if (!_operation)
        return;
    const AudioFileSelection modified = _operation->modifiedSelection();
    const UpdateSet set = _updateSetSelector->selectedUpdateSet();
    const QBrush brush = TaggingPreviewTableWidget::modifiedBrush();
    const bool showUpdated = _previewTable->showsUpdatedTags();
    const bool highlight = _previewTable->highlightsChanges();
    const QSet<const AudioFile *> touched = _operation->referencedAudioFiles();
    const AudioFileSelection::FileIndex &modifiedTypes = modified.fileIndex();
    for (int row = 0; row < _files.size(); ++row) {
        const AudioFile *file = _files.at(row);
        const bool inOperation = touched.contains(file);
        // A file that the operation doesn't touch shows its present tag instead; if it has none,
        // its cells are empty.
        const AudioTag *currentTag = inOperation ? nullptr : file->tag(AudioTagType::All);
        const auto fileTypes = modifiedTypes.constFind(file);
        for (int column = 0; column < _columns.size(); ++column) {
            const ModelDataType &dataType = _columns.at(column);
            // Set id 0 covers every data type; any other set only those listed in its updateTypes.
            const bool named = set.id == 0 || set.updateTypes.contains(dataType);
            // The built-in set keeps every change but a smaller album cover, as the restriction
            // applies it: the preview shows what applySelectedChanges() keeps.
            UpdateType updateType = set.updateTypes.value(dataType, NoUpdateRule);
            if (set.id == 0)
                updateType = dataType == ModelDataType(TagItemType::Artwork) ? UpdateIfBetter : UpdateAlways;
            // The end check must come before fileTypes.value(), as a file without modifications
            // has no entry to read. A change also counts only if the chosen set covers its type
            // and the operation still sees a difference under that update type.
            const bool changed = fileTypes != modifiedTypes.cend() && fileTypes.value().contains(dataType) && named
                                 && _operation->previewIsChanged(file, dataType, updateType);
            QVariant value;
            if (dataType.category() == ModelDataTypeCategory::TagField) {
                const auto type = static_cast<TagItemType>(dataType.type());
                QList<TagItem *> items;
                if (inOperation) {
                    // The new items appear only for a change that would be kept. If a title goes
                    // from "A" to "B" and the set leaves titles out, "A" is shown, even with
                    // updated values selected.
                    items = showUpdated && changed ? _operation->previewTagItems(file, type, updateType)
                                                   : _operation->oldTagItems(file, type);
                } else if (currentTag) {
                    items = currentTag->tagItems(type);
                }
                // A field with several items shows its first one; with no items the invalid value
                // empties the cell.
                if (!items.isEmpty())
                    value = ModelDataProvider::data(items.first(), Qt::DisplayRole);
            }
            // Shifted by one past the file column. The highlight doesn't depend on showUpdated, so
            // a changed cell is also marked while its original value is shown.
            _previewTable->setCell(row, column + 1, value, highlight && changed ? QVariant(brush) : QVariant());
        }
    }
    LayoutUtil::resizeColumnsToContents(_previewTable->table());
}
