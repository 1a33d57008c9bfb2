/*
 * Presents the files its data source displays as table rows, with a settable list of data types as
 * the columns. Undoable insertions, removals and tag updates are passed on to the data source,
 * which announces a change of the displayed files with one signal before and one after it; a model
 * reset spans the two. Row numbers are looked up through a lazily built map that such a change
 * makes stale. Highlights are held twice: as column bits by row number for fast painting, and as
 * files with data types, from which the bits are derived again when rows or columns move.
 */
#include "app/model/AudioFileModel.h"

#include "app/main/QuaveroApp.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/ItemSelectionUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace {

// A setting that does not name a colour yields an invalid QColor rather than black.
QColor audioFileModelSettingColor(const QString &key)
{
    QColor color;
    color.setNamedColor(Settings::stringValue(key));
    return color;
}

// Appends the runs of set bits of the row as one range each.
void audioFileModelAppendRuns(const QAbstractItemModel *model, int row, const QBitArray &columns,
                              QItemSelection *selection)
{
    for (int column = 0; column < columns.size(); ++column) {
        if (!columns.testBit(column))
            continue;
        // Bits 0, 1 and 3 give the ranges 0 to 1 and 3 to 3. Setting column to the end of the run
        // lets the outer loop go on behind it.
        int last = column;
        while (last + 1 < columns.size() && columns.testBit(last + 1))
            ++last;
        selection->append(QItemSelectionRange(model->index(row, column), model->index(row, last)));
        column = last;
    }
}

} // namespace

AudioFileModel::AudioFileModel(AudioFileModelData *dataSource, QObject *parent)
    : QAbstractTableModel(parent), _dataSource(dataSource)
{
    // The first signal must arrive before the displayed list changes and the second after it,
    // since their slots begin and end the same model reset.
    connect(_dataSource, &AudioFileModelData::displayedFilesAboutToBeChanged, this,
            &AudioFileModel::onDisplayedFilesAboutToBeChanged);
    connect(_dataSource, &AudioFileModelData::displayedFilesChanged, this, &AudioFileModel::onDisplayedFilesChanged);
    connect(_dataSource, &AudioFileModelData::cachedValuesDropped, this, &AudioFileModel::onCachedValuesDropped);
}

AudioFileModel::~AudioFileModel() = default;

int AudioFileModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children; the column count follows
    // the same rule.
    return parent.isValid() ? 0 : _dataSource->displayedAudioFiles().size();
}

int AudioFileModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : _columns.size();
}

QVariant AudioFileModel::data(const QModelIndex &index, int role) const
{
    // An index of another model, such as a proxy over this one, has rows that mean nothing here
    // and must be mapped first.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    switch (role) {
    case Qt::BackgroundRole: {
        const QColor color = backgroundColor(index);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor color = backgroundColor(index);
        // Without a highlight the view keeps its own text colour; the data source is not asked for
        // either colour role.
        if (!color.isValid())
            return QVariant();
        // The weights add up to 1000, so the result runs from 0 to 255000 and the limit sits just
        // above the middle. Pure red gives 76245 and gets white text, pure green gives 149685 and
        // gets black.
        const int brightness = 299 * color.red() + 587 * color.green() + 114 * color.blue();
        return QBrush(brightness < 127501 ? Qt::white : Qt::black);
    }
    default:
        break;
    }
    const AudioFile *file = audioFile(index);
    if (!file)
        return QVariant();
    return _dataSource->data(file, _columns.at(index.column()), role);
}

// Collects one colour for each highlight that covers the cell and blends them, so a modified cell
// in a selected row shows both. Both colour roles in data() use this result, which keeps the text
// readable on the blend.
QColor AudioFileModel::backgroundColor(const QModelIndex &index) const
{
    QList<QColor> colors;
    if (isHighlighted(AudioFileHighlightType::SearchResult, index))
        colors.append(audioFileModelSettingColor(QuaveroApp::searchResultColorSetting));
    if (isHighlighted(AudioFileHighlightType::Modified, index))
        colors.append(audioFileModelSettingColor(QuaveroApp::modifiedColorSetting));
    // The factor 220 raises the brightness of the palette's highlight colour 2.2 times, which
    // makes it paler than the selection itself.
    if (isHighlighted(AudioFileHighlightType::SelectedRow, index))
        colors.append(QGuiApplication::palette().color(QPalette::Highlight).lighter(220));
    return ColorUtil::blendColors(colors);
}

QVariant AudioFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= _columns.size())
        return QVariant();
    return UiString::capitalized(toUiString(_columns.at(section)));
}

