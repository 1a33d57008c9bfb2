/*
 * Assigns the tracks of a release to audio files, one table row per file, and turns the result
 * into tags. Two lists run parallel to the rows: one holds the row's track or null, the other the
 * track a row missed because another row has it, which the warning explains. setAlbum resets both
 * and matches by tags; afterwards the editor, the block dialog and the buttons change them, and
 * updateTrack or swapTracks brings the cells in line. updateGui then refreshes the buttons and
 * notifies the dialog. createOperation_E looks up the assigned tracks and fills the tags.
 */
#include "app/wizards/DbTaggerAssignmentPage.h"

#include "app/mainwindow/AppMainWindow.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelAttributeTable.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbTrack.h"
#include "app/serverapi/TrackLookupApiCall.h"
#include "app/wizards/DbTaggerAssignmentDelegate.h"
#include "app/wizards/DbTaggerAssignmentEditorDialog.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ItemSelectionUtil.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMultiMap>
#include <QPair>
#include <QVariant>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The first item of the type in the tag; null when it has none.
const TagItem *dbTaggerFirstItem(const AudioTag *tag, TagItemType type)
{
    const QList<TagItem *> items = tag->tagItems(type);
    return items.isEmpty() ? nullptr : items.first();
}

// What the wizard showed of the chosen release and track, as the automatic tagger writes it: the
// service's answer then replaces the types it carries, but need not repeat the release.
void dbTaggerWriteRelease(const DbTrack *track, AudioTag *tag)
{
    // The pairs are collected first so that the loop at the end can apply one rule for empty
    // values to them. Medium and album may be null; their values are then left out.
    QList<QPair<TagItemType, QVariant>> values{{TagItemType::Title, track->name},
                                               {TagItemType::Artist, track->artistCredit},
                                               {TagItemType::TrackNumber, track->position}};
    if (const DbMedium *medium = track->medium) {
        values.append({TagItemType::TrackCount, int(medium->tracks().size())});
        if (const DbAlbum *album = medium->album) {
            values.append({TagItemType::Album, album->name});
            values.append({TagItemType::AlbumArtist, album->artistCredit});
            if (album->mediums().size() > 1)
                values.append({TagItemType::DiscNumber, medium->position});
            const PartialDateTime date = album->firstReleaseDate();
            if (date.isValid()) {
                values.append({TagItemType::ReleaseDate, QVariant::fromValue(date)});
                // The country of the first release; releases without events are filed under "".
                values.append({TagItemType::ReleaseCountry, album->releaseEvents.key(date)});
            }
        }
    }
    for (const auto &value : qAsConst(values)) {
        // Empty strings are skipped, so an unknown artist or country does not reach the tag.
        // Numbers and dates are no strings and pass as they are.
        if (value.second.userType() != QMetaType::QString || !value.second.toString().isEmpty())
            tag->setTagValues(value.first, {value.second}, true);
    }
}

} // namespace

