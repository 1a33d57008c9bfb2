/*
 * Lets the user narrow a search result down to one release. The current artist item goes through
 * filteredGroups and the studio check box into the album table, the current table cell gives the
 * group, and the group gives its preferred release, which fills the information panel and the
 * track tree. setLookupResult starts this chain once per search, and the change slots run it again
 * from the point where the user stepped in. _currentGroup and _currentAlbum hold the outcome for
 * inputStatus and the wizard, and their setters stop early when nothing has changed.
 */
#include "app/wizards/DbTaggerSelectionPage.h"

#include "app/model/DbAlbumModel.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbArtist.h"
#include "app/serverapi/ReleaseGroupLookupApiCall.h"
#include "app/wizards/DbTaggerInputPage.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/UserNotification.h"
#include "tagutil/TagItemType.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStackedLayout>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The largest unit comes first, so dates compared as text, as in the sorted version table, come
// out in time order: 1999-12 before 2000-01.
const QString dbTaggerSelectionDateFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");

// Labels and texts are placed by position, so their lists must follow the order of these enums.
// The enumerator AlbumColumn hides the enum's own name; the type can be named only as enum
// AlbumColumn.
enum AlbumColumn { YearColumn, ArtistColumn, AlbumColumn, TypeColumn, AlbumColumnCount };
enum VersionColumn { VersionArtistColumn, VersionAlbumColumn, VersionFormatColumn, VersionTrackCountColumn,
                     VersionDateColumn, VersionCountryColumn, VersionTypeColumn, VersionColumnCount };

QString dbTaggerSelectionTagName(TagItemType type)
{
    return UiString::capitalized(toUiString(type));
}

} // namespace

