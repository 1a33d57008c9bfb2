/*
 * Finds and makes the editor for a tag item type and holds the state that lies between a selection
 * of files and the change applied to them. setSelection loads one editor and loadSelection
 * several, both through beginSelection, one addFileItems call per file and endSelection. The items
 * stand in flat arrays, file by file, with _tagItemCount entries for each file. updateData brings
 * the widgets' input into the working array, hasPendingChanges compares that array with the files,
 * and accept writes it into the tags of an operation. A file's own item is cloned before it is
 * changed, and the editor owns the clones as its child objects.
 */
#include "app/widgets/TagEditorWidget.h"

#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "app/widgets/BooleanTagEditorWidget.h"
#include "app/widgets/CommentTagEditorWidget.h"
#include "app/widgets/DateTimeTagEditorWidget.h"
#include "app/widgets/FileTypeTagEditorWidget.h"
#include "app/widgets/GenreTagEditorWidget.h"
#include "app/widgets/IntegerTagEditorWidget.h"
#include "app/widgets/InvolvedPeopleListTagEditorWidget.h"
#include "app/widgets/LanguageTagEditorWidget.h"
#include "app/widgets/LyricsTagEditorWidget.h"
#include "app/widgets/MediaTypeTagEditorWidget.h"
#include "app/widgets/RatingTagEditorWidget.h"
#include "app/widgets/ReleaseCountryTagEditorWidget.h"
#include "app/widgets/ReleaseStatusTagEditorWidget.h"
#include "app/widgets/ReleaseTypeTagEditorWidget.h"
#include "app/widgets/ScriptTagEditorWidget.h"
#include "app/widgets/StringTagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaType>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <functional>

namespace {

// The two registries while the editor table fills them.
struct TagEditorWidgetRegistries
{
    // Neither table owns its factories: the pointers lead to the static objects in add, which live
    // until the program ends. A second row with the same key would replace the first.
    QHash<TagItemType, const TagEditorWidget::AbstractFactory *> itemTypes;
    QHash<TagItemDataType, const TagEditorWidget::AbstractFactory *> dataTypes;

    // A row for an editor class made for exactly one item type. Each editor class has one row:
    // its factory is a static object of this function, made with the flags of that row.
    template <class Editor>
    void add(TagItemType type, bool tableCellSupported, bool dockPanelSupported)
    {
        static const TagEditorWidget::ItemTypeTagEditorFactory<Editor> factory(tableCellSupported,
                                                                                dockPanelSupported);
        itemTypes.insert(type, &factory);
    }

