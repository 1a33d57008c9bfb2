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

namespace {

// The two registries while the editor table fills them.
struct TagEditorWidgetRegistries
{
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

const TagEditorWidget::AbstractFactory *TagEditorWidget::findFactory(TagItemType type)
{
    if (const AbstractFactory *factory = _itemTypeFactories().value(type))
        return factory;
    return _dataTypeFactories().value(TagItem::dataType(type));
}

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
    if (!isEditorTypeSupported(type, editorType))
        return nullptr;
    TagEditorWidget *editor = findFactory(type)->create(type, editorType, parent);
    if (editor)
        editor->setupEditor();
    return editor;
}

bool TagEditorWidget::isMultiValueTagItemType(TagItemType type)
{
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
        if (QLineEdit *edit = comboBox->lineEdit())
            setTagEditorLineEditUniformState(edit, comboBox->maximumWidth(), uniform, placeholder);
        else
            comboBox->setCurrentIndex(uniform ? 0 : -1);
    } else if (auto *spinBox = qobject_cast<QSpinBox *>(widget)) {
        if (uniform) {
            spinBox->setSpecialValueText(QString());
        } else {
            spinBox->setSpecialValueText(placeholder);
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
    beginSelection(selection, offset, count, largest);
    const AudioFileSelection::FileIndex &files = _selection.fileIndex();
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const AudioTag *tag = file.key()->tag(AudioTagType::All);
        const QList<TagItem *> list = tag ? tag->tagItems(_tagItemType) : QList<TagItem *>();
        const QVarLengthArray<TagItem *, 8> items(list.cbegin(), list.cend());
        addFileItems(file.key(), items.constData(), items.size());
    }
    endSelection();
}

void TagEditorWidget::loadSelection(const QList<TagEditorWidget *> &editors, const AudioFileSelection &selection)
{
    // The editors by slot, one slot per item type.
    QHash<TagItemType, int> slotOfType;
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
    for (int i = 0; i < editors.size(); ++i)
        editors.at(i)->beginSelection(selection, -1, -1, largest.at(slotOfEditor.at(i)));

    QVector<QVarLengthArray<TagItem *, 4>> found(slotCount);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        for (auto &list : found)
            list.clear();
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
            editors.at(i)->addFileItems(file.key(), list.constData(), list.size());
        }
    }
    for (TagEditorWidget *editor : editors)
        editor->endSelection();
}

void TagEditorWidget::beginSelection(const AudioFileSelection &selection, int offset, int count, int largest)
{
    _selection = selection;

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
        _replacedTagItemCount = count == -1 ? qMax(0, largest - _tagItemOffset) : count;
        break;
    }
    _tagItemCount = _replacedTagItemCount;

    // The working lists may point to items of tags that an applied operation has replaced since,
    // so the editor's own items are found among its children, not through the lists.
    const QObjectList children = this->children();
    for (QObject *child : children) {
        if (dynamic_cast<TagItem *>(child))
            delete child;
    }
    _workingTagItems.clear();
    _loadedTagItems.clear();
}

void TagEditorWidget::addFileItems(const AudioFile *file, TagItem *const *items, int size)
{
    // Most files of a large selection have no item of most types: they get no list.
    if (size <= _tagItemOffset)
        return;
    QList<TagItem *> list;
    list.reserve(_replacedTagItemCount);
    for (int i = _tagItemOffset; i < size && list.size() < _replacedTagItemCount; ++i)
        list.append(items[i]);
    while (list.size() < _replacedTagItemCount)
        list.append(nullptr);
    _workingTagItems.insert(file, list);
}

void TagEditorWidget::endSelection()
{
    // The same lists until the first change; either side copies its own when it changes.
    _loadedTagItems = _workingTagItems;
    setupEditor();
}

QList<TagItem *> TagEditorWidget::gapList() const
{
    return QVector<TagItem *>(_tagItemCount, nullptr).toList();
}

bool TagEditorWidget::givesItem(const AudioFile *file) const
{
    for (int i = 0; i < _tagItemCount; ++i) {
        if (mustBeUpdated(file, i) && !isEmptyData(file, i))
            return true;
    }
    return false;
}

void TagEditorWidget::updateData()
{
    prepareUpdateData();
    const AudioFileSelection::FileIndex &files = _selection.fileIndex();
    for (auto entry = files.cbegin(); entry != files.cend(); ++entry) {
        const AudioFile *file = entry.key();
        auto it = _workingTagItems.find(file);
        if (it == _workingTagItems.end()) {
            if (!givesItem(file))
                continue;
            it = _workingTagItems.insert(file, gapList());
        }
        QList<TagItem *> &items = it.value();
        for (int i = 0; i < items.size(); ++i) {
            if (!mustBeUpdated(file, i))
                continue;
            TagItem *current = items.at(i);
            if (isEmptyData(file, i)) {
                if (ownsItem(current))
                    delete current;
                items[i] = nullptr;
                continue;
            }
            TagItem *item = current;
            if (!item)
                item = TagItem::create(_tagItemType, this);
            else if (!ownsItem(item))
                item = item->clone(this);
            if (!item)
                continue; // a type without prototype has no items to write
            updateTagItem(item, file, i);
            items[i] = item;
        }
    }
}

