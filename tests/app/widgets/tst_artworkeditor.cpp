// The album cover editor: its per-position states and action table over covers shared or not,
// paste and drop sources, the index overrides, the cover label's gestures and margins, the
// properties panel, and the album cover dock of the real main window with real files, drops
// and saves checked by independent readers.
#include "support/Fixtures.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/PermissionsObeyed.h"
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
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/TagItemMimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "app/widgets/ArtworkConverterDialog.h"
#include "app/widgets/ArtworkDetailsWidget.h"
#include "app/widgets/ArtworkLabel.h"
#include "app/widgets/ArtworkResizeDialog.h"
#include "app/widgets/ArtworkStorageDialog.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "app/main/QuaveroApp.h"
#include "app/model/ImageHandler.h"
#include "app/settings/SettingsDialog.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/wizards/DbTaggerWizard.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ActionTree.h"
#include "guiutil/CodedImage.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/SliderSelector.h"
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
#include <QFileDialog>
#include <QInputDialog>
#include <QGroupBox>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QCheckBox>
#include <QDrag>
#include <QPushButton>
#include <QStandardPaths>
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

#include <optional>

namespace ArtworkEditorTests {

using TestSupport::ModalAnswerer;
using TestSupport::Oracle;

namespace {

// A distinct small cover per letter: "A" red, "B" green, ... of 40 + 4 * n by 30 pixels, as PNG.
CodedImage letterCover(QChar letter)
{
    // The width alone keeps the letters apart: 'A' gives 40 pixels, 'C' 48 and 'Z' 140, while hues
    // can come close, as with 94 for 'C' and 95 for 'Z'. The letter has to be 'A' or later: for
    // '-' n would be -20 and the width -40, which is no image, so loadLetters filters that
    // character out first.
    const int n = letter.unicode() - 'A';
    QImage image(40 + 4 * n, 30, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 47) % 360, 200, 200));
    // The same letter must give an equal image on each call, since the tests identify a cover by
    // comparing it with a freshly made letterCover. The quality of -1 is Qt's default, which the
    // details panel shows as "Default quality".
    return CodedImage(image, QStringLiteral("PNG"), -1);
}

// The album cover items of a file's combined tag.
QList<ArtworkTagItem *> covers(const AudioFile *file)
{
    // The returned pointers belong to the file's tag, so callers ask again after an edit instead
    // of keeping the list. A file without a combined tag gives an empty list, just like one
    // without covers; calling first() on the result therefore needs a file known to have a cover.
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
    // Joining the texts into one string lets a test compare the set of commands and their order in
    // one step, and a failure prints both lists in full. QAction::isVisible is the action's own
    // flag, so the result does not depend on whether the tool bar is on screen.
    QStringList texts;
    for (QAction *action : editor->toolBar()->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            texts.append(action->text());
    }
    return texts.join(QLatin1Char(','));
}

// Like enabledActions, but greyed-out actions count too. Comparing both strings in states() tells
// a command that is hidden for an editor type from one that is only disabled by the present
// covers.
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
    // isHidden asks whether the stack itself was hidden, not whether a parent is on screen, so the
    // answer holds for an editor whose window was not shown. The no-cover panel takes the stack's
    // place in that case, hence "none".
    if (editor->coverStack()->isHidden())
        return QStringLiteral("none");
    QWidget *page = editor->coverStack()->currentWidget();
    if (page == editor->artworkLabel())
        return QStringLiteral("cover");
    if (page == editor->differentLabel())
        return QStringLiteral("different");
    // Whatever is neither the cover nor the "different" label counts as the invalid page; a new
    // page in the stack would be reported as "invalid" until it gets a branch of its own here.
    return QStringLiteral("invalid");
}

// The pictures TagLib reads from an MP3's ID3v2 tag, in tag order: "type:md5".
QStringList taglibPictures(const QString &path)
{
    // A JSON array keeps the order of the frames, which the drop test relies on when it checks
    // positions. If the reader returns nothing, the chain of value() and toArray() yields an empty
    // list, so a failure shows up as a wrong count and not as a crash.
    QStringList pictures;
    const QJsonArray frames = Oracle::taglibId3(path).value("frames").toArray();
    for (const QJsonValue &frame : frames) {
        const QJsonObject object = frame.toObject();
        if (object.value("id").toString() == QLatin1String("APIC"))
            pictures.append(QStringLiteral("%1:%2").arg(object.value("type").toInt()).arg(object.value("md5").toString()));
    }
    return pictures;
}

// The MIME types of the pictures mutagen reads from an MP3's ID3v2 tag, sorted ("-->" for a link).
QStringList pictureMimeTypes(const QString &path)
{
    QStringList mimes;
    // mutagen's frames arrive as a JSON object whose keys combine frame id and description, such
    // as "APIC:Front", so several pictures are found by the prefix. An object has no tag order to
    // preserve; sorting gives the result a fixed order, with "-->" ahead of "image/jpeg" because
    // '-' sorts before 'i'.
    const QJsonObject frames = Oracle::mutagen(path).value("id3").toObject().value("frames").toObject();
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        if (it.key().startsWith(QLatin1String("APIC")))
            mimes.append(it.value().toObject().value("mime").toString());
    }
    mimes.sort();
    return mimes;
}

// Lower-case hex, the form in which the readers' md5 fields are compared with it. A front cover
// whose bytes hash to h is then expected as "3:h" in taglibPictures.
QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Plays a drop without a real drag: the two events go straight to the widget and are handled
// before this returns, including a message box opened by the drop. An answer to such a box must be
// registered before the call. The data stays the caller's and has to live until then.
void sendDrop(QWidget *target, QMimeData *data, bool *entered)
{
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    *entered = enter.isAccepted();
    // A widget that refuses the enter event gets no drop from Qt either, so none is sent here. The
    // caller must check *entered, otherwise a refused drop looks like one that inserted nothing.
    if (!*entered)
        return;
    QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The attached pictures ffprobe finds, in stream order: "codec widthxheight".
QStringList probedPictures(const QString &path)
{
    // ffprobe lists an attached picture as a video stream and calls JPEG "mjpeg", so a 600 x 400
    // JPEG cover reads "mjpeg 600x400". An image file on its own is reported the same way, which
    // convertLinked uses to check a linked cover's file.
    QStringList pictures;
    const QJsonArray streams = Oracle::ffprobe(path).value("streams").toArray();
    for (const QJsonValue &stream : streams) {
        const QJsonObject object = stream.toObject();
        if (object.value("codec_type").toString() == QLatin1String("video"))
            pictures.append(QStringLiteral("%1 %2x%3")
                                .arg(object.value("codec_name").toString())
                                .arg(object.value("width").toInt())
                                .arg(object.value("height").toInt()));
    }
    return pictures;
}

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened and an empty one both give no bytes. A comparison with
    // non-empty expected bytes catches either; a test that uses the result as input has to check
    // for emptiness first, as importRefusedFile does.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Picks the path in an open or save dialog and accepts it.
std::function<int(QDialog *)> choosePath(const QString &path, QString *filter = nullptr)
{
    // The path is captured by value because the lambda runs later, when the command opens its
    // dialog. The filter is captured as a pointer and written at that moment, so the caller's
    // string must outlive the dialog and is meaningful only after it has been shown.
    return [path, filter](QDialog *dialog) {
        // The cast is unchecked: this answer may be registered for a QFileDialog only.
        auto *files = static_cast<QFileDialog *>(dialog);
        if (filter)
            *filter = files->nameFilters().join(QLatin1Char(';'));
        files->selectFile(path);
        return int(QDialog::Accepted);
    };
}

} // namespace