    // A row for an editor class of every item type of one data type.
    template <class Editor>
    void add(TagItemDataType type, bool tableCellSupported, bool dockPanelSupported)
    {
        static const TagEditorWidget::DataTypeTagEditorFactory<Editor> factory(tableCellSupported,
                                                                                dockPanelSupported);
        dataTypes.insert(type, &factory);
    }
};

// Every tag editor of the program, one row per editor class: the key it is registered under (an
// item type, or a data type for the editors of every item type of that data type that has no
// editor of its own), then whether it can be made as a table cell and as a dock panel:
//     registries.add<GenreTagEditorWidget>(TagItemType::Genre, true, false);
//     registries.add<StringTagEditorWidget>(TagItemDataType::String, true, false);
// Filled once, on the first request for an editor; a static library keeps every editor this way,
// which self-registering objects would not guarantee.
const TagEditorWidgetRegistries &tagEditorWidgetRegistries()
{
    return Static::constant([] {
        TagEditorWidgetRegistries registries;
        // The typed editors.
        registries.add<CommentTagEditorWidget>(TagItemType::Comment, true, false);
        registries.add<FileTypeTagEditorWidget>(TagItemType::FileType, true, false);
        registries.add<GenreTagEditorWidget>(TagItemType::Genre, true, false);
        registries.add<LanguageTagEditorWidget>(TagItemType::Language, true, false);
        registries.add<MediaTypeTagEditorWidget>(TagItemType::MediaType, true, false);
        registries.add<ReleaseCountryTagEditorWidget>(TagItemType::ReleaseCountry, true, false);
        registries.add<ReleaseStatusTagEditorWidget>(TagItemType::ReleaseStatus, true, false);
        registries.add<ReleaseTypeTagEditorWidget>(TagItemType::ReleaseType, true, false);
        registries.add<ScriptTagEditorWidget>(TagItemType::Script, true, false);
        registries.add<BooleanTagEditorWidget>(TagItemDataType::Boolean, true, false);
        registries.add<DateTimeTagEditorWidget>(TagItemDataType::DateTime, true, false);
        registries.add<IntegerTagEditorWidget>(TagItemDataType::Integer, true, false);
        registries.add<StringTagEditorWidget>(TagItemDataType::String, true, false);
        // The editors built differently: neither a table cell nor a dock panel.
        registries.add<RatingTagEditorWidget>(TagItemType::Rating, false, false);
        registries.add<InvolvedPeopleListTagEditorWidget>(TagItemType::InvolvedPeopleList, false, false);
        registries.add<LyricsTagEditorWidget>(TagItemType::Lyrics, false, false);
        // The album cover editor: no table cell, but a dock panel.
        registries.add<ArtworkTagEditorWidget>(TagItemType::Artwork, false, true);
        return registries;
    });
}

// Looks for the nearest editor through the parents first and then through focus proxies, which can
// lead to a widget outside the parent chain. A proxy may also lead back to a widget already seen,
// so the visited set, shared by both searches, is what ends the recursion.
TagEditorWidget *tagEditorWidgetParent(QWidget *widget, QSet<const QWidget *> &visited)
{
    if (!widget || visited.contains(widget))
        return nullptr;
    if (auto *editor = qobject_cast<TagEditorWidget *>(widget))
        return editor;
    visited.insert(widget);
    if (TagEditorWidget *editor = tagEditorWidgetParent(widget->parentWidget(), visited))
        return editor;
    return tagEditorWidgetParent(widget->focusProxy(), visited);
}

// Text controls narrower than this show no "different" placeholder.
constexpr int tagEditorWidgetPlaceholderWidth = 100;

// The width is a parameter because a combo box passes its own maximum for its inner line edit. A
// control limited to 99 pixels is left blank, one that may reach 100 shows the placeholder.
void setTagEditorLineEditUniformState(QLineEdit *lineEdit, int maximumWidth, bool uniform, const QString &placeholder)
{
    if (!uniform && maximumWidth >= tagEditorWidgetPlaceholderWidth)
        lineEdit->setText(placeholder);
    else
        lineEdit->setText(QString());
}

} // namespace

const QHash<TagItemType, const TagEditorWidget::AbstractFactory *> &TagEditorWidget::_itemTypeFactories()
{
    return tagEditorWidgetRegistries().itemTypes;
}

const QHash<TagItemDataType, const TagEditorWidget::AbstractFactory *> &TagEditorWidget::_dataTypeFactories()
{
    return tagEditorWidgetRegistries().dataTypes;
}

// An editor registered for the item type wins over the one for its data type: Genre gets
// GenreTagEditorWidget, while a string type without a row of its own gets StringTagEditorWidget.
// The result is null when neither table has an entry.
const TagEditorWidget::AbstractFactory *TagEditorWidget::findFactory(TagItemType type)
{
    if (const AbstractFactory *factory = _itemTypeFactories().value(type))
        return factory;
    return _dataTypeFactories().value(TagItem::dataType(type));
}

// Only the table cell and the dock panel can be ruled out by a factory's flags. Rating, registered
// with false for both, is refused there but still accepted as SingleItem, NewItem or AllItems.
bool TagEditorWidget::isEditorTypeSupported(TagItemType type, TagEditorType editorType)
{
    const AbstractFactory *factory = findFactory(type);
    if (!factory)
        return false;
    switch (editorType) {
    case TagEditorType::TableCell:
        return factory->tableCellSupported;
    case TagEditorType::DockPanel:
        return factory->dockPanelSupported;
    default:
        return true;
    }
}