DbTaggerSelectionPage::DbTaggerSelectionPage(DbTaggerWizard *wizard, QWidget *parent)
    : CommonDialogPage(parent), _wizard(wizard)
{
    setTitle(UiString(0x0cd251f4_msg).toString(true));
    auto *layout = new QGridLayout(this);
    layout->setColumnMinimumWidth(0, 300);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 3);

    auto *artistBox = new QGroupBox(UiString(0xf9f3de27_msg).toString(true), this);
    artistBox->setMaximumWidth(400);
    auto *artistLayout = new QVBoxLayout(artistBox);
    artistLayout->setContentsMargins(0, 0, 0, 0);
    _artistList = new QListWidget(artistBox);
    _artistList->setIconSize(IconProvider::defaultIconSize());
    _artistList->setWordWrap(true);
    artistLayout->addWidget(_artistList);
    layout->addWidget(artistBox, 0, 0);

    auto *albumBox = new QGroupBox(UiString(0x8693991a_msg).toString(true), this);
    auto *albumLayout = new QVBoxLayout(albumBox);
    _albumTable = new ExtTableWidget(0, AlbumColumnCount, albumBox);
    _albumTable->setHorizontalHeaderLabels({UiString(0x1f2afd0a_msg).toString(true), dbTaggerSelectionTagName(TagItemType::Artist),
                                            dbTaggerSelectionTagName(TagItemType::Album), UiString(0x2f8177a1_msg).toString(true)});
    albumLayout->addWidget(_albumTable);
    _studioCheckBox = new QCheckBox(UiString(0x86944099_msg).toString(true), albumBox);
    albumLayout->addWidget(_studioCheckBox);
    layout->addWidget(albumBox, 0, 1);

    auto *infoBox = new QGroupBox(UiString(0x9570b056_msg).toString(true), this);
    infoBox->setMaximumWidth(400);
    _infoStack = new QStackedLayout(infoBox);
    auto *noAlbumLabel = new QLabel(UiString(0x2172094b_msg).toString(true), infoBox);
    noAlbumLabel->setAlignment(Qt::AlignCenter);
    _infoStack->addWidget(noAlbumLabel);
    auto *infoWidget = new QWidget(infoBox);
    auto *infoLayout = new QGridLayout(infoWidget);
    const QStringList captions{dbTaggerSelectionTagName(TagItemType::Artist),
                               dbTaggerSelectionTagName(TagItemType::Album),
                               UiString(0x7409f991_msg).toString(true),
                               dbTaggerSelectionTagName(TagItemType::TrackCount),
                               dbTaggerSelectionTagName(TagItemType::ReleaseDate),
                               dbTaggerSelectionTagName(TagItemType::ReleaseCountry),
                               UiString(0x2f8177a1_msg).toString(true)};
    // Captions, InfoRow and the values in setCurrentAlbum share one order. Grid row 0 is a
    // stretch, so ReleaseDateInfo, which is 4, sits in grid row 5; the entries end in row 7,
    // followed by the second stretch and the version hint.
    for (int row = 0; row < InfoRowCount; ++row)
        addInfoRow(infoLayout, row + 1, captions.at(row));
    infoLayout->setColumnStretch(0, 1);
    infoLayout->setColumnStretch(3, 1);
    infoLayout->setRowStretch(0, 1);
    infoLayout->setRowStretch(8, 1);
    // The href is only there to make linkActivated fire; the label does not open links itself, so
    // the click reaches onAlbumVersionLinkClicked.
    const QString versionText = QStringLiteral("%1 <a href='.'>%2</a>")
                                    .arg(UiString(0xdef10f4a_msg).toString(true), UiString(0xfdba25d1_msg).toString(true));
    _versionLabel = new QLabel(UserNotification(MessageType::Info, versionText).toRichText(), infoWidget);
    _versionLabel->setTextFormat(Qt::RichText);
    _versionLabel->setWordWrap(true);
    _versionLabel->setAlignment(Qt::AlignCenter);
    _versionLabel->setContextMenuPolicy(Qt::NoContextMenu);
    infoLayout->addWidget(_versionLabel, 9, 0, 1, 4);
    _infoStack->addWidget(infoWidget);
    _infoStack->setCurrentIndex(0);
    layout->addWidget(infoBox, 1, 0);

    auto *trackBox = new QGroupBox(UiString(0x1a539132_msg).toString(true), this);
    auto *trackLayout = new QVBoxLayout(trackBox);
    trackLayout->setContentsMargins(0, 0, 0, 0);
    _trackView = new QTreeView(trackBox);
    _trackView->setUniformRowHeights(true);
    _trackView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _trackView->header()->setHighlightSections(false);
    _trackView->setModel(new DbAlbumModel(nullptr, false, _trackView));
    trackLayout->addWidget(_trackView);
    layout->addWidget(trackBox, 1, 1);

    connect(_artistList, &QListWidget::currentRowChanged, this, &DbTaggerSelectionPage::onFilterChanged);
    // The clicked signal, unlike toggled, stays silent when updateAlbumList sets the box itself,
    // so a refill does not start another from within.
    connect(_studioCheckBox, &QCheckBox::clicked, this, &DbTaggerSelectionPage::onFilterChanged);
    connect(_albumTable, &QTableWidget::currentCellChanged, this, &DbTaggerSelectionPage::onCurrentAlbumChanged);
    connect(_versionLabel, &QLabel::linkActivated, this, &DbTaggerSelectionPage::onAlbumVersionLinkClicked);
}

DbTaggerSelectionPage::~DbTaggerSelectionPage() = default;

void DbTaggerSelectionPage::addInfoRow(QGridLayout *layout, int row, const QString &caption)
{
    auto *captionLabel = new QLabel(caption, layout->parentWidget());
    captionLabel->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    layout->addWidget(captionLabel, row, 1, Qt::AlignRight);
    auto *valueLabel = new QLabel(layout->parentWidget());
    valueLabel->setWordWrap(true);
    layout->addWidget(valueLabel, row, 2, Qt::AlignLeft);
    _infoLabels.append(valueLabel);
}

CommonDialogPage::InputStatus DbTaggerSelectionPage::inputStatus() const
{
    InputStatus status;
    status.valid = _currentGroup && _currentAlbum;
    return status;
}

