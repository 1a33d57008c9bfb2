/*
 * Shows and edits the covers of the selected audio files, one index at a time. For each index an
 * ArtworkIndexState holds the image of each file and the value of each property where the files
 * agree; _indexStates runs parallel to the base class's tag items, so inserting, moving and
 * removing must change both before _currentIndex is set and updateGui runs. The commands and
 * dialogs alter this state, not the tags; updateTagItem later carries it over. A command that
 * changed something ends by emitting editingFinished, after the state is complete.
 */
#include "app/widgets/ArtworkTagEditorWidget.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/ExtMimeData.h"
#include "app/model/ImageHandler.h"
#include "app/model/MimeDataEntry.h"
#include "app/model/TagItemMimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "app/widgets/ArtworkConverterDialog.h"
#include "app/widgets/ArtworkDetailsWidget.h"
#include "app/widgets/ArtworkLabel.h"
#include "app/widgets/ArtworkResizeDialog.h"
#include "app/settings/ArtworkDownloadSettingsPage.h"
#include "app/settings/SettingsDialog.h"
#include "app/widgets/ArtworkStorageDialog.h"
#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LogEvent.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "coreutil/VariantUtil.h"
#include "guiutil/ActionTree.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ImageUtil.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/TaskWidget.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Side of the square cover area in pixels, shared by the stack and the image label.
constexpr int artworkCoverExtent = 160;

// The covers that the program's own clipboard or drag data holds: a single value or a 1 x 1 block.
QList<TagItem *> artworkItemsFromExtMimeData(const QMimeData *data, QObject *parent)
{
    // The format name alone is not enough: the object must really be an ExtMimeData to have an
    // entry tree, and a failed cast gives an empty list. The items belong to the given parent, so
    // they last only as long as the caller's owner object.
    QList<TagItem *> items;
    if (!data || !data->hasFormat(ExtMimeData::extendedMimeType))
        return items;
    const auto *own = qobject_cast<const ExtMimeData *>(data);
    if (!own || own->rootEntry()->childCount() > 1)
        return items;
    try {
        own->rootEntry()->toTagItemsHelper_E(items, TagItemType::Artwork, parent);
    } catch (const Exception &) {
        // Data that does not convert gives no cover.
    }
    return items;
}

// The image a file chosen, dropped or pasted as a cover holds, when it is an image of an acceptable
// size by its content (its name may say anything); empty otherwise, with a warning that names the
// file and why it is not taken.
CodedImage artworkFileImage(const QString &path)
{
    // A cancelled dialog or a URL that is not a local file gives an empty path, which is no
    // refusal and so raises no warning.
    if (path.isEmpty())
        return CodedImage();
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        Logger::warning(0x9b056dbb_msg, {shown});
        return CodedImage();
    }
    // Checked before the file is read, so that an oversized one is not loaded into memory first.
    if (info.size() > ArtworkTagItem::maximumLinkedImageSize) {
        Logger::warning(0x1b798316_msg, {shown, ArtworkTagItem::maximumLinkedImageSize});
        return CodedImage();
    }
    // A file that cannot be read gives an empty image; its failure logged itself.
    const CodedImage image(path);
    // No bytes from a file that has some means that reading failed. A file of zero bytes passes on
    // to the format test and is refused there.
    if (image.isEmpty() && info.size() > 0) {
        Logger::warning(0x78445205_msg, {shown});
        return CodedImage();
    }
    // The buffer works on this array and the reader on the buffer, so the order of declaration
    // keeps each alive as long as it is used.
    QByteArray bytes = image.data();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // Makes the reader ignore names: a PNG file called "cover.jpg" is taken. format() looks at the
    // start of the data and does not decode the pixels, so a damaged image with an intact
    // beginning can still pass.
    reader.setDecideFormatFromContent(true);
    if (reader.format().isEmpty()) {
        Logger::warning(0x0736058f_msg, {shown});
        return CodedImage();
    }
    return image;
}

// Shows what refused a cover file (artworkFileImage), if anything did.
void showRefusedArtworkFiles(const BufferedLogger &logger, QWidget *parent)
{
    // The logger has to be created before the files are examined, as each caller does, or the
    // warnings would not be collected in it.
    if (logger.lastErrorOrWarning().type() != MessageType::None)
        LogMessageDialog::showDialog(&logger, parent);
}

CodedImage reprocessedArtwork(const CodedImage &image)
{
    return Settings::boolValue(ImageHandler::reprocessFileArtworkSetting) ? ImageHandler::processArtworkImage(image)
                                                                         : image;
}

} // namespace