TagEditorWidget *TagEditorWidget::create(TagItemType type, TagEditorType editorType, QWidget *parent)
{
    // This check also covers a missing factory, so the findFactory result below can be used
    // without another test.
    if (!isEditorTypeSupported(type, editorType))
        return nullptr;
    TagEditorWidget *editor = findFactory(type)->create(type, editorType, parent);
    if (editor)
        editor->setupEditor();
    return editor;
}

bool TagEditorWidget::isMultiValueTagItemType(TagItemType type)
{
    // A type that is not listed counts as single-valued, so a new multi-value type has to be added
    // here.
    switch (type) {
    case TagItemType::AlbumArtist:
    case TagItemType::AlbumArtistSortName:
    case TagItemType::Artist:
    case TagItemType::ArtistSortName:
    case TagItemType::Artwork:
    case TagItemType::Comment:
    case TagItemType::EncapsulatedObject:
    case TagItemType::Genre:
    case TagItemType::Language:
    case TagItemType::Mood:
    case TagItemType::OriginalArtist:
    case TagItemType::Private:
    case TagItemType::UserDefinedLink:
    case TagItemType::UserDefinedText:
        return true;
    default:
        return false;
    }
}

// Prepares a control for a value that all files share, or marks it as differing. When uniform, it
// is enabled and emptied, ready for the caller to fill in the value; otherwise it is disabled and
// shows the placeholder as far as its kind and width allow. The shared value itself is never set
// here.
void TagEditorWidget::setWidgetUniformState(QWidget *widget, bool uniform)
{
    if (!widget)
        return;
    widget->setEnabled(uniform);
    const QString placeholder = UiString(0x82ffd30f_msg).toString(true);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (uniform)
            label->clear();
        else
            label->setText(placeholder);
    } else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget)) {
        setTagEditorLineEditUniformState(lineEdit, lineEdit->maximumWidth(), uniform, placeholder);
    } else if (auto *comboBox = qobject_cast<QComboBox *>(widget)) {
        // Only an editable combo box has a line edit. The others cannot show the placeholder and
        // differ by index instead: -1 for no selection, 0 for the first entry.
        if (QLineEdit *edit = comboBox->lineEdit())
            setTagEditorLineEditUniformState(edit, comboBox->maximumWidth(), uniform, placeholder);
        else
            comboBox->setCurrentIndex(uniform ? 0 : -1);
    } else if (auto *spinBox = qobject_cast<QSpinBox *>(widget)) {
        if (uniform) {
            spinBox->setSpecialValueText(QString());
        } else {
            spinBox->setSpecialValueText(placeholder);
            // A spin box shows its special value text only while it stands at its minimum.
            spinBox->setValue(spinBox->minimum());
            // The placeholder shows whole in every language; the spin box tells no layout of its
            // new text itself.
            spinBox->setMinimumWidth(qMax(spinBox->minimumWidth(), spinBox->sizeHint().width()));
        }
    } else if (auto *textEdit = qobject_cast<QPlainTextEdit *>(widget)) {
        if (!uniform && textEdit->maximumWidth() >= tagEditorWidgetPlaceholderWidth)
            textEdit->setPlainText(placeholder);
        else
            textEdit->clear();
    } else if (auto *checkBox = qobject_cast<QCheckBox *>(widget)) {
        if (uniform)
            checkBox->setChecked(false);
        else
            checkBox->setCheckState(Qt::PartiallyChecked);
    } else if (auto *table = qobject_cast<QTableWidget *>(widget)) {
        if (uniform) {
            table->setRowCount(0);
        } else {
            table->setRowCount(1);
            // The table takes ownership of the new items and deletes the ones they replace.
            for (int column = 0; column < table->columnCount(); ++column)
                table->setItem(0, column, new QTableWidgetItem(placeholder));
        }
    }
}