DbTaggerAssignmentPage::DbTaggerAssignmentPage(DbTaggerWizard *wizard, QWidget *parent)
    : CommonDialogPage(parent), _wizard(wizard), _audioFiles(wizard->audioFiles())
{
    // Both lists get one entry per file here and keep that length, because the rest of the code
    // uses the row as index into them and into the files.
    for (int i = 0; i < _audioFiles.size(); ++i) {
        _assignments.append(nullptr);
        _lostTracks.append(nullptr);
    }
    setTitle(UiString(0xf4d7854f_msg).toString(true));

    auto *layout = new QHBoxLayout(this);
    _table = new ExtTableWidget(this);
    layout->addWidget(_table);
    auto *buttons = new QVBoxLayout;
    layout->addLayout(buttons);

    // Moving a block up or down relies on the selected rows being adjacent, which this mode
    // ensures.
    _table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    _table->setColumnCount(ColumnCount);
    _table->setHorizontalHeaderLabels({
        UiString(0x2e108a13_msg).toString(true),
        UiString::capitalized(toUiString(TagItemType::DiscNumber)),
        UiString::capitalized(toUiString(TagItemType::TrackNumber)),
        UiString::capitalized(toUiString(TagItemType::Title)),
        UiString::capitalized(toUiString(TagItemType::Artist)),
        UiString::capitalized(toUiString(AudioAttributeType::PlayDuration)),
    });
    _table->setRowCount(_audioFiles.size());
    const QIcon fileIcon = IconProvider::icon("audioFile");
    for (int row = 0; row < _audioFiles.size(); ++row) {
        auto *item = new QTableWidgetItem(fileIcon, FileSystem::fileName(_audioFiles.at(row)->stream()->name()));
        // Enabled only: the file cell can be neither selected nor edited, so a selection covers
        // track cells alone.
        item->setFlags(Qt::ItemIsEnabled);
        _table->setItem(row, FileColumn, item);
    }
    // Both signals are needed, since the current cell can move without a change of the selection
    // and the selection can change while the current cell stays.
    connect(_table, &QTableWidget::currentCellChanged, this, &DbTaggerAssignmentPage::updateGui);
    connect(_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DbTaggerAssignmentPage::updateGui);
    connect(_table, &ExtTableWidget::cellDoubleClickReleased, this, &DbTaggerAssignmentPage::onEditButtonClicked);
    connect(_table, &ExtTableWidget::cellEditKeyPressed, this, &DbTaggerAssignmentPage::onEditButtonClicked);

    // The delegate keeps a reference to the list and writes into it directly; the page learns of
    // the end of an edit through closeEditor.
    _delegate = new DbTaggerAssignmentDelegate(_assignments, this);
    _table->setItemDelegate(_delegate);
    connect(_delegate, &QAbstractItemDelegate::closeEditor, this, &DbTaggerAssignmentPage::onEditorClosed);

    const int extent = IconProvider::defaultIconExtent();
    const auto makeButton = [this, extent, buttons](const char *icon, unsigned int toolTip) {
        auto *button = new QToolButton(this);
        button->setIcon(IconProvider::icon(icon));
        button->setIconSize(QSize(extent, extent));
        button->setToolTip(UiString(toolTip).toString(true));
        buttons->addWidget(button);
        return button;
    };
    _editButton = makeButton("edit", 0x2495e06b_msg);
    _removeButton = makeButton("remove", 0x176e1fa1_msg);
    _upButton = makeButton("up", 0xecf7101c_msg);
    _downButton = makeButton("down", 0x26040844_msg);
    buttons->addStretch();
    _removeButton->setShortcut(QKeySequence::Delete);
    connect(_editButton, &QToolButton::clicked, this, &DbTaggerAssignmentPage::onEditButtonClicked);
    connect(_removeButton, &QToolButton::clicked, this, &DbTaggerAssignmentPage::onRemoveButtonClicked);
    connect(_upButton, &QToolButton::clicked, this, &DbTaggerAssignmentPage::onUpButtonClicked);
    connect(_downButton, &QToolButton::clicked, this, &DbTaggerAssignmentPage::onDownButtonClicked);
    updateGui();
}

void DbTaggerAssignmentPage::setAlbum(const DbAlbum *album)
{
    // Coming back with the same release keeps the assignments the user has made.
    if (album == _album)
        return;
    _album = album;
    // The old pointers belong to the previous release, so they go before any matching: a row that
    // still had one would be skipped as assigned.
    for (int row = 0; row < _assignments.size(); ++row) {
        _assignments[row] = nullptr;
        _lostTracks[row] = nullptr;
    }
    if (_album) {
        // The passes run from strict to loose, because a row assigned once is not looked at again.
        // A title found as tracks 1 and 9 of one medium is ambiguous by title alone, but the pass
        // with the track number settles it. Run the other way round, the loose pass could hand a
        // track to the wrong file before the better match was tried.
        matchTracksToFiles(DiscCriterion | TrackCriterion | TitleCriterion);
        matchTracksToFiles(TrackCriterion | TitleCriterion);
        matchTracksToFiles(TitleCriterion);
        matchTracksToFiles(TrackCriterion);
        // Tags that tell nothing: the files in their order get the tracks in theirs.
        if (_assignments.count(nullptr) == _assignments.size()) {
            const QList<DbTrack *> tracks = _album->tracks();
            // The shorter list sets the limit: 10 files and 8 tracks leave the last two rows
            // without a track.
            for (int row = 0; row < qMin(_assignments.size(), tracks.size()); ++row)
                _assignments[row] = tracks.at(row);
        }
    }
    for (int row = 0; row < _assignments.size(); ++row)
        updateTrack(row);
    LayoutUtil::resizeColumnsToContents(_table);
    for (int column : {TitleColumn, ArtistColumn})
        _table->setColumnWidth(column, qMax(_table->columnWidth(column), 150));
    _delegate->setAlbum(_album);
    updateGui();
}