ArtworkTagEditorWidget::ArtworkTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : TagEditorWidget(TagItemType::Artwork, editorType, parent)
{
    const bool dockPanel = editorType == TagEditorType::DockPanel;
    // Comes first because the tool bar, the context menu and the no-cover panel below are filled
    // with these actions.
    createArtworkActions();

    // Only a frame for the tool bar: made without parent, as a main window is always a window at first.
    _innerWindow = new QMainWindow(nullptr);
    _innerWindow->setWindowFlags(Qt::Widget);
    _innerWindow->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout()->addWidget(_innerWindow, 0, 0);
    auto *central = new QWidget(_innerWindow);
    _innerWindow->setCentralWidget(central);
    auto *g1 = new QGridLayout(central);
    auto *g2 = new QGridLayout();
    g1->addLayout(g2, 0, 0, Qt::AlignCenter);
    auto *v = new QVBoxLayout();
    g2->addLayout(v, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    // The dock panel gets a one-line info label further down instead of the details, so each kind
    // of editor lacks one of the two widgets and updateGui tests both pointers.
    if (!dockPanel) {
        _detailsWidget = new ArtworkDetailsWidget(this, central);
        g2->addWidget(_detailsWidget, 0, 1, Qt::AlignTop | Qt::AlignHCenter);
    }

    _toolBar = new QToolBar(_innerWindow);
    const int extent = IconProvider::defaultIconExtent();
    _toolBar->setIconSize(QSize(extent, extent));
    _toolBar->setFloatable(false);
    _toolBar->setMovable(false);
    bool first = true;
    // Each group of the action tree becomes a section of the tool bar, with a separator between
    // neighbours. The context menu takes over the tool bar's action list, separators included.
    for (const ActionTree *group : qAsConst(_actionTree->subTrees)) {
        if (!first)
            _toolBar->addSeparator();
        first = false;
        _toolBar->addActions(group->actions);
    }
    _innerWindow->addToolBar(_toolBar);
    _contextMenu = new QMenu(this);
    _contextMenu->addActions(_toolBar->actions());

    // The stack has three pages: the image, the text for covers that differ, and the text for an
    // image that cannot be shown. updateGui picks one.
    _coverStack = new QStackedWidget(central);
    _coverStack->setFrameStyle(QFrame::StyledPanel);
    _coverStack->setMinimumSize(artworkCoverExtent, artworkCoverExtent);
    _coverStack->setContextMenuPolicy(Qt::CustomContextMenu);
    _artworkLabel = new ArtworkLabel(_coverStack);
    _artworkLabel->setFixedSize(_coverStack->minimumSize());
    _coverStack->addWidget(_artworkLabel);
    _differentLabel = new QLabel(_coverStack);
    TagEditorWidget::setWidgetUniformState(_differentLabel, false);
    _differentLabel->setAlignment(Qt::AlignCenter);
    _coverStack->addWidget(_differentLabel);
    _invalidLabel = new QLabel(UiString(0xc1645e0b_msg).toString(true), _coverStack);
    _invalidLabel->setAlignment(Qt::AlignCenter);
    _coverStack->addWidget(_invalidLabel);
    v->addWidget(_coverStack, 0, Qt::AlignCenter);

    _noCoverPanel = new TaskWidget(central);
    _noCoverPanel->setHeading(UiString(0xe6c10709_msg).toString(true));
    // Automatic updating is off because updateGui touches these actions on each run; it rebuilds
    // the panel itself when something it shows has changed.
    _noCoverPanel->setAutoUpdate(false);
    _noCoverPanel->addAction(_downloadAction);
    _noCoverPanel->addAction(_importAction);
    _noCoverPanel->addAction(_pasteAction);
    _noCoverPanel->addAction(_dragDropHintAction);
    _noCoverPanel->hide();
    v->addWidget(_noCoverPanel, 0, Qt::AlignCenter);

    if (dockPanel) {
        _infoLabel = new QLabel(central);
        _infoLabel->setAlignment(Qt::AlignCenter);
        v->addWidget(_infoLabel);
    }
    _counterLabel = new QLabel(central);
    v->addWidget(_counterLabel, 0, Qt::AlignCenter);

    auto *navigation = new QHBoxLayout();
    _previousButton = new QToolButton(central);
    _previousButton->setIcon(IconProvider::icon("left"));
    _previousButton->setToolTip(UiString(0x644d1430_msg).toString(true));
    _nextButton = new QToolButton(central);
    _nextButton->setIcon(IconProvider::icon("right"));
    _nextButton->setToolTip(UiString(0x44a0ae8e_msg).toString(true));
    navigation->addWidget(_previousButton);
    navigation->addWidget(_nextButton);
    v->addLayout(navigation);
    v->setAlignment(navigation, Qt::AlignCenter);

    // Measured last, when the layouts hold all widgets. The dock panel fixes just the height, so
    // it can be made narrower than its hint.
    if (dockPanel)
        setMinimumHeight(sizeHint().height());
    else
        setMinimumSize(sizeHint());
    setAcceptDrops(true);

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ArtworkTagEditorWidget::onClipboardChanged);
    connect(_coverStack, &QWidget::customContextMenuRequested, this, &ArtworkTagEditorWidget::onContextMenu);
    connect(_artworkLabel, &ArtworkLabel::doubleClicked, this, &ArtworkTagEditorWidget::onShowArtworkImage);
    connect(_artworkLabel, &ArtworkLabel::dragStarted, this, &ArtworkTagEditorWidget::onArtworkDragStarted);
    connect(_previousButton, &QToolButton::clicked, this, &ArtworkTagEditorWidget::onShowPreviousArtwork);
    connect(_nextButton, &QToolButton::clicked, this, &ArtworkTagEditorWidget::onShowNextArtwork);
    // Ties each command to its slot. The drag and drop hint is left out on purpose, as it has no
    // command.
    const QList<QPair<QAction *, void (ArtworkTagEditorWidget::*)()>> commands = {
        {_downloadAction, &ArtworkTagEditorWidget::onDownloadArtwork},
        {_importAction, &ArtworkTagEditorWidget::onImportArtwork},
        {_exportAction, &ArtworkTagEditorWidget::onExportArtwork},
        {_cutAction, &ArtworkTagEditorWidget::onCutArtwork},
        {_copyAction, &ArtworkTagEditorWidget::onCopyArtwork},
        {_pasteAction, &ArtworkTagEditorWidget::onPasteArtwork},
        {_removeAction, &ArtworkTagEditorWidget::onRemoveArtwork},
        {_resizeAction, &ArtworkTagEditorWidget::onResizeArtwork},
        {_convertAction, &ArtworkTagEditorWidget::onConvertArtwork},
        {_reorderAction, &ArtworkTagEditorWidget::onReorderArtwork},
        {_relocateAction, &ArtworkTagEditorWidget::onRelocateArtwork},
        {_infoAction, &ArtworkTagEditorWidget::onShowArtworkInfo},
        {_fullSizeAction, &ArtworkTagEditorWidget::onShowArtworkImage}};
    for (const auto &command : commands)
        connect(command.first, &QAction::triggered, this, command.second);
}

ArtworkTagEditorWidget::~ArtworkTagEditorWidget() = default;

QAction *ArtworkTagEditorWidget::createAction(const char *icon, unsigned int text, unsigned int whatsThis)
{
    auto *action = new QAction(IconProvider::icon(icon), UiString(text).toString(true), this);
    action->setWhatsThis(UiString(whatsThis).toString(true));
    action->setShortcut(QKeySequence());
    return action;
}

