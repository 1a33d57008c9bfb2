/*
 * Shows what a pending edit would do to the album covers of each file under one of four update
 * rules. setOperation sorts the files into rows; setupGui then counts how many cover slots the
 * checked rule needs and lays out the columns, and updateGui fills the cells and marks the
 * changes. Both ask the operation afresh for old and new covers, so no cover pointer is kept
 * between calls. The table must match _files and _columns, which is why a click on a rule runs
 * setupGui, while previewChanged only needs updateGui.
 */
#include "app/widgets/ArtworkTaggingPreviewWidget.h"

#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataProvider.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/widgets/TaggingPreviewTableWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/LayoutUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/ArtworkTagType.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct ArtworkPreviewRule
{
    UpdateType type;
    unsigned int textId;
};

// The constructor makes one radio button per row in this order, so a button's index in
// _updateTypeButtons is also the index of its rule here. checkedUpdateType and updateTypeButton
// rely on that, and the first row is the rule checked at the start.
const ArtworkPreviewRule artworkPreviewRules[] = {
    {UpdateAlways, 0x7c8c0b53_msg},
    {UpdateIfBetter, 0x5b184706_msg},
    {UpdateIfEmpty, 0xdb372b1c_msg},
    {KeepExistingAddNew, 0xd93af745_msg},
};

using ArtworkSlots = QHash<ArtworkTagType, QList<const TagItem *>>;

// A file's covers before and after the change under the rule, each by picture type in list order.
struct ArtworkPreviewLists
{
    ArtworkSlots oldCovers;
    ArtworkSlots newCovers;
};

// A cover's position within the list of its type is its slot number. Covers of types A, B, A give
// A the slots 0 and 1 and B the slot 0; an item that is no ArtworkTagItem is skipped and takes no
// slot.
ArtworkSlots artworkPreviewSlots(const QList<TagItem *> &items)
{
    ArtworkSlots covers;
    for (const TagItem *item : items) {
        if (const auto *cover = dynamic_cast<const ArtworkTagItem *>(item))
            covers[cover->artworkType()].append(item);
    }
    return covers;
}

// A file the operation does not touch gets its present covers on both sides; the pointers are then
// equal and updateGui sees no change. Without a tag to read, both sides stay empty and the file's
// row has blank cover cells.
ArtworkPreviewLists artworkPreviewLists(const ModelUpdateOperation *operation, const QSet<const AudioFile *> &touched,
                                        const AudioFile *file, UpdateType updateType)
{
    ArtworkPreviewLists lists;
    if (touched.contains(file)) {
        lists.oldCovers = artworkPreviewSlots(operation->oldTagItems(file, TagItemType::Artwork));
        lists.newCovers = artworkPreviewSlots(operation->previewTagItems(file, TagItemType::Artwork, updateType));
    } else if (const AudioTag *tag = file->tag(AudioTagType::All)) {
        lists.oldCovers = artworkPreviewSlots(tag->tagItems(TagItemType::Artwork));
        lists.newCovers = lists.oldCovers;
    }
    return lists;
}

} // namespace

ArtworkTaggingPreviewWidget::ArtworkTaggingPreviewWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);

    auto *modeBox = new QGroupBox(UiString(0xf36682e4_msg).toString(true), this);
    auto *modeLayout = new QVBoxLayout(modeBox);
    for (const ArtworkPreviewRule &rule : artworkPreviewRules) {
        auto *button = new QRadioButton(UiString(rule.textId).toString(true), modeBox);
        modeLayout->addWidget(button);
        _updateTypeButtons.append(button);
        // The columns depend on the rule: a kept and an added cover are two slots.
        connect(button, &QRadioButton::clicked, this, &ArtworkTaggingPreviewWidget::setupGui);
    }
    // setChecked does not emit clicked, so this choice does not run setupGui.
    _updateTypeButtons.first()->setChecked(true);
    modeLayout->addStretch();
    layout->addWidget(modeBox, 0);

    _previewTable = new TaggingPreviewTableWidget(this);
    // Room for the thumbnails, which are at most 32 pixels high.
    _previewTable->table()->verticalHeader()->setDefaultSectionSize(32);
    layout->addWidget(_previewTable, 1);
    connect(_previewTable, &TaggingPreviewTableWidget::previewChanged, this, &ArtworkTaggingPreviewWidget::updateGui);
}

ArtworkTaggingPreviewWidget::~ArtworkTaggingPreviewWidget() = default;

void ArtworkTaggingPreviewWidget::setOperation(ModelUpdateOperation *operation)
{
    _operation = operation;
    // With null, _files and the table keep the rows of the earlier operation, and setupGui,
    // updateGui and applySelectedChanges return early until a new one is set.
    if (!_operation)
        return;
    _files = TaggingPreviewTableWidget::sortedByPath(_operation->selection().audioFiles());
    setupGui();
}