void DbTaggerSelectionPage::setLookupResult(const ManualLookupApiCall::Result &result)
{
    _artists = result.artists;
    std::sort(_artists.begin(), _artists.end(), [](const DbArtist *a, const DbArtist *b) {
        return QString::localeAwareCompare(a->displayName(), b->displayName()) < 0;
    });
    _groups = result.albumGroups;

    // Setting the current artist below fires currentRowChanged; the flag keeps onFilterChanged
    // from filling the table while the check box still belongs to the previous search.
    _filling = true;
    const bool various = std::any_of(_groups.cbegin(), _groups.cend(),
                                     [](const DbAlbumGroup *group) { return group->isVariousArtistsAlbum(); });
    _artistList->clear();
    _variousArtistsItem = nullptr;
    const QString typedArtist = _wizard->inputPage()->artistEdit()->text().trimmed();

    QListWidgetItem *itemToSelect = nullptr;
    const DbArtist *preferred = nullptr;
    // With fewer than two entries, or a typed artist, one artist is preferred. For a typed "abc",
    // "ABC" with score 60 beats "ABC Band" with score 90, because a name match ignoring case
    // counts before the score. Otherwise the higher score wins, and on a tie the one earlier in
    // the sorted list stays.
    if ((various ? 1 : 0) + _artists.size() < 2 || !typedArtist.isEmpty()) {
        const auto matches = [&typedArtist](const DbArtist *artist) {
            return artist->name.compare(typedArtist, Qt::CaseInsensitive) == 0;
        };
        for (const DbArtist *artist : qAsConst(_artists)) {
            if (!preferred) {
                preferred = artist;
                continue;
            }
            const bool match = matches(artist);
            const bool bestMatch = matches(preferred);
            if ((match && !bestMatch) || (match == bestMatch && artist->score > preferred->score))
                preferred = artist;
        }
    } else {
        // Carries no artist id: it stands for every group.
        itemToSelect = new QListWidgetItem(IconProvider::icon("multiUser"), UiString(0xe231db56_msg).toString(true), _artistList);
    }
    for (const DbArtist *artist : qAsConst(_artists)) {
        auto *item = new QListWidgetItem(IconProvider::icon("user"), artist->displayName(), _artistList);
        item->setData(Qt::UserRole, artist->id);
        if (artist == preferred)
            itemToSelect = item;
    }
    if (various)
        _variousArtistsItem = new QListWidgetItem(IconProvider::icon("multiUser"), UiString(0x36d106bc_msg).toString(true), _artistList);
    // Without artists the choice falls back to the various artists entry; with neither, nothing is
    // current and the album table stays empty.
    if (itemToSelect)
        _artistList->setCurrentItem(itemToSelect);
    else if (_variousArtistsItem)
        _artistList->setCurrentItem(_variousArtistsItem);

    const bool anyStudio = std::any_of(_groups.cbegin(), _groups.cend(), [](const DbAlbumGroup *g) { return g->isStudioAlbum(); });
    const bool anyOther = std::any_of(_groups.cbegin(), _groups.cend(), [](const DbAlbumGroup *g) { return !g->isStudioAlbum(); });
    // Five studio albums among eight groups show the box and tick it; eight of eight, or none,
    // hide it and leave it unticked, so nothing is filtered out.
    const bool offerFilter = anyStudio && anyOther;
    _studioCheckBox->setVisible(offerFilter);
    _studioCheckBox->setChecked(offerFilter);
    // Stored as well, because the box may still be disabled from an earlier search, and
    // updateAlbumList then restores its state from this field.
    _studioOnly = offerFilter;

    _filling = false;
    updateAlbumList(true);
    _albumTable->setFocus();
}