void ArtworkTagEditorWidget::createArtworkActions()
{
    _actionTree = new ActionTree(UiString::capitalized(toUiString(TagItemType::Artwork)), this);
    _actionTree->initialize();
    // The order of the addGroup calls and of the actions within them is the order in the tool bar
    // and the context menu.
    const auto addGroup = [this](unsigned int title, const QList<QAction *> &actions) {
        auto *group = new ActionTree(UiString(title).toString(true), _actionTree);
        group->initialize();
        group->actions = actions;
        _actionTree->subTrees.append(group);
    };

    _downloadAction = createAction("internet", 0x6807511e_msg, 0xa42de36a_msg);
    _importAction = createAction("addImage", 0xf1e07531_msg, 0xc07811a6_msg);
    _exportAction = createAction("saveImage", 0x558eeaef_msg, 0x8e7ae16f_msg);
    addGroup(0x5196db35_msg, {_downloadAction, _importAction, _exportAction});

    _cutAction = createAction("cut", 0x49e68653_msg, 0x42d7b1f5_msg);
    _copyAction = createAction("copy", 0x07c07c33_msg, 0x61cb4b96_msg);
    _pasteAction = createAction("paste", 0x4367151f_msg, 0x3589f998_msg);
    _removeAction = createAction("remove", 0xe0199b15_msg, 0x77e9c512_msg);
    addGroup(0x0559d66d_msg, {_cutAction, _copyAction, _pasteAction, _removeAction});

    _resizeAction = createAction("resizeImage", 0x523c9aa7_msg, 0xc676f3ce_msg);
    _convertAction = createAction("convertImage", 0xfc4d12ce_msg, 0xde7dd73d_msg);
    _reorderAction = createAction("reorderImage", 0x34214c7a_msg, 0xec738daf_msg);
    _relocateAction = createAction("harddisc", 0xe15abdd3_msg, 0xe538bdf2_msg);
    addGroup(0x70e3018c_msg, {_resizeAction, _convertAction, _reorderAction, _relocateAction});

    _infoAction = createAction("list", 0x7952b989_msg, 0xbc532876_msg);
    _fullSizeAction = createAction("zoomIn", 0x76c88e9f_msg, 0xd88080af_msg);
    addGroup(0x7952b989_msg, {_infoAction, _fullSizeAction});

    // Only a link of the no-cover panel, telling the user what works; clicking it does nothing.
    _dragDropHintAction = createAction("dragDrop", 0x19c530c9_msg, 0x740ca895_msg);
    _dragDropHintAction->blockSignals(true);
}

// The editors that manage the whole list of covers. In the others updateGui hides the commands
// that add, remove or reorder covers, as well as the navigation.
bool ArtworkTagEditorWidget::isFullMode() const
{
    return editorType() == TagEditorType::AllItems || editorType() == TagEditorType::DockPanel;
}

// Locks nest, and just the outermost pair reaches LayoutUtil. Inserting several covers locks once
// around the loop while each inner updateGui locks again: the depth goes 1, 2, 1, 2, 1 and at last
// 0. An unlock without a lock is ignored.
void ArtworkTagEditorWidget::lockGui(bool lock)
{
    if (lock) {
        if (_guiLockDepth++ == 0)
            LayoutUtil::setGuiLock(this, true);
    } else if (_guiLockDepth > 0 && --_guiLockDepth == 0) {
        LayoutUtil::setGuiLock(this, false);
    }
}

QList<const AudioFile *> ArtworkTagEditorWidget::selectedAudioFiles() const
{
    return selection().audioFiles();
}

// Expects the base class to hold the tag items for this index already, since the images are read
// from them.
void ArtworkTagEditorWidget::createIndexState(int index)
{
    auto state = std::make_unique<ArtworkIndexState>();
    const AudioFileSelection::FileIndex &files = selection().fileIndex();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const AudioFile *file = it.key();
        // A file without a cover gets an empty image, so both maps have an entry for each selected
        // file. loadedImages keeps the image as read and is what resizing scales from; images is
        // the one that edits replace.
        const auto *cover = dynamic_cast<const ArtworkTagItem *>(tagItem(file, index));
        const CodedImage image = cover ? cover->image() : CodedImage();
        state->loadedImages.insert(file, image);
        state->images.insert(file, image);
    }
    // An index past the end appends: 5 with two states present inserts at 2.
    const int position = qBound(0, index, int(_indexStates.size()));
    _indexStates.insert(_indexStates.begin() + position, std::move(state));
    // Must follow the insertion, because updateUniformState finds the state by its position in the
    // list.
    for (int property = 0; property < ArtworkIndexState::propertyCount; ++property)
        updateUniformState(position, ArtworkProperty(property));
}

// Recomputes whether the files agree on one property. Type, link and description are read from the
// tag items, the rest from the images in the state. A refresh of the first three therefore
// discards a value that was edited but not yet carried over to the tags; callers must name just
// the properties they changed.
void ArtworkTagEditorWidget::updateUniformState(int index, ArtworkProperty property)
{
    if (index < 0 || index >= indexStateCount())
        return;
    ArtworkIndexState &state = indexState(index);
    VariantUtil::UniformData uniform;
    const AudioFileSelection::FileIndex &files = selection().fileIndex();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const AudioFile *file = it.key();
        QVariant value;
        const CodedImage image = state.images.value(file);
        switch (property) {
        case ArtworkProperty::Type:
        case ArtworkProperty::Link:
        case ArtworkProperty::Description:
            if (const auto *cover = dynamic_cast<const ArtworkTagItem *>(tagItem(file, index))) {
                if (property == ArtworkProperty::Type)
                    value = int(cover->artworkType());
                else if (property == ArtworkProperty::Link)
                    value = cover->link();
                else
                    value = cover->description();
            }
            break;
        // An empty image is a value here, unlike for the properties below. With one cover of 800 x
        // 600 and one file without a cover, the image differs while the width is still common at
        // 800.
        case ArtworkProperty::Image:
            value = QVariant::fromValue(image);
            break;
        default:
            // Leaves the value invalid, so files without an image have no say in size, format or
            // quality.
            if (image.isEmpty())
                break;
            if (property == ArtworkProperty::Width)
                value = image.size().width();
            else if (property == ArtworkProperty::Height)
                value = image.size().height();
            else if (property == ArtworkProperty::ByteSize)
                value = image.data().size();
            else if (property == ArtworkProperty::Format)
                value = image.format().toUpper();
            else
                value = image.quality();
            break;
        }
        // Once addData returns true the remaining files cannot change the outcome. Data that is
        // neither the unset marker nor valid then stands for values that differ.
        if (value.isValid() && uniform.addData(value))
            break;
    }
    // No value at all counts as common: there is nothing that differs.
    const bool common = VariantUtil::isUnsetMarker(uniform.data) || uniform.data.isValid();
    state.isUniform[int(property)] = common;
    state.wasUniform[int(property)] = common;
    // With no value found the property is uniform but invalid, which is why updateTagItem also
    // tests type and link for validity.
    state.uniformValues[int(property)] = VariantUtil::isUnsetMarker(uniform.data) ? QVariant() : uniform.data;
}