Qt::ItemFlags AudioFileModel::flags(const QModelIndex &index) const
{
    // The root is no cell.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The flag says that the column is a tag field, not that the cell can be edited in place;
    // isInPlaceEditable() makes that narrower decision.
    if (index.column() < _columns.size() && _columns.at(index.column()).category() == ModelDataTypeCategory::TagField)
        flags |= Qt::ItemIsEditable;
    return flags;
}

void AudioFileModel::setColumns(const QList<ModelDataType> &columns)
{
    // A reset makes views drop their selection and current cell, so an unchanged column list must
    // not cause one.
    if (columns == _columns)
        return;
    beginResetModel();
    _columns = columns;
    // Before the reset ends: the views repaint from the highlights as it ends.
    rederiveHighlights();
    endResetModel();
    emit modelChanged();
}

// Compares data sources, not models, so a selection made on another model over the same source
// passes. The callers run it before they touch anything, so a throw leaves the data as it was.
void AudioFileModel::checkDataSource_E(const AudioFileSelection &selection, unsigned int messageId) const
{
    const IAudioFileModel *model = selection.model();
    if (!model || model->dataSource() != _dataSource)
        throw Exception(messageId);
}

// Undo takes the files out; any other type puts them in. remove_E() is the mirror image.
void AudioFileModel::insert_E(ModelInsertOperation *operation, OperationApplyType type)
{
    checkDataSource_E(operation->selection(), 0x611952cb_msg);
    const QList<AudioFile *> files = operation->audioFiles();
    if (type == OperationApplyType::Undo) {
        _dataSource->remove(files);
    } else {
        _dataSource->insert(files, true);
        // The selection is built after the insertion because it needs the new row numbers. Files
        // that are not displayed add nothing to it.
        emit selectionChanged(itemSelectionOfFiles(files));
    }
    emit modelChanged();
    emit selectionUpdated();
}

void AudioFileModel::remove_E(ModelRemoveOperation *operation, OperationApplyType type)
{
    checkDataSource_E(operation->selection(), 0xd536cef5_msg);
    const QList<AudioFile *> files = operation->audioFiles();
    if (type == OperationApplyType::Undo) {
        _dataSource->insert(files, true);
        emit selectionChanged(itemSelectionOfFiles(files));
    } else {
        _dataSource->remove(files);
    }
    emit modelChanged();
    emit selectionUpdated();
}

void AudioFileModel::update_E(ModelUpdateOperation *operation, OperationApplyType type)
{
    checkDataSource_E(operation->selection(), 0x851bc5a1_msg);
    // The old and the new tags belong to the same list of files, so undo differs from apply just
    // in which tags are written.
    const QList<const AudioFile *> files = operation->audioFiles();
    const QList<AudioTag *> tags = type == OperationApplyType::Undo ? operation->oldAudioTags()
                                                                     : operation->newAudioTags();
    const AudioFileSelection modified = operation->modifiedSelection();
    _dataSource->update_E(files, QList<const AudioTag *>(tags.cbegin(), tags.cend()), modified.dataTypes());

    // This is a reference to the cached map, which a change of the displayed files empties or
    // rebuilds; the loop therefore stops right after setPath().
    const QHash<const AudioFile *, int> &rowsOfFiles = this->rowsOfFiles();
    // An updated file may have no row in the current display. One such file is enough to set the
    // path back to the bare prefix.
    for (const AudioFile *file : files) {
        if (!rowsOfFiles.contains(file)) {
            _dataSource->setPath(QStringList(AudioFileModelData::pathPrefix));
            break;
        }
    }

    // Must follow the possible path change, since it turns files and data types into the row and
    // column numbers valid now.
    const QItemSelection changed = itemSelection(modified);
    repaint(changed);
    // Undo and redo select the changed cells in every case; a first apply does so when the
    // operation asks for it.
    if (type != OperationApplyType::Apply || operation->selectModifiedSelection())
        emit selectionChanged(changed);
    emit modelChanged();
    emit selectionUpdated();
}

QList<AudioFile *> AudioFileModel::rows() const
{
    return _dataSource->displayedAudioFiles();
}

AudioFile *AudioFileModel::audioFile(const QModelIndex &index) const
{
    const QList<AudioFile *> &files = _dataSource->displayedAudioFiles();
    // A row past the end gives null, so callers can pass an index that outlived a shorter list.
    if (!index.isValid() || index.row() >= files.size())
        return nullptr;
    return files.at(index.row());
}

ModelDataType AudioFileModel::dataType(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= _columns.size())
        return ModelDataType();
    return _columns.at(index.column());
}