void TagEditorWidget::applyPendingChanges(const AudioFileSelection &selection, OperationQueue *queue)
{
    if (!hasPendingChanges())
        return;
    // The queue takes the operation over; one it refuses goes with the temporary owner.
    QObject owner;
    auto *operation = new ModelUpdateOperation(selection, &owner);
    accept(operation);
    queue->apply(operation);
}

bool TagEditorWidget::hasPendingChanges()
{
    updateData();
    for (auto it = _workingTagItems.cbegin(); it != _workingTagItems.cend(); ++it) {
        const AudioTag *tag = it.key()->tag(AudioTagType::All);
        const QList<TagItem *> &entries = it.value();
        if (!tag) {
            for (const TagItem *entry : entries) {
                if (entry)
                    return true;
            }
            continue;
        }
        const QList<TagItem *> fileItems = tag->tagItems(_tagItemType);
        int position = _tagItemOffset;
        for (const TagItem *entry : entries) {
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

void TagEditorWidget::accept(ModelUpdateOperation *operation)
{
    updateData();
    const AudioFileSelection::FileIndex &files = _selection.fileIndex();
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        AudioTag *tag = operation->newAudioTag(file.key());
        for (int position = _tagItemOffset + _replacedTagItemCount - 1; position >= _tagItemOffset; --position)
            tag->removeTagItem(_tagItemType, position);
        int position = _tagItemOffset;
        const auto it = _workingTagItems.constFind(file.key());
        if (it == _workingTagItems.cend())
            continue;
        for (const TagItem *entry : it.value()) {
            if (!entry)
                continue;
            // The operation's tag gets a copy even of the editor's own items: the working lists
            // never point into an operation that its owner may delete.
            tag->insertTagItem(entry->clone(nullptr), position);
            ++position;
        }
    }
    operation->setDescription(_operationDescription);
}

QList<const TagItem *> TagEditorWidget::tagItems(int index) const
{
    QList<const TagItem *> items;
    const AudioFileSelection::FileIndex &files = _selection.fileIndex();
    items.reserve(files.size());
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const auto it = _workingTagItems.constFind(file.key());
        const bool has = it != _workingTagItems.cend() && index >= 0 && index < it.value().size();
        items.append(has ? it.value().at(index) : nullptr);
    }
    return items;
}

TagItem *TagEditorWidget::tagItem(const AudioFile *file, int index) const
{
    const auto it = _workingTagItems.constFind(file);
    if (it == _workingTagItems.cend() || index < 0 || index >= it.value().size())
        return nullptr;
    return it.value().at(index);
}

void TagEditorWidget::setupEditor()
{
    setEnabled(!_selection.isEmpty());
}

void TagEditorWidget::insertTagItemIndex(const TagItem *item, int index)
{
    // Every file gets its own copy of the item: files without items need their lists now.
    if (item) {
        const AudioFileSelection::FileIndex &files = _selection.fileIndex();
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            if (!_workingTagItems.contains(file.key()))
                _workingTagItems.insert(file.key(), gapList());
        }
    }
    for (auto it = _workingTagItems.begin(); it != _workingTagItems.end(); ++it)
        it.value().insert(index, item ? item->clone(this) : nullptr);
    for (auto it = _loadedTagItems.begin(); it != _loadedTagItems.end(); ++it)
        it.value().insert(index, nullptr);
    ++_tagItemCount;
}

void TagEditorWidget::moveTagItemIndex(int from, int to)
{
    for (auto *lists : {&_workingTagItems, &_loadedTagItems}) {
        for (auto it = lists->begin(); it != lists->end(); ++it) {
            QList<TagItem *> &items = it.value();
            if (from >= 0 && from < items.size() && to >= 0 && to < items.size())
                items.move(from, to);
        }
    }
}

void TagEditorWidget::removeTagItemIndex(int index)
{
    for (auto it = _workingTagItems.begin(); it != _workingTagItems.end(); ++it) {
        QList<TagItem *> &items = it.value();
        if (index < 0 || index >= items.size())
            continue;
        TagItem *item = items.takeAt(index);
        if (ownsItem(item))
            delete item;
    }
    for (auto it = _loadedTagItems.begin(); it != _loadedTagItems.end(); ++it) {
        if (index >= 0 && index < it.value().size())
            it.value().removeAt(index);
    }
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
    return item && item->parent() == this;
}