// Gives unassigned rows the one track that meets the criteria, which are combined as bits. A row
// whose tag lacks a required number finds nothing in that pass and waits for a looser one.
void DbTaggerAssignmentPage::matchTracksToFiles(int criteria)
{
    for (int row = 0; row < _audioFiles.size(); ++row) {
        if (_assignments.at(row))
            continue;
        const AudioTag *tag = _audioFiles.at(row)->tag(AudioTagType::All);
        if (!tag)
            continue;
        const TagItem *discItem = dbTaggerFirstItem(tag, TagItemType::DiscNumber);
        const TagItem *trackItem = dbTaggerFirstItem(tag, TagItemType::TrackNumber);
        const TagItem *titleItem = dbTaggerFirstItem(tag, TagItemType::Title);
        const QString title = titleItem ? titleItem->toString(QString()) : QString();
        QList<const DbTrack *> candidates;
        for (const DbMedium *medium : _album->mediums()) {
            // A number that cannot be read converts to 0 and so matches only a position of 0.
            if ((criteria & DiscCriterion) && (!discItem || discItem->value().toInt() != medium->position))
                continue;
            for (const DbTrack *track : medium->tracks()) {
                if (criteria & TrackCriterion) {
                    if (!trackItem || trackItem->value().toInt() != track->position)
                        continue;
                    // A file with a title that matched nothing is no file of this number.
                    if (criteria == TrackCriterion && !title.isEmpty())
                        continue;
                }
                if ((criteria & TitleCriterion) && !StringUtil::isSimilar(title, track->name))
                    continue;
                candidates.append(track);
            }
        }
        // No candidate and several candidates are treated alike: the row stays open. In a release
        // with two media, track number 3 alone usually fits one track on each, and choosing
        // between them would be a guess.
        if (candidates.size() != 1)
            continue;
        // An earlier row, or a stricter pass, took the track: two files never get one track.
        if (_assignments.contains(candidates.first())) {
            // The row stays unassigned but remembers the track, so that unassignedRowText can name
            // the file that has it. A later pass that finds the row another track clears this
            // again.
            _lostTracks[row] = candidates.first();
        } else {
            _assignments[row] = candidates.first();
            _lostTracks[row] = nullptr;
        }
    }
}

// Looks up the assigned tracks and returns an operation with the new tags, owned by the given
// parent. Rows without a track add nothing to it. The lookup comes before the first tag is made,
// so a failed one leaves no half-filled operation behind.
ModelUpdateOperation *DbTaggerAssignmentPage::createOperation_E(QObject *parent) const
{
    // Everything made here dies with the owner when the lookup throws.
    auto owner = std::make_unique<QObject>();
    auto *operation = new ModelUpdateOperation(AppMainWindow::instance()->selection(), owner.get());
    QSet<int> ids;
    for (const DbTrack *track : _assignments) {
        if (track)
            ids.insert(track->id);
    }
    TrackLookupApiCall::Args args;
    args.trackIds = ids.values();
    // A set hands out its ids in no fixed order; sorted, the same tracks give the same argument
    // list.
    std::sort(args.trackIds.begin(), args.trackIds.end());
    auto *call = new TrackLookupApiCall(args, owner.get());
    call->execute_E(nullptr);

    // The map allows several tags under one id, so rows whose tracks share an id each get the
    // answer.
    QMultiMap<int, AudioTag *> tags;
    for (int row = 0; row < _assignments.size(); ++row) {
        if (const DbTrack *track = _assignments.at(row)) {
            AudioTag *tag = operation->newAudioTag(_audioFiles.at(row));
            // This has to come before writeResult, whose values are meant to replace these.
            dbTaggerWriteRelease(track, tag);
            tags.insert(track->id, tag);
        }
    }
    call->writeResult(tags, Settings::boolValue(ImageHandler::downloadArtworkSetting));
    // Taking the operation out of the temporary owner keeps it alive past the return. The call
    // object stays behind and is destroyed with the owner.
    operation->setParent(parent);
    return operation;
}