MimeDataEntry *AudioFileModel::mimeData(const QModelIndex &index, QObject *parent) const
{
    const AudioFile *file = audioFile(index);
    if (!file || index.column() >= _columns.size())
        return nullptr;
    return _dataSource->mimeData(file, _columns.at(index.column()), parent);
}

bool AudioFileModel::isInPlaceEditable(const QModelIndex &index) const
{
    // The flag also vouches for the column: it is set for a valid index within the column list,
    // and for tag fields, which the lookup and the cast to TagItemType below depend on.
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    const AudioFile *file = audioFile(index);
    if (!file)
        return false;
    const auto type = static_cast<TagItemType>(_columns.at(index.column()).type());
    const AudioTag *tag = file->tag(AudioTagType::All);
    // A cell editor would have to squeeze several values into one, so a file with two items of the
    // type is refused. A file with no tag, or no such item, passes.
    if (tag && tag->tagItems(type).size() > 1)
        return false;
    const TagEditorWidget::AbstractFactory *factory = TagEditorWidget::findFactory(type);
    return factory && factory->tableCellSupported;
}

// Turns row and column numbers into files and data types, which stay meaningful when the table is
// rearranged. Rows 2 to 4 with columns 1 to 2 become three files with two types each. Rows and
// columns past the end are cut off.
AudioFileSelection AudioFileModel::audioFileSelection(const QItemSelection &selection)
{
    AudioFileSelection result(this);
    const QList<AudioFile *> &files = _dataSource->displayedAudioFiles();
    const QItemSelection simplified = ItemSelectionUtil::simplified(selection);
    for (const QItemSelectionRange &range : simplified) {
        if (range.model() != this || !range.isValid())
            continue;
        QList<const AudioFile *> rangeFiles;
        for (int row = range.top(); row <= range.bottom() && row < files.size(); ++row)
            rangeFiles.append(files.at(row));
        result.unite(rangeFiles, _columns.mid(range.left(), range.width()));
    }
    return result;
}

// The reverse of audioFileSelection(). Cells whose file is not displayed or whose type has no
// column are left out, so the result can be smaller than the selection, or empty.
QItemSelection AudioFileModel::itemSelection(const AudioFileSelection &selection) const
{
    const QHash<const AudioFile *, int> &rowsOfFiles = this->rowsOfFiles();
    // With both maps, the cost follows the number of selected cells, not the size of the table.
    QHash<ModelDataType, int> columnsOfTypes;
    for (int column = 0; column < _columns.size(); ++column)
        columnsOfTypes.insert(_columns.at(column), column);

    QItemSelection result;
    const AudioFileSelection::FileIndex &cells = selection.fileIndex();
    for (auto file = cells.constBegin(); file != cells.constEnd(); ++file) {
        const auto row = rowsOfFiles.constFind(file.key());
        if (row == rowsOfFiles.constEnd())
            continue;
        for (const ModelDataType &type : file.value()) {
            const auto column = columnsOfTypes.constFind(type);
            if (column != columnsOfTypes.constEnd())
                result.append(QItemSelectionRange(index(row.value(), column.value())));
        }
    }
    return ItemSelectionUtil::simplified(result);
}

QItemSelection AudioFileModel::itemSelectionOfFiles(const QList<AudioFile *> &files) const
{
    // Every column of each file's row: whole rows, without building the cells one by one, since
    // an insertion may bring tens of thousands of files.
    QItemSelection result;
    // Without columns the last column would be -1 and no range could be formed.
    if (_columns.isEmpty())
        return result;
    const QHash<const AudioFile *, int> &rowsOfFiles = this->rowsOfFiles();
    const int lastColumn = _columns.size() - 1;
    // The rows come in the order of the given files, which need not be ascending.
    QVector<int> rows;
    rows.reserve(files.size());
    for (const AudioFile *file : files) {
        const auto row = rowsOfFiles.constFind(file);
        if (row != rowsOfFiles.constEnd())
            rows.append(row.value());
    }
    ItemSelectionUtil::appendRowRuns(this, std::move(rows), 0, lastColumn, &result);
    return result;
}

// Called for each painted cell, so it is two hash lookups and a bit test. The size check matters
// because testBit() must not be asked beyond the array.
bool AudioFileModel::isHighlighted(AudioFileHighlightType type, const QModelIndex &index) const
{
    const auto rows = _highlights.constFind(type);
    if (rows == _highlights.cend())
        return false;
    const auto columns = rows.value().constFind(index.row());
    return columns != rows.value().cend() && index.column() >= 0 && index.column() < columns.value().size()
           && columns.value().testBit(index.column());
}