// Takes over what was entered in the details panel. It has to run while _currentIndex still names
// the cover that the entries were made for, so navigation and insertion call it before changing
// the index.
void ArtworkTagEditorWidget::updateArtworkDetails()
{
    if (_detailsWidget && _currentIndex >= 0 && _currentIndex < indexStateCount())
        _detailsWidget->updateData();
}

void ArtworkTagEditorWidget::setupEditor()
{
    // The base class must be set up first, as tagItemCount and tagItem answer for the new
    // selection only afterwards.
    TagEditorWidget::setupEditor();
    const int count = tagItemCount();
    // The shown index is kept when the new selection still has it, so going through files stays on
    // the same cover. Otherwise it returns to the first, or to -1 when there is none.
    if (count == 0)
        _currentIndex = -1;
    else if (_currentIndex < 0 || _currentIndex >= count)
        _currentIndex = 0;
    // All states are built anew from the tags, so edits not yet carried over are gone after this.
    _indexStates.clear();
    for (int i = 0; i < count; ++i)
        createIndexState(i);
    updateGui();
}

void ArtworkTagEditorWidget::insertTagItemIndex(const TagItem *item, int index)
{
    // Saves the panel's entries for the cover shown so far, before the insertion shifts the
    // indexes.
    if (_currentIndex >= 0)
        updateArtworkDetails();
    TagEditorWidget::insertTagItemIndex(item, index);
    createIndexState(index);
    // The new cover becomes the current one; artworkFromMimeData relies on this to end up on the
    // first of several.
    _currentIndex = index;
    updateGui();
}

void ArtworkTagEditorWidget::moveTagItemIndex(int from, int to)
{
    TagEditorWidget::moveTagItemIndex(from, to);
    const int count = indexStateCount();
    if (from >= 0 && from < count && to >= 0 && to < count && from != to) {
        // "to" is the position after the removal: moving 0 to 2 in A, B, C leaves B, C and inserts
        // at 2, giving B, C, A. The index then follows the moved cover.
        std::unique_ptr<ArtworkIndexState> state = std::move(_indexStates[size_t(from)]);
        _indexStates.erase(_indexStates.begin() + from);
        _indexStates.insert(_indexStates.begin() + to, std::move(state));
    }
    _currentIndex = to;
    updateGui();
}

void ArtworkTagEditorWidget::removeTagItemIndex(int index)
{
    TagEditorWidget::removeTagItemIndex(index);
    if (index >= 0 && index < indexStateCount())
        _indexStates.erase(_indexStates.begin() + index);
    // tagItemCount is already the reduced count here. Removing the last of three covers while it
    // is shown moves from 2 to 1, and removing the single remaining one gives -1. When another
    // cover moves up into the place, the index stays and shows that one.
    if (_currentIndex == tagItemCount())
        _currentIndex = tagItemCount() - 1;
    updateGui();
}

void ArtworkTagEditorWidget::prepareUpdateData()
{
    updateArtworkDetails();
}

// No comparison is made: each selected file is reported as needing the update, whatever was
// edited.
bool ArtworkTagEditorWidget::mustBeUpdated(const AudioFile *, int) const
{
    return true;
}

bool ArtworkTagEditorWidget::isEmptyData(const AudioFile *file, int index) const
{
    // Only a place without a cover is empty: a cover whose image cannot be read (a linked file that
    // is missing) stays in the file until the user removes or cuts it.
    return !tagItem(file, index);
}

void ArtworkTagEditorWidget::updateTagItem(TagItem *item, const AudioFile *file, int index)
{
    auto *cover = dynamic_cast<ArtworkTagItem *>(item);
    if (!cover || index < 0 || index >= indexStateCount())
        return;
    const ArtworkIndexState &state = indexState(index);
    // The image goes in before the link is handled, because the link branch asks the cover whether
    // it now has an image to embed. A file without an entry keeps its image.
    const auto it = state.images.constFind(file);
    if (it != state.images.cend())
        cover->setValue(it.value());
    // Properties on which the files differ are skipped here and below, so each file keeps its own
    // value until the user sets a common one.
    const QVariant type = state.value(ArtworkProperty::Type);
    if (state.uniform(ArtworkProperty::Type) && type.isValid())
        cover->setArtworkType(ArtworkTagType(type.toInt()));
    if (state.uniform(ArtworkProperty::Link) && state.value(ArtworkProperty::Link).isValid()) {
        // An empty link embeds the cover. A linked cover without an image (its file is missing)
        // has nothing to embed: it keeps its link, under which the file may be put back, instead
        // of becoming an empty embedded cover that no tag can store.
        const QString link = state.value(ArtworkProperty::Link).toString();
        if (!link.isEmpty())
            cover->link(link);
        else if (cover->isLinked() && !cover->image().isEmpty())
            cover->link(QString());
    }
    // An invalid common value turns into an empty string, so unlike type and link this is applied
    // without a validity test.
    if (state.uniform(ArtworkProperty::Description))
        cover->setDescription(state.value(ArtworkProperty::Description).toString());
}

void ArtworkTagEditorWidget::editingFinishedEvent(QEvent *event)
{
    // In the dock every command applies its own change.
    if (editorType() == TagEditorType::DockPanel)
        return;
    TagEditorWidget::editingFinishedEvent(event);
}