CommonDialogPage::InputStatus DbTaggerAssignmentPage::inputStatus() const
{
    InputStatus status;
    const int unassigned = _assignments.count(nullptr);
    // One assigned row is enough to go on. With no files at all both counts are 0 and the page is
    // not valid.
    status.valid = unassigned < _assignments.size();
    if (!_album || unassigned == 0)
        return status;
    // The first files by name; the table shows every row.
    constexpr int named = 5;
    QStringList items;
    for (int row = 0; row < _assignments.size() && items.size() < named; ++row) {
        if (!_assignments.at(row))
            items.append(unassignedRowText(row));
    }
    // With 8 open rows the list has five entries and a sixth that counts the other 3.
    if (unassigned > named)
        items.append(UiString(0xfa2f4772_msg).arg(unassigned - named).toString(false));
    // At least one row is open here, so the list cannot be empty. The last entry is joined by a
    // word and the earlier ones by commas: A, B, C become "A, B", the word, then C.
    QString list = items.constLast();
    if (items.size() > 1)
        list = QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QLatin1Char(' ')
               + UiString(0xe2aac156_msg).toString(false) + QLatin1Char(' ') + list;
    // The list is inserted last, into the finished text, so a percent sign with a digit in a file
    // name is not taken for a placeholder. Its names were escaped when the entries were built.
    status.notifications.append(
        {MessageType::Warning,
         UiString(UiString::countedId(unassigned, 0x6e5e84a7_msg, 0xb8249e52_msg)).arg(unassigned).toString(true).arg(list)});
    return status;
}

QString DbTaggerAssignmentPage::unassignedRowText(int row) const
{
    const auto fileName = [this](int index) {
        return FileSystem::fileName(_audioFiles.at(index)->stream()->name()).toHtmlEscaped();
    };
    const DbTrack *lost = _lostTracks.at(row);
    // The holder is looked up now and not stored, since the track may have moved to another row or
    // been removed in the meantime. If no row has it any more, the plain text without a reason is
    // used.
    const int holder = lost ? _assignments.indexOf(lost) : -1;
    if (holder < 0 || holder == row)
        return UiString(0x8f0976f3_msg).toString(false).arg(fileName(row));
    // Passing the strings in one call replaces the placeholders in a single pass, so a title that
    // contains "%4" stays as it is.
    return UiString(0x8dd4c2f6_msg)
        .toString(false)
        .arg(fileName(row), QString::number(lost->position), lost->name.toHtmlEscaped(), fileName(holder));
}

// Rebuilds a row's track cells from its assignment; the file cell stays. Rows out of range are
// ignored, so callers may pass the bounds of a selection unchecked.
void DbTaggerAssignmentPage::updateTrack(int row)
{
    if (row < 0 || row >= _assignments.size())
        return;
    const DbTrack *track = _assignments.at(row);
    if (!track) {
        // takeItem hands the item over to the caller, hence the delete; for a cell that is already
        // empty it returns null, which delete accepts.
        for (int column = DiscColumn; column < ColumnCount; ++column)
            delete _table->takeItem(row, column);
        return;
    }
    // setItem deletes the item the cell had before, so the old ones need no removal here.
    _table->setItem(row, DiscColumn,
                    new QTableWidgetItem(track->medium ? QString::number(track->medium->position) : QString()));
    _table->setItem(row, TrackColumn, new QTableWidgetItem(QString::number(track->position)));
    _table->setItem(row, TitleColumn, new QTableWidgetItem(IconProvider::icon("music"), track->name));
    _table->setItem(row, ArtistColumn, new QTableWidgetItem(IconProvider::icon("user"), track->artistCredit));
    // A length of 0 leaves the cell empty instead of showing a zero duration.
    _table->setItem(row, DurationColumn,
                    new QTableWidgetItem(track->length == 0 ? QString()
                                                            : UiString::fromDuration(track->length, false).toString(false)));
}