AudioFileModel::HighlightRows AudioFileModel::highlightRows(const QItemSelection &selection) const
{
    HighlightRows rows;
    const int columnCount = _columns.size();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.model() != this || range.left() >= columnCount)
            continue;
        QBitArray columns(columnCount);
        // The end given to fill() is exclusive, hence the added 1. With six columns, a range from
        // 4 to 7 is cut to 5 and sets bits 4 and 5.
        columns.fill(true, range.left(), std::min(range.right(), columnCount - 1) + 1);
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // A row not met before gets an empty array here, which marks it as new; later ranges
            // over the same row are merged into its bits.
            QBitArray &rowColumns = rows[row];
            if (rowColumns.isEmpty())
                rowColumns = columns;
            else
                rowColumns |= columns;
        }
    }
    return rows;
}

// Repaints the difference between the old and new highlight instead of both in full, since a
// selection can cover very many rows.
void AudioFileModel::setHighlight(AudioFileHighlightType type, const QItemSelection &selection)
{
    HighlightRows newRows = highlightRows(selection);
    HighlightRows &oldRows = _highlights[type];
    QItemSelection changed;
    for (auto old = oldRows.cbegin(); old != oldRows.cend(); ++old) {
        const auto now = newRows.constFind(old.key());
        if (now == newRows.cend())
            audioFileModelAppendRuns(this, old.key(), old.value(), &changed);
        else if (now.value() != old.value())
            audioFileModelAppendRuns(this, old.key(), now.value() ^ old.value(), &changed);
    }
    for (auto now = newRows.cbegin(); now != newRows.cend(); ++now) {
        if (!oldRows.contains(now.key()))
            audioFileModelAppendRuns(this, now.key(), now.value(), &changed);
    }
    // Must come after both loops, which read the old rows, and before the repaint, during which
    // views ask data() for the new colours.
    oldRows = std::move(newRows);
    // Row numbers do not survive a reset, so the cells are also kept by file and data type for
    // rederiveHighlights().
    _highlightCells.insert(type, audioFileSelection(selection));
    // Only the colours change: a proxy sorting by the cells' values need not look at the rows again.
    repaint(ItemSelectionUtil::simplified(changed), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void AudioFileModel::repaint(const QItemSelection &selection, const QVector<int> &roles)
{
    // An empty role list tells the views that any role may have changed.
    for (const QItemSelectionRange &range : selection)
        emit dataChanged(range.topLeft(), range.bottomRight(), roles);
}

// Replaces the bits but leaves the stored cells alone, so a highlighted file that is filtered out
// is highlighted again once it returns. It emits nothing: its callers run it inside a reset, which
// repaints everything.
void AudioFileModel::rederiveHighlights()
{
    for (auto it = _highlightCells.constBegin(); it != _highlightCells.constEnd(); ++it)
        _highlights.insert(it.key(), highlightRows(itemSelection(it.value())));
}

const QHash<const AudioFile *, int> &AudioFileModel::rowsOfFiles() const
{
    // Built on first use after a change, so several lookups in one operation share one pass over
    // the files.
    if (!_rowsOfFilesValid) {
        const QList<AudioFile *> &files = _dataSource->displayedAudioFiles();
        _rowsOfFiles.clear();
        _rowsOfFiles.reserve(files.size());
        for (int row = 0; row < files.size(); ++row)
            _rowsOfFiles.insert(files.at(row), row);
        _rowsOfFilesValid = true;
    }
    return _rowsOfFiles;
}

void AudioFileModel::onDisplayedFilesAboutToBeChanged()
{
    beginResetModel();
    _rowsOfFilesValid = false;
}

void AudioFileModel::onDisplayedFilesChanged()
{
    // Cleared a second time because a slot reacting to the start of the reset may have built the
    // map from the old list. The highlights below need the new rows.
    _rowsOfFilesValid = false;
    rederiveHighlights();
    endResetModel();
    emit modelChanged();
}

void AudioFileModel::onCachedValuesDropped(const QList<const AudioFile *> &files)
{
    // With no columns there is no last cell to name in the signal.
    if (_columns.isEmpty())
        return;
    const QHash<const AudioFile *, int> &rowsOfFiles = this->rowsOfFiles();
    for (const AudioFile *file : files) {
        const auto row = rowsOfFiles.constFind(file);
        // Whole rows are announced for all roles, as any column may show a dropped value; rows and
        // columns stay put, so no reset is needed.
        if (row != rowsOfFiles.constEnd())
            emit dataChanged(index(*row, 0), index(*row, _columns.size() - 1));
    }
}