TagEditorWidget *TagEditorWidget::parentTagEditorWidget(QWidget *widget)
{
    QSet<const QWidget *> visited;
    return tagEditorWidgetParent(widget, visited);
}

QEvent::Type TagEditorWidget::eventTypeEditingStarted()
{
    // The number is drawn from Qt at the first call and kept, so the event that is sent and the
    // check in event() agree on it.
    return Static::constant([] { return static_cast<QEvent::Type>(QEvent::registerEventType(-1)); });
}

QEvent::Type TagEditorWidget::eventTypeEditingFinished()
{
    return Static::constant([] { return static_cast<QEvent::Type>(QEvent::registerEventType(-1)); });
}

TagEditorWidget::TagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent)
    : QWidget(parent), _tagItemType(type), _editorType(editorType), _gridLayout(new QGridLayout(this))
{
    // The table cell delegate receives the signals through queued connections.
    Static::constant([] { return qRegisterMetaType<TagEditorWidget *>(); });
    _gridLayout->setContentsMargins(0, 0, 0, 0);
}

TagEditorWidget::~TagEditorWidget() = default;

void TagEditorWidget::setSelection(const AudioFileSelection &selection, int offset, int count)
{
    // An offset or count of -1 asks for automatic values, and only some modes need the files
    // counted for that. A new item goes behind the longest list: files with two and three items
    // give offset 3. The modes with several items take as many entries as the longest list has.
    // Cells and single items have the fixed offset 0 and count 1, so the walk is skipped.
    const bool needsLargest = (offset == -1 && _editorType == TagEditorType::NewItem)
        || (count == -1 && _editorType != TagEditorType::TableCell && _editorType != TagEditorType::SingleItem
            && _editorType != TagEditorType::NewItem);
    int largest = 0;
    if (needsLargest) {
        for (auto file = selection.fileIndex().cbegin(); file != selection.fileIndex().cend(); ++file) {
            if (const AudioTag *tag = file.key()->tag(AudioTagType::All))
                largest = qMax(largest, tag->tagItemCount(_tagItemType));
        }
    }
    beginSelection(selection, filesOf(selection), offset, count, largest);
    for (const AudioFile *file : qAsConst(_files)) {
        const AudioTag *tag = file->tag(AudioTagType::All);
        const QList<TagItem *> list = tag ? tag->tagItems(_tagItemType) : QList<TagItem *>();
        // addFileItems takes a plain array, so the pointers are copied into contiguous storage,
        // which needs no heap for up to eight items.
        const QVarLengthArray<TagItem *, 8> items(list.cbegin(), list.cend());
        addFileItems(items.constData(), items.size());
    }
    endSelection();
}

