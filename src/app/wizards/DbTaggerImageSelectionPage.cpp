/*
 * Lets the user pick covers and turns the choice into one update operation. setLookupResult()
 * stores the result, preselects covers and builds the tabs; clicks then flip entries of _selected,
 * which createOperation() reads. _selected runs parallel to _result.covers, and each list item
 * carries its index into both, so the two must keep the same length and order. A download replaces
 * the result and rebuilds the tabs but leaves the selection alone.
 */
#include "app/wizards/DbTaggerImageSelectionPage.h"

#include "app/mainwindow/AppMainWindow.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/wizards/DbTaggerImageSelectionDownloadThread.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtItemDelegate.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ProgressDialog.h"
#include "guiutil/UserNotification.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/ArtworkTagType.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// A lower rank is preferred. A provider missing from the list comes after the listed ones: with 3
// entries it gets 3, behind 0 to 2.
int dbTaggerProviderRank(const DbAlbumImage &image, const QStringList &providers)
{
    const int rank = providers.indexOf(image.provider);
    return rank < 0 ? providers.size() : rank;
}

} // namespace

DbTaggerImageSelectionPage::DbTaggerImageSelectionPage(DbTaggerWizard *wizard, QWidget *parent)
    : CommonDialogPage(parent), _wizard(wizard)
{
    setTitle(UiString(0x042799c8_msg).toString(true));
    auto *layout = new QVBoxLayout(this);
    _tabs = new QTabWidget(this);
    layout->addWidget(_tabs);
    auto *hint = new QLabel(UserNotification(MessageType::Info, UiString(0xeaee910d_msg).toString(true)).toRichText(), this);
    layout->addWidget(hint, 0, Qt::AlignCenter);
    _downloadLinkLabel = new QLabel(this);
    // Keeps the label from offering a context menu for its placeholder link.
    _downloadLinkLabel->setContextMenuPolicy(Qt::NoContextMenu);
    _downloadLinkLabel->hide();
    layout->addWidget(_downloadLinkLabel, 0, Qt::AlignCenter);
    connect(_downloadLinkLabel, &QLabel::linkActivated, this, &DbTaggerImageSelectionPage::onDownloadLinkClicked);
}

void DbTaggerImageSelectionPage::setLookupResult(const ManualImageLookupApiResult &result)
{
    _result = result;
    _selected = QList<bool>();
    for (int i = 0; i < _result.covers.size(); ++i)
        _selected.append(false);

    const int preferredSize = Settings::intValue(ImageHandler::preferredArtworkSizeSetting);
    const QStringList providers = ImageHandler::preferredProviders();
    QHash<int, int> best; // image type -> entry index
    // One pass keeps the best entry so far for each type. Covers without an image are skipped, so
    // they never start selected.
    for (int i = 0; i < _result.covers.size(); ++i) {
        const CodedImage &image = _result.covers.at(i).second;
        if (image.isEmpty())
            continue;
        const int type = static_cast<int>(_result.covers.at(i).first.type);
        if (!best.contains(type)) {
            best.insert(type, i);
            continue;
        }
        const int current = best.value(type);
        const QSize size = image.size();
        const QSize currentSize = _result.covers.at(current).second.size();
        const int rank = dbTaggerProviderRank(_result.covers.at(i).first, providers);
        const int currentRank = dbTaggerProviderRank(_result.covers.at(current).first, providers);
        bool better;
        if (preferredSize <= 0) {
            // 64 bits, because the product of two large sides can exceed an int: 50000 by 50000 is
            // 2500000000.
            const qint64 area = qint64(size.width()) * size.height();
            const qint64 currentArea = qint64(currentSize.width()) * currentSize.height();
            better = area > currentArea || (area == currentArea && rank < currentRank);
        } else {
            // One side is enough: with a preferred size of 500, 600 by 400 reaches it. Reaching it
            // beats any provider rank; between two covers that both reach it, or both miss it,
            // only the rank decides and the larger area counts for nothing. On equal rank the
            // earlier cover stays.
            const bool reaches = size.width() >= preferredSize || size.height() >= preferredSize;
            const bool currentReaches = currentSize.width() >= preferredSize || currentSize.height() >= preferredSize;
            better = (reaches && !currentReaches) || (reaches == currentReaches && rank < currentRank);
        }
        if (better)
            best.insert(type, i);
    }
    for (int index : best)
        _selected[index] = true;
    // Needs the final selection, since the check marks are painted into the tiles.
    createTabs();
    updateDownloadLinkLabel();
}

