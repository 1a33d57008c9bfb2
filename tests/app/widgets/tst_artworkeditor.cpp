// The album cover editor: its per-position states and action table over covers shared or not,
// paste and drop sources, the index overrides, the cover label's gestures and margins, the
// properties panel, and the album cover dock of the real main window with real files, drops
// and saves checked by independent readers.
#include "support/Fixtures.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"
#include "support/TestTagEditors.h"

#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/TagEditorDockWidget.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ExtMimeData.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/TagItemMimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "app/widgets/ArtworkDetailsWidget.h"
#include "app/widgets/ArtworkLabel.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ActionTree.h"
#include "guiutil/CodedImage.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/TaskWidget.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"

#include <QAction>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using TestSupport::Oracle;

namespace {

// A distinct small cover per letter: "A" red, "B" green, ... of 40 + 4 * n by 30 pixels, as PNG.
CodedImage letterCover(QChar letter)
{
    const int n = letter.unicode() - 'A';
    QImage image(40 + 4 * n, 30, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 47) % 360, 200, 200));
    return CodedImage(image, QStringLiteral("PNG"), -1);
}

// The album cover items of a file's combined tag.
QList<ArtworkTagItem *> covers(const AudioFile *file)
{
    QList<ArtworkTagItem *> result;
    if (const AudioTag *tag = file->tag(AudioTagType::All)) {
        for (TagItem *item : tag->tagItems(TagItemType::Artwork))
            result.append(static_cast<ArtworkTagItem *>(item));
    }
    return result;
}

// The texts of the editor's actions that are visible and enabled, in tool bar order.
QString enabledActions(const ArtworkTagEditorWidget *editor)
{
    QStringList texts;
    for (QAction *action : editor->toolBar()->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            texts.append(action->text());
    }
    return texts.join(QLatin1Char(','));
}

QString visibleActions(const ArtworkTagEditorWidget *editor)
{
    QStringList texts;
    for (QAction *action : editor->toolBar()->actions()) {
        if (!action->isSeparator() && action->isVisible())
            texts.append(action->text());
    }
    return texts.join(QLatin1Char(','));
}

QString stackPage(const ArtworkTagEditorWidget *editor)
{
    if (editor->coverStack()->isHidden())
        return QStringLiteral("none");
    QWidget *page = editor->coverStack()->currentWidget();
    if (page == editor->artworkLabel())
        return QStringLiteral("cover");
    if (page == editor->differentLabel())
        return QStringLiteral("different");
    return QStringLiteral("invalid");
}

// The pictures TagLib reads from an MP3's ID3v2 tag, in tag order: "type:md5".
QStringList taglibPictures(const QString &path)
{
    QStringList pictures;
    const QJsonArray frames = Oracle::taglibId3(path).value("frames").toArray();
    for (const QJsonValue &frame : frames) {
        const QJsonObject object = frame.toObject();
        if (object.value("id").toString() == QLatin1String("APIC"))
            pictures.append(QStringLiteral("%1:%2").arg(object.value("type").toInt()).arg(object.value("md5").toString()));
    }
    return pictures;
}

QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