// Derives everything shown from the current index, its state, the tag items and the clipboard, and
// changes none of them, so it can follow any change. The state list and the tag items must be in
// step by then.
void ArtworkTagEditorWidget::updateGui()
{
    lockGui(true);
    const bool full = isFullMode();
    CodedImage image;
    const bool hasIndex = _currentIndex >= 0 && _currentIndex < indexStateCount();
    // A single-item editor always has its one index, also over files without any cover.
    bool hasCover = false;
    // One selected file with a cover at this index is enough; the index counts as empty only if no
    // file has one.
    if (hasIndex) {
        const AudioFileSelection::FileIndex &files = selection().fileIndex();
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            if (tagItem(file.key(), _currentIndex)) {
                hasCover = true;
                break;
            }
        }
    }
    if (!hasCover) {
        if (_infoLabel)
            _infoLabel->hide();
        if (_detailsWidget)
            _detailsWidget->hide();
        // In full mode the panel with suggestions replaces the tool bar and the cover. The other
        // editors keep both in place and show the label with an empty image.
        if (full) {
            _toolBar->hide();
            _coverStack->hide();
            _noCoverPanel->show();
        } else {
            _coverStack->setCurrentWidget(_artworkLabel);
        }
    } else {
        const ArtworkIndexState &state = indexState(_currentIndex);
        _toolBar->show();
        _coverStack->show();
        _noCoverPanel->hide();
        // The local image is filled just when the files agree. It stays empty for differing
        // covers, and the commands that need one definite image are disabled through it further
        // down.
        if (!state.uniform(ArtworkProperty::Image)) {
            _coverStack->setCurrentWidget(_differentLabel);
        } else {
            image = state.uniformImage();
            _coverStack->setCurrentWidget(image.isEmpty() ? static_cast<QWidget *>(_invalidLabel) : _artworkLabel);
        }
        if (_infoLabel) {
            QStringList parts;
            // Bytes that no reader knows have neither a format nor a pixel size (-1) to tell.
            if (state.uniform(ArtworkProperty::Format) && !state.value(ArtworkProperty::Format).toString().isEmpty())
                parts.append(state.value(ArtworkProperty::Format).toString());
            if (state.uniform(ArtworkProperty::Width) && state.uniform(ArtworkProperty::Height)
                && state.value(ArtworkProperty::Width).isValid() && state.value(ArtworkProperty::Height).isValid()
                && state.value(ArtworkProperty::Width).toInt() >= 0 && state.value(ArtworkProperty::Height).toInt() >= 0)
                parts.append(UiString(0x9180ca39_msg)
                                 .arg(state.value(ArtworkProperty::Width).toInt())
                                 .arg(state.value(ArtworkProperty::Height).toInt())
                                 .toString(false));
            if (state.uniform(ArtworkProperty::ByteSize) && state.value(ArtworkProperty::ByteSize).isValid())
                parts.append(UiString::fromSize(state.value(ArtworkProperty::ByteSize).toLongLong(), true).toString(false));
            const QString text = parts.join(QStringLiteral(", "));
            _infoLabel->setText(text);
            // Differing covers may still share a format or a width, but without one common image
            // the line stays hidden.
            _infoLabel->setVisible(!image.isEmpty() && !text.isEmpty());
        }
        if (_detailsWidget) {
            _detailsWidget->show();
            _detailsWidget->updateGui();
        }
    }
    // Also called with an empty image, so that the picture of an earlier cover does not remain in
    // the label.
    _artworkLabel->displayArtworkImage(image);

    const int files = selection().fileIndex().size();
    // Removing, resizing, converting and relocating work on each file's own cover and need just
    // one to exist. Export, cut, copy and full size need one image that is the same in the
    // selected files.
    const bool hasCurrent = files >= 1 && hasCover;
    const bool hasImage = files >= 1 && !image.isEmpty();
    const bool canPaste = files >= 1 && clipboardHasArtwork();
    for (QAction *action : {_downloadAction, _importAction, _cutAction, _pasteAction, _removeAction, _reorderAction})
        action->setVisible(full);
    // The other kinds of editor show the details permanently and have no use for a dialog with
    // them.
    _infoAction->setVisible(editorType() == TagEditorType::DockPanel);
    _downloadAction->setEnabled(files >= 1);
    _importAction->setEnabled(files >= 1);
    _exportAction->setEnabled(hasImage);
    _cutAction->setEnabled(hasImage);
    _copyAction->setEnabled(hasImage);
    _pasteAction->setEnabled(canPaste);
    _removeAction->setEnabled(hasCurrent);
    _resizeAction->setEnabled(hasCurrent);
    _convertAction->setEnabled(hasCurrent);
    _reorderAction->setEnabled(files >= 1 && tagItemCount() > 1);
    _relocateAction->setEnabled(hasCurrent);
    _infoAction->setEnabled(hasCurrent);
    _fullSizeAction->setEnabled(hasImage);

    const int count = tagItemCount();
    // Indexes count from 0 and the display from 1: index 0 of three covers is shown as 1 of 3.
    _counterLabel->setText(UiString(0xfbd1c1a7_msg).arg(_currentIndex + 1).arg(count).toString(true));
    const bool navigate = count > 1 && full;
    _counterLabel->setVisible(navigate);
    _previousButton->setVisible(navigate);
    _nextButton->setVisible(navigate);
    _previousButton->setEnabled(_currentIndex != 0);
    _nextButton->setEnabled(_currentIndex + 1 != count);
    // The panel builds its links anew each time: only when what they show has changed.
    QStringList tasks;
    // Builds a fingerprint of the panel's actions: flags and icon key in one string, then the
    // texts. An attribute that the panel shows but this list lacks would not lead to a rebuild, so
    // the two must be kept in step. The owner's enabled state is included because it can change
    // without the action itself changing.
    for (const QAction *action : _noCoverPanel->actions()) {
        const auto *owner = qobject_cast<const QWidget *>(action->parent());
        tasks << QStringLiteral("%1%2%3%4%5")
                     .arg(int(action->isVisible()))
                     .arg(int(action->isEnabled()))
                     .arg(int(!owner || owner->isEnabled()))
                     .arg(int(action->signalsBlocked()))
                     .arg(action->icon().cacheKey())
              << action->whatsThis() << action->text() << action->toolTip() << action->iconText();
    }
    if (tasks != _noCoverPanelTasks) {
        _noCoverPanelTasks = tasks;
        _noCoverPanel->updateTasks();
    }
    lockGui(false);
}

// A quick answer for drag enter and clipboard changes: files are judged by their suffix and not
// opened. artworkFromMimeData looks at the content later, so data accepted here may still give no
// cover.
bool ArtworkTagEditorWidget::canPasteArtwork(const QMimeData *data)
{
    if (!data)
        return false;
    if (data->hasFormat(ExtMimeData::extendedMimeType) && qobject_cast<const ExtMimeData *>(data)) {
        // Takes the trial items with it at the end of the block; just their existence matters.
        QObject owner;
        if (!artworkItemsFromExtMimeData(data, &owner).isEmpty())
            return true;
    }
    if (data->hasUrls()) {
        const QStringList readable = ImageUtil::supportedReadFormats();
        for (const QUrl &url : data->urls()) {
            // A URL that is not local gives an empty path, hence an empty suffix, and is passed
            // over.
            const QString suffix = FileSystem::fileSuffix(url.toLocalFile());
            if (!suffix.isEmpty() && readable.contains(suffix, Qt::CaseInsensitive))
                return true;
        }
    }
    return data->hasImage();
}