// Has the effect of setSelection with automatic offset and count on each editor, but reads each
// file's items twice in all instead of anew for each editor.
void TagEditorWidget::loadSelection(const QList<TagEditorWidget *> &editors, const AudioFileSelection &selection)
{
    // The editors by slot, one slot per item type.
    QHash<TagItemType, int> slotOfType;
    // Runs parallel to editors, and editors of the same item type share a slot: Artist, Genre,
    // Artist gives 0, 1, 0.
    QVector<int> slotOfEditor;
    for (const TagEditorWidget *editor : editors) {
        const auto it = slotOfType.constFind(editor->_tagItemType);
        if (it != slotOfType.cend()) {
            slotOfEditor.append(it.value());
        } else {
            slotOfEditor.append(slotOfType.size());
            slotOfType.insert(editor->_tagItemType, slotOfType.size());
        }
    }
    const int slotCount = slotOfType.size();
    const AudioFileSelection::FileIndex &files = selection.fileIndex();

    // One walk over every file's items for the largest counts, one to hand them out.
    QVector<int> largest(slotCount, 0);
    QVector<int> counts(slotCount, 0);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const AudioTag *tag = file.key()->tag(AudioTagType::All);
        if (!tag)
            continue;
        // The counts are per file; without the reset they would add up over the files and the
        // largest count would come out too high.
        counts.fill(0);
        const QList<TagItem *> items = tag->tagItems();
        for (const TagItem *item : items) {
            const auto it = slotOfType.constFind(item->type());
            if (it != slotOfType.cend())
                ++counts[it.value()];
        }
        for (int slot = 0; slot < slotCount; ++slot)
            largest[slot] = qMax(largest.at(slot), counts.at(slot));
    }
    const QVector<const AudioFile *> fileList = filesOf(selection);
    for (int i = 0; i < editors.size(); ++i)
        editors.at(i)->beginSelection(selection, fileList, -1, -1, largest.at(slotOfEditor.at(i)));

    QVector<QVarLengthArray<TagItem *, 4>> found(slotCount);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        for (auto &list : found)
            list.clear();
        // A file without a tag leaves the lists empty but still goes through addFileItems below,
        // because each file needs its row in the arrays.
        if (const AudioTag *tag = file.key()->tag(AudioTagType::All)) {
            const QList<TagItem *> items = tag->tagItems();
            for (TagItem *item : items) {
                const auto it = slotOfType.constFind(item->type());
                if (it != slotOfType.cend())
                    found[it.value()].append(item);
            }
        }
        for (int i = 0; i < editors.size(); ++i) {
            const QVarLengthArray<TagItem *, 4> &list = found.at(slotOfEditor.at(i));
            editors.at(i)->addFileItems(list.constData(), list.size());
        }
    }
    for (TagEditorWidget *editor : editors)
        editor->endSelection();
}

void TagEditorWidget::beginSelection(const AudioFileSelection &selection, const QVector<const AudioFile *> &files,
                                     int offset, int count, int largest)
{
    _selection = selection;

    // With an automatic offset, a new item starts behind the longest list and every other mode at
    // the first item.
    if (offset == -1)
        _tagItemOffset = _editorType == TagEditorType::NewItem ? largest : 0;
    else
        _tagItemOffset = offset;

    switch (_editorType) {
    case TagEditorType::TableCell:
    case TagEditorType::SingleItem:
        _replacedTagItemCount = 1;
        break;
    case TagEditorType::NewItem:
        _replacedTagItemCount = 0;
        break;
    default:
        // An automatic count covers what lies behind the offset: offset 1 with a largest count of
        // 3 gives 2, and an offset beyond the end gives 0.
        _replacedTagItemCount = count == -1 ? qMax(0, largest - _tagItemOffset) : count;
        break;
    }
    // The two counts start equal and then part. _tagItemCount follows the entries inserted and
    // removed in the editor, while _replacedTagItemCount keeps the number of file positions that
    // accept clears.
    _tagItemCount = _replacedTagItemCount;

    // The working lists may point to items of tags that an applied operation has replaced since,
    // so the editor's own items are found among its children, not through the lists.
    const QObjectList children = this->children();
    // The loop runs over a copy of the child list, since deleting a child takes it out of the live
    // one.
    for (QObject *child : children) {
        if (dynamic_cast<TagItem *>(child))
            delete child;
    }
    _files = files;
    // The remembered place belongs to the previous file list; -1 makes placeOf try the first file
    // next.
    _lastPlace = -1;
    _loadedTagItems.clear();
    _workingTagItems.clear();
    _workingTagItems.reserve(_files.size() * _tagItemCount);
}

QVector<const AudioFile *> TagEditorWidget::filesOf(const AudioFileSelection &selection)
{
    QVector<const AudioFile *> files;
    files.reserve(selection.fileIndex().size());
    for (auto file = selection.fileIndex().cbegin(); file != selection.fileIndex().cend(); ++file)
        files.append(file.key());
    return files;
}