void sendDrop(QWidget *target, QMimeData *data, bool *entered)
{
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    *entered = enter.isAccepted();
    if (!*entered)
        return;
    QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

class TestArtworkEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    int _loaded = 0;

    IAudioFileModel *model() const { return _window->audioFileModel(); }
    OperationQueue *queue() const { return _window->operationQueue(); }
    ArtworkTagEditorWidget *dockEditor() const
    {
        return qobject_cast<ArtworkTagEditorWidget *>(_window->artworkDockWidget()->tagEditorWidget());
    }

    // Copies of the fixture in the window, each given the covers of its letters (none: "-").
    QList<AudioFile *> loadLetters(const QStringList &letters)
    {
        QStringList fixtures;
        for (int i = 0; i < letters.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/cbr128.mp3"));
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&](AudioFile *file, int i) {
            for (QChar letter : letters.at(i)) {
                if (letter != QLatin1Char('-'))
                    file->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(letterCover(letter)));
            }
        });
    }

    QList<AudioFile *> loadFixtures(const QStringList &fixtures,
                                    const std::function<void(AudioFile *, int)> &prepare = {})
    {
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&](AudioFile *file, int i) {
            AudioTaggingOptions options = file->taggingOptions();
            options.updateTaggingDate = false;
            file->setTaggingOptions(options);
            if (prepare)
                prepare(file, i);
        });
    }

    AudioFileSelection coverCells(const QList<AudioFile *> &files) const
    {
        AudioFileSelection selection(model());
        for (const AudioFile *file : files)
            selection.unite(file, ModelDataType(TagItemType::Artwork));
        return selection;
    }

    // Selects the files' album cover cells in the table; the window hands them to the dock.
    void select(const QList<AudioFile *> &files)
    {
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        QAbstractItemModel *items = model()->itemModel();
        const int column = model()->columns().indexOf(ModelDataType(TagItemType::Artwork));
        for (const AudioFile *file : files) {
            const QModelIndex index = items->index(model()->rows().indexOf(const_cast<AudioFile *>(file)), column);
            selection->select(index, QItemSelectionModel::Select);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ArtworkTagEditorWidget> makeEditor(TagEditorType type, const QList<AudioFile *> &files)
    {
        std::unique_ptr<ArtworkTagEditorWidget> editor(
            qobject_cast<ArtworkTagEditorWidget *>(TagEditorWidget::create(TagItemType::Artwork, type, nullptr)));
        if (editor)
            editor->setSelection(coverCells(files));
        return editor;
    }

    QString imageFile(const QString &name, const CodedImage &image)
    {
        const QString path = _files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(image.data()) != image.data().size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        TestSupport::prepareMainWindowEnvironment(_home.path());
        _window = AppMainWindow::instance();
        _window->resize(1400, 1000);
        _window->show();
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window));
    }

    void init()
    {
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        TagEditorWidgetEventFilter::instance()->finishEditing();
        const QList<AudioFile *> files = model()->dataSource()->modelAudioFiles().values();
        if (!files.isEmpty()) {
            auto *operation = new ModelRemoveOperation(AudioFileSelection(model()));
            operation->setAudioFiles(files);
            queue()->apply(operation);
        }
        queue()->clear();
    }

    void factory()
    {
        QVERIFY(!TagEditorWidget::isEditorTypeSupported(TagItemType::Artwork, TagEditorType::TableCell));
        QVERIFY(TagEditorWidget::isEditorTypeSupported(TagItemType::Artwork, TagEditorType::DockPanel));
        ArtworkTagEditorWidget *editor = dockEditor();
        QVERIFY(editor);
        QCOMPARE(editor->actionTree()->title, QStringLiteral("Album cover"));
        QStringList groups;
        for (const ActionTree *group : editor->actionTree()->subTrees)
            groups.append(QStringLiteral("%1:%2").arg(group->title).arg(group->actions.size()));
        QCOMPARE(groups.join(QLatin1Char(',')), QStringLiteral("Add / save:3,Edit:4,Image processing:4,Properties:2"));
        QCOMPARE(editor->toolBar()->actions().size(), 13 + 3);
        QCOMPARE(editor->contextMenu()->actions(), editor->toolBar()->actions());
        // The drag-and-drop hint is a link of the no-cover panel only, and does nothing.
        QVERIFY(!editor->toolBar()->actions().contains(editor->dragDropHintAction()));
        QCOMPARE(editor->noCoverPanel()->actions(),
                 (QList<QAction *>{editor->downloadAction(), editor->importAction(), editor->pasteAction(),
                                   editor->dragDropHintAction()}));
        QVERIFY(editor->dragDropHintAction()->signalsBlocked());
        // An empty selection: disabled, nothing to add to.
        QVERIFY(!editor->isEnabled());
        QVERIFY(!editor->importAction()->isEnabled());
        QVERIFY(!editor->downloadAction()->isEnabled());
    }

    void states_data()
    {
        QTest::addColumn<int>("editorType");
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("visible");

        const QString all = QStringLiteral("Download,Add from file,Save as file,Cut,Copy,Paste,Remove,Resize,"
                                           "Convert format,Rearrange,Change storage location,Properties,Show in full size");
        const QString compact = QStringLiteral("Save as file,Copy,Resize,Convert format,Change storage location,"
                                               "Show in full size");
        QTest::newRow("no covers, dock") << 4 << QStringList{"-", "-"} << 0 << "none" << "" << "Add from file" << all;
        QTest::newRow("no covers, compact") << 1 << QStringList{"-", "-"} << 1 << "cover" << "" << "" << compact;
        QTest::newRow("shared cover, dock")
            << 4 << QStringList{"A", "A"} << 1 << "cover" << ""
            << "Add from file,Save as file,Cut,Copy,Remove,Resize,Convert format,Change storage location,"
               "Properties,Show in full size"
            << all;
        QTest::newRow("shared cover, all items")
            << 3 << QStringList{"A", "A"} << 1 << "cover" << ""
            << "Add from file,Save as file,Cut,Copy,Remove,Resize,Convert format,Change storage location,"
               "Show in full size"
            << all.split(QLatin1Char(',')).filter(QRegularExpression("^(?!Properties$)")).join(QLatin1Char(','));
        QTest::newRow("one file lacks it")
            << 4 << QStringList{"A", "-"} << 1 << "different" << ""
            << "Add from file,Remove,Resize,Convert format,Change storage location,Properties" << all;
        QTest::newRow("1, 3 and 2 covers")
            << 4 << QStringList{"A", "ABC", "AB"} << 3 << "cover" << "Album cover 1 of 3"
            << "Add from file,Save as file,Cut,Copy,Remove,Resize,Convert format,Rearrange,"
               "Change storage location,Properties,Show in full size"
            << all;
        QTest::newRow("shared cover, compact")
            << 1 << QStringList{"A", "A"} << 1 << "cover" << "" << compact << compact;
    }

    void states()
    {
        QFETCH(int, editorType);
        QFETCH(QStringList, letters);
        QFETCH(int, count);
        QFETCH(QString, page);
        QFETCH(QString, counter);
        QFETCH(QString, enabled);
        QFETCH(QString, visible);
        const QList<AudioFile *> files = loadLetters(letters);
        QCOMPARE(files.size(), letters.size());
        auto editor = makeEditor(TagEditorType(editorType), files);
        QVERIFY(editor);
        editor->show();
        QVERIFY(editor->isEnabled());
        QCOMPARE(editor->tagItemCount(), count);
        QCOMPARE(editor->indexStateCount(), count);
        QCOMPARE(editor->currentIndex(), count ? 0 : -1);
        QCOMPARE(stackPage(editor.get()), page);
        QCOMPARE(editor->noCoverPanel()->isVisible(), page == QLatin1String("none"));
        QCOMPARE(editor->counterLabel()->isVisible(), !counter.isEmpty());
        if (!counter.isEmpty()) {
            QCOMPARE(editor->counterLabel()->text(), counter);
            QVERIFY(!editor->previousButton()->isEnabled());
            QVERIFY(editor->nextButton()->isEnabled());
        }
        QCOMPARE(enabledActions(editor.get()), enabled);
        QCOMPARE(visibleActions(editor.get()), visible);
        QCOMPARE(editor->detailsWidget() != nullptr, editorType != 4);
        QCOMPARE(editor->infoLabel() != nullptr, editorType == 4);
        if (page == QLatin1String("different")) {
            QCOMPARE(editor->differentLabel()->text(), QStringLiteral("Different"));
            QVERIFY(!editor->differentLabel()->isEnabled());
        }
        // Files lacking a cover at an index count as different there.
        if (count == 3) {
            QVERIFY(editor->indexState(0).uniform(ArtworkProperty::Image));
            QVERIFY(!editor->indexState(1).uniform(ArtworkProperty::Image));
            QVERIFY(!editor->indexState(2).uniform(ArtworkProperty::Image));
        }
    }

    // The info label joins only the parts that are common.
    void infoLabelParts()
    {
        QImage wide(60, 30, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QImage tall(30, 60, QImage::Format_RGB32);
        tall.fill(Qt::red);
        // The same bytes size is not needed: only the format is shared here, and the sizes differ.
        const QList<AudioFile *> files = loadLetters({"-", "-"});
        files.at(0)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(wide, "PNG", -1)));
        files.at(1)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(tall, "PNG", -1)));
        auto editor = makeEditor(TagEditorType::DockPanel, files);
        editor->show();
        ArtworkIndexState &state = editor->indexState(0);
        QVERIFY(state.uniform(ArtworkProperty::Format));
        QVERIFY(!state.uniform(ArtworkProperty::Width));
        // Make the image common, as a resize to one size would, and look again.
        for (auto it = state.images.begin(); it != state.images.end(); ++it)
            it.value() = CodedImage(wide, "PNG", -1);
        editor->updateUniformState(0, ArtworkProperty::Image);
        editor->updateUniformState(0, ArtworkProperty::ByteSize);
        editor->updateGui();
        QCOMPARE(editor->infoLabel()->text(),
                 QStringLiteral("PNG, %1").arg(UiString::fromSize(state.value(ArtworkProperty::ByteSize).toInt(), true).toString(false)));
        QVERIFY(editor->infoLabel()->isVisible());
    }

    // A linked cover whose file is gone: no bytes in any file gives the invalid page.
    void invalidCover()
    {
        const QList<AudioFile *> files = loadFixtures({"artwork/linked-missing.mp3", "artwork/linked-missing.mp3"});
        QCOMPARE(files.size(), 2);
        auto editor = makeEditor(TagEditorType::DockPanel, files);
        editor->show();
        QCOMPARE(stackPage(editor.get()), QStringLiteral("invalid"));
        QCOMPARE(editor->invalidLabel()->text(), QStringLiteral("<invalid>"));
        QVERIFY(!editor->infoLabel()->isVisible());
        QVERIFY(editor->indexState(0).uniform(ArtworkProperty::Link));
        QCOMPARE(editor->indexState(0).value(ArtworkProperty::Link).toString(), QStringLiteral("missing.jpg"));
    }

    void pasteSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("canPaste");
        QTest::addColumn<QString>("inserted");

        QTest::newRow("copied item") << "item" << true << "C";
        QTest::newRow("copied image value") << "value" << true << "C";
        QTest::newRow("2 x 2 block") << "block" << false << "";
        QTest::newRow("image") << "image" << true << "jpeg";
        QTest::newRow("jpg, txt, png, empty, missing") << "urls" << true << "D,E";
        QTest::newRow("text named as an image") << "fake" << true << "";
        QTest::newRow("image and urls") << "mix" << true << "D,jpeg";
        QTest::newRow("text") << "text" << false << "";
    }

    // What each source inserts, in order, in front of the cover shown, in every file.
    void pasteSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, canPaste);
        QFETCH(QString, inserted);
        const QList<AudioFile *> files = loadLetters({"AB", "AB"});
        auto editor = makeEditor(TagEditorType::AllItems, files);
        editor->show();

        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const CodedImage jpegCover(picture, "JPEG", -1);
        QImage clipImage(picture.size(), QImage::Format_RGB32);
        clipImage.fill(Qt::yellow);
        const QString jpg = imageFile(QStringLiteral("d.jpg"), jpegCover);
        const QString png = imageFile(QStringLiteral("e.png"), letterCover('E'));
        const QString txt = _files.filePath(QStringLiteral("notes.txt"));
        const QString fake = _files.filePath(QStringLiteral("notes.png"));
        const QString empty = _files.filePath(QStringLiteral("empty.png"));
        for (const QString &path : {txt, fake}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Not an image at all.\n");
        }
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        const QString missing = _files.filePath(QStringLiteral("missing.png"));
        QVERIFY(!jpg.isEmpty() && !png.isEmpty());

        QObject owner;
        QMimeData *data = nullptr;
        ArtworkTagItem copied(letterCover('C'), ArtworkTagType::BackCover, QStringLiteral("Copied"));
        if (source == QLatin1String("item")) {
            data = new ExtMimeData(new TagItemMimeDataEntry(&copied), &owner);
        } else if (source == QLatin1String("value")) {
            data = new ExtMimeData(
                new VariantMimeDataEntry(QVariant::fromValue(letterCover('C')), ModelDataProvider::Plain), &owner);
        } else if (source == QLatin1String("block")) {
            auto *root = new MimeDataEntry(2, 2);
            for (int i = 0; i < 4; ++i)
                root->setChild(i, new TagItemMimeDataEntry(&copied));
            data = new ExtMimeData(root, &owner);
        } else {
            data = new QMimeData();
            data->setParent(&owner);
            if (source == QLatin1String("image") || source == QLatin1String("mix"))
                data->setImageData(clipImage);
            if (source == QLatin1String("urls"))
                data->setUrls({QUrl::fromLocalFile(jpg), QUrl::fromLocalFile(txt), QUrl::fromLocalFile(png),
                               QUrl::fromLocalFile(empty), QUrl::fromLocalFile(missing)});
            if (source == QLatin1String("mix"))
                data->setUrls({QUrl::fromLocalFile(jpg)});
            if (source == QLatin1String("fake"))
                data->setUrls({QUrl::fromLocalFile(fake)});
            if (source == QLatin1String("text"))
                data->setText(QStringLiteral("some text"));
        }
        QCOMPARE(ArtworkTagEditorWidget::canPasteArtwork(data), canPaste);
        QCOMPARE(editor->artworkFromMimeData(data), !inserted.isEmpty());
        const QStringList expected = inserted.isEmpty() ? QStringList() : inserted.split(QLatin1Char(','));
        QCOMPARE(editor->tagItemCount(), 2 + expected.size());
        QCOMPARE(editor->currentIndex(), 0);
        editor->updateData();
        for (const AudioFile *file : files) {
            QStringList seen;
            for (int i = 0; i < editor->tagItemCount(); ++i) {
                const auto *cover = static_cast<const ArtworkTagItem *>(editor->tagItem(file, i));
                QVERIFY(cover);
                QString name = QStringLiteral("?");
                for (QChar letter : QStringLiteral("ABCE")) {
                    if (cover->image() == letterCover(letter))
                        name = letter;
                }
                if (cover->image() == jpegCover)
                    name = QStringLiteral("D");
                else if (name == QLatin1String("?") && cover->image().format() == QLatin1String("JPEG")
                         && cover->image().size() == picture.size())
                    name = QStringLiteral("jpeg");
                seen.append(name);
            }
            QCOMPARE(seen, expected + QStringList({"A", "B"}));
            // A copied item keeps its type and description; everything else becomes a front cover.
            if (!expected.isEmpty()) {
                const auto *first = static_cast<const ArtworkTagItem *>(editor->tagItem(file, 0));
                const bool item = source == QLatin1String("item");
                QCOMPARE(first->artworkType(), item ? ArtworkTagType::BackCover : ArtworkTagType::FrontCover);
                QCOMPARE(first->description(), item ? QStringLiteral("Copied") : QString());
                QVERIFY(!first->isLinked());
            }
        }
    }

    // Insertions, moves and removals at the current, last and only index; a reload that shrinks.
    void indexOverrides()
    {
        const QList<AudioFile *> files = loadLetters({"ABC", "A"});
        auto editor = makeEditor(TagEditorType::DockPanel, files);
        editor->show();
        QCOMPARE(editor->tagItemCount(), 3);
        editor->moveTagItemIndex(0, 2);
        QCOMPARE(editor->currentIndex(), 2);
        QCOMPARE(editor->indexState(2).uniform(ArtworkProperty::Image), true);
        QCOMPARE(editor->indexState(0).value(ArtworkProperty::Image), QVariant());
        // Removing the last index while it is current: the new last one is shown.
        editor->removeTagItemIndex(2);
        QCOMPARE(editor->tagItemCount(), 2);
        QCOMPARE(editor->currentIndex(), 1);
        QCOMPARE(editor->counterLabel()->text(), QStringLiteral("Album cover 2 of 2"));
        QVERIFY(!editor->nextButton()->isEnabled());
        editor->removeTagItemIndex(1);
        QCOMPARE(editor->currentIndex(), 0);
        QVERIFY(editor->counterLabel()->isHidden());
        // The only index: nothing is left.
        editor->removeTagItemIndex(0);
        QCOMPARE(editor->currentIndex(), -1);
        QCOMPARE(editor->indexStateCount(), 0);
        QCOMPARE(stackPage(editor.get()), QStringLiteral("none"));
        QVERIFY(editor->noCoverPanel()->isVisible());
        // Nothing of that was applied: a reload shows the three covers, and a current index beyond
        // a shrunken count goes back to the first cover.
        editor->setSelection(coverCells(files));
        QCOMPARE(editor->tagItemCount(), 3);
        QCOMPARE(editor->currentIndex(), 0);
        editor->moveTagItemIndex(2, 2);
        QCOMPARE(editor->currentIndex(), 2);
        editor->setSelection(coverCells({files.last()}));
        QCOMPARE(editor->tagItemCount(), 1);
        QCOMPARE(editor->currentIndex(), 0);
    }

    // A dock editor keeps quiet when it loses the focus; the others announce the end of an edit.
    void editingFinishedByType()
    {
        const QList<AudioFile *> files = loadLetters({"A"});
        for (TagEditorType type : {TagEditorType::DockPanel, TagEditorType::AllItems}) {
            auto editor = makeEditor(type, files);
            QSignalSpy finished(editor.get(), &TagEditorWidget::editingFinished);
            QEvent event(TagEditorWidget::eventTypeEditingFinished());
            QCoreApplication::sendEvent(editor.get(), &event);
            QCOMPARE(finished.size(), type == TagEditorType::DockPanel ? 0 : 1);
        }
    }

    void labelGestures()
    {
        ArtworkLabel label;
        label.resize(160, 160);
        label.show();
        QSignalSpy drags(&label, &ArtworkLabel::dragStarted);
        QSignalSpy doubleClicks(&label, &ArtworkLabel::doubleClicked);
        const int distance = QApplication::startDragDistance();
        const QPoint start(50, 50);
        QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, start);
        // A right or middle press neither re-arms nor moves the press point.
        QTest::mousePress(&label, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mousePress(&label, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
        auto move = [&label](const QPoint &to, Qt::MouseButtons buttons) {
            QMouseEvent event(QEvent::MouseMove, to, label.mapToGlobal(to), Qt::NoButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&label, &event);
        };
        // One short of the distance, in two directions.
        move(start + QPoint(distance - 1, 0), Qt::LeftButton);
        move(start + QPoint(0, -(distance - 1)), Qt::LeftButton);
        QCOMPARE(drags.size(), 0);
        // Without the left button nothing starts.
        move(start + QPoint(distance, distance), Qt::NoButton);
        QCOMPARE(drags.size(), 0);
        // Exactly the Manhattan distance.
        move(start + QPoint(distance / 2, distance - distance / 2), Qt::LeftButton);
        QCOMPARE(drags.size(), 1);
        move(start + QPoint(3 * distance, 0), Qt::LeftButton);
        QCOMPARE(drags.size(), 1);
        // The next left press re-arms it.
        QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, start);
        move(start + QPoint(distance, 0), Qt::LeftButton);
        QCOMPARE(drags.size(), 2);
        QTest::mouseDClick(&label, Qt::LeftButton, Qt::NoModifier, start);
        QCOMPARE(doubleClicks.size(), 1);
    }

    void labelMargins_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("margins");

        QTest::newRow("exactly the label's size") << QSize(160, 160) << QSize(160, 160) << "0,0,0,0";
        QTest::newRow("one pixel narrower") << QSize(159, 160) << QSize(159, 160) << "0,0,1,0";
        QTest::newRow("smaller, never enlarged") << QSize(41, 30) << QSize(41, 30) << "59,65,60,65";
        QTest::newRow("wider") << QSize(320, 80) << QSize(160, 40) << "0,60,0,60";
        QTest::newRow("higher") << QSize(100, 200) << QSize(80, 160) << "40,0,40,0";
    }

    void labelMargins()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, shown);
        QFETCH(QString, margins);
        ArtworkLabel label;
        label.resize(160, 160);
        QImage picture(image, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        label.displayArtworkImage(CodedImage(picture, "PNG", -1));
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), shown);
        const QMargins shownMargins = label.contentsMargins();
        QCOMPARE(QStringLiteral("%1,%2,%3,%4")
                     .arg(shownMargins.left())
                     .arg(shownMargins.top())
                     .arg(shownMargins.right())
                     .arg(shownMargins.bottom()),
                 margins);
        // An empty image clears the label and its margins.
        label.displayArtworkImage(CodedImage());
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(label.contentsMargins(), QMargins(0, 0, 0, 0));
    }

    // Bytes that do not decode show nothing, centred like a 0 x 0 picture.
    void labelUndecodable()
    {
        ArtworkLabel label;
        label.resize(160, 120);
        label.displayArtworkImage(CodedImage(QByteArray("\x89PNG\r\n\x1a\n broken")));
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(label.contentsMargins(), QMargins(80, 60, 80, 60));
    }

    // The panel over three files with three picture types and one description.
    void detailsPanel()
    {
        const QList<AudioFile *> files = loadLetters({"A", "A", "A"});
        const ArtworkTagType types[] = {ArtworkTagType::BackCover, ArtworkTagType::Media, ArtworkTagType::Artist};
        for (int i = 0; i < 3; ++i) {
            covers(files.at(i)).first()->setArtworkType(types[i]);
            covers(files.at(i)).first()->setDescription(QStringLiteral("Shared"));
        }
        auto editor = makeEditor(TagEditorType::AllItems, files);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        ArtworkDetailsWidget *panel = editor->detailsWidget();
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->typeComboBox()->isEnabled());
        QCOMPARE(panel->typeComboBox()->currentIndex(), -1);
        QVERIFY(panel->typeEditButton()->isVisible());
        QVERIFY(!panel->typeUndoButton()->isVisible());
        QVERIFY(panel->descriptionEdit()->isEnabled());
        QCOMPARE(panel->descriptionEdit()->text(), QStringLiteral("Shared"));
        QVERIFY(!panel->descriptionEditButton()->isVisible() && !panel->descriptionUndoButton()->isVisible());
        const QList<QLabel *> values = panel->valueLabels();
        QCOMPARE(values.at(0)->text(), QStringLiteral("40 pixels"));
        QCOMPARE(values.at(3)->text(), QStringLiteral("Embedded within audio file"));
        QCOMPARE(values.at(4)->text(), QStringLiteral("PNG"));
        QCOMPARE(values.at(5)->text(), QStringLiteral("Default quality"));
        TestSupport::saveScreenshot(editor.get(), QStringLiteral("artwork-inline-panel-different-type"));

        // Edit: one type for all, front cover to start with, and the focus in the box.
        QTest::mouseClick(panel->typeEditButton(), Qt::LeftButton);
        QVERIFY(panel->typeComboBox()->isEnabled());
        QCOMPARE(panel->typeComboBox()->currentData().toInt(), int(ArtworkTagType::FrontCover));
        QVERIFY(panel->typeUndoButton()->isVisible());
        QVERIFY(!panel->typeEditButton()->isVisible());
        QCOMPARE(QApplication::focusWidget(), panel->typeComboBox());
        // Undo: back to each file's own type.
        QTest::mouseClick(panel->typeUndoButton(), Qt::LeftButton);
        QVERIFY(!panel->typeComboBox()->isEnabled());
        QCOMPARE(panel->typeComboBox()->currentIndex(), -1);
        QVERIFY(!editor->indexState(0).uniform(ArtworkProperty::Type));

        // updateData writes only what is common: the description, not the types.
        panel->descriptionEdit()->setText(QStringLiteral("New"));
        editor->updateData();
        for (int i = 0; i < 3; ++i) {
            const auto *cover = static_cast<const ArtworkTagItem *>(editor->tagItem(files.at(i), 0));
            QCOMPARE(cover->artworkType(), types[i]);
            QCOMPARE(cover->description(), QStringLiteral("New"));
        }
        // A linked cover shows its link; quality 75 shows as a percentage.
        ArtworkIndexState &state = editor->indexState(0);
        state.setValue(ArtworkProperty::Link, QStringLiteral("covers/front.jpg"));
        state.setValue(ArtworkProperty::Quality, 75);
        panel->updateGui();
        QCOMPARE(values.at(3)->text(), QDir::toNativeSeparators(QStringLiteral("covers/front.jpg")));
        QCOMPARE(values.at(5)->text(), QStringLiteral("75 %"));
    }

    // Two MP3s sharing a cover in the dock: the cover with its format and sizes; then one file
    // without it: "Different".
    void dockSharedAndDifferent()
    {
        const QList<AudioFile *> files =
            loadFixtures({"artwork/one-cover.mp3", "artwork/one-cover.mp3", "mpeg/cbr128.mp3"});
        QCOMPARE(files.size(), 3);
        select(files.mid(0, 2));
        ArtworkTagEditorWidget *editor = dockEditor();
        QCOMPARE(editor->tagItemCount(), 1);
        QCOMPARE(stackPage(editor), QStringLiteral("cover"));
        const QByteArray bytes = covers(files.first()).first()->image().data();
        QCOMPARE(editor->infoLabel()->text(),
                 QStringLiteral("JPEG, 600 x 400 pixels, %1").arg(UiString::fromSize(bytes.size(), true).toString(false)));
        QVERIFY(editor->infoLabel()->isVisible());
        QVERIFY(!editor->artworkLabel()->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(editor->artworkLabel()->pixmap(Qt::ReturnByValue).width(), 160);
        QVERIFY(qAbs(editor->artworkLabel()->pixmap(Qt::ReturnByValue).height() - 107) <= 1);
        TestSupport::saveScreenshot(_window->artworkDockWidget(), QStringLiteral("artwork-dock-cover"));

        select({files.at(0), files.at(2)});
        QCOMPARE(stackPage(editor), QStringLiteral("different"));
        for (QAction *action : {editor->exportAction(), editor->copyAction(), editor->cutAction(), editor->fullSizeAction()})
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        for (QAction *action : {editor->removeAction(), editor->resizeAction(), editor->convertAction(),
                                editor->relocateAction()})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        TestSupport::saveScreenshot(_window->artworkDockWidget(), QStringLiteral("artwork-dock-different"));

        select({files.at(2)});
        QVERIFY(editor->noCoverPanel()->isVisible());
        TestSupport::saveScreenshot(_window->artworkDockWidget(), QStringLiteral("artwork-dock-no-cover"));
    }

    // Three image files and a text file dropped on the dock over two files of four covers.
    void dropOnDock()
    {
        if (!Oracle::hasTaglib())
            QSKIP("TagLib's reader was not built (libtag1-dev missing)");
        const QList<AudioFile *> files =
            loadFixtures({"artwork/three-covers.mp3", "artwork/three-covers.mp3"}, [](AudioFile *file, int) {
                file->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(letterCover('Z'), ArtworkTagType::Other,
                                                                               QStringLiteral("Fourth")));
            });
        QCOMPARE(files.size(), 2);
        QStringList md5s;
        QList<QStringList> before;
        for (const AudioFile *file : files) {
            md5s.append(Oracle::audioMd5(file->stream()->name()));
            before.append(taglibPictures(file->stream()->name()));
            QCOMPARE(before.last().size(), 3);
        }
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        QCOMPARE(editor->tagItemCount(), 4);

        QStringList names;
        QList<QUrl> urls;
        for (const char *name : {"cover-600x400.jpg", "cover-1200x600.png", "cover-64x48.gif"}) {
            names.append(TestSupport::Fixtures::path(QStringLiteral("artwork/") + QLatin1String(name)));
            urls.append(QUrl::fromLocalFile(names.last()));
        }
        const QString txt = _files.filePath(QStringLiteral("readme.txt"));
        {
            QFile file(txt);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("text\n");
        }
        urls.insert(1, QUrl::fromLocalFile(txt));
        QMimeData data;
        data.setUrls(urls);
        const int steps = queue()->undoStack().size();
        bool entered = false;
        sendDrop(editor, &data, &entered);
        QVERIFY(entered);
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("drag and drop album cover to 2 files"));
        QCOMPARE(editor->tagItemCount(), 7);
        QCOMPARE(editor->currentIndex(), 0);

        QStringList dropped;
        for (const QString &name : names) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            dropped.append(QStringLiteral("3:") + md5(file.readAll()));
        }
        QVERIFY(AudioFileHandler::saveAudioFiles({files.at(0), files.at(1)}, false));
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files.at(i)->stream()->name();
            const QStringList pictures = taglibPictures(path);
            QCOMPARE(pictures.size(), 7);
            QCOMPARE(pictures.mid(0, 3), dropped);
            // Then the covers the file had, in their order.
            QCOMPARE(pictures.mid(3, 3), before.at(i));
            QCOMPARE(pictures.at(6), QStringLiteral("0:") + md5(letterCover('Z').data()));
            QCOMPARE(Oracle::audioMd5(path), md5s.at(i));
            // mutagen reads the fourth cover, made in memory before the drop, with its type and MIME type.
            const QJsonObject frames = Oracle::mutagen(path).value("id3").toObject().value("frames").toObject();
            const QJsonObject fourth = frames.value(QStringLiteral("APIC:Fourth")).toObject();
            QCOMPARE(fourth.value("type").toInt(), 0);
            QCOMPARE(fourth.value("mime").toString(), QStringLiteral("image/png"));
            QCOMPARE(fourth.value("md5").toString(), md5(letterCover('Z').data()));
        }
        queue()->undo();
        QCoreApplication::processEvents();
        QCOMPARE(editor->tagItemCount(), 4);
        QCOMPARE(covers(files.first()).size(), 4);
    }

    // A linked cover whose file is missing keeps its link through an unrelated drop and a save.
    void linkSurvivesDrop()
    {
        const QList<AudioFile *> files = loadFixtures({"artwork/linked-missing.mp3"});
        QCOMPARE(files.size(), 1);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        QCOMPARE(editor->tagItemCount(), 1);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(TestSupport::Fixtures::path(QStringLiteral("artwork/cover-300x300.jpg")))});
        bool entered = false;
        sendDrop(editor, &data, &entered);
        QVERIFY(entered);
        QCOMPARE(covers(files.first()).size(), 2);
        QVERIFY(covers(files.first()).at(1)->isLinked());
        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        const QJsonObject frames =
            Oracle::mutagen(files.first()->stream()->name()).value("id3").toObject().value("frames").toObject();
        QStringList mimes;
        for (auto it = frames.begin(); it != frames.end(); ++it) {
            if (it.key().startsWith(QLatin1String("APIC")))
                mimes.append(it.value().toObject().value("mime").toString());
        }
        mimes.sort();
        QCOMPARE(mimes, (QStringList{"-->", "image/jpeg"}));
    }

    // The "all items" editor over three files with three picture types: one type for all.
    void allItemsEditorType()
    {
        const QList<AudioFile *> files = loadFixtures(
            {"artwork/one-cover.mp3", "artwork/one-cover.mp3", "artwork/one-cover.mp3"}, [](AudioFile *file, int i) {
                const ArtworkTagType types[] = {ArtworkTagType::BackCover, ArtworkTagType::Media, ArtworkTagType::Band};
                covers(file).first()->setArtworkType(types[i]);
            });
        QCOMPARE(files.size(), 3);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *other = new QLineEdit(&host);
        layout->addWidget(other);
        auto *editor = qobject_cast<ArtworkTagEditorWidget *>(
            TagEditorWidget::create(TagItemType::Artwork, TagEditorType::AllItems, &host));
        layout->addWidget(editor);
        editor->setSelection(coverCells(files));
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QSignalSpy finished(editor, &TagEditorWidget::editingFinished);
        ArtworkDetailsWidget *panel = editor->detailsWidget();
        QTest::mouseClick(panel->typeEditButton(), Qt::LeftButton);
        QCOMPARE(panel->typeComboBox()->currentText(), QStringLiteral("Front cover"));
        other->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QVERIFY(TestSupport::applyEdit(editor, queue()));
        QVERIFY(AudioFileHandler::saveAudioFiles({files.at(0), files.at(1), files.at(2)}, false));
        for (const AudioFile *file : files) {
            const QJsonObject frames =
                Oracle::mutagen(file->stream()->name()).value("id3").toObject().value("frames").toObject();
            const QJsonObject picture = frames.value(QStringLiteral("APIC:Front")).toObject();
            QCOMPARE(picture.value("type").toInt(), 3);
            QCOMPARE(picture.value("desc").toString(), QStringLiteral("Front"));
        }
    }

    // The rest of the drop and paste behaviour is covered on the dock below.
};

QUAVERO_TEST_MAIN(TestArtworkEditor)
#include "tst_artworkeditor.moc"