bool ArtworkTagEditorWidget::artworkFromMimeData(const QMimeData *data)
{
    if (!data)
        return false;
    // Owns the items made below, which are deleted on return; the insertions must therefore happen
    // within this function.
    QObject owner;
    QList<TagItem *> items = artworkItemsFromExtMimeData(data, &owner);
    // The program's own data offers its cover also as an image and as the URL of a copy of it:
    // taking those too would insert the one cover three times.
    const bool own = qobject_cast<const ExtMimeData *>(data) != nullptr;
    if (!own && data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            const CodedImage image = artworkFileImage(url.toLocalFile());
            if (!image.isEmpty())
                items.append(new ArtworkTagItem(reprocessedArtwork(image), ArtworkTagType::FrontCover, QString(), &owner));
        }
    }
    if (!own && data->hasImage()) {
        const QImage picture = ExtMimeData::imageFromMimeData(data);
        // Raw pixels bring no encoded bytes of their own, so they are encoded as JPEG here.
        const CodedImage image = picture.isNull() ? CodedImage() : CodedImage(picture, QStringLiteral("JPEG"), -1);
        if (!image.isEmpty())
            items.append(new ArtworkTagItem(reprocessedArtwork(image), ArtworkTagType::FrontCover, QString(), &owner));
    }
    // The return value tells the caller whether anything was inserted and has to be announced.
    // Refused files may have left warnings in either case.
    if (items.isEmpty())
        return false;
    lockGui(true);
    const int position = qMax(_currentIndex, 0);
    // Backwards, because each insertion at the same position pushes the earlier ones on: C, then
    // B, then A ends as A, B, C, with A as the current cover. With no cover yet, the index -1
    // becomes position 0.
    for (int i = items.size() - 1; i >= 0; --i)
        insertTagItemIndex(items.at(i), position);
    lockGui(false);
    return true;
}

void ArtworkTagEditorWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag that began on this editor's own label is turned away, as dropping it here would
    // merely duplicate the cover. onArtworkDragStarted makes the label the source of its drag for
    // this comparison.
    if (canPasteArtwork(event->mimeData()) && event->source() != _artworkLabel
        && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ArtworkTagEditorWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // No new test is needed: Qt sends move events only after the enter event was accepted. The
    // action is set again so that the source is told to copy and not to move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ArtworkTagEditorWidget::dropEvent(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Of several dropped files some may be taken and others refused, so the change is announced
    // and the refusals are shown afterwards; one does not exclude the other.
    BufferedLogger logger;
    if (artworkFromMimeData(event->mimeData())) {
        setOperationDescription(UiString(0x9e408872_msg).arg(toUiString(selection().audioFiles())).toString(false));
        emit editingFinished(this);
    }
    showRefusedArtworkFiles(logger, this);
}

void ArtworkTagEditorWidget::onClipboardChanged()
{
    // The cached answer is dropped before the refresh, which then asks the new clipboard contents
    // once.
    _clipboardArtworkKnown = false;
    updateGui();
}

bool ArtworkTagEditorWidget::clipboardHasArtwork()
{
    // Asking the clipboard goes to the display server: once per change of its contents.
    if (!_clipboardArtworkKnown) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        _clipboardHasArtwork = clipboard && canPasteArtwork(clipboard->mimeData(QClipboard::Clipboard));
        _clipboardArtworkKnown = true;
    }
    return _clipboardHasArtwork;
}

void ArtworkTagEditorWidget::announce(unsigned int messageId)
{
    // The description is set before the signal, so that receivers find it already in place.
    setOperationDescription(UiString(messageId).arg(toUiString(selection().audioFiles())).toString(false));
    emit editingFinished(this);
}

// An invalid index gives an empty image, so callers can do with a single test for emptiness before
// they use _currentIndex.
CodedImage ArtworkTagEditorWidget::currentUniformImage() const
{
    if (_currentIndex < 0 || _currentIndex >= indexStateCount())
        return CodedImage();
    return _indexStates.at(size_t(_currentIndex))->uniformImage();
}

void ArtworkTagEditorWidget::onShowPreviousArtwork()
{
    if (_currentIndex <= 0)
        return;
    updateArtworkDetails();
    --_currentIndex;
    updateGui();
}

void ArtworkTagEditorWidget::onShowNextArtwork()
{
    if (_currentIndex + 1 >= tagItemCount())
        return;
    if (_currentIndex >= 0)
        updateArtworkDetails();
    ++_currentIndex;
    updateGui();
}