// Uses the checked rule, the same one the preview is drawn with, and names only the artwork type
// for the restriction.
void ArtworkTaggingPreviewWidget::applySelectedChanges()
{
    if (_operation)
        _operation->restrictByUpdateType(ModelDataType(TagItemType::Artwork), checkedUpdateType());
}

UpdateType ArtworkTaggingPreviewWidget::checkedUpdateType() const
{
    for (int i = 0; i < _updateTypeButtons.size(); ++i) {
        if (_updateTypeButtons.at(i)->isChecked())
            return artworkPreviewRules[i].type;
    }
    return NoUpdateRule;
}

// Null for a type that has no row in artworkPreviewRules, such as NoUpdateRule.
QRadioButton *ArtworkTaggingPreviewWidget::updateTypeButton(UpdateType type) const
{
    for (int i = 0; i < _updateTypeButtons.size(); ++i) {
        if (artworkPreviewRules[i].type == type)
            return _updateTypeButtons.at(i);
    }
    return nullptr;
}

// Each type gets as many columns as the largest number of its covers found in one file on one
// side. If one file goes from 1 to 2 covers of a type and another keeps 3, the type gets 3
// columns, and the first file leaves the surplus cells empty.
void ArtworkTaggingPreviewWidget::setupGui()
{
    if (!_operation)
        return;
    const UpdateType updateType = checkedUpdateType();
    const QSet<const AudioFile *> touched = _operation->referencedAudioFiles();
    QHash<ArtworkTagType, int> slotCounts;
    for (const AudioFile *file : qAsConst(_files)) {
        const ArtworkPreviewLists lists = artworkPreviewLists(_operation, touched, file, updateType);
        for (const ArtworkSlots *side : {&lists.oldCovers, &lists.newCovers}) {
            for (auto it = side->cbegin(); it != side->cend(); ++it)
                slotCounts[it.key()] = std::max(slotCounts.value(it.key()), int(it.value().size()));
        }
    }

    _columns.clear();
    QStringList headerLabels{UiString(0x2e108a13_msg).toString(true)};
    // Columns of one type stand side by side, in the order of the sorted type list; a type without
    // covers has count 0 and gets no column.
    for (ArtworkTagType type : ArtworkTagItem::sortedArtworkTagTypes()) {
        for (int i = 0; i < slotCounts.value(type); ++i) {
            _columns.append(type);
            headerLabels.append(UiString::capitalized(toUiString(type)));
        }
    }
    // An empty last column takes the rest of the width.
    headerLabels.append(QString());
    _previewTable->resetTable(_files, headerLabels);
    updateGui();
}

void ArtworkTaggingPreviewWidget::updateGui()
{
    if (!_operation)
        return;
    const QBrush brush = TaggingPreviewTableWidget::modifiedBrush();
    const bool showUpdated = _previewTable->showsUpdatedTags();
    const bool highlight = _previewTable->highlightsChanges();
    const UpdateType updateType = checkedUpdateType();
    const QSet<const AudioFile *> touched = _operation->referencedAudioFiles();
    for (int row = 0; row < _files.size(); ++row) {
        const ArtworkPreviewLists lists = artworkPreviewLists(_operation, touched, _files.at(row), updateType);
        QHash<ArtworkTagType, int> slotOfType;
        for (int column = 0; column < _columns.size(); ++column) {
            const ArtworkTagType type = _columns.at(column);
            // Counts the columns of this type already passed in the row, so the second column of a
            // type reads slot 1. Past the end of a list, value() gives null, which stands for no
            // cover.
            const int slot = slotOfType[type]++;
            const TagItem *oldCover = lists.oldCovers.value(type).value(slot);
            const TagItem *newCover = lists.newCovers.value(type).value(slot);
            // Covers are compared slot by slot. If the first of two differing covers A and B goes,
            // slot 0 compares A with B and slot 1 compares B with nothing, so both count as
            // changed. Two nulls are equal pointers and unchanged, so isEqual is reached only with
            // two covers.
            bool changed;
            if (!oldCover != !newCover)
                changed = true;
            else if (oldCover == newCover)
                changed = false;
            else
                changed = !oldCover->isEqual(newCover);
            // An unchanged slot shows the old cover in either mode. A removed cover leaves the
            // cell empty when updated tags are shown. Table column 0 comes before the cover slots,
            // hence the + 1.
            const TagItem *shown = showUpdated && changed ? newCover : oldCover;
            _previewTable->setCell(row, column + 1, shown ? ModelDataProvider::data(shown, Qt::DisplayRole) : QVariant(),
                                   highlight && changed ? QVariant(brush) : QVariant());
        }
    }
    LayoutUtil::resizeColumnsToContents(_previewTable->table());
}