QPixmap DbTaggerImageSelectionPage::createImageTile(const CodedImage &image, bool selected)
{
    // Decoded within the codec's size cap and scaled at once: the bytes come from the network.
    QImage picture = image.image();
    // Only shrinks, keeping the proportions: 4000 by 2000 becomes 250 by 125, while smaller
    // pictures keep their size.
    if (picture.width() > tileImageExtent || picture.height() > tileImageExtent)
        picture = picture.scaled(tileImageExtent, tileImageExtent, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Puts the middle of each picture about 150 pixels below the top of its tile, so that a row of
    // tiles lines up. A height of 250 gives a tile of 275 with the picture starting at 25; a
    // height of 100 gives 200 with the picture starting at 100.
    const int height = (picture.height() + tileImageExtent) / 2 + 25;
    QPixmap tile(tileWidth, height);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.drawImage((tileWidth - picture.width()) / 2, height - picture.height(), picture);
    if (selected) {
        const QPixmap check = IconProvider::icon("check").pixmap(32, 32);
        // Flush with the picture's right edge, not the tile's: for a picture 250 wide that edge is
        // at 275.
        painter.drawPixmap((tileWidth + picture.width()) / 2 - check.width(), height - check.height(), check);
    }
    return tile;
}

void DbTaggerImageSelectionPage::createTabs()
{
    // Each cover is decoded and scaled on this thread while the tabs are built.
    setCursor(Qt::WaitCursor);
    while (_tabs->count() > 0) {
        QWidget *widget = _tabs->widget(0);
        _tabs->removeTab(0);
        // removeTab() only detaches the page, so it has to be deleted here.
        delete widget;
    }
    for (ArtworkTagType type : ArtworkTagItem::sortedArtworkTagTypes()) {
        QList<int> indexes;
        for (int i = 0; i < _result.covers.size(); ++i) {
            // Covers still to be downloaded get no tile; the link below the tabs stands for them.
            if (!_result.covers.at(i).second.isEmpty() && _result.covers.at(i).first.artworkType() == type)
                indexes.append(i);
        }
        if (indexes.isEmpty())
            continue;
        auto *list = new QListWidget;
        list->setWrapping(true);
        list->setWordWrap(true);
        // 275 is the height of the tallest tile, for a picture 250 high; the rest leaves room for
        // three lines of text.
        const QSize grid(tileWidth, 3 * list->fontMetrics().lineSpacing() + 275);
        list->setGridSize(grid);
        list->setFlow(QListView::LeftToRight);
        list->setResizeMode(QListView::Adjust);
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFrameShape(QFrame::NoFrame);
        list->setFocusPolicy(Qt::TabFocus);
        // The view does not take ownership of its delegate, so the list is made its parent.
        auto *delegate = new ExtItemDelegate(list);
        delegate->setDecorationPosition(QStyleOptionViewItem::Top);
        list->setItemDelegate(delegate);
        connect(list, &QListWidget::itemClicked, this, &DbTaggerImageSelectionPage::onItemClicked);
        for (int index : indexes) {
            const CodedImage &image = _result.covers.at(index).second;
            auto *item = new QListWidgetItem(list);
            // The row in this list differs from the cover's index as soon as other types or
            // missing covers lie between, so onItemClicked() relies on this value.
            item->setData(Qt::UserRole, index);
            item->setData(Qt::DecorationRole, createImageTile(image, _selected.at(index)));
            const QString pixels = UiString(0x9180ca39_msg).arg(image.size().width()).arg(image.size().height()).toString(true);
            // The four texts are inserted by one arg() call, so a percent sign with a digit in the
            // comment is not taken for a placeholder.
            const QString text = QStringLiteral("%1, %2, %3\n%4")
                                     .arg(image.format(), pixels,
                                          UiString::fromSize(image.data().size(), true).toString(false),
                                          _result.covers.at(index).first.comment);
            // Drops the line break left at the end when the comment is empty.
            item->setText(text.trimmed());
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            item->setSizeHint(grid);
        }
        _tabs->addTab(list, UiString::capitalized(toUiString(type)));
    }
    unsetCursor();
}

void DbTaggerImageSelectionPage::updateDownloadLinkLabel()
{
    const int missing = _result.covers.size() - _result.downloadedImageCount();
    // The link target is a dummy: the click arrives through linkActivated, and the slot ignores
    // the target.
    const QString text =
        QStringLiteral("%1 <a href='.'>%2</a>")
            .arg(UiString(UiString::countedId(missing, 0xb6940bad_msg, 0xa8ab12ea_msg)).arg(missing).toString(true),
                 UiString(0x8c958192_msg).toString(true));
    _downloadLinkLabel->setText(UserNotification(MessageType::Info, text).toRichText());
    _downloadLinkLabel->setVisible(missing > 0);
}

void DbTaggerImageSelectionPage::onItemClicked(QListWidgetItem *item)
{
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || index >= _selected.size())
        return;
    _selected[index] = !_selected.at(index);
    // Only this tile is painted again; the other items stay as they are.
    item->setData(Qt::DecorationRole, createImageTile(_result.covers.at(index).second, _selected.at(index)));
}

