#pragma once

#include "app/serverapi/ManualLookupApiCall.h"
#include "guiutil/CommonDialogPage.h"

#include <QList>

class DbAlbum;
class DbAlbumGroup;
class DbArtist;
class DbTaggerWizard;
class ExtTableWidget;
class QCheckBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedLayout;
class QTreeView;

// The release the user picks from a search result: an artist, one of its release groups and, when
// the group has several, the release version. The releases of a group are fetched from the service,
// on the GUI thread, the first time the group becomes current; the release preferred for the
// wizard's files is offered first. The records belong to the wizard.
class DbTaggerSelectionPage : public CommonDialogPage
{
    Q_OBJECT

public:
    // The information panel's captions, in row order.
    enum InfoRow { ArtistInfo, AlbumInfo, FormatInfo, TrackCountInfo, ReleaseDateInfo, ReleaseCountryInfo, TypeInfo,
                   InfoRowCount };

    DbTaggerSelectionPage(DbTaggerWizard *wizard, QWidget *parent = nullptr);
    ~DbTaggerSelectionPage() override;

    // Fills the page from a search: the artists, the groups of the artist chosen first and that
    // group's preferred release.
    void setLookupResult(const ManualLookupApiCall::Result &result);

    DbAlbumGroup *currentAlbumGroup() const { return _currentGroup; }
    DbAlbum *currentAlbum() const { return _currentAlbum; }
    // Valid once a group and one of its releases are current.
    InputStatus inputStatus() const override;

    // Lets the user pick another release of the current group in a dialog.
    void selectAlbumVersion();

    const QList<DbAlbumGroup *> &albumGroups() const { return _groups; }
    const QList<DbArtist *> &artists() const { return _artists; }
    QListWidget *artistList() const { return _artistList; }
    QListWidgetItem *variousArtistsItem() const { return _variousArtistsItem; }
    ExtTableWidget *albumTable() const { return _albumTable; }
    QCheckBox *studioCheckBox() const { return _studioCheckBox; }
    QStackedLayout *infoStack() const { return _infoStack; }
    QLabel *infoLabel(InfoRow row) const { return _infoLabels.value(row); }
    QLabel *versionLabel() const { return _versionLabel; }
    QTreeView *trackView() const { return _trackView; }

signals:
    // Fetching the releases of a group failed; the failure is in the log.
    void albumGroupLookupError();

private slots:
    void onFilterChanged();
    void onCurrentAlbumChanged();
    void onAlbumVersionLinkClicked();

private:
    void addInfoRow(QGridLayout *layout, int row, const QString &caption);
    void updateAlbumList(bool sort);
    QList<DbAlbumGroup *> filteredGroups() const;
    void setCurrentAlbumGroup(DbAlbumGroup *group);
    void setCurrentAlbum(DbAlbum *album);

    DbTaggerWizard *_wizard;
    QList<DbAlbumGroup *> _groups;
    QList<DbArtist *> _artists;
    DbAlbumGroup *_currentGroup = nullptr;
    DbAlbum *_currentAlbum = nullptr;
    bool _studioOnly = true;
    bool _filling = false;

    QListWidget *_artistList;
    QListWidgetItem *_variousArtistsItem = nullptr;
    ExtTableWidget *_albumTable;
    QCheckBox *_studioCheckBox;
    QStackedLayout *_infoStack;
    QList<QLabel *> _infoLabels;
    QLabel *_versionLabel;
    QTreeView *_trackView;
};