// Rows are the rectangle's vertical extent, with top and bottom both included: a single selected
// row has equal values. Callers take an empty rectangle as no selection.
QRect DbTaggerAssignmentPage::selectionRect() const
{
    return ItemSelectionUtil::boundingRect(_table->selectionModel()->selection());
}

void DbTaggerAssignmentPage::updateGui()
{
    // Setting the current cell below emits currentCellChanged, which is connected to this method;
    // the flag ends that inner call at once.
    if (_updating)
        return;
    _updating = true;
    // The file column cannot be edited: the editor opens on the track's cells.
    if (_table->currentColumn() == FileColumn && _table->currentRow() >= 0)
        _table->setCurrentCell(_table->currentRow(), DiscColumn, QItemSelectionModel::NoUpdate);
    const QRect rect = selectionRect();
    if (rect.isEmpty()) {
        for (QToolButton *button : {_editButton, _removeButton, _upButton, _downButton})
            button->setEnabled(false);
    } else {
        _editButton->setEnabled(true);
        bool assigned = false;
        // One assigned row in the block is enough to enable removal, so the search stops there.
        for (int row = rect.top(); row <= rect.bottom() && !assigned; ++row)
            assigned = row >= 0 && row < _assignments.size() && _assignments.at(row);
        _removeButton->setEnabled(assigned);
        _upButton->setEnabled(rect.top() > 0);
        _downButton->setEnabled(rect.bottom() < _table->rowCount() - 1);
    }
    emit updateDialogGui();
    _updating = false;
}

void DbTaggerAssignmentPage::onEditorClosed()
{
    _table->clearSpans();
    if (_table->currentRow() < 0)
        return;
    // The edited row is the current one, as onEditButtonClicked makes it current before it opens
    // the editor. Its cells are refreshed here too.
    takeTracksFromOtherRows(_table->currentRow(), _table->currentRow());
    updateGui();
}

// Keeps a track from staying in two rows after rows firstRow to lastRow were given new ones. If
// row 2 gets the track of row 6, row 6 is emptied and remembers the track, and the warning can
// then point to the file in row 2. A last row before the first, as from an empty dialog block,
// changes nothing.
void DbTaggerAssignmentPage::takeTracksFromOtherRows(int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow && row < _assignments.size(); ++row) {
        const DbTrack *track = _assignments.at(row);
        // What the user chose for the row replaces any reason it had to be without a track.
        _lostTracks[row] = nullptr;
        updateTrack(row);
        if (!track)
            continue;
        for (int other = 0; other < _assignments.size(); ++other) {
            // Rows inside the range are left out of the search, or a row would take the track from
            // itself.
            if ((other < firstRow || other > lastRow) && _assignments.at(other) == track) {
                _assignments[other] = nullptr;
                _lostTracks[other] = track;
                updateTrack(other);
            }
        }
    }
}

void DbTaggerAssignmentPage::onEditButtonClicked()
{
    const QRect rect = selectionRect();
    if (rect.isEmpty())
        return;
    // A single row is edited in place; several rows go to the dialog, which fills them with
    // consecutive tracks.
    if (rect.top() == rect.bottom()) {
        const int row = rect.top();
        // One cell over the whole track, so that the combo box is as wide as the row's track. The
        // span lasts until the editor closes: gone earlier, the view would shrink the open editor
        // to the first track column.
        _table->clearSpans();
        _table->setSpan(row, DiscColumn, 1, ColumnCount - 1);
        _table->setCurrentCell(row, DiscColumn);
        const QModelIndex index = _table->model()->index(row, DiscColumn);
        _table->scrollTo(index);
        _table->edit(index);
        // Without an editor no closeEditor signal will come to remove the span, so it is removed
        // here.
        if (!_delegate->editor())
            _table->clearSpans();
        return;
    }
    auto *dialog = new DbTaggerAssignmentEditorDialog(_album, _assignments, this);
    dialog->setWindowIcon(_wizard->windowIcon());
    dialog->setWindowTitle(_wizard->windowTitle());
    dialog->setSelection(qMax(rect.top(), 0), rect.bottom() - rect.top() + 1);
    if (ModalUtil::exec(dialog, 0x49b6d3ee_msg) == QDialog::Accepted) {
        // The dialog has written into the assignment list itself when it was accepted, so only the
        // cells are behind. After a cancel the list is unchanged and nothing needs a refresh.
        for (int row = rect.top(); row <= rect.bottom(); ++row)
            updateTrack(row);
        // The dialog gave the block's rows their tracks; the rows after a short block keep theirs.
        takeTracksFromOtherRows(dialog->firstRow(), dialog->firstRow() + dialog->count() - 1);
        updateGui();
    }
    delete dialog;
}