void TagEditorWidget::addFileItems(TagItem *const *items, int size)
{
    // Appends the same number of entries for each file, null where the file has fewer items: one
    // item with offset 0 and count 3 gives the item and two nulls. The fixed width is what makes
    // place * _tagItemCount + index find an entry.
    for (int i = 0; i < _replacedTagItemCount; ++i)
        _workingTagItems.append(_tagItemOffset + i < size ? items[_tagItemOffset + i] : nullptr);
}

void TagEditorWidget::endSelection()
{
    // The same array until the first change; either side copies its own when it changes.
    _loadedTagItems = _workingTagItems;
    setupEditor();
}

int TagEditorWidget::placeOf(const AudioFile *file) const
{
    // Callers mostly walk the selection in its order: the place after the last one found first.
    const int next = _lastPlace + 1;
    if (next >= 0 && next < _files.size() && _files.at(next) == file)
        return _lastPlace = next;
    // The binary search needs _files in ascending pointer order. filesOf keeps the order of the
    // selection's file index, so this depends on that index being sorted by pointer.
    const auto it = std::lower_bound(_files.cbegin(), _files.cend(), file, std::less<const AudioFile *>());
    if (it == _files.cend() || *it != file)
        return -1;
    return _lastPlace = int(it - _files.cbegin());
}

bool TagEditorWidget::isEmptyRow(const QVector<TagItem *> &rows, int place) const
{
    const TagItem *const *row = rows.constData() + place * _tagItemCount;
    // With no entries per file the range is empty and the row counts as empty.
    return std::all_of(row, row + _tagItemCount, [](const TagItem *item) { return !item; });
}

// Can run repeatedly without piling up items, because an item the editor already owns is updated
// in place. Entries for which mustBeUpdated is false keep what they hold.
void TagEditorWidget::updateData()
{
    prepareUpdateData();
    for (int place = 0; place < _files.size(); ++place) {
        const AudioFile *file = _files.at(place);
        for (int i = 0; i < _tagItemCount; ++i) {
            if (!mustBeUpdated(file, i))
                continue;
            const int at = place * _tagItemCount + i;
            TagItem *current = _workingTagItems.at(at);
            if (isEmptyData(file, i)) {
                if (current) {
                    // Only the editor's own copy is deleted. For an item of the file the entry
                    // just becomes null, and the file keeps the item until an operation is
                    // applied.
                    if (ownsItem(current))
                        delete current;
                    _workingTagItems[at] = nullptr;
                }
                continue;
            }
            // A missing item is created, an item of the file is cloned so that the file's tag
            // stays untouched, and an item of the editor is used again.
            TagItem *item = current;
            if (!item)
                item = TagItem::create(_tagItemType, this);
            else if (!ownsItem(item))
                item = item->clone(this);
            if (!item)
                continue; // a type without prototype has no items to write
            updateTagItem(item, file, i);
            if (item != current)
                _workingTagItems[at] = item;
        }
    }
}

void TagEditorWidget::applyPendingChanges(const AudioFileSelection &selection, OperationQueue *queue)
{
    // hasPendingChanges has already run updateData, and accept runs it once more; the second pass
    // reuses the items the first one made.
    if (!hasPendingChanges())
        return;
    // The queue takes the operation over; one it refuses goes with the temporary owner.
    QObject owner;
    auto *operation = new ModelUpdateOperation(selection, &owner);
    accept(operation);
    queue->apply(operation);
}

