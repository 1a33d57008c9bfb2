#pragma once

#include "app/serverapi/ManualImageLookupApiResult.h"
#include "guiutil/CommonDialogPage.h"

#include <QList>
#include <QPixmap>

class DbTaggerWizard;
class ModelUpdateOperation;
class QLabel;
class QListWidgetItem;
class QTabWidget;

// The album covers a cover search found, as tiles on one tab per cover type. The best downloaded
// cover of each image type starts selected; a click toggles a tile, and a link downloads the covers
// still missing. Next stores the selected covers, and only them, in every file of the wizard.
class DbTaggerImageSelectionPage : public CommonDialogPage
{
    Q_OBJECT

public:
    static constexpr int tileWidth = 300;
    static constexpr int tileImageExtent = 250;

    DbTaggerImageSelectionPage(DbTaggerWizard *wizard, QWidget *parent = nullptr);

    // Replaces the result and resets the selection to the default choice.
    void setLookupResult(const ManualImageLookupApiResult &result);
    // Null when no cover is selected.
    ModelUpdateOperation *createOperation(QObject *parent) const;

    void createTabs();
    void updateDownloadLinkLabel();

    const ManualImageLookupApiResult &lookupResult() const { return _result; }
    const QList<bool> &selected() const { return _selected; }
    QTabWidget *tabs() const { return _tabs; }
    QLabel *downloadLinkLabel() const { return _downloadLinkLabel; }

    // The image scaled into 250 by 250 pixels, bottom-centred on a transparent tile 300 pixels wide,
    // with a check mark at its lower right when selected. Decodes within the image size limit.
    static QPixmap createImageTile(const CodedImage &image, bool selected);

private slots:
    void onItemClicked(QListWidgetItem *item);
    void onDownloadLinkClicked();

private:
    DbTaggerWizard *_wizard;
    ManualImageLookupApiResult _result;
    QList<bool> _selected;
    QTabWidget *_tabs;
    QLabel *_downloadLinkLabel;
};