// Keeps the order of _groups. No current item gives an empty list, and a group credited to two
// artists is found under each of them.
QList<DbAlbumGroup *> DbTaggerSelectionPage::filteredGroups() const
{
    const QListWidgetItem *item = _artistList->currentItem();
    if (!item)
        return QList<DbAlbumGroup *>();
    // Must be tested before the id: this item carries none either and would otherwise be taken for
    // the one that stands for all groups.
    if (item == _variousArtistsItem) {
        QList<DbAlbumGroup *> groups;
        for (DbAlbumGroup *group : _groups) {
            if (group->isVariousArtistsAlbum())
                groups.append(group);
        }
        return groups;
    }
    const QVariant id = item->data(Qt::UserRole);
    if (!id.isValid())
        return _groups; // all artists
    QList<DbAlbumGroup *> groups;
    for (DbAlbumGroup *group : _groups) {
        const bool byArtist = std::any_of(group->artists.cbegin(), group->artists.cend(),
                                          [&id](const DbArtist *artist) { return artist->id == id.toInt(); });
        if (byArtist)
            groups.append(group);
    }
    return groups;
}

// Refills the table from both filters and makes one group current, the previous one if it is still
// listed. Without sort, the order last chosen on the header is applied again when sorting is
// switched back on.
void DbTaggerSelectionPage::updateAlbumList(bool sort)
{
    _wizard->setCursor(Qt::WaitCursor);
    const QList<DbAlbumGroup *> filtered = filteredGroups();
    QList<DbAlbumGroup *> studio;
    for (DbAlbumGroup *group : filtered) {
        if (group->isStudioAlbum())
            studio.append(group);
    }

    // The filter is offered only where it would leave something out, and keeps the user's choice
    // while it is not.
    const bool various = _variousArtistsItem && _artistList->currentItem() == _variousArtistsItem;
    // Of six filtered groups, none or six studio albums make the filter pointless, so the box is
    // disabled and unticked and all six are shown; four make it useful, and the remembered choice
    // comes back. The various artists entry switches it off too.
    if (various || studio.isEmpty() || studio.size() == filtered.size()) {
        // Saved only on the step from enabled to disabled; on a second pass the box is unticked by
        // force, and storing that would lose the user's choice. isEnabledTo(this) looks no further
        // up than this page, so a disabled window does not count.
        if (_studioCheckBox->isEnabledTo(this))
            _studioOnly = _studioCheckBox->isChecked();
        _studioCheckBox->setEnabled(false);
        _studioCheckBox->setChecked(false);
    } else {
        if (!_studioCheckBox->isEnabledTo(this))
            _studioCheckBox->setChecked(_studioOnly);
        _studioCheckBox->setEnabled(true);
    }
    const QList<DbAlbumGroup *> shown = _studioCheckBox->isChecked() ? studio : filtered;

    // Refilled hidden and mute, so that the current group is looked at once, at the end.
    _albumTable->hide();
    const bool wasBlocked = _albumTable->blockSignals(true);
    // While sorting is on, setItem may move the row as soon as its sort column is filled, and the
    // remaining cells would land in another row.
    _albumTable->setSortingEnabled(false);
    _albumTable->setCurrentItem(nullptr);
    _albumTable->clearSelection();
    _albumTable->setRowCount(shown.size());
    int currentRow = -1;
    for (int row = 0; row < shown.size(); ++row) {
        DbAlbumGroup *group = shown.at(row);
        const QStringList texts{group->firstReleaseDate.toString(QStringLiteral("yyyy")), group->artistCredit, group->name,
                                group->typeDescription(group->status)};
        for (int column = 0; column < AlbumColumnCount; ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            // Holds the place in _groups, not the row, because sorting moves rows: the group at
            // index 7 still reads 7 from row 2. Each column gets it, since any cell of the row can
            // be the current one.
            item->setData(Qt::UserRole, _groups.indexOf(group));
            _albumTable->setItem(row, column, item);
        }
        if (group == _currentGroup)
            currentRow = row;
    }
    if (currentRow >= 0)
        _albumTable->setCurrentCell(currentRow, 0);
    _albumTable->setSortingEnabled(true);
    if (sort) {
        // Qt's table sort is stable, so the later sort by year keeps the artist order within a
        // year: 2001 B, 1999 A, 2001 A becomes 1999 A, 2001 A, 2001 B and then 2001 A, 2001 B,
        // 1999 A.
        _albumTable->sortByColumn(ArtistColumn, Qt::AscendingOrder);
        _albumTable->sortByColumn(YearColumn, Qt::DescendingOrder);
    }
    // Comes after the sorting, so that row 0 is the top row as the user sees it.
    if (!_albumTable->currentItem() && _albumTable->rowCount() > 0)
        _albumTable->setCurrentCell(0, 0);
    if (_albumTable->currentIndex().isValid())
        _albumTable->scrollTo(_albumTable->currentIndex(), QAbstractItemView::PositionAtTop);
    else
        _albumTable->scrollToTop();
    LayoutUtil::resizeColumnsToContents(_albumTable);
    _albumTable->show();
    _albumTable->blockSignals(wasBlocked);
    // Called by hand, as the mute table did not report its new current cell; an empty table leads
    // to a null group.
    onCurrentAlbumChanged();
    _wizard->unsetCursor();
}