// Has a side effect: it first moves the input into the working items. The comparison is then with
// what the files hold now, not with the loaded array.
bool TagEditorWidget::hasPendingChanges()
{
    updateData();
    for (int place = 0; place < _files.size(); ++place) {
        const AudioTag *tag = _files.at(place)->tag(AudioTagType::All);
        // No working item: a change when the file has items where the editor's would be.
        if (isEmptyRow(_workingTagItems, place)) {
            // An editor for new items replaces nothing, so an empty row is no change for it,
            // however many items the file has.
            if (tag && _replacedTagItemCount > 0 && tag->tagItemCount(_tagItemType) > _tagItemOffset)
                return true;
            continue;
        }
        if (!tag)
            return true;
        const TagItem *const *entries = _workingTagItems.constData() + place * _tagItemCount;
        const QList<TagItem *> fileItems = tag->tagItems(_tagItemType);
        // Advances only for entries that hold an item, so gaps close up just as they do in accept.
        // If a file holds A and B and the entries are null and B, then B is compared with A and a
        // change is reported.
        int position = _tagItemOffset;
        for (int i = 0; i < _tagItemCount; ++i) {
            const TagItem *entry = entries[i];
            if (!entry)
                continue;
            if (position >= fileItems.size() || !fileItems.at(position)->isEqual(entry))
                return true;
            ++position;
        }
        // An item that is no longer among the working entries was removed.
        if (position < qMin(fileItems.size(), _tagItemOffset + _replacedTagItemCount))
            return true;
    }
    return false;
}

// Replaces the covered range of items in each file's tag within the operation: the old positions
// are cleared first, then the working items go in from the same offset.
void TagEditorWidget::accept(ModelUpdateOperation *operation)
{
    updateData();
    for (int place = 0; place < _files.size(); ++place) {
        AudioTag *tag = operation->newAudioTag(_files.at(place));
        // Runs from the highest position down, because removing an item moves the later ones
        // forward.
        for (int position = _tagItemOffset + _replacedTagItemCount - 1; position >= _tagItemOffset; --position)
            tag->removeTagItem(_tagItemType, position);
        // Null entries take no position: A, null, C at offset 0 puts A at 0 and C at 1.
        int position = _tagItemOffset;
        const TagItem *const *entries = _workingTagItems.constData() + place * _tagItemCount;
        for (int i = 0; i < _tagItemCount; ++i) {
            const TagItem *entry = entries[i];
            if (!entry)
                continue;
            // The operation's tag gets a copy even of the editor's own items: the working items
            // never point into an operation that its owner may delete.
            tag->insertTagItem(entry->clone(nullptr), position);
            ++position;
        }
    }
    operation->setDescription(_operationDescription);
}

// The list has one element per file, in the order of _files, and null where a file has no item at
// this index.
QList<const TagItem *> TagEditorWidget::tagItems(int index) const
{
    QList<const TagItem *> items;
    items.reserve(_files.size());
    for (int place = 0; place < _files.size(); ++place)
        items.append(workingTagItemAt(place, index));
    return items;
}

TagItem *TagEditorWidget::tagItem(const AudioFile *file, int index) const
{
    // A file outside the selection has place -1, which workingTagItemAt answers with null.
    return workingTagItemAt(placeOf(file), index);
}

TagItem *TagEditorWidget::workingTagItemAt(int place, int index) const
{
    if (place < 0 || place >= _files.size() || index < 0 || index >= _tagItemCount)
        return nullptr;
    return _workingTagItems.at(place * _tagItemCount + index);
}

// Gives the entry as it was when the selection was loaded, whatever updateData has changed since.
// It is null for an index inserted later.
TagItem *TagEditorWidget::loadedTagItem(const AudioFile *file, int index) const
{
    const int place = placeOf(file);
    if (place < 0 || index < 0 || index >= _tagItemCount)
        return nullptr;
    return _loadedTagItems.at(place * _tagItemCount + index);
}

void TagEditorWidget::setupEditor()
{
    setEnabled(!_selection.isEmpty());
}

// Adds one entry to each file's row. The rows are read with the old width, so callers must raise
// _tagItemCount only afterwards. For two files with two entries each, a b c d with index 1 becomes
// a x b c y d. Without a maker function the new entries are null.
QVector<TagItem *> TagEditorWidget::withIndexInserted(const QVector<TagItem *> &rows, int index,
                                                      const std::function<TagItem *()> &made) const
{
    QVector<TagItem *> result;
    result.reserve(_files.size() * (_tagItemCount + 1));
    for (int place = 0; place < _files.size(); ++place) {
        TagItem *const *row = rows.constData() + place * _tagItemCount;
        for (int i = 0; i < index; ++i)
            result.append(row[i]);
        result.append(made ? made() : nullptr);
        for (int i = index; i < _tagItemCount; ++i)
            result.append(row[i]);
    }
    return result;
}