void DbTaggerAssignmentPage::onRemoveButtonClicked()
{
    const QRect rect = selectionRect();
    if (rect.isEmpty())
        return;
    for (int row = qMax(rect.top(), 0); row <= rect.bottom() && row < _assignments.size(); ++row) {
        _assignments[row] = nullptr;
        // A row emptied by the user has lost its track to no other file, so the warning must not
        // name one.
        _lostTracks[row] = nullptr;
        updateTrack(row);
    }
    updateGui();
}

void DbTaggerAssignmentPage::onUpButtonClicked()
{
    const QRect rect = selectionRect();
    if (rect.isEmpty() || rect.top() <= 0)
        return;
    // The order matters: going down from the top carries the row above through the block. For rows
    // 3 to 5 the swaps 3-2, 4-3 and 5-4 put the block into rows 2 to 4 and the track of row 2 into
    // row 5.
    for (int row = rect.top(); row <= rect.bottom(); ++row)
        swapTracks(row, row - 1);
    const QModelIndex current = _table->currentIndex();
    // The selection moves along with the tracks, so another click moves the same block on. The
    // change of selection also runs updateGui, which is why there is no call of it here.
    _table->selectionModel()->select(ItemSelectionUtil::adjusted(_table->selectionModel()->selection(), -1, 0, -1, 0),
                                     QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves only the current cell and keeps the block just selected.
    if (current.isValid())
        _table->selectionModel()->setCurrentIndex(_table->model()->index(qMax(current.row() - 1, 0), current.column()),
                                                  QItemSelectionModel::NoUpdate);
}

void DbTaggerAssignmentPage::onDownButtonClicked()
{
    const QRect rect = selectionRect();
    if (rect.isEmpty() || rect.bottom() >= _table->rowCount() - 1)
        return;
    // From the bottom up, the mirror of moving up: for rows 3 to 5 the track of row 6 ends in row
    // 3. Starting at the top would carry the track of row 3 down to row 6 and leave the others one
    // row higher.
    for (int row = rect.bottom(); row >= rect.top(); --row)
        swapTracks(row, row + 1);
    const QModelIndex current = _table->currentIndex();
    _table->selectionModel()->select(ItemSelectionUtil::adjusted(_table->selectionModel()->selection(), 1, 0, 1, 0),
                                     QItemSelectionModel::ClearAndSelect);
    if (current.isValid())
        _table->selectionModel()->setCurrentIndex(
            _table->model()->index(qMin(current.row() + 1, _table->rowCount() - 1), current.column()),
            QItemSelectionModel::NoUpdate);
}

void DbTaggerAssignmentPage::swapTracks(int row, int otherRow)
{
    _assignments.swapItemsAt(row, otherRow);
    // A move by the user: the rows' old reasons no longer hold.
    _lostTracks[row] = nullptr;
    // Rows that had lost this pair's tracks keep their reasons; unassignedRowText finds the new
    // holder by itself.
    _lostTracks[otherRow] = nullptr;
    // Both items are taken out before either is set, because setItem would delete an item still in
    // the cell and the table refuses one it already owns. An empty cell gives null, and setting
    // null leaves the other cell empty, so a row without a track swaps as well.
    for (int column = DiscColumn; column < ColumnCount; ++column) {
        QTableWidgetItem *item = _table->takeItem(row, column);
        QTableWidgetItem *other = _table->takeItem(otherRow, column);
        _table->setItem(row, column, other);
        _table->setItem(otherRow, column, item);
    }
}