void DbTaggerSelectionPage::onFilterChanged()
{
    if (!_filling)
        updateAlbumList(false);
}

void DbTaggerSelectionPage::onCurrentAlbumChanged()
{
    const QTableWidgetItem *item = _albumTable->currentItem();
    bool ok = false;
    const int index = item ? item->data(Qt::UserRole).toInt(&ok) : -1;
    setCurrentAlbumGroup(ok && index >= 0 && index < _groups.size() ? _groups.at(index) : nullptr);
}

// Makes the group current and offers one of its releases. The service is asked only while albums()
// is empty, so a group that still has none is looked up again the next time it becomes current.
void DbTaggerSelectionPage::setCurrentAlbumGroup(DbAlbumGroup *group)
{
    if (group == _currentGroup)
        return;
    _currentGroup = group;
    if (group && group->albums().isEmpty()) {
        _wizard->setCursor(Qt::WaitCursor);
        bool failed = false;
        {
            // The call gets this local object as its parent and goes with it at the end of the
            // block, whether execute_E returns or throws.
            QObject owner;
            try {
                auto *call = new ReleaseGroupLookupApiCall({group}, &owner);
                call->execute_E(nullptr);
            } catch (const Exception &) {
                failed = true; // logged when made
            }
        }
        _wizard->unsetCursor();
        // Emitted after the cursor is restored, since the wizard answers by showing its error page
        // at once.
        if (failed)
            emit albumGroupLookupError();
    }
    // A handful of files says little about the track count; from four on it picks the version.
    const int fileCount = _wizard->audioFiles().size();
    // Three files pass 0, four pass 4 and twelve pass 12.
    setCurrentAlbum(group ? group->preferredAlbum(fileCount >= 4 ? fileCount : 0) : nullptr);
}

// Serves both the group change and the version dialog. A null album, or no current group, brings
// back the text on the first page of the stack.
void DbTaggerSelectionPage::setCurrentAlbum(DbAlbum *album)
{
    if (album == _currentAlbum)
        return;
    _currentAlbum = album;
    if (_currentGroup && album) {
        _versionLabel->setVisible(_currentGroup->albums().size() > 1);
        const PartialDateTime date = album->firstReleaseDate();
        const QString country = album->countryDescription();
        const QString unknown = UiString(0x162e5393_msg).toString(true);
        const QStringList values{album->artistCredit,
                                 album->name,
                                 album->mediumDescription(),
                                 album->trackCountDescription(),
                                 date.isValid() ? date.toString(dbTaggerSelectionDateFormat) : unknown,
                                 country.isEmpty() ? unknown : country,
                                 album->typeDescription()};
        for (int row = 0; row < InfoRowCount; ++row)
            _infoLabels.at(row)->setText(values.at(row));
        _infoStack->setCurrentIndex(1);
    } else {
        _infoStack->setCurrentIndex(0);
    }
    emit updateDialogGui();

    // The view's setModel does not delete the old model, so that is done here, and only after the
    // view has let go of it.
    QAbstractItemModel *previous = _trackView->model();
    _trackView->setModel(new DbAlbumModel(album, false, _trackView));
    delete previous;
    _trackView->expandAll();
    LayoutUtil::resizeColumnsToContents(_trackView);
}