// The tests work in two ways. Some select cells in the real window and use the dock's editor, so
// that commands run through the operation queue and can be checked as undo steps; others build a
// free-standing editor with makeEditor and look at its state alone. All share one window, so init
// and cleanup bring clipboard, model and queue back to empty around each test and each data row.
class TestArtworkEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // Holds the audio copies and image files of the whole run, not of one test. Names made from
    // _loaded keep the copies of different tests apart.
    QTemporaryDir _files;
    // Set in initTestCase from the application's single instance. The helpers below go through it,
    // so none of them can be used earlier.
    AppMainWindow *_window = nullptr;
    // Running number handed to each loader. loadInOneFolder takes the present value for its
    // folder, such as "shared-3", and raises it, so a folder with files from an earlier test is
    // not used again.
    int _loaded = 0;

    IAudioFileModel *model() const { return _window->audioFileModel(); }
    OperationQueue *queue() const { return _window->operationQueue(); }
    ArtworkTagEditorWidget *dockEditor() const
    {
        // The editor belongs to the dock and stays the same object while the selection changes, so
        // tests keep the pointer over several calls of select(). The cast gives null if the dock
        // held another kind of editor; factory() checks that once and the other tests rely on it.
        return qobject_cast<ArtworkTagEditorWidget *>(_window->artworkDockWidget()->tagEditorWidget());
    }

    // Copies of the fixture in the window, each given the covers of its letters (none: "-").
    QList<AudioFile *> loadLetters(const QStringList &letters)
    {
        // One string describes one file and one character one cover, in order: {"ABC", "A"} gives
        // a file with three covers and one with a single cover, equal at index 0. The covers go
        // straight into the tag in memory, so they make no undo step of their own and the file on
        // disk stays without them until a save.
        QStringList fixtures;
        for (int i = 0; i < letters.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/cbr128.mp3"));
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&](AudioFile *file, int i) {
            for (QChar letter : letters.at(i)) {
                // '-' marks a file without covers and has to be skipped, because letterCover can
                // make no picture from it.
                if (letter != QLatin1Char('-'))
                    file->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(letterCover(letter)));
            }
        });
    }

    // Fixtures keep the covers they have on disk; prepare may change each tag before the test
    // starts. The tests that save audio files load them here and not with loadLetters, because
    // this loader also switches off the tagging date option.
    QList<AudioFile *> loadFixtures(const QStringList &fixtures,
                                    const std::function<void(AudioFile *, int)> &prepare = {})
    {
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures, [&](AudioFile *file, int i) {
            AudioTaggingOptions options = file->taggingOptions();
            // The options are edited in a local copy, so the change takes effect only when
            // setTaggingOptions hands it back.
            options.updateTaggingDate = false;
            file->setTaggingOptions(options);
            // prepare may be left out, and calling an empty std::function would throw.
            if (prepare)
                prepare(file, i);
        });
    }

    AudioFileSelection coverCells(const QList<AudioFile *> &files) const
    {
        // Builds the selection from the files directly and leaves the table alone. A free-standing
        // editor can thus get a part of the loaded files, or others than those the dock shows.
        AudioFileSelection selection(model());
        for (const AudioFile *file : files)
            selection.unite(file, ModelDataType(TagItemType::Artwork));
        return selection;
    }

    // Selects the files' album cover cells in the table; the window hands them to the dock.
    void select(const QList<AudioFile *> &files)
    {
        // The old selection goes first; otherwise its cells would join the new ones and the dock
        // would edit the files of both.
        QItemSelectionModel *selection = _window->tableView()->selectionModel();
        selection->clearSelection();
        QAbstractItemModel *items = model()->itemModel();
        // Row and column are looked up in the model, since neither the position of the cover
        // column nor the order of the files is fixed here. A file that is not in the model gives
        // row -1 and an invalid index, which selects nothing.
        const int column = model()->columns().indexOf(ModelDataType(TagItemType::Artwork));
        for (const AudioFile *file : files) {
            const QModelIndex index = items->index(model()->rows().indexOf(const_cast<AudioFile *>(file)), column);
            selection->select(index, QItemSelectionModel::Select);
        }
        // The new selection reaches the dock through the event loop, so it has to run before a
        // test reads the editor. The second round serves events that handlers of the first may
        // have posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Copies of the cover-less fixture side by side in one new folder, inserted into the window.
    QList<AudioFile *> loadInOneFolder(const QStringList &letters)
    {
        // Files in one folder are needed for the storage dialog's conflicts: a relative name such
        // as "cover.png" then means the same image file for each of them.
        const QString folder = _files.filePath(QStringLiteral("shared-%1").arg(_loaded++));
        QDir().mkpath(folder);
        QList<AudioFile *> files;
        for (int i = 0; i < letters.size(); ++i) {
            const QString path = folder + QStringLiteral("/%1.mp3").arg(i);
            // QFile::copy does not overwrite. The empty list returned on failure makes the size
            // check in storageDialog fail, so the test stops before it uses missing files.
            if (!QFile::copy(TestSupport::Fixtures::path(QStringLiteral("mpeg/cbr128.mp3")), path))
                return {};
            // QFile::copy takes over the permissions of its source, so a write-protected fixture
            // would give a copy that cannot be saved.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            auto *file = new AudioFile(new FileStream(path));
            file->readTag_E(AudioTagType::All, true);
            // The fixture may come without a tag, and the covers need one to be appended to.
            if (!file->tag(AudioTagType::All))
                file->setTag(new AudioTag, AudioTagType::All);
            // Unlike in loadLetters each character becomes a cover here; '-' must not be used.
            for (QChar letter : letters.at(i))
                file->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(letterCover(letter)));
            files.append(file);
        }
        auto *operation = new ModelInsertOperation(AudioFileSelection(model()));
        // From here on the model holds the files, and cleanup() finds and removes them there. They
        // are complete, with tag and covers, before the operation is applied, so the window does
        // not see them half made.
        operation->setAudioFiles(files);
        queue()->apply(operation);
        return files;
    }

    // Creates an editor without a parent that the caller owns. Its selection is set once and does
    // not follow the table, and its edits stay in the editor unless a test applies them. It is not
    // shown: a test that asks for isVisible has to call show() first, as children of an unshown
    // window count as invisible.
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
        // The encoded bytes are written as they are, whatever suffix the name has. An empty string
        // tells of a file that could not be opened or was written short, so callers test for that
        // before they use the path.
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
        // The environment is pointed at the temporary home before the window is asked for the
        // first time, so that what the window reads and writes while it starts goes there and not
        // to the user's own settings.
        TestSupport::prepareMainWindowEnvironment(_home.path());
        _window = AppMainWindow::instance();
        _window->resize(1400, 1000);
        _window->show();
        _window->activateWindow();
        // Focus and keyboard events reach only an active window, so the run stops here if the
        // platform does not activate it.
        QVERIFY(QTest::qWaitForWindowActive(_window));
    }

    void init()
    {
        // The clipboard outlives a test. A cover copied by one test would enable "Paste" in the
        // next, and the expected action lists in states_data count on it being disabled.
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        // The order matters: an edit still open refers to the loaded files, so it is finished
        // while they exist. Then the files leave the model, and the queue is emptied last, which
        // also drops the step of the removal itself and steps that refer to removed files.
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
        // Covers have no editor inside a table cell. This test loads nothing, so it sees the
        // dock's editor as it is with an empty selection.
        QVERIFY(!TagEditorWidget::isEditorTypeSupported(TagItemType::Artwork, TagEditorType::TableCell));
        QVERIFY(TagEditorWidget::isEditorTypeSupported(TagItemType::Artwork, TagEditorType::DockPanel));
        ArtworkTagEditorWidget *editor = dockEditor();
        QVERIFY(editor);
        QCOMPARE(editor->actionTree()->title, QStringLiteral("Album cover"));
        QStringList groups;
        for (const ActionTree *group : editor->actionTree()->subTrees)
            groups.append(QStringLiteral("%1:%2").arg(group->title).arg(group->actions.size()));
        // Each entry is a group's title and its number of actions: 3 + 4 + 4 + 2 makes the 13
        // commands that the tool bar must show.
        QCOMPARE(groups.join(QLatin1Char(',')), QStringLiteral("Add / save:3,Edit:4,Image processing:4,Properties:2"));
        // 13 commands and the 3 separators between the four groups. A command added to the action
        // tree changes both this number and the group list above.
        QCOMPARE(editor->toolBar()->actions().size(), 13 + 3);
        // The context menu holds the very same action objects, so enabling or hiding one in the
        // tool bar takes effect in the menu without further work.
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
        // The number is cast to TagEditorType in states(): 4 is the dock, 3 the editor for all
        // items and 1 the compact one.
        QTest::addColumn<int>("editorType");
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("page");
        // Empty when the counter must be hidden, which is the case when there are fewer than two
        // covers to step through.
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("visible");

        // The full tool bar in its order. "Paste" stands in this list of visible commands but in
        // none of the enabled ones, because init() empties the clipboard before each row.
        const QString all = QStringLiteral("Download,Add from file,Save as file,Cut,Copy,Paste,Remove,Resize,"
                                           "Convert format,Rearrange,Change storage location,Properties,Show in full size");
        const QString compact = QStringLiteral("Save as file,Copy,Resize,Convert format,Change storage location,"
                                               "Show in full size");
        // The same two files without covers give no index in the dock but one in the compact
        // editor, which shows an empty cover page instead of the no-cover panel and has all its
        // commands disabled.
        QTest::newRow("no covers, dock") << 4 << QStringList{"-", "-"} << 0 << "none" << "" << "Download,Add from file" << all;
        QTest::newRow("no covers, compact") << 1 << QStringList{"-", "-"} << 1 << "cover" << "" << "" << compact;
        // One cover common to both files enables all but "Paste" and "Rearrange"; with a single
        // cover there is no other position to move it to.
        QTest::newRow("shared cover, dock")
            << 4 << QStringList{"A", "A"} << 1 << "cover" << ""
            << "Download,Add from file,Save as file,Cut,Copy,Remove,Resize,Convert format,Change storage location,"
               "Properties,Show in full size"
            << all;
        // This editor has the details panel built in, so "Properties" is hidden. The lookahead in
        // the filter drops the entry that is exactly "Properties" and keeps the others with their
        // order.
        QTest::newRow("shared cover, all items")
            << 3 << QStringList{"A", "A"} << 1 << "cover" << ""
            << "Download,Add from file,Save as file,Cut,Copy,Remove,Resize,Convert format,Change storage location,"
               "Show in full size"
            << all.split(QLatin1Char(',')).filter(QRegularExpression("^(?!Properties$)")).join(QLatin1Char(','));
        // Commands that need one picture to show or copy, such as "Save as file", "Cut" and "Show
        // in full size", are off when the files differ. "Remove" and the conversions stay on, as
        // they can treat each file's own cover.
        QTest::newRow("one file lacks it")
            << 4 << QStringList{"A", "-"} << 1 << "different" << ""
            << "Download,Add from file,Remove,Resize,Convert format,Change storage location,Properties" << all;
        // The number of positions is the largest count of covers in a file: of 1, 3 and 2 it is 3.
        // Cover "A" is common at the first position, so that page shows it although the later
        // positions differ.
        QTest::newRow("1, 3 and 2 covers")
            << 4 << QStringList{"A", "ABC", "AB"} << 3 << "cover" << "Album cover 1 of 3"
            << "Download,Add from file,Save as file,Cut,Copy,Remove,Resize,Convert format,Rearrange,"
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
        // Without this the visibility checks below would all see false.
        editor->show();
        QVERIFY(editor->isEnabled());
        QCOMPARE(editor->tagItemCount(), count);
        QCOMPARE(editor->indexStateCount(), count);
        // An editor with at least one position starts at the first; -1 stands for no position at
        // all.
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
        // The two ways of showing properties exclude each other: the dock has a one-line summary
        // and opens the details in a dialog, the other types have the details panel inside and no
        // summary.
        QCOMPARE(editor->detailsWidget() != nullptr, editorType != 4);
        QCOMPARE(editor->infoLabel() != nullptr, editorType == 4);
        if (page == QLatin1String("different")) {
            QCOMPARE(editor->differentLabel()->text(), QStringLiteral("Different"));
            QVERIFY(!editor->differentLabel()->isEnabled());
        }
        // Files lacking a cover at an index count as different there.
        if (count == 3) {
            // For the files "A", "ABC" and "AB": "A" is in all three at position 0; at position 1
            // the first file has nothing beside two "B"; at position 2 only the second file has a
            // cover.
            QVERIFY(editor->indexState(0).uniform(ArtworkProperty::Image));
            QVERIFY(!editor->indexState(1).uniform(ArtworkProperty::Image));
            QVERIFY(!editor->indexState(2).uniform(ArtworkProperty::Image));
        }
    }

    // The info label joins only the parts that are common.
    void infoLabelParts()
    {
        // Two pictures of the same format with width and height swapped, so format is common and
        // both sides differ.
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
        // Only image and byte size are worked out again. Width and height keep their earlier "not
        // uniform", so the label must leave out the pixel size and show just format and byte size,
        // although the images are now equal.
        editor->updateUniformState(0, ArtworkProperty::Image);
        editor->updateUniformState(0, ArtworkProperty::ByteSize);
        editor->updateGui();
        // The byte size comes from the state, since the length of an encoded PNG depends on the
        // encoder in use.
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
        // The link is text in the tag and is known without the file, so it can be common to both
        // files although there is no image to compare.
        QVERIFY(editor->indexState(0).uniform(ArtworkProperty::Link));
        QCOMPARE(editor->indexState(0).value(ArtworkProperty::Link).toString(), QStringLiteral("missing.jpg"));
    }

    void pasteSources_data()
    {
        QTest::addColumn<QString>("source");
        // What the quick check canPasteArtwork says. It can differ from the result of the
        // insertion, so the last column is compared with artworkFromMimeData on its own.
        QTest::addColumn<bool>("canPaste");
        // The covers expected in front of the present ones, in order: a letter for a known
        // picture, "jpeg" for image data that the editor encoded itself. Empty means that nothing
        // is inserted.
        QTest::addColumn<QString>("inserted");

        QTest::newRow("copied item") << "item" << true << "C";
        QTest::newRow("copied image value") << "value" << true << "C";
        // A block of several cells is no single cover, even if each cell holds the same one.
        QTest::newRow("2 x 2 block") << "block" << false << "";
        QTest::newRow("image") << "image" << true << "jpeg";
        // Two of the five files are usable. They are inserted in the order of the list, and the
        // unusable ones between and after them do not stop the rest.
        QTest::newRow("jpg, txt, png, empty, missing") << "urls" << true << "D,E";
        // The quick check accepts a file named like an image without a look at its contents;
        // reading it finds no image, so nothing is inserted.
        QTest::newRow("text named as an image") << "fake" << true << "";
        // Files come before image data when a source offers both.
        QTest::newRow("image and urls") << "mix" << true << "D,jpeg";
        QTest::newRow("text") << "text" << false << "";
    }

    // What each source inserts, in order, in front of the cover shown, in every file.
    void pasteSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, canPaste);
        QFETCH(QString, inserted);
        // Two equal files with two covers each, so a correct insertion has to reach both and push
        // "A" and "B" back in both.
        const QList<AudioFile *> files = loadLetters({"AB", "AB"});
        auto editor = makeEditor(TagEditorType::AllItems, files);
        editor->show();

        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // The file picture is blue and the image data yellow, both of the same size. That keeps
        // "D" and "jpeg" apart below: "D" must equal this cover, while for the other only format
        // and size are compared.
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
        // Opening for writing creates the file with no bytes; the temporary QFile closes it again
        // at once.
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        const QString missing = _files.filePath(QStringLiteral("missing.png"));
        QVERIFY(!jpg.isEmpty() && !png.isEmpty());

        // Parent of whichever data object is made below, so that it is deleted even when a failing
        // check returns from the test early.
        QObject owner;
        QMimeData *data = nullptr;
        // Type and description differ from those of a new front cover, so the checks at the end
        // can tell a whole copied item from one that brought only its image.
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
        // With two covers before, the file list makes it four; a source without a usable image
        // leaves the two.
        QCOMPARE(editor->tagItemCount(), 2 + expected.size());
        // Insertion happens at the position shown, which stays current, so the first of the new
        // covers is now in view.
        QCOMPARE(editor->currentIndex(), 0);
        // Writes the editor's state into its tag items; tagItem() is read after this so that it
        // shows the inserted covers.
        editor->updateData();
        for (const AudioFile *file : files) {
            QStringList seen;
            for (int i = 0; i < editor->tagItemCount(); ++i) {
                const auto *cover = static_cast<const ArtworkTagItem *>(editor->tagItem(file, i));
                QVERIFY(cover);
                // A cover that matches nothing keeps "?" and makes the comparison fail with a
                // readable list. "D" is missing from the letters tried because it is the JPEG made
                // above and not a letterCover.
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
            // For the file list this is D, E, A, B: the new covers in their order, then the old
            // ones.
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
        // The second file has only "A", so positions 1 and 2 start out different and just position
        // 0 is common.
        const QList<AudioFile *> files = loadLetters({"ABC", "A"});
        auto editor = makeEditor(TagEditorType::DockPanel, files);
        editor->show();
        QCOMPARE(editor->tagItemCount(), 3);
        // A position moves as a whole for all files: the order becomes B, C, A in the first file,
        // and the common "A" is now at position 2. The current index follows the moved cover.
        // Position 0 has no common image any more, hence the invalid QVariant.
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
        // One cover is left after this, and a counter "1 of 1" would say nothing, so it is hidden.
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
        // A move onto the same position changes no order but makes that position current, which is
        // what the next step needs: an index of 2 that the one-cover selection cannot have.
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
            // The event is sent directly, as if the focus had just left the editor, and handled
            // before sendEvent returns, so the spy can be read without waiting.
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
        // The distance comes from the platform's setting, so the points below are computed from it
        // and not fixed.
        const int distance = QApplication::startDragDistance();
        const QPoint start(50, 50);
        QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, start);
        // A right or middle press neither re-arms nor moves the press point.
        QTest::mousePress(&label, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mousePress(&label, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
        // The moves are built by hand because the label looks at the buttons held during a move,
        // and these differ from call to call.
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
        // One press starts one drag; moving on does not start a second.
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
        // Left, top, right, bottom. Together with the shown size they must fill the 160 x 160
        // label, as they centre the picture.
        QTest::addColumn<QString>("margins");

        QTest::newRow("exactly the label's size") << QSize(160, 160) << QSize(160, 160) << "0,0,0,0";
        // An odd remainder goes to the right or the bottom: one spare pixel gives 0 on the left
        // and 1 on the right.
        QTest::newRow("one pixel narrower") << QSize(159, 160) << QSize(159, 160) << "0,0,1,0";
        // 160 - 41 leaves 119, split into 59 and 60; 160 - 30 leaves 130, split into 65 and 65.
        QTest::newRow("smaller, never enlarged") << QSize(41, 30) << QSize(41, 30) << "59,65,60,65";
        // The width limits the scale: 320 to 160 halves the picture to 160 x 40, and the 120 spare
        // rows are split into 60 above and 60 below.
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
        // Comparing the pixmap's size proves the scaling by itself; the margins alone could be
        // right around a picture of the wrong size.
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

    // Showing the same cover again keeps the picture shown; another cover of the same size and a
    // new label size show anew.
    void labelShowsTheSameCoverOnce()
    {
        ArtworkLabel label;
        label.resize(160, 160);
        QImage red(320, 320, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage blue(320, 320, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        label.displayArtworkImage(CodedImage(red, "PNG", -1));
        // The cache key changes when a new pixmap is set, so an equal key later proves that the
        // label did not scale and set the picture again.
        const qint64 shown = label.pixmap(Qt::ReturnByValue).cacheKey();
        // Encoded anew from the same pixels: a separate object with equal content, so the label
        // has to compare content and not identity.
        label.displayArtworkImage(CodedImage(red, "PNG", -1));
        QCOMPARE(label.pixmap(Qt::ReturnByValue).cacheKey(), shown);
        label.displayArtworkImage(CodedImage(blue, "PNG", -1));
        // The middle of the 160 x 160 picture. Size and format are the same as before, so only the
        // colour tells that the other cover is shown.
        QCOMPARE(label.pixmap(Qt::ReturnByValue).toImage().pixelColor(80, 80), QColor(Qt::blue));
        // The cover is unchanged, but its pixmap was made for 160 pixels. The label must take its
        // own size into account as well, or the old picture would stay.
        label.resize(100, 100);
        label.displayArtworkImage(CodedImage(blue, "PNG", -1));
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(100, 100));
        // Clearing has to forget the last cover too; otherwise showing the same one again would be
        // taken for a repeat and leave the label empty.
        label.displayArtworkImage(CodedImage());
        label.displayArtworkImage(CodedImage(blue, "PNG", -1));
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(100, 100));
    }

    // Bytes that do not decode show nothing, centred like a 0 x 0 picture.
    void labelUndecodable()
    {
        ArtworkLabel label;
        label.resize(160, 120);
        // The bytes begin like a PNG and then break off, so it is the decoding that fails. The
        // margins are half the label, 160 / 2 and 120 / 2.
        label.displayArtworkImage(CodedImage(QByteArray("\x89PNG\r\n\x1a\n broken")));
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(label.contentsMargins(), QMargins(80, 60, 80, 60));
    }

    // The panel over three files with three picture types and one description.
    void detailsPanel()
    {
        const QList<AudioFile *> files = loadLetters({"A", "A", "A"});
        // The types are set in the tags before the editor is made, because it works out what is
        // common when it gets its selection.
        const ArtworkTagType types[] = {ArtworkTagType::BackCover, ArtworkTagType::Media, ArtworkTagType::Artist};
        for (int i = 0; i < 3; ++i) {
            covers(files.at(i)).first()->setArtworkType(types[i]);
            covers(files.at(i)).first()->setDescription(QStringLiteral("Shared"));
        }
        auto editor = makeEditor(TagEditorType::AllItems, files);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // The check of the focus widget further down needs an active window.
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        ArtworkDetailsWidget *panel = editor->detailsWidget();
        QVERIFY(panel->isVisible());
        // Files that differ show as a disabled box with no entry chosen and an edit button. The
        // common description can be typed over at once and so needs neither edit nor undo button.
        QVERIFY(!panel->typeComboBox()->isEnabled());
        QCOMPARE(panel->typeComboBox()->currentIndex(), -1);
        QVERIFY(panel->typeEditButton()->isVisible());
        QVERIFY(!panel->typeUndoButton()->isVisible());
        QVERIFY(panel->descriptionEdit()->isEnabled());
        QCOMPARE(panel->descriptionEdit()->text(), QStringLiteral("Shared"));
        QVERIFY(!panel->descriptionEditButton()->isVisible() && !panel->descriptionUndoButton()->isVisible());
        // The labels stand in the order width, height, size, storage location, format, quality;
        // the numbers below are positions in it.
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
        // The undo must restore the state and not only the box, or the update below would write
        // one type to all files.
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

    void propertiesOfCoverWithoutPixels_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<int>("editorType");
        QTest::addColumn<QStringList>("values");
        // Width, height, size, storage location, format, quality.
        const QStringList missing = {"", "", "", "missing.jpg", "", ""};
        // "not an image" has 12 characters, the one number known about bytes that cannot be
        // decoded.
        const QStringList undecodable = {"", "", "12 bytes", "Embedded within audio file", "", "Default quality"};
        QTest::newRow("linked file missing, inline panel") << "missing" << int(TagEditorType::AllItems) << missing;
        QTest::newRow("linked file missing, properties dialog") << "missing" << int(TagEditorType::DockPanel) << missing;
        QTest::newRow("bytes that no reader knows, inline panel") << "undecodable" << int(TagEditorType::AllItems) << undecodable;
        QTest::newRow("bytes that no reader knows, properties dialog")
            << "undecodable" << int(TagEditorType::DockPanel) << undecodable;
    }

    // The properties of a cover without pixels claim no size it does not have: a linked cover
    // whose file is missing has no size, format or quality; bytes that no reader knows have a size
    // but no pixel size and no format. So does the dock's info line.
    void propertiesOfCoverWithoutPixels()
    {
        QFETCH(QString, cover);
        QFETCH(int, editorType);
        QFETCH(QStringList, values);
        const bool missing = cover == QLatin1String("missing");
        // One fixture brings a link without its file, the other gets undecodable bytes: no image
        // at all against an image that cannot be read.
        const QList<AudioFile *> files = loadFixtures(
            {missing ? "artwork/linked-missing.mp3" : "mpeg/cbr128.mp3"}, [missing](AudioFile *file, int) {
                if (!missing)
                    file->tag(AudioTagType::All)->appendTagItem(
                        new ArtworkTagItem(CodedImage(QByteArray("not an image"))));
            });
        QCOMPARE(files.size(), 1);
        const auto texts = [](const ArtworkDetailsWidget *details) {
            QStringList shown;
            for (const QLabel *label : details->valueLabels())
                shown.append(label->text());
            return shown;
        };
        // Other editors have the panel inside and can be read directly. The dock opens it in a
        // dialog, so it has to be reached through the real window and an answered dialog.
        if (editorType != int(TagEditorType::DockPanel)) {
            auto editor = makeEditor(TagEditorType(editorType), files);
            editor->show();
            QCOMPARE(texts(editor->detailsWidget()), values);
            return;
        }
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        QStringList shown;
        ModalAnswerer answerer;
        // The dialog runs inside trigger(), which returns only after it is closed. The answer is
        // therefore registered first, and the texts are copied while the dialog exists. Rejecting
        // leaves the cover as it was.
        answerer.answerExec("CommonDialog", 0x5e32e612_msg, [&](QDialog *dialog) {
            TestSupport::saveScreenshot(dialog, QStringLiteral("artwork-properties-%1").arg(cover));
            shown = texts(dialog->findChild<ArtworkDetailsWidget *>());
            return int(QDialog::Rejected);
        });
        editor->infoAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(shown, values);
        // With nothing to tell the dock's line is hidden. For the undecodable bytes the size is
        // the only part left, so the line is just "12 bytes".
        QCOMPARE(editor->infoLabel()->isVisible(), !missing);
        if (!missing)
            QCOMPARE(editor->infoLabel()->text(), values.at(2));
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
        // 600 x 400 fitted into a width of 160 has a height of 106.67, so one pixel of rounding
        // either way is allowed.
        QCOMPARE(editor->artworkLabel()->pixmap(Qt::ReturnByValue).width(), 160);
        QVERIFY(qAbs(editor->artworkLabel()->pixmap(Qt::ReturnByValue).height() - 107) <= 1);
        TestSupport::saveScreenshot(_window->artworkDockWidget(), QStringLiteral("artwork-dock-cover"));

        // A file with the cover and one without it: there is no common picture to save, copy, cut
        // or show, but each file's own cover can still be removed or changed.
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
                // This cover exists only in memory at first: the files on disk still have three,
                // as checked below, while the editor shows four. The save must then write loaded
                // and new covers together.
                file->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(letterCover('Z'), ArtworkTagType::Other,
                                                                               QStringLiteral("Fourth")));
            });
        QCOMPARE(files.size(), 2);
        QStringList md5s;
        QList<QStringList> before;
        for (const AudioFile *file : files) {
            // The audio data's checksum is taken before the drop, to prove after the save that
            // rewriting the tag left the sound untouched.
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
        // Between the first and second image, so the test also shows that a refused file does not
        // end the reading of the list.
        urls.insert(1, QUrl::fromLocalFile(txt));
        QMimeData data;
        data.setUrls(urls);
        // Counted after loading and selecting, so only the drop can add to it.
        const int steps = queue()->undoStack().size();
        bool entered = false;
        // The text file is named with why it was not taken.
        ModalAnswerer answerer;
        QString told;
        answerer.answerExec("LogMessageDialog", 0x0736058f_msg, [&told](QDialog *shown) {
            told = static_cast<QMessageBox *>(shown)->text();
            return int(QDialog::Accepted);
        });
        sendDrop(editor, &data, &entered);
        QVERIFY(entered);
        QVERIFY(answerer.isDone());
        QVERIFY2(told.contains(QDir::toNativeSeparators(txt)), qPrintable(told));
        // Three covers in two files make a single step, so one undo takes the whole drop back.
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("drag and drop album cover to 2 files"));
        QCOMPARE(editor->tagItemCount(), 7);
        QCOMPARE(editor->currentIndex(), 0);

        QStringList dropped;
        for (const QString &name : names) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // "3:" is the ID3 number of a front cover, the type given to dropped files. The bytes
            // must arrive unchanged, so the hash is that of the file itself.
            dropped.append(QStringLiteral("3:") + md5(file.readAll()));
        }
        QVERIFY(AudioFileHandler::saveAudioFiles({files.at(0), files.at(1)}, false));
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files.at(i)->stream()->name();
            const QStringList pictures = taglibPictures(path);
            // Four covers and three new ones: positions 0 to 2 are the dropped files, 3 to 5 the
            // covers from disk, and 6 the one made in memory.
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
        // The undo comes after the save and works on the tags in memory. It leaves four covers and
        // not three, since the fourth was put into the tag before the drop and outside the queue.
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
        // The dropped image is inserted in front, so the linked cover is now at position 1.
        QCOMPARE(covers(files.first()).size(), 2);
        QVERIFY(covers(files.first()).at(1)->isLinked());
        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        // "-->" is the MIME type by which ID3 marks a link. Its presence shows that the save wrote
        // the link again and did not store an empty image instead.
        QCOMPARE(pictureMimeTypes(files.first()->stream()->name()), (QStringList{"-->", "image/jpeg"}));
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
        // The editor shares a window with a line edit, so that the focus has somewhere to go and
        // the edit ends as it would in a dialog.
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
        // Clicking the edit button replaces three different types by one, with the front cover as
        // the first proposal.
        QCOMPARE(panel->typeComboBox()->currentText(), QStringLiteral("Front cover"));
        other->setFocus(Qt::TabFocusReason);
        // The end of the edit is announced from the event loop after the focus has moved, so the
        // test waits for it instead of reading the spy at once.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        // A free-standing editor does not write to the files by itself; its changes become an
        // operation here, ahead of the save.
        QVERIFY(TestSupport::applyEdit(editor, queue()));
        QVERIFY(AudioFileHandler::saveAudioFiles({files.at(0), files.at(1), files.at(2)}, false));
        for (const AudioFile *file : files) {
            const QJsonObject frames =
                Oracle::mutagen(file->stream()->name()).value("id3").toObject().value("frames").toObject();
            // The fixture's description is part of the frame's key. Finding the frame under
            // "Front" shows that changing the type left the description alone.
            const QJsonObject picture = frames.value(QStringLiteral("APIC:Front")).toObject();
            QCOMPARE(picture.value("type").toInt(), 3);
            QCOMPARE(picture.value("desc").toString(), QStringLiteral("Front"));
        }
    }

    // The rest of the drop and paste behaviour is covered on the dock below.

    void navigation()
    {
        const QList<AudioFile *> files = loadLetters({"ABC"});
        auto editor = makeEditor(TagEditorType::DockPanel, files);
        editor->show();
        QVERIFY(!editor->previousButton()->isEnabled());
        // click() on a disabled button does nothing, so the index stays at 0.
        editor->previousButton()->click();
        QCOMPARE(editor->currentIndex(), 0);
        editor->nextButton()->click();
        editor->nextButton()->click();
        QCOMPARE(editor->currentIndex(), 2);
        QCOMPARE(editor->counterLabel()->text(), QStringLiteral("Album cover 3 of 3"));
        QVERIFY(!editor->nextButton()->isEnabled());
        // Calls the slot directly, past the disabled button: the slot itself must not step beyond
        // the last cover.
        editor->onShowNextArtwork();
        QCOMPARE(editor->currentIndex(), 2);
        editor->previousButton()->click();
        QCOMPARE(editor->currentIndex(), 1);
        // "B" is 44 x 30 and fits the label, so its picture has the original size, and the width
        // identifies the letter.
        QCOMPARE(editor->artworkLabel()->pixmap(Qt::ReturnByValue).size(), letterCover('B').size());
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<QString>("slot");
        // The description of the expected undo step; empty when the command must leave the queue
        // alone. "%1" stands for the name of the first file.
        QTest::addColumn<QString>("operation");
        // The number of positions in the editor after the command.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("clipboard");

        // Only the position shown is removed, so one of two covers remains.
        QTest::newRow("remove") << QStringList{"AB", "AB"} << "onRemoveArtwork"
                                << "remove album cover from 2 files" << 1 << "";
        QTest::newRow("remove without cover") << QStringList{"-", "-"} << "onRemoveArtwork" << "" << 0 << "";
        QTest::newRow("copy, all equal") << QStringList{"A", "A"} << "onCopyArtwork" << "" << 1 << "item";
        QTest::newRow("copy, differing") << QStringList{"A", "B"} << "onCopyArtwork" << "" << 1 << "";
        QTest::newRow("cut") << QStringList{"AB", "AB"} << "onCutArtwork" << "cut album cover of 2 files" << 1 << "item";
        // A cut with differing covers is refused as a whole: it could not put one cover on the
        // clipboard, so it must not remove any.
        QTest::newRow("cut, differing") << QStringList{"A", "-"} << "onCutArtwork" << "" << 1 << "";
        // With one file the description names it, with more it gives their number.
        QTest::newRow("cut, one file") << QStringList{"A"} << "onCutArtwork" << "cut album cover of file %1" << 0
                                       << "item";
        QTest::newRow("paste, nothing") << QStringList{"A", "A"} << "onPasteArtwork" << "" << 1 << "";
        QTest::newRow("export without cover") << QStringList{"-"} << "onExportArtwork" << "" << 0 << "";
        QTest::newRow("full size of differing") << QStringList{"A", "B"} << "onShowArtworkImage" << "" << 1 << "";
        QTest::newRow("properties without cover") << QStringList{"-"} << "onShowArtworkInfo" << "" << 0 << "";
        QTest::newRow("resize without cover") << QStringList{"-"} << "onResizeArtwork" << "" << 0 << "";
        QTest::newRow("rearrange one cover") << QStringList{"A"} << "onReorderArtwork" << "" << 1 << "";
    }

    // Each command in the dock: whether it runs, the undo step it makes, what reaches the clipboard.
    void commands()
    {
        QFETCH(QStringList, letters);
        QFETCH(QString, slot);
        QFETCH(QString, operation);
        QFETCH(int, count);
        QFETCH(QString, clipboard);
        const QList<AudioFile *> files = loadLetters(letters);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        const int steps = queue()->undoStack().size();
        // Declared before the command is called, because a dialog opened by it runs inside the
        // call.
        ModalAnswerer answerer;
        // The slot asks for a position even with a single cover. Accepting the proposed one moves
        // nothing, so no step is expected.
        if (slot == QLatin1String("onReorderArtwork"))
            answerer.answerExec("QInputDialog", 0x43c57a3c_msg, QDialog::Accepted);
        // Calling by name goes past the disabled state of the action. The slots have to check for
        // themselves that there is a cover to work on, which the rows with "-" rely on.
        QVERIFY(QMetaObject::invokeMethod(editor, slot.toLatin1().constData()));
        QCoreApplication::processEvents();
        QVERIFY(answerer.isDone());
        if (operation.isEmpty()) {
            QCOMPARE(queue()->undoStack().size(), steps);
        } else {
            QCOMPARE(queue()->undoStack().size(), steps + 1);
            // The row cannot know the copy's file name, so the part of the path after the last
            // slash is filled in here.
            QCOMPARE(queue()->undoStack().last()->description(),
                     operation.contains(QLatin1String("%1"))
                         ? operation.arg(files.first()->stream()->name().section(QLatin1Char('/'), -1))
                         : operation);
        }
        QCOMPARE(editor->tagItemCount(), count);
        // Within one process the clipboard returns the data object that was set, so the cast finds
        // an ExtMimeData and its entry; other contents give null. An item entry holds the whole
        // cover with type and description, a variant entry only the image.
        const auto *data = qobject_cast<const ExtMimeData *>(QGuiApplication::clipboard()->mimeData());
        QString kind;
        if (data && qobject_cast<const TagItemMimeDataEntry *>(data->rootEntry()))
            kind = QStringLiteral("item");
        else if (data && qobject_cast<const VariantMimeDataEntry *>(data->rootEntry()))
            kind = QStringLiteral("image");
        if (slot == QLatin1String("onCopyArtwork") && letters.first() == QLatin1String("A") && letters.last() == QLatin1String("B"))
            QCOMPARE(kind, QString()); // differing images: nothing to copy
        else
            QCOMPARE(kind, clipboard);
    }

    // Cut from three files, paste into two: two steps; the whole item travels only when every
    // property was common.
    void cutAndPaste_data()
    {
        QTest::addColumn<bool>("sameDescription");
        QTest::newRow("all properties common") << true;
        QTest::newRow("descriptions differ") << false;
    }

    // Paste follows the clipboard's contents as they change.
    void pasteFollowsTheClipboard()
    {
        // One of the two files lacks the cover, so the page shown is "different" and the no-cover
        // panel is hidden. Its links must follow the clipboard all the same, as the panel may be
        // shown next.
        select(loadLetters({"A", "-"}));
        ArtworkTagEditorWidget *editor = dockEditor();
        // The no-cover panel's links: one per enabled command.
        const auto links = [editor] {
            int count = 0;
            // findChildren also finds hidden labels. A command that is enabled has a label
            // starting with an anchor, so the count grows by one when paste becomes possible.
            for (const QLabel *label : editor->noCoverPanel()->findChildren<QLabel *>())
                count += label->text().startsWith(QStringLiteral("<a ")) ? 1 : 0;
            return count;
        };
        QVERIFY(!editor->pasteAction()->isEnabled());
        const int withoutPaste = links();
        QGuiApplication::clipboard()->setImage(letterCover('C').image());
        // No events are processed between setting the clipboard and the check: the action has to
        // follow at once.
        QVERIFY(editor->pasteAction()->isEnabled());
        QCOMPARE(links(), withoutPaste + 1);
        QGuiApplication::clipboard()->clear();
        QVERIFY(!editor->pasteAction()->isEnabled());
        QCOMPARE(links(), withoutPaste);
        QGuiApplication::clipboard()->setImage(letterCover('C').image());
        // A new selection works out the enabled commands again and must take the clipboard into
        // account then too.
        select(loadLetters({"D"}));
        QVERIFY(editor->pasteAction()->isEnabled());
    }

    void cutAndPaste()
    {
        QFETCH(bool, sameDescription);
        const QList<AudioFile *> sources = loadLetters({"A", "A", "A"});
        // Set before the files are selected, since the editor compares the properties when it
        // takes over the selection. The images are equal in both rows, so the cut is allowed in
        // both; only the description decides what travels.
        for (int i = 0; i < 3; ++i) {
            covers(sources.at(i)).first()->setArtworkType(ArtworkTagType::BackCover);
            covers(sources.at(i)).first()->setDescription(sameDescription ? QStringLiteral("Back") : QString::number(i));
        }
        // Loaded beside the sources, which stay in the model, so the paste goes to files other
        // than those of the cut.
        const QList<AudioFile *> targets = loadLetters({"-", "B"});
        select(sources);
        ArtworkTagEditorWidget *editor = dockEditor();
        const int steps = queue()->undoStack().size();
        editor->cutAction()->trigger();
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("cut album cover of 3 files"));
        for (const AudioFile *file : sources)
            QVERIFY(covers(file).isEmpty());
        select(targets);
        QVERIFY(editor->pasteAction()->isEnabled());
        editor->pasteAction()->trigger();
        QCOMPARE(queue()->undoStack().size(), steps + 2);
        QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("paste album cover to 2 files"));
        for (const AudioFile *file : targets) {
            // The paste goes in front: the file without covers has just this one, and the file
            // with "B" now has two.
            const ArtworkTagItem *pasted = covers(file).first();
            QVERIFY(pasted->image() == letterCover('A'));
            // With differing descriptions no item was common to all, so only the image was put on
            // the clipboard, and the paste makes a new front cover without description from it.
            // The back cover type is lost then, although it was the same in all three files.
            QCOMPARE(pasted->artworkType(), sameDescription ? ArtworkTagType::BackCover : ArtworkTagType::FrontCover);
            QCOMPARE(pasted->description(), sameDescription ? QStringLiteral("Back") : QString());
        }
        QCOMPARE(covers(targets.last()).size(), 2);
    }

    // Internet access and cover downloads allowed or not, and the answer to the question -> what
    // "download" opens: the database tagger for covers over the selected files, or the settings
    // at the cover download page, or nothing.
    void downloadCommand_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("downloads");
        // 0 where both settings allow the download and no question is asked.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("opened");
        QTest::newRow("both allowed") << true << true << 0 << "DbTaggerWizard";
        QTest::newRow("downloads off, yes") << true << false << int(QMessageBox::Yes) << "SettingsDialog";
        QTest::newRow("downloads off, no") << true << false << int(QMessageBox::No) << "";
        QTest::newRow("internet off, yes") << false << true << int(QMessageBox::Yes) << "SettingsDialog";
    }

    void downloadCommand()
    {
        QFETCH(bool, internet);
        QFETCH(bool, downloads);
        QFETCH(int, answer);
        QFETCH(QString, opened);
        const QList<AudioFile *> files = loadLetters({"A", "-"});
        QCOMPARE(files.size(), 2);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        QVERIFY(editor->downloadAction()->isEnabled());
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, internet);
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, downloads);
        const int steps = queue()->undoStack().size();
        ModalAnswerer answerer;
        // The question is registered only where it is expected, ahead of the dialog that follows
        // it.
        if (!(internet && downloads))
            answerer.answerQuestion(0x1664e750_msg, QMessageBox::StandardButton(answer));
        QString shown;
        // Both dialogs are rejected after their key facts have been copied, so nothing is looked
        // up or changed, and the undo stack stays as it was.
        if (opened == QLatin1String("DbTaggerWizard")) {
            answerer.answerExec("DbTaggerWizard", 0xe99a3467_msg, [&shown](QDialog *dialog) {
                auto *wizard = static_cast<DbTaggerWizard *>(dialog);
                // Lookup mode, number of files and title in one string. "1 2 Download album cover"
                // shows that both selected files were handed over, including the one that already
                // has a cover.
                shown = QStringLiteral("%1 %2 %3")
                            .arg(int(wizard->lookupMode()))
                            .arg(wizard->audioFiles().size())
                            .arg(wizard->windowTitle());
                return int(QDialog::Rejected);
            });
        } else if (opened == QLatin1String("SettingsDialog")) {
            answerer.answerExec("SettingsDialog", 0x70a00605_msg, [&shown](QDialog *dialog) {
                shown = static_cast<SettingsDialog *>(dialog)->currentPage()->identifier();
                return int(QDialog::Rejected);
            });
        }
        editor->downloadAction()->trigger();
        QVERIFY(answerer.isDone());
        // Settings outlast the test, so both are removed again before the comparisons that could
        // end it early.
        Settings::remove(QuaveroApp::internetAccessSetting);
        Settings::remove(ImageHandler::downloadArtworkSetting);
        // The question comes first, before the settings open, and carries the title of the window
        // that holds the editor.
        if (!(internet && downloads))
            QCOMPARE(answerer.calls().first().title, editor->window()->windowTitle());
        if (opened == QLatin1String("DbTaggerWizard"))
            QCOMPARE(shown, QStringLiteral("1 2 Download album cover"));
        else if (opened == QLatin1String("SettingsDialog"))
            QCOMPARE(shown, QStringLiteral("artworkDownload"));
        QCOMPARE(queue()->undoStack().size(), steps);
    }

    void importRefusedFile_data()
    {
        QTest::addColumn<QString>("kind");
        // The id of the message that gives the reason. Text and empty files share one, as neither
        // holds an image; folder, size and access have their own.
        QTest::addColumn<uint>("told");
        QTest::newRow("a text file named as an image") << "text" << uint(0x0736058f_msg);
        QTest::newRow("an empty file") << "empty" << uint(0x0736058f_msg);
        QTest::newRow("a folder") << "folder" << uint(0x9b056dbb_msg);
        QTest::newRow("larger than a cover may be") << "large" << uint(0x1b798316_msg);
        QTest::newRow("unreadable") << "unreadable" << uint(0x78445205_msg);
    }

    // "add from file" of a file that is no cover adds nothing, and a message names the file and
    // why; the program log has it too.
    void importRefusedFile()
    {
        QFETCH(QString, kind);
        QFETCH(uint, told);
        const QList<AudioFile *> files = loadFixtures({"artwork/one-cover.mp3"});
        QCOMPARE(files.size(), 1);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        const int steps = queue()->undoStack().size();
        const int covers = editor->tagItemCount();
        // All kinds end in ".png", so the name gives no reason for a refusal, and it must come
        // from the file itself.
        const QString chosen = _files.filePath(QStringLiteral("refused-%1.png").arg(kind));
        const QByteArray png = fileBytes(TestSupport::Fixtures::path(QStringLiteral("artwork/cover-1200x600.png")));
        QVERIFY(!png.isEmpty());
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(chosen));
        } else {
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                file.write("Dear reader,\n");
            else if (kind != QLatin1String("empty"))
                file.write(png);
            // A valid PNG stretched to one byte above the limit: its start still reads as an
            // image, so size is the only reason left to refuse it.
            if (kind == QLatin1String("large"))
                QVERIFY(file.resize(ArtworkTagItem::maximumLinkedImageSize + 1));
            file.close();
            // The owner may write but not read. This is done after the file is closed, when its
            // contents are complete.
            if (kind == QLatin1String("unreadable"))
                QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        }
        // Needed because some accounts can read files in spite of their permissions, which would
        // make the import succeed. It is kept only for the import and released right after; where
        // the permissions cannot be made to count, the row is skipped.
        std::optional<TestSupport::PermissionsObeyed> obeyed;
        if (kind == QLatin1String("unreadable")) {
            obeyed.emplace();
            if (!obeyed->isBound())
                QSKIP("the file permissions cannot be made to bind this test");
        }
        // Created just before the import, so the last error or warning it holds is that of this
        // attempt.
        BufferedLogger logger;
        ModalAnswerer answerer;
        QString filter;
        QString shown;
        answerer.answerExec("QFileDialog", 0xdaddc41d_msg, choosePath(chosen, &filter));
        answerer.answerExec("LogMessageDialog", told, [&shown](QDialog *dialog) {
            shown = static_cast<QMessageBox *>(dialog)->text();
            return int(QDialog::Accepted);
        });
        editor->importAction()->trigger();
        obeyed.reset();
        // Gives the file its normal permissions back, ahead of the checks that could end the test.
        QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(answerer.isDone());
        QVERIFY2(filter.startsWith(QStringLiteral("Image files (*.")) && filter.contains(QStringLiteral("*.png")),
                 qPrintable(filter));
        QVERIFY2(shown.contains(QDir::toNativeSeparators(chosen)), qPrintable(shown));
        // Log and message box must report the same message, so its id is compared and not its
        // text, which holds the path.
        QCOMPARE(logger.lastErrorOrWarning().id(), quint32(told));
        QCOMPARE(editor->tagItemCount(), covers);
        QCOMPARE(queue()->undoStack().size(), steps);
    }

    // "add from file" of a 1200 x 600 PNG over three MP3s, saved and undone.
    void importFromFile()
    {
        const QList<AudioFile *> files = loadFixtures({"artwork/one-cover.mp3", "artwork/one-cover.mp3", "artwork/one-cover.mp3"});
        QCOMPARE(files.size(), 3);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        const QString png = TestSupport::Fixtures::path(QStringLiteral("artwork/cover-1200x600.png"));
        const int steps = queue()->undoStack().size();
        {
            // The block ends the life of the answerer before the saves and checks that follow.
            ModalAnswerer answerer;
            answerer.answerExec("QFileDialog", 0xdaddc41d_msg, choosePath(png));
            editor->importAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("add album cover to 3 files"));
        QCOMPARE(editor->tagItemCount(), 2);
        QCOMPARE(editor->currentIndex(), 0);
        // One checksum serves all three files, because they are copies of the same fixture.
        const QString md5Before = Oracle::audioMd5(files.first()->stream()->name());
        QVERIFY(AudioFileHandler::saveAudioFiles({files.at(0), files.at(1), files.at(2)}, false));
        const QString pngMd5 = md5(fileBytes(png));
        for (const AudioFile *file : files) {
            const QString path = file->stream()->name();
            // The new cover is stored in front of the old one, as in the editor.
            QCOMPARE(probedPictures(path), (QStringList{"png 1200x600", "mjpeg 600x400"}));
            const QJsonObject frames = Oracle::mutagen(path).value("id3").toObject().value("frames").toObject();
            // The added cover has no description, so its key ends after the colon, while the
            // fixture's own cover is under "APIC:Front".
            const QJsonObject added = frames.value(QStringLiteral("APIC:")).toObject();
            QCOMPARE(added.value("md5").toString(), pngMd5);
            QCOMPARE(added.value("mime").toString(), QStringLiteral("image/png"));
            QCOMPARE(added.value("type").toInt(), 3);
            QCOMPARE(Oracle::audioMd5(path), md5Before);
        }
        queue()->undo();
        QCoreApplication::processEvents();
        QCOMPARE(covers(files.first()).size(), 1);
        QCOMPARE(editor->tagItemCount(), 1);
    }

    // "save as file" writes the stored bytes whatever the name says, and a failure shows the log.
    void exportToFile()
    {
        const QList<AudioFile *> files = loadLetters({"A"});
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        const QString target = _files.filePath(QStringLiteral("saved.jpg"));
        {
            ModalAnswerer answerer;
            QString filter;
            answerer.answerExec("QFileDialog", 0xf69feaee_msg, choosePath(target, &filter));
            editor->exportAction()->trigger();
            QVERIFY(answerer.isDone());
            // The filter offers only the format of the stored cover, although the chosen name ends
            // in ".jpg". The bytes are not converted to fit the name.
            QCOMPARE(filter, QStringLiteral("Image files (*.png)"));
        }
        QCOMPARE(fileBytes(target), letterCover('A').data());
        // Into a folder that is a file: the log dialog tells why; the tags stay as they are.
        const int steps = queue()->undoStack().size();
        {
            ModalAnswerer answerer;
            // The file saved above now stands where a folder would be needed, so the path cannot
            // be created on any platform, whatever the permissions.
            answerer.answerExec("QFileDialog", 0xf69feaee_msg, choosePath(target + QStringLiteral("/inside.png")));
            answerer.answerExec("LogMessageDialog", 0x2506396d_msg, QDialog::Accepted);
            editor->exportAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        // The first export is still intact after the failed one.
        QCOMPARE(fileBytes(target), letterCover('A').data());
        QCOMPARE(queue()->undoStack().size(), steps);
    }

    // A name without a suffix gets the one of the image's format; a name with one keeps it.
    void exportedName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "exported" << "exported.png";
        QTest::newRow("own suffix") << "exported.jpg" << "exported.jpg";
    }

    void exportedName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        const QList<AudioFile *> files = loadLetters({"A"});
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        // A folder of its own, so the listing shows exactly what was written: with "exported"
        // chosen there must be "exported.png" and no file with the bare name beside it.
        QTemporaryDir dir;
        {
            ModalAnswerer answerer;
            answerer.answerExec("QFileDialog", 0xf69feaee_msg, choosePath(dir.filePath(chosen)));
            editor->exportAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(fileBytes(dir.filePath(written)), letterCover('A').data());
    }

    void resizeDialog_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QString>("mode");
        // -1 leaves the spin box alone, so that its value comes from the start value or from the
        // coupling to the other side.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("aspect");
        QTest::addColumn<bool>("onlyShrink");
        // The two labels joined by a comma; nothing after the comma means that the second label is
        // hidden.
        QTest::addColumn<QString>("titles");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<QSize>>("result");

        const QList<QSize> same{{600, 400}, {600, 400}};
        const QList<QSize> mixed{{600, 400}, {300, 300}};
        // 300 of 600 halves the picture, so the coupled height becomes 200.
        QTest::newRow("common size, width typed") << same << "pixels" << 300 << -1 << true << true << "Width,Height"
                                                  << true << QList<QSize>{{300, 200}, {300, 200}};
        QTest::newRow("common size, height typed") << same << "pixels" << -1 << 100 << true << true << "Width,Height"
                                                   << true << QList<QSize>{{150, 100}, {150, 100}};
        // With differing sizes and the aspect kept, the values are bounds. 600 x 400 is limited by
        // the width: 500 x 333.3, cut to 333. 300 x 300 already fits and stays.
        QTest::newRow("bounds, only shrinking") << mixed << "pixels" << 500 << 1000 << true << true
                                                << "Maximum width,Maximum height" << true
                                                << QList<QSize>{{500, 333}, {300, 300}};
        // The scale is 1000 / 600, and 400 becomes 666.67, cut to 666 and not rounded up. The
        // square cover grows to the full bounds.
        QTest::newRow("bounds, enlarging") << mixed << "pixels" << 1000 << 1000 << true << false
                                           << "Maximum width,Maximum height" << true
                                           << QList<QSize>{{1000, 666}, {1000, 1000}};
        // Without the aspect both sides are taken as typed for the larger cover. 300 x 300 would
        // have to grow in both directions and is therefore left alone.
        QTest::newRow("free sides, only shrinking") << mixed << "pixels" << 400 << 350 << false << true << "Width,Height"
                                                    << true << QList<QSize>{{400, 350}, {300, 300}};
        // Half of 601 x 401 is 300.5 x 200.5; the fractions are cut off.
        QTest::newRow("percent, aspect") << QList<QSize>{{601, 401}} << "percent" << 50 << -1 << true << true
                                         << "Percentage," << true << QList<QSize>{{300, 200}};
        QTest::newRow("percent, sides") << QList<QSize>{{601, 401}} << "percent" << 50 << 10 << false << true
                                        << "Width percentage,Height percentage" << true << QList<QSize>{{300, 40}};
        // 1 % of 40 x 30 is 0.4 x 0.3, which would be cut to nothing, so each side is raised to
        // one pixel.
        QTest::newRow("percent truncating to nothing") << QList<QSize>{{40, 30}} << "percent" << 1 << -1 << true << true
                                                       << "Percentage," << true << QList<QSize>{{1, 1}};
        // A zero side disables OK. The sizes given as result are not compared, because the test
        // ends after the notification.
        QTest::newRow("zero width") << same << "pixels" << 0 << -1 << true << true << "Width,Height" << false
                                    << same;
        QTest::newRow("zero height, free sides") << mixed << "pixels" << 300 << 0 << false << true << "Width,Height"
                                                 << false << mixed;
    }

    void resizeDialog()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(QString, mode);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, aspect);
        QFETCH(bool, onlyShrink);
        QFETCH(QString, titles);
        QFETCH(bool, valid);
        QFETCH(QList<QSize>, result);
        QStringList letters;
        // Files without covers, so that the pictures attached below, with the sizes of the row,
        // are the only ones.
        for (int i = 0; i < sizes.size(); ++i)
            letters.append(QStringLiteral("-"));
        const QList<AudioFile *> files = loadLetters(letters);
        for (int i = 0; i < files.size(); ++i) {
            QImage picture(sizes.at(i), QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            files.at(i)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(picture, "JPEG", 90)));
        }
        auto editor = makeEditor(TagEditorType::AllItems, files);
        ArtworkResizeDialog dialog(editor.get());
        // Mode and aspect are set before the numbers: a change of mode resets both values, and the
        // aspect box decides whether typing one side changes the other.
        if (mode == QLatin1String("percent"))
            dialog.percentRadio()->setChecked(true);
        dialog.aspectBox()->setChecked(aspect);
        dialog.onlyShrinkBox()->setChecked(onlyShrink);
        if (width >= 0)
            dialog.widthSpinBox()->setValue(width);
        if (height >= 0)
            dialog.heightSpinBox()->setValue(height);
        // The dialog is not shown here, so isVisible would be false for each label; isHidden still
        // tells whether the dialog hid this one.
        const QString shown = dialog.heightLabel()->isHidden() ? QString() : dialog.heightLabel()->text();
        QCOMPARE(dialog.widthLabel()->text() + QLatin1Char(',') + shown, titles);
        QCOMPARE(dialog.okButton()->isEnabled(), valid);
        if (!valid) {
            QCOMPARE(dialog.userNotifications().first().text, QStringLiteral("Please enter a size greater than zero."));
            return;
        }
        dialog.accept();
        const ArtworkIndexState &state = editor->indexState(0);
        // The result stands in the editor's state, keyed by file. Tags and files on disk are not
        // touched by the dialog.
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(state.images.value(files.at(i)).size(), result.at(i));
    }

    // The coupling and the reset of the values when the mode changes; a cover without readable
    // pixels keeps its image.
    void resizeDialogEdges()
    {
        const QList<AudioFile *> files = loadLetters({"-", "-", "-"});
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        files.at(0)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(picture, "PNG", -1)));
        // Begins like a JPEG but cannot be decoded. It counts as a cover, which is why the
        // notification speaks of 2 files out of 3.
        files.at(1)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(QByteArray("\xff\xd8\xff broken"))));
        auto editor = makeEditor(TagEditorType::AllItems, files);
        ArtworkResizeDialog dialog(editor.get());
        TestSupport::saveScreenshot(&dialog, QStringLiteral("artwork-resize-dialog"));
        QCOMPARE(dialog.userNotifications().size(), 1);
        QCOMPARE(dialog.userNotifications().first().text,
                 QStringLiteral("Only 2 out of the selected 3 files will be updated, as the other ones don't have any album covers."));
        // The sizes differ (one cannot be read): independent bounds, no division by an unknown side.
        QCOMPARE(dialog.widthSpinBox()->value(), 600);
        dialog.percentRadio()->setChecked(true);
        QCOMPARE(dialog.widthSpinBox()->value(), 100);
        QCOMPARE(dialog.heightSpinBox()->value(), 100);
        dialog.pixelsRadio()->setChecked(true);
        QCOMPARE(dialog.widthSpinBox()->value(), 600);
        QCOMPARE(dialog.heightSpinBox()->value(), 400);
        // The height stays at 400: with no common size there is no ratio by which one side could
        // follow the other.
        dialog.widthSpinBox()->setValue(300);
        QCOMPARE(dialog.heightSpinBox()->value(), 400);
        // Kept from before accept(), so the comparison below shows that the bytes were passed
        // through and not encoded again or emptied.
        const CodedImage broken = editor->indexState(0).images.value(files.at(1));
        dialog.accept();
        // The bounds are 300 x 400, and the width limits: 600 x 400 becomes 300 x 200.
        QCOMPARE(editor->indexState(0).images.value(files.at(0)).size(), QSize(300, 200));
        QVERIFY(editor->indexState(0).images.value(files.at(1)) == broken);
        QVERIFY(editor->indexState(0).images.value(files.at(2)).isEmpty());
    }

    // Resize 600 x 400 covers to width 300 in the dock; a second resize to 600 equals one of the
    // original: the pixels come from the covers as loaded.
    void resizeInDock()
    {
        const QList<AudioFile *> files = loadFixtures({"artwork/one-cover.mp3", "artwork/one-cover.flac"});
        QCOMPARE(files.size(), 2);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        const auto resize = [&](int width) {
            ModalAnswerer answerer;
            answerer.answerExec("ArtworkResizeDialog", 0x15242a51_msg, [width](QDialog *dialog) {
                auto *resize = static_cast<ArtworkResizeDialog *>(dialog);
                resize->widthSpinBox()->setValue(width);
                // Goes through the button and returns the dialog's own result, so a disabled OK
                // would end as a rejection and the missing resize would be noticed below.
                resize->okButton()->click();
                return dialog->result();
            });
            editor->resizeAction()->trigger();
            return answerer.isDone();
        };
        QVERIFY(resize(300));
        QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("resize album cover of 2 files"));
        QVERIFY(AudioFileHandler::saveAudioFiles({files.at(0), files.at(1)}, false));
        for (const AudioFile *file : files)
            QCOMPARE(probedPictures(file->stream()->name()), QStringList{"mjpeg 300x200"});
        // Within one state, a second resize starts again from the pixels as loaded: resizing to 300
        // and then to 600 equals one resize to 600.
        const QList<AudioFile *> originals = loadFixtures({"artwork/one-cover.mp3"});
        // Two editors over the same file, each with its own state, so the resizes in one do not
        // reach the other.
        auto twice = makeEditor(TagEditorType::AllItems, originals);
        auto once = makeEditor(TagEditorType::AllItems, originals);
        for (int width : {300, 600}) {
            ArtworkResizeDialog dialog(twice.get());
            dialog.widthSpinBox()->setValue(width);
            dialog.accept();
        }
        {
            ArtworkResizeDialog dialog(once.get());
            // The box already starts at the cover's own width of 600, and setting the same value
            // again would emit no change. Going over 500 makes 600 a typed value, as in the other
            // editor.
            dialog.widthSpinBox()->setValue(500);
            dialog.widthSpinBox()->setValue(600);
            dialog.accept();
        }
        const CodedImage twiceImage = twice->indexState(0).images.value(originals.first());
        QCOMPARE(twiceImage.size(), QSize(600, 400));
        // Enlarging the 300-pixel version would have lost detail and given other bytes, so
        // equality shows that the loaded pixels were used.
        QVERIFY(twiceImage == once->indexState(0).images.value(originals.first()));
    }

    void converterDialog()
    {
        const QList<AudioFile *> files = loadLetters({"-", "-", "-"});
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::cyan);
        // A format with a quality setting, one without, and a third file with no cover: the mix
        // that makes "keep format" and the quality group both useful.
        files.at(0)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(picture, "JPEG", 80)));
        files.at(1)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(picture, "PNG", -1)));
        auto editor = makeEditor(TagEditorType::AllItems, files);
        {
            ArtworkConverterDialog dialog(editor.get());
            TestSupport::saveScreenshot(&dialog, QStringLiteral("artwork-convert-dialog"));
            // Mixed formats: keep the format; one of them takes a quality.
            QVERIFY(dialog.keepFormatRadio()->isChecked());
            QVERIFY(!dialog.qualityGroup()->isHidden());
            QVERIFY(dialog.keepQualityRadio()->isChecked());
            QCOMPARE(dialog.userNotifications().first().text,
                     QStringLiteral("Only 2 out of the selected 3 files will be updated, as the other ones don't have any album covers."));
            QAbstractButton *bmp = nullptr;
            QAbstractButton *jpeg = nullptr;
            for (QAbstractButton *radio : dialog.formatRadios()) {
                if (radio->text() == QLatin1String("BMP"))
                    bmp = radio;
                if (radio->text() == QLatin1String("JPEG"))
                    jpeg = radio;
            }
            QVERIFY(bmp && jpeg);
            // Choosing a format without a quality hides the group and adds a note; choosing JPEG
            // afterwards must take both back, leaving only the note on the 2 of 3 files.
            bmp->click();
            QVERIFY(dialog.qualityGroup()->isHidden());
            QCOMPARE(dialog.userNotifications().last().text,
                     QStringLiteral("The selected image format doesn't support a quality setting."));
            jpeg->click();
            QVERIFY(!dialog.qualityGroup()->isHidden());
            QCOMPARE(dialog.userNotifications().size(), 1);
            dialog.userQualityRadio()->click();
            dialog.qualitySelector()->setValue(70);
            dialog.accept();
        }
        const ArtworkIndexState &state = editor->indexState(0);
        for (int i = 0; i < 2; ++i) {
            const CodedImage image = state.images.value(files.at(i));
            // The PNG is converted and the JPEG encoded again, both at the original pixel size.
            // The case of the format name is not relied on.
            QCOMPARE(image.format().toUpper(), QStringLiteral("JPEG"));
            QCOMPARE(image.size(), QSize(60, 40));
        }
        QVERIFY(state.images.value(files.at(2)).isEmpty());
        // PPM and BMP covers kept as they are: neither takes a quality.
        const QList<AudioFile *> plain = loadLetters({"-", "-"});
        plain.at(0)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(picture, "PPM", -1)));
        plain.at(1)->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(CodedImage(picture, "BMP", -1)));
        auto plainEditor = makeEditor(TagEditorType::AllItems, plain);
        {
            ArtworkConverterDialog dialog(plainEditor.get());
            QVERIFY(dialog.keepFormatRadio()->isChecked());
            QVERIFY(dialog.qualityGroup()->isHidden());
            QCOMPARE(dialog.userNotifications().last().text,
                     QStringLiteral("The selected album covers don't support a quality setting."));
        }
        // All JPEG at quality 80: JPEG and the user's quality are preset.
        auto jpegs = makeEditor(TagEditorType::AllItems, {files.at(0)});
        ArtworkConverterDialog again(jpegs.get());
        // With one common format, keeping it is the same as choosing it, so the separate choice is
        // hidden.
        QVERIFY(again.keepFormatRadio()->isHidden());
        QVERIFY(again.userQualityRadio()->isChecked());
        QCOMPARE(again.qualitySelector()->value(), 80);
    }

    void convertLinked_data()
    {
        QTest::addColumn<QString>("fixture");
        // Empty where the fixture is linked already, so that the step that makes the link is left
        // out.
        QTest::addColumn<QString>("storedAs");
        QTest::addColumn<QString>("converted");
        QTest::newRow("linked file there") << "artwork/one-cover.mp3" << "front.jpg" << "front.png";
        QTest::newRow("linked file missing") << "artwork/linked-missing.mp3" << "" << "missing.jpg";
    }

    // Convert to PNG with a common link: front.jpg becomes front.png, whose file holds PNG bytes
    // after saving. A link whose file is missing has no image to convert, and keeps its name, under
    // which the user may put the file back.
    void convertLinked()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, storedAs);
        QFETCH(QString, converted);
        const QList<AudioFile *> files = loadFixtures({fixture, fixture});
        QCOMPARE(files.size(), 2);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        if (!storedAs.isEmpty()) {
            ModalAnswerer answerer;
            answerer.answerExec("ArtworkStorageDialog", 0xe15abdd3_msg, [&storedAs](QDialog *dialog) {
                auto *storage = static_cast<ArtworkStorageDialog *>(dialog);
                // The name field is disabled until external storage is chosen, and OK needs a
                // name, so the clicks follow this order.
                storage->externalRadio()->click();
                storage->nameEdit()->setText(storedAs);
                storage->okButton()->click();
                return dialog->result();
            });
            editor->relocateAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        // Counted after the cover was linked, so that the comparison below covers the conversion
        // alone.
        const int steps = queue()->undoStack().size();
        {
            ModalAnswerer answerer;
            answerer.answerExec("ArtworkConverterDialog", 0x2f52102c_msg, [](QDialog *dialog) {
                auto *converter = static_cast<ArtworkConverterDialog *>(dialog);
                for (QAbstractButton *radio : converter->formatRadios()) {
                    if (radio->text() == QLatin1String("PNG"))
                        radio->click();
                }
                converter->okButton()->click();
                return dialog->result();
            });
            editor->convertAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        // Nothing to convert changes nothing, and leaves nothing to undo.
        QCOMPARE(queue()->undoStack().size(), steps + (storedAs.isEmpty() ? 0 : 1));
        if (!storedAs.isEmpty())
            QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("change album cover image format of 2 files"));
        // The link gets its new suffix in the tag at once, ahead of the save that writes the image
        // file.
        QCOMPARE(covers(files.first()).first()->link(), converted);
        BufferedLogger logger;
        QVERIFY(AudioFileHandler::saveAudioFiles({files.at(0), files.at(1)}, false));
        for (const AudioFile *file : files) {
            const QString folder = FileSystem::parentPath(file->stream()->name());
            QCOMPARE(covers(file).first()->link(), converted);
            if (storedAs.isEmpty()) {
                // Saving a link whose file is missing is no error: there is nothing to write, and
                // no complaint is logged.
                QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);
                QVERIFY(!QFile::exists(folder + QStringLiteral("/missing.png")));
                continue;
            }
            QCOMPARE(probedPictures(folder + QLatin1Char('/') + converted), QStringList{"png 600x400"});
            // The move to "front.jpg" was not saved before the conversion, so the single save must
            // write only the final name and leave no file under the earlier one.
            QVERIFY(!QFile::exists(folder + QLatin1Char('/') + storedAs));
        }
    }

    void storageOfCoverWithoutImage_data()
    {
        QTest::addColumn<bool>("embed");
        QTest::newRow("embedded") << true;
        QTest::newRow("external, the same name") << false;
    }

    // A linked cover whose file is missing has no image to embed: the storage dialog says so when
    // embedding is chosen, and the cover keeps its link through the dialog and the save, which
    // fails at nothing, and no image file is made.
    void storageOfCoverWithoutImage()
    {
        QFETCH(bool, embed);
        const QList<AudioFile *> files = loadFixtures({"artwork/linked-missing.mp3"});
        QCOMPARE(files.size(), 1);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        ModalAnswerer answerer;
        QStringList shown;
        answerer.answerExec("ArtworkStorageDialog", 0xe15abdd3_msg, [embed, &shown](QDialog *dialog) {
            auto *storage = static_cast<ArtworkStorageDialog *>(dialog);
            (embed ? storage->embeddedRadio() : storage->externalRadio())->click();
            // The texts are copied before OK is clicked, as they belong to the dialog.
            for (const UserNotification &notification : storage->userNotifications())
                shown.append(notification.text);
            storage->okButton()->click();
            return dialog->result();
        });
        editor->relocateAction()->trigger();
        QVERIFY(answerer.isDone());
        const QString stays = QStringLiteral(
            "The linked image file of 1 album cover is missing: it has nothing to embed and stays linked.");
        // The same text is required when embedding and forbidden when the cover stays external,
        // where there is nothing to warn of.
        QVERIFY2(shown.contains(stays) == embed, qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(covers(files.first()).first()->link(), QStringLiteral("missing.jpg"));
        BufferedLogger logger;
        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);
        const QString path = files.first()->stream()->name();
        QCOMPARE(pictureMimeTypes(path), QStringList{"-->"});
        QCOMPARE(QDir(FileSystem::parentPath(path)).entryList({QStringLiteral("missing*")}), QStringList());
    }

    void storageDialog_data()
    {
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<bool>("oneFolder");
        QTest::addColumn<QString>("name");
        // One text that must be among the notifications; others may stand beside it.
        QTest::addColumn<QString>("notification");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("link");

        const QString linked = QStringLiteral("Linked album cover image files will be updated when the audio tags are saved.");
        QTest::newRow("bare name gets the extension") << QStringList{"A", "A"} << false << "front" << linked << true << "front.png";
        QTest::newRow("trailing dot") << QStringList{"A", "A"} << false << "front." << linked << true << "front.png";
        // A suffix that does not fit the format is only a warning: OK stays enabled and the name
        // is kept as typed.
        QTest::newRow("other extension warns") << QStringList{"A", "A"} << false << "front.jpg"
                                               << "The entered file name extension doesn't match the album cover image format of at least one selected audio file."
                                               << true << "front.jpg";
        QTest::newRow("empty name") << QStringList{"A", "A"} << false << " " << "Please enter an album cover image file name."
                                    << false << "";
        // Both covers would be written to the same "cover.png" and one would overwrite the other.
        // The row with two folders has the same name and covers and is allowed, because each file
        // gets its own.
        QTest::newRow("one folder, different covers") << QStringList{"A", "B"} << true << "cover.png"
                                                      << "File name conflict: different album covers would be written to the same image file. Please make sure that the album covers of the selected audio files are equal."
                                                      << false << "";
        QTest::newRow("two folders, different covers") << QStringList{"A", "B"} << false << "cover.png" << linked << true
                                                       << "cover.png";
        const QString outside = QStringLiteral("The album cover image file must lie in the folder of the audio file or below it.");
        QTest::newRow("parent folder") << QStringList{"A", "A"} << false << "../cover.png" << outside << false << "";
        QTest::newRow("absolute") << QStringList{"A", "A"} << false << "/tmp/cover.png" << outside << false << "";
        QTest::newRow("home") << QStringList{"A", "A"} << false << "~/cover.png" << outside << false << "";
        // The space in front of a folder name and the dot at its end are removed, so " front."
        // becomes "front".
        QTest::newRow("below, cleaned") << QStringList{"A", "A"} << false << "covers/ front./a.png" << linked << true
                                        << "covers/front/a.png";
        // "<folder>" stands for the audio files' folder: a typed path inside it names what it names.
        QTest::newRow("typed absolute, below") << QStringList{"A", "A"} << true << "<folder>/covers/a.png" << linked
                                               << true << "covers/a.png";
        QTest::newRow("typed absolute, in the folder") << QStringList{"A", "A"} << true << "<folder>/front" << linked
                                                       << true << "front.png";
        // The path begins with the folder but leads out of it again, so the check has to resolve
        // ".." and not just compare the beginning.
        QTest::newRow("typed absolute, beside") << QStringList{"A", "A"} << true << "<folder>/../cover.png"
                                                << outside << false << "";
    }

    void storageDialog()
    {
        QFETCH(QStringList, letters);
        QFETCH(bool, oneFolder);
        QFETCH(QString, name);
        QFETCH(QString, notification);
        QFETCH(bool, valid);
        QFETCH(QString, link);
        const QList<AudioFile *> files = oneFolder ? loadInOneFolder(letters) : loadLetters(letters);
        QCOMPARE(files.size(), letters.size());
        auto editor = makeEditor(TagEditorType::AllItems, files);
        ArtworkStorageDialog dialog(editor.get());
        QVERIFY(dialog.embeddedRadio()->isChecked());
        // The choice to keep each file's storage does not exist when all covers are stored alike.
        QVERIFY(!dialog.keepRadio());
        QVERIFY(!dialog.nameEdit()->isEnabled());
        dialog.externalRadio()->click();
        QVERIFY(dialog.nameEdit()->isEnabled());
        // The folder is known only after loading. The rows that use it put all their files into
        // one folder, so the first file's folder is right for both.
        dialog.nameEdit()->setText(
            QString(name).replace(QLatin1String("<folder>"), FileSystem::parentPath(files.first()->stream()->name())));
        QCOMPARE(dialog.okButton()->isEnabled(), valid);
        QStringList texts;
        for (const UserNotification &shown : dialog.userNotifications())
            texts.append(shown.text);
        QVERIFY2(texts.contains(notification), qPrintable(texts.join(QLatin1Char('|'))));
        if (!valid)
            return;
        dialog.accept();
        QCOMPARE(editor->indexState(0).value(ArtworkProperty::Link).toString(), link);
    }

    // Covers linked under different names: "different" until the user edits one name for all.
    void storageDifferentLinks()
    {
        const QList<AudioFile *> files = loadLetters({"A", "A", "A"});
        // Linked in the tags before the editor is made, so that it finds two different links.
        covers(files.at(0)).first()->link(QStringLiteral("a.png"));
        covers(files.at(1)).first()->link(QStringLiteral("b.png"));
        auto editor = makeEditor(TagEditorType::AllItems, files.mid(0, 2));
        {
            ArtworkStorageDialog dialog(editor.get());
            QVERIFY(dialog.externalRadio()->isChecked());
            QVERIFY(!dialog.nameEdit()->isEnabled());
            QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Different"));
            QVERIFY(!dialog.editButton()->isHidden());
            // Leaving "Different" as it stands is a valid answer that keeps each file's own link.
            // After the edit button the field is empty, and OK waits for a name.
            QVERIFY(dialog.okButton()->isEnabled());
            dialog.editButton()->click();
            QVERIFY(dialog.nameEdit()->isEnabled());
            QVERIFY(dialog.nameEdit()->text().isEmpty());
            QVERIFY(!dialog.undoButton()->isHidden());
            QVERIFY(!dialog.okButton()->isEnabled());
            dialog.undoButton()->click();
            // The undo button brings back the "different" state, so accepting afterwards changes
            // neither link.
            QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Different"));
            dialog.accept();
            QVERIFY(!editor->indexState(0).uniform(ArtworkProperty::Link));
        }
        // One linked, one embedded: keep is offered and changes nothing.
        auto mixed = makeEditor(TagEditorType::AllItems, {files.at(0), files.at(2)});
        ArtworkStorageDialog dialog(mixed.get());
        TestSupport::saveScreenshot(&dialog, QStringLiteral("artwork-storage-dialog"));
        QVERIFY(dialog.keepRadio());
        QVERIFY(dialog.keepRadio()->isChecked());
        dialog.accept();
        QVERIFY(!mixed->indexState(0).uniform(ArtworkProperty::Link));
    }

    // Equal embedded covers stored as the external "cover": cover.jpg beside each file, linked.
    void storeExternally()
    {
        const QList<AudioFile *> files = loadFixtures({"artwork/one-cover.mp3", "artwork/one-cover.mp3"});
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        ModalAnswerer answerer;
        answerer.answerExec("ArtworkStorageDialog", 0xe15abdd3_msg, [](QDialog *dialog) {
            auto *storage = static_cast<ArtworkStorageDialog *>(dialog);
            storage->externalRadio()->click();
            storage->nameEdit()->setText(QStringLiteral("cover"));
            storage->okButton()->click();
            return dialog->result();
        });
        editor->relocateAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(queue()->undoStack().last()->description(),
                 QStringLiteral("change album cover storage location of 2 files"));
        // The bytes of the image that the fixture embeds: storing it outside must not encode it
        // again.
        const QByteArray bytes = fileBytes(TestSupport::Fixtures::path(QStringLiteral("artwork/cover-600x400.jpg")));
        QVERIFY(AudioFileHandler::saveAudioFiles({files.at(0), files.at(1)}, false));
        for (const AudioFile *file : files) {
            const QString path = file->stream()->name();
            // "cover" was typed without a suffix and became "cover.jpg", from the format of the
            // cover. Each file has its own folder and so its own copy of the image.
            QCOMPARE(fileBytes(FileSystem::parentPath(path) + QStringLiteral("/cover.jpg")), bytes);
            const QJsonObject frames = Oracle::mutagen(path).value("id3").toObject().value("frames").toObject();
            const QJsonObject picture = frames.value(QStringLiteral("APIC:Front")).toObject();
            QCOMPARE(picture.value("mime").toString(), QStringLiteral("-->"));
            // The link text with its terminating zero byte.
            QCOMPARE(picture.value("size").toInt(), int(qstrlen("cover.jpg")) + 1);
        }
    }

    // The properties dialog over 5 files of which 2 hold the cover; cancelling restores the state.
    void propertiesDialog()
    {
        const QList<AudioFile *> files = loadLetters({"A", "A", "-", "-", "-"});
        covers(files.at(1)).first()->setArtworkType(ArtworkTagType::BackCover);
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        const int steps = queue()->undoStack().size();
        {
            ModalAnswerer answerer;
            answerer.answerExec("CommonDialog", 0x5e32e612_msg, [](QDialog *dialog) {
                auto *common = static_cast<CommonDialog *>(dialog);
                TestSupport::saveScreenshot(common, QStringLiteral("artwork-properties-dialog"));
                // The check inside the dialog reports through the result: if the notification is
                // wrong, the dialog is accepted, the changed type makes an undo step, and the
                // comparison of the step count fails.
                const bool noted = common->userNotifications().size() == 1
                                   && common->userNotifications().first().text
                                          == QLatin1String("Only 2 out of the selected 5 files will be updated, as the other ones don't have any album covers.");
                auto *details = dialog->findChild<ArtworkDetailsWidget *>();
                // The type is changed before cancelling, so the test proves that the editor takes
                // its earlier state back and not merely that nothing was touched.
                details->typeEditButton()->click();
                return noted ? int(QDialog::Rejected) : int(QDialog::Accepted);
            });
            editor->infoAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(queue()->undoStack().size(), steps);
        QVERIFY(!editor->indexState(0).uniform(ArtworkProperty::Type));
        {
            ModalAnswerer answerer;
            answerer.answerExec("CommonDialog", 0x5e32e612_msg, [](QDialog *dialog) {
                auto *details = dialog->findChild<ArtworkDetailsWidget *>();
                details->typeEditButton()->click();
                details->descriptionEditButton()->setVisible(false);
                details->descriptionEdit()->setText(QStringLiteral("Shared"));
                return int(QDialog::Accepted);
            });
            editor->infoAction()->trigger();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        // The description counts the selected files, though only two of them have a cover to
        // change.
        QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("edit album cover properties of 5 files"));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(covers(files.at(i)).first()->artworkType(), ArtworkTagType::FrontCover);
            QCOMPARE(covers(files.at(i)).first()->description(), QStringLiteral("Shared"));
        }
        // Editing properties must not create a cover in a file that has none.
        QVERIFY(covers(files.at(2)).isEmpty());
    }

    void rearrange_data()
    {
        // Positions are typed counting from 1, so 3 means index 2.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("order");
        QTest::newRow("to the end") << 3 << true << "B,C,A";
        QTest::newRow("the present position") << 1 << true << "A,B,C";
        QTest::newRow("cancelled") << 3 << false << "A,B,C";
    }

    void rearrange()
    {
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(QString, order);
        const QList<AudioFile *> files = loadLetters({"ABC", "ABC"});
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        const int steps = queue()->undoStack().size();
        QString label;
        ModalAnswerer answerer;
        // The dialog's text is copied and the value set while it is open; the value counts only if
        // the dialog is then accepted.
        answerer.answerExec("QInputDialog", 0x43c57a3c_msg, [&](QDialog *dialog) {
            auto *input = static_cast<QInputDialog *>(dialog);
            label = input->labelText();
            input->setIntValue(answer);
            return accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        editor->reorderAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(label, QStringLiteral("New position of the current album cover (between 1 and 3):"));
        // An accepted dialog with the present position and a cancelled one look the same
        // afterwards: the old order and no undo step.
        const bool moved = order != QLatin1String("A,B,C");
        QCOMPARE(queue()->undoStack().size(), steps + (moved ? 1 : 0));
        QStringList seen;
        for (const ArtworkTagItem *cover : covers(files.first())) {
            for (QChar letter : QStringLiteral("ABC")) {
                if (cover->image() == letterCover(letter))
                    seen.append(letter);
            }
        }
        QCOMPARE(seen.join(QLatin1Char(',')), order);
        if (moved) {
            QCOMPARE(queue()->undoStack().last()->description(), QStringLiteral("reorder album covers of 2 files"));
            // The moved cover stays in view: the index follows it from 0 to 2.
            QCOMPARE(editor->currentIndex(), 2);
            QCOMPARE(editor->counterLabel()->text(), QStringLiteral("Album cover 3 of 3"));
        }
    }

    // The drag of a 1200 x 600 cover: a 256 x 128 picture, two thirds opaque, and the cover as data.
    void dragPicture()
    {
        const QList<AudioFile *> files = loadFixtures({"mpeg/cbr128.mp3"}, [](AudioFile *file, int) {
            file->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(
                CodedImage(TestSupport::Fixtures::path(QStringLiteral("artwork/cover-1200x600.png")))));
        });
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        QSize size;
        int alpha = -1;
        bool ownSource = false;
        bool carriesCover = false;
        ModalAnswerer answerer;
        // Stands in for the drag itself, which would otherwise wait for a real mouse. The pixmap
        // and data are examined here, while the drag object exists.
        answerer.answerDrag([&](QDrag *drag) {
            size = drag->pixmap().size();
            alpha = drag->pixmap().toImage().pixelColor(10, 10).alpha();
            ownSource = drag->source() == editor->artworkLabel();
            const auto *data = qobject_cast<const ExtMimeData *>(drag->mimeData());
            carriesCover = data && ArtworkTagEditorWidget::canPasteArtwork(data);
            return Qt::CopyAction;
        });
        const QPoint start = editor->artworkLabel()->rect().center();
        QTest::mousePress(editor->artworkLabel(), Qt::LeftButton, Qt::NoModifier, start);
        // 40 pixels with the left button held have to exceed the platform's drag distance; the
        // preceding press armed the label.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(40, 0), editor->artworkLabel()->mapToGlobal(start + QPoint(40, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->artworkLabel(), &move);
        QVERIFY(answerer.isDone());
        // 1200 x 600 scaled to a longest side of 256 keeps its ratio of two to one.
        QCOMPARE(size, QSize(256, 128));
        // Two thirds of 255.
        QCOMPARE(alpha, 170);
        QVERIFY(ownSource);
        QVERIFY(carriesCover);
    }

    // The full-size view of a 3000 x 3000 cover stays within the screen less 100 pixels and scrolls.
    void fullSizeView()
    {
        const QList<AudioFile *> files = loadFixtures({"mpeg/cbr128.mp3"}, [](AudioFile *file, int) {
            file->tag(AudioTagType::All)->appendTagItem(new ArtworkTagItem(
                CodedImage(TestSupport::Fixtures::path(QStringLiteral("artwork/cover-3000x3000.jpg")))));
        });
        select(files);
        ArtworkTagEditorWidget *editor = dockEditor();
        const QRect available = editor->screen()->availableGeometry();
        QSize area;
        QSize picture;
        QString close;
        ModalAnswerer answerer;
        answerer.answerExec("CommonDialog", 0x026e024e_msg, [&](QDialog *dialog) {
            auto *scroll = dialog->findChild<QScrollArea *>();
            // The scroll area's minimum size is what gives the dialog its size, while the widget
            // inside keeps the cover's full 3000 x 3000 and is scrolled.
            area = scroll->minimumSize();
            picture = scroll->widget()->size();
            close = static_cast<CommonDialog *>(dialog)->okButton()->text();
            TestSupport::saveScreenshot(dialog, QStringLiteral("artwork-full-size"));
            return int(QDialog::Accepted);
        });
        editor->fullSizeAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(picture, QSize(3000, 3000));
        // Holds on screens where the cover is larger than the available area less 100 in both
        // directions; a bigger screen would need a bigger fixture.
        QCOMPARE(area, QSize(available.width() - 100, available.height() - 100));
        QCOMPARE(close, QStringLiteral("Close"));
    }
};

} // namespace ArtworkEditorTests

// The class is declared in this source file and not in a header, so its moc output has to be
// included after it.
QUAVERO_TEST_MAIN(ArtworkEditorTests::TestArtworkEditor)
#include "tst_artworkeditor.moc"