void DbTaggerImageSelectionPage::onDownloadLinkClicked()
{
    // Parent of the thread, so that both ways out of this method delete it; its destructor cancels
    // and waits if it is still running.
    auto owner = std::make_unique<QObject>();
    auto *thread = new DbTaggerImageSelectionDownloadThread(_result, owner.get());
    // Waits for the thread's end too, not only its progress: a worker that died early would leave
    // the dialog open for good.
    if (!ProgressDialog::executeProgressThread(thread, true, this))
        return;
    // Reached only after a successful run; otherwise the page keeps the result it had. _selected
    // is not rebuilt, so newly downloaded covers start unselected.
    _result = thread->takeLookupResult();
    // Read before createTabs(), which removes all tabs and with them the current position.
    const int tab = _tabs->currentIndex();
    createTabs();
    _tabs->setCurrentIndex(tab);
    updateDownloadLinkLabel();
}

ModelUpdateOperation *DbTaggerImageSelectionPage::createOperation(QObject *parent) const
{
    QList<int> chosen;
    for (int i = 0; i < _selected.size(); ++i) {
        if (_selected.at(i))
            chosen.append(i);
    }
    if (chosen.isEmpty())
        return nullptr;
    auto *operation = new ModelUpdateOperation(AppMainWindow::instance()->selection(), parent);
    // Owns the template items, which are deleted on return; the files get clones only.
    QObject templates;
    QList<ArtworkTagItem *> items;
    for (int index : chosen) {
        const DbAlbumImage &image = _result.covers.at(index).first;
        items.append(new ArtworkTagItem(_result.covers.at(index).second, image.artworkType(), image.comment, &templates));
    }
    for (const AudioFile *file : _wizard->audioFiles()) {
        AudioTag *tag = operation->newAudioTag(file);
        QList<TagItem *> clones;
        // Each tag needs items of its own, so every template is cloned once per file: 2 covers and
        // 10 files make 20 clones.
        for (const ArtworkTagItem *item : items)
            clones.append(item->clone(tag));
        tag->setTagItems(TagItemType::Artwork, clones);
    }
    return operation;
}