void DbTaggerSelectionPage::onAlbumVersionLinkClicked()
{
    selectAlbumVersion();
}

// Lists the group's releases in a modal dialog and hands the chosen one to setCurrentAlbum; the
// group itself stays current. Cancelling, or accepting without a current cell, keeps the present
// release.
void DbTaggerSelectionPage::selectAlbumVersion()
{
    if (!_currentGroup)
        return;
    DbAlbumGroup *group = _currentGroup;
    // A reference into the group, used until after the dialog closes: the row indices stored in
    // the cells are right only while this list stays unchanged.
    const QList<DbAlbum *> &albums = group->albums();
    auto *dialog = new CommonDialog(this);
    dialog->setWindowIcon(_wizard->windowIcon());
    dialog->setWindowTitle(_wizard->windowTitle());
    auto *layout = new QVBoxLayout;
    auto *label = new QLabel(UiString(0xc94e1962_msg).arg(group->name).toString(true));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(label);

    auto *table = new ExtTableWidget(albums.size(), VersionColumnCount);
    table->setHorizontalHeaderLabels({dbTaggerSelectionTagName(TagItemType::Artist), dbTaggerSelectionTagName(TagItemType::Album),
                                      UiString(0x7409f991_msg).toString(true), dbTaggerSelectionTagName(TagItemType::TrackCount),
                                      dbTaggerSelectionTagName(TagItemType::ReleaseDate),
                                      dbTaggerSelectionTagName(TagItemType::ReleaseCountry), UiString(0x2f8177a1_msg).toString(true)});
    for (int row = 0; row < albums.size(); ++row) {
        const DbAlbum *album = albums.at(row);
        const QStringList texts{album->artistCredit,
                                album->name,
                                album->mediumDescription(),
                                album->trackCountDescription(),
                                album->firstReleaseDate().toString(dbTaggerSelectionDateFormat),
                                album->countryDescription(),
                                album->typeDescription()};
        for (int column = 0; column < VersionColumnCount; ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            item->setData(Qt::UserRole, row);
            table->setItem(row, column, item);
        }
    }
    layout->addWidget(table);
    dialog->setDialogLayout(layout);
    dialog->resize(700, 400);
    connect(table, &ExtTableWidget::cellDoubleClickReleased, dialog, &QDialog::accept);
    const int currentRow = albums.indexOf(_currentAlbum);
    if (currentRow >= 0)
        table->selectRow(currentRow);
    table->setFocus();
    // The second sort counts more, and the stable sorting keeps the first one within it: releases
    // go by date, and those of one date by country.
    table->sortByColumn(VersionCountryColumn, Qt::AscendingOrder);
    table->sortByColumn(VersionDateColumn, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    // Measured with the sort indicator, and wide enough for every column: the country, on the
    // right, is what tells the versions apart.
    LayoutUtil::resizeColumnsToContents(table);
    // For columns of 820 pixels in all, a frame of 1 and a scroll bar of 17 this gives 820 + 2 +
    // 17 = 839, more than the 700 the dialog was resized to.
    table->setMinimumWidth(table->horizontalHeader()->length() + 2 * table->frameWidth()
                           + table->verticalScrollBar()->sizeHint().width());

    if (ModalUtil::exec(dialog, 0xc94e1962_msg) == QDialog::Accepted && table->currentItem()) {
        bool ok = false;
        const int index = table->currentItem()->data(Qt::UserRole).toInt(&ok);
        if (ok && index >= 0 && index < albums.size())
            setCurrentAlbum(albums.at(index));
    }
    delete dialog;
}