// The counterpart for removal, again read with the old width: a b c d in rows of two, without
// index 0, becomes b d.
QVector<TagItem *> TagEditorWidget::withIndexRemoved(const QVector<TagItem *> &rows, int index) const
{
    QVector<TagItem *> result;
    result.reserve(_files.size() * (_tagItemCount - 1));
    for (int place = 0; place < _files.size(); ++place) {
        TagItem *const *row = rows.constData() + place * _tagItemCount;
        for (int i = 0; i < _tagItemCount; ++i) {
            if (i != index)
                result.append(row[i]);
        }
    }
    return result;
}

void TagEditorWidget::insertTagItemIndex(const TagItem *item, int index)
{
    index = qBound(0, index, _tagItemCount);
    // Every file gets its own copy of the item.
    std::function<TagItem *()> copy;
    if (item)
        copy = [item, this] { return item->clone(this); };
    _workingTagItems = withIndexInserted(_workingTagItems, index, copy);
    // The loaded array grows by a null entry at the same index, so both arrays keep the same
    // layout and the new entry counts as not loaded.
    _loadedTagItems = withIndexInserted(_loadedTagItems, index, {});
    ++_tagItemCount;
}

void TagEditorWidget::moveTagItemIndex(int from, int to)
{
    if (from < 0 || from >= _tagItemCount || to < 0 || to >= _tagItemCount || from == to)
        return;
    // Both arrays are moved alike, so each working entry stays beside its loaded one. Moving 0 to
    // 2 turns a b c into b c a, and moving 2 to 0 turns it into c a b; the entries in between
    // shift by one.
    for (auto *rows : {&_workingTagItems, &_loadedTagItems}) {
        for (int place = 0; place < _files.size(); ++place) {
            TagItem **row = rows->data() + place * _tagItemCount;
            if (from < to)
                std::rotate(row + from, row + from + 1, row + to + 1);
            else
                std::rotate(row + to, row + from, row + from + 1);
        }
    }
}

// Drops the entry from the editor only. _replacedTagItemCount stays as it is, so accept still
// clears the old positions, and the removed item is then missing from what it puts back.
void TagEditorWidget::removeTagItemIndex(int index)
{
    if (index < 0 || index >= _tagItemCount)
        return;
    for (int place = 0; place < _files.size(); ++place) {
        TagItem *item = _workingTagItems.at(place * _tagItemCount + index);
        // Items of the files are left alone, as they belong to the files' tags.
        if (ownsItem(item))
            delete item;
    }
    _workingTagItems = withIndexRemoved(_workingTagItems, index);
    _loadedTagItems = withIndexRemoved(_loadedTagItems, index);
    --_tagItemCount;
}

void TagEditorWidget::prepareUpdateData()
{
}

void TagEditorWidget::editingStartedEvent(QEvent *)
{
}

void TagEditorWidget::editingFinishedEvent(QEvent *)
{
    emit editingFinished(this);
}

bool TagEditorWidget::event(QEvent *event)
{
    // These event numbers are assigned at run time, so they cannot be case labels. Both events end
    // here and are not passed on to QWidget.
    if (event->type() == eventTypeEditingStarted()) {
        editingStartedEvent(event);
        return true;
    }
    if (event->type() == eventTypeEditingFinished()) {
        editingFinishedEvent(event);
        return true;
    }
    return QWidget::event(event);
}

bool TagEditorWidget::ownsItem(const TagItem *item) const
{
    // The parent object tells the editor's own items from those of the files: create and clone are
    // called with this editor as parent. Only owned items may be changed or deleted here, and null
    // is never owned.
    return item && item->parent() == this;
}