void ArtworkTagEditorWidget::onDownloadArtwork()
{
    // Both settings are needed, internet access in general and the download of covers. Without
    // either, the user is offered the settings and nothing is looked up in this call.
    if (Settings::boolValue(QuaveroApp::internetAccessSetting) && Settings::boolValue(ImageHandler::downloadArtworkSetting)) {
        // The wizard looks the covers up for the window's selection and applies them itself.
        auto *wizard = new DbTaggerWizard(DbTaggerWizard::ArtworkLookup, AppMainWindow::instance());
        ModalUtil::exec(wizard, 0xe99a3467_msg);
        delete wizard;
        return;
    }
    const QWidget *top = window();
    if (ModalUtil::question(this, top ? top->windowTitle() : QString(), 0x1664e750_msg,
                            UiString(0x1664e750_msg).toString(true), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // The user starts the download again once it is allowed.
    auto *dialog = new SettingsDialog(AppMainWindow::instance());
    dialog->setCurrentPageId(ArtworkDownloadSettingsPage::id);
    ModalUtil::exec(dialog, 0x70a00605_msg);
    delete dialog;
}

void ArtworkTagEditorWidget::onImportArtwork()
{
    QStringList suffixes;
    // Joined with " *." behind a leading "*.", the suffixes png and jpg become "*.png *.jpg".
    for (const QString &format : ImageUtil::supportedReadFormats())
        suffixes.append(format.toLower());
    const QString filter = QStringLiteral("%1 (*.%2)").arg(UiString(0xa22e7fbb_msg).toString(true),
                                                          suffixes.join(QStringLiteral(" *.")));
    auto *dialog = new QFileDialog(this, UiString(0xdaddc41d_msg).toString(true), QString(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    const bool accepted = ModalUtil::exec(dialog, 0xdaddc41d_msg) == QDialog::Accepted;
    // The answer is read before the dialog is deleted. On cancel it is empty, and artworkFileImage
    // then returns an empty image without a warning, so nothing is shown.
    QString path = accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name typed past the filter may name any file: only an image by its content is taken.
    BufferedLogger logger;
    const CodedImage image = artworkFileImage(path);
    if (image.isEmpty()) {
        showRefusedArtworkFiles(logger, this);
        return;
    }
    // Must live until insertTagItemIndex has returned, as it owns the item passed there.
    QObject owner;
    auto *item = new ArtworkTagItem(reprocessedArtwork(image), ArtworkTagType::FrontCover, QString(), &owner);
    insertTagItemIndex(item, qMax(_currentIndex, 0));
    announce(0x7f507371_msg);
}

void ArtworkTagEditorWidget::onExportArtwork()
{
    const CodedImage image = currentUniformImage();
    if (image.isEmpty())
        return;
    const QString filter = QStringLiteral("%1 (*.%2)").arg(UiString(0xa22e7fbb_msg).toString(true), image.fileExtension());
    auto *dialog = new QFileDialog(this, UiString(0xf69feaee_msg).toString(true), QString(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(image.fileExtension());
    const bool accepted = ModalUtil::exec(dialog, 0xf69feaee_msg) == QDialog::Accepted;
    QString path = accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return;
    // A name without a suffix gets the one of the image's format, so that other programs open it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + image.fileExtension();
    // Collects what the failed write logs, for the dialog in the handler below. The bytes are
    // written as the cover holds them, without encoding them again.
    BufferedLogger logger;
    try {
        // Written beside the target and renamed over it: a failure leaves an existing file whole.
        FileSystem::writeFile_E(path, image.data());
    } catch (const Exception &) {
        LogMessageDialog::showDialog(&logger, this);
    }
}

void ArtworkTagEditorWidget::onCopyArtwork()
{
    if (currentUniformImage().isEmpty())
        return;
    const ArtworkIndexState &state = indexState(_currentIndex);
    MimeDataEntry *entry = nullptr;
    // If the files agree on all properties the whole tag item is copied, with type and
    // description; the first file can then stand for the others. Otherwise just the image is
    // common and goes alone.
    if (!state.isUniform.contains(false)) {
        // Brings the edits made so far into the tag items, since the copy is taken from an item
        // and not from the state.
        updateData();
        const QList<const AudioFile *> files = selectedAudioFiles();
        const TagItem *item = files.isEmpty() ? nullptr : tagItem(files.first(), _currentIndex);
        if (item)
            entry = new TagItemMimeDataEntry(item);
    }
    if (!entry)
        entry = new VariantMimeDataEntry(state.value(ArtworkProperty::Image), ModelDataProvider::Plain);
    // The clipboard takes ownership of the data object.
    QGuiApplication::clipboard()->setMimeData(new ExtMimeData(entry), QClipboard::Clipboard);
}

void ArtworkTagEditorWidget::onCutArtwork()
{
    if (currentUniformImage().isEmpty())
        return;
    // Copying comes first: it reads the state and the tag item at the current index, which the
    // next call removes.
    onCopyArtwork();
    removeTagItemIndex(_currentIndex);
    announce(0x60cd310f_msg);
}

void ArtworkTagEditorWidget::onPasteArtwork()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Created before the clipboard data is read, so that warnings about refused files are caught.
    BufferedLogger logger;
    if (artworkFromMimeData(clipboard->mimeData(QClipboard::Clipboard)))
        announce(0x88ab4a25_msg);
    showRefusedArtworkFiles(logger, this);
}

void ArtworkTagEditorWidget::onRemoveArtwork()
{
    // No image is asked for, unlike when cutting, so differing covers and links to a missing file
    // can be removed as well.
    if (_currentIndex < 0 || _currentIndex >= tagItemCount())
        return;
    removeTagItemIndex(_currentIndex);
    announce(0x6ce0c64d_msg);
}

void ArtworkTagEditorWidget::onResizeArtwork()
{
    if (_currentIndex < 0 || _currentIndex >= indexStateCount())
        return;
    // The dialog writes straight into the current index state when accepted; a cancelled one has
    // changed nothing and needs no refresh.
    auto *dialog = new ArtworkResizeDialog(this);
    const bool accepted = ModalUtil::exec(dialog, 0x15242a51_msg) == QDialog::Accepted;
    delete dialog;
    if (!accepted)
        return;
    // Resizing keeps format and quality, so those are left alone. Type, link and description must
    // not be refreshed here, as that would put the values from the tags over pending edits.
    for (ArtworkProperty property : {ArtworkProperty::Image, ArtworkProperty::Width, ArtworkProperty::Height,
                                     ArtworkProperty::ByteSize})
        updateUniformState(_currentIndex, property);
    updateGui();
    announce(0x270b633c_msg);
}

void ArtworkTagEditorWidget::onConvertArtwork()
{
    if (_currentIndex < 0 || _currentIndex >= indexStateCount())
        return;
    auto *dialog = new ArtworkConverterDialog(this);
    const bool accepted = ModalUtil::exec(dialog, 0x2f52102c_msg) == QDialog::Accepted;
    delete dialog;
    if (!accepted)
        return;
    // Here the pixel size is what stays, so width and height are not refreshed.
    for (ArtworkProperty property : {ArtworkProperty::Image, ArtworkProperty::ByteSize, ArtworkProperty::Format,
                                     ArtworkProperty::Quality})
        updateUniformState(_currentIndex, property);
    updateGui();
    announce(0xd2158a44_msg);
}

void ArtworkTagEditorWidget::onReorderArtwork()
{
    const int count = tagItemCount();
    if (_currentIndex < 0 || _currentIndex >= count)
        return;
    auto *dialog = new QInputDialog(this);
    dialog->setWindowTitle(UiString(0x43c57a3c_msg).toString(true));
    dialog->setLabelText(UiString(0x54986456_msg).arg(count).toString(true));
    dialog->setInputMode(QInputDialog::IntInput);
    // Positions are counted from 1 for the user, and the index is converted on the way in and out:
    // index 0 is shown as 1, and the answer 3 moves the cover to index 2.
    dialog->setIntRange(1, count);
    dialog->setIntStep(1);
    dialog->setIntValue(_currentIndex + 1);
    const bool accepted = ModalUtil::exec(dialog, 0x43c57a3c_msg) == QDialog::Accepted;
    const int position = dialog->intValue();
    delete dialog;
    // Choosing the present position ends here as well, so no change is announced when nothing
    // moved.
    if (!accepted || position < 1 || position > count || position == _currentIndex + 1)
        return;
    moveTagItemIndex(_currentIndex, position - 1);
    announce(0x873c4dcc_msg);
}

void ArtworkTagEditorWidget::onRelocateArtwork()
{
    if (_currentIndex < 0 || _currentIndex >= indexStateCount())
        return;
    auto *dialog = new ArtworkStorageDialog(this);
    const bool accepted = ModalUtil::exec(dialog, 0xe15abdd3_msg) == QDialog::Accepted;
    delete dialog;
    if (!accepted)
        return;
    // The link is not recomputed with updateUniformState: that reads it from the tag items, which
    // still hold the old one, and would undo what the dialog has just set.
    updateGui();
    announce(0x778e4a30_msg);
}

void ArtworkTagEditorWidget::onShowArtworkInfo()
{
    if (editorType() != TagEditorType::DockPanel || _currentIndex < 0 || _currentIndex >= indexStateCount())
        return;
    // A full copy, because the details panel in the dialog works on the editor's own state while
    // it is open. Cancelling writes the copy back.
    const ArtworkIndexState saved = indexState(_currentIndex);
    auto *dialog = new CommonDialog(this);
    dialog->setWindowIcon(IconProvider::icon("list"));
    dialog->setWindowTitle(UiString(0x5e32e612_msg).toString(true));
    dialog->setHasFixedSize(true);
    auto *details = new ArtworkDetailsWidget(this, dialog);
    dialog->setDialogWidget(details);
    details->updateGui();
    // Counts the files with a cover at this index, to tell the user when the entries will not
    // reach the whole selection.
    int covered = 0;
    const QList<const AudioFile *> files = selectedAudioFiles();
    for (const AudioFile *file : files) {
        if (tagItem(file, _currentIndex))
            ++covered;
    }
    if (covered < files.size())
        dialog->setUserNotifications(
            {UserNotification(MessageType::Info, UiString(UiString::countedId(covered, 0x3d7128e6_msg, 0x71180ba0_msg))
                                                     .arg(covered)
                                                     .arg(files.size())
                                                     .toString(true))});
    const bool accepted = ModalUtil::exec(dialog, 0x5e32e612_msg) == QDialog::Accepted;
    // Has to happen before the dialog is deleted, because the panel goes with it.
    if (accepted)
        details->updateData();
    delete dialog;
    if (!accepted) {
        // The panel's buttons changed the state while the dialog was open.
        indexState(_currentIndex) = saved;
        return;
    }
    updateGui();
    announce(0x0efa4ed3_msg);
}

void ArtworkTagEditorWidget::onShowArtworkImage()
{
    const CodedImage image = currentUniformImage();
    if (image.isEmpty())
        return;
    auto *dialog = new CommonDialog(this);
    dialog->setWindowIcon(IconProvider::icon("zoomIn"));
    dialog->setWindowTitle(UiString(0x026e024e_msg).toString(true));
    dialog->setHasFixedSize(true);
    // There is nothing to confirm, so the OK button with another text is the one way out offered.
    dialog->cancelButton()->hide();
    dialog->okButton()->setText(UiString(0x308f19fb_msg).toString(true));
    auto *area = new QScrollArea(dialog);
    auto *label = new QLabel(area);
    label->setPixmap(QPixmap::fromImage(image.image()));
    // The scroll area does not size its widget by default, so the label is given the size of the
    // picture.
    label->resize(label->sizeHint());
    area->setWidget(label);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int frame = 2 * area->frameWidth();
    // As large as the picture and its frame, but 100 pixels short of the available screen. With a
    // frame of 2 in total, 2000 x 300 on 1024 x 768 gives 924 x 302; the rest is reached by
    // scrolling.
    area->setMinimumSize(qMin(label->width() + frame, available.width() - 100),
                         qMin(label->height() + frame, available.height() - 100));
    dialog->setDialogWidget(area);
    ModalUtil::exec(dialog, 0x026e024e_msg);
    delete dialog;
}

void ArtworkTagEditorWidget::onContextMenu(const QPoint &position)
{
    // The position is relative to the cover stack, where the signal comes from, and the menu needs
    // a screen position.
    _contextMenu->popup(_coverStack->mapToGlobal(position));
}

void ArtworkTagEditorWidget::onArtworkDragStarted()
{
    if (_currentIndex < 0 || _currentIndex >= indexStateCount())
        return;
    const ArtworkIndexState &state = indexState(_currentIndex);
    // Differing covers offer no single image to take along, so the drag does not begin.
    if (!state.uniform(ArtworkProperty::Image))
        return;
    const CodedImage image = state.uniformImage();
    // With an alpha channel, whatever the cover has: the picture is made two thirds opaque, so
    // that the drop target shows through.
    QImage picture = image.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Limits the drag picture to 256 pixels a side with its proportions kept: 1000 x 500 becomes
    // 256 x 128. The dragged data still holds the full image.
    if (picture.width() > 256 || picture.height() > 256)
        picture = picture.scaled(QSize(256, 256), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A painter cannot work on a null picture, which is what an image that does not decode gives.
    // The block also ends the painting before the picture is converted.
    if (!picture.isNull()) {
        QPainter painter(&picture);
        // This mode keeps the picture's colours and multiplies its opacity by that of the fill:
        // 170 of 255 is two thirds.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 170));
    }
    const QPixmap pixmap = QPixmap::fromImage(picture);
    auto *drag = new QDrag(_artworkLabel);
    drag->setMimeData(new ExtMimeData(new VariantMimeDataEntry(QVariant::fromValue(image), ModelDataProvider::Plain)));
    drag->setPixmap(pixmap);
    ModalUtil::execDrag(drag, Qt::CopyAction);
    // Deletion is left to the event loop, so the object is not destroyed while the drag call may
    // still be unwinding.
    drag->deleteLater();
}
