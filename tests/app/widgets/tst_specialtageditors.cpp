// The three editors built differently from the line editors, over real audio files: the rating's
// stars, the involved people tables (the cases of shared and differing credits, and lists left
// alone keeping their order) and the lyrics field with its text files (encodings, line breaks,
// the byte order mark written), each edit applied on an operation queue, and what mutagen reads
// after a save.
#include "support/AudioFileLoading.h"
#include "support/Fixtures.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TagUpdateModel.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/dialogs/TagEditorDetailsDialog.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/InvolvedPeopleListTagEditorWidget.h"
#include "app/widgets/LyricsTagEditorWidget.h"
#include "app/widgets/RatingTagEditorWidget.h"
#include "app/widgets/RatingWidget.h"
#include "app/widgets/TagEditorWidget.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/FileStream.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/TableEditorWidget.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/TagItem.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QPushButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace SpecialTagEditorsTests {

using TestSupport::Fixtures;
using TestSupport::ModalAnswerer;
using TestSupport::Oracle;
using TestSupport::loadAudioFile_E;
using Person = InvolvedPeopleListTagItem::InvolvedPerson;

namespace {

// A list of credits written "m:John:guitar|o:Pat:photography" (m a musician, o anyone else); "-"
// for a file without the item.
QList<Person> peopleOf(const QString &text)
{
    // An absent item and an empty list both come out as an empty list here, so a caller that must
    // tell them apart checks for "-" itself.
    QList<Person> people;
    if (text.isEmpty() || text == QLatin1String("-"))
        return people;
    for (const QString &entry : text.split(QLatin1Char('|'))) {
        // The colon and the bar separate fields and entries, so neither can occur in a name or a
        // role. value() gives an empty string for a part that is not there, so "m:Ringo:" becomes
        // a musician with an empty role.
        const QStringList parts = entry.split(QLatin1Char(':'));
        people.append(Person(parts.value(0) == QLatin1String("m"), parts.value(1), parts.value(2)));
    }
    return people;
}

// Turns credits back into the notation peopleOf reads, in list order, so that two lists can be
// compared as text. An item without people gives an empty string, which stays distinct from the
// "-" of a file without an item.
QString textOf(const QList<Person> &people)
{
    QStringList entries;
    for (const Person &person : people)
        entries.append(QStringLiteral("%1:%2:%3").arg(person.musicianCredit ? "m" : "o", person.name, person.role));
    return entries.join(QLatin1Char('|'));
}

// What a file's first involved people item holds, "-" without one.
QString involvedPeopleOf(const AudioFile *file)
{
    // A file may have no combined tag at all, so the pointer is checked before its items are asked
    // for; that case then counts as a file without the item.
    const AudioTag *tag = file->tag(AudioTagType::All);
    const QList<TagItem *> items = tag ? tag->tagItems(TagItemType::InvolvedPeopleList) : QList<TagItem *>();
    if (items.isEmpty())
        return QStringLiteral("-");
    // The cast relies on the query above having asked for this item type only. Further items of
    // the type are not looked at, which matters for files that hold one item per frame.
    return textOf(static_cast<const InvolvedPeopleListTagItem *>(items.first())->people());
}

// Gives the first lyrics item in the file's combined tag, or null without a tag or an item. The
// pointer leads into the tag, so the tests fetch it anew after an edit and do not keep it.
const LyricsTagItem *lyricsOf(const AudioFile *file)
{
    const AudioTag *tag = file->tag(AudioTagType::All);
    const QList<TagItem *> items = tag ? tag->tagItems(TagItemType::Lyrics) : QList<TagItem *>();
    return items.isEmpty() ? nullptr : static_cast<const LyricsTagItem *>(items.first());
}

// The rating a file holds, -1 without one.
double ratingOf(const AudioFile *file)
{
    const AudioTag *tag = file->tag(AudioTagType::All);
    const QList<TagItem *> items = tag ? tag->tagItems(TagItemType::Rating) : QList<TagItem *>();
    // The ratings used here run from 0.0 to 1.0 and 0.0 is a real one, the lowest. The value for
    // "none" therefore has to lie outside that range.
    return items.isEmpty() ? -1.0 : items.first()->value().toDouble();
}

// How many stars a rating widget shows full.
int fullStars(const RatingWidget *widget)
{
    // Stars are counted by comparing pictures: each label's pixmap against the full star icon
    // drawn at 16 by 16. The size has to match what the widget draws, and the icon path set in
    // initTestCase has to be in place, or the comparison means nothing.
    const QImage full = IconProvider::icon("fullStar").pixmap(16, 16).toImage();
    int count = 0;
    for (const QLabel *label : widget->starLabels()) {
        if (label->pixmap(Qt::ReturnByValue).toImage() == full)
            ++count;
    }
    return count;
}

// Types into a cell of a table editor as the user does: the cell's editor opens, the text replaces
// its content, Return commits.
void editCell(TableEditorWidget *table, int row, int column, const QString &text)
{
    QTableWidget *widget = table->table();
    // edit() opens the editor of a given index, so the cell is made current first and its index
    // taken from the table.
    widget->setCurrentCell(row, column);
    widget->edit(widget->currentIndex());
    // The open cell editor is found through the keyboard focus, so the window has to be active by
    // now; showEditor waits for that.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // A failure here leaves only this helper: the calling test runs on with the failure recorded.
    // The message names the widget that had the focus instead.
    QVERIFY2(editor, QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    editor->selectAll();
    // The old content is deleted as a step of its own, so that an empty text really empties the
    // cell; with no keys to type, the selected content would otherwise stay.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from the event loop.
    QCoreApplication::processEvents();
}

void removeRow(TableEditorWidget *table, int row)
{
    // The button works on the current row, so the row is selected before the click.
    table->table()->setCurrentCell(row, 0);
    table->removeButton()->click();
}

// The lyrics of the text file fixtures, as read: line feeds only.
QString lyricsText()
{
    // All three encodings of the text must decode to this same string. The umlauts show a wrong
    // guess, as their bytes differ between the encodings while the plain letters are the same in
    // UTF-8 and CP-1252. The last line ends in a line feed too, and that counts in the comparison.
    return QStringLiteral("First line of the song, sung softly and slowly\n"
                          "Zweite Zeile mit Umlauten: äöü und noch mehr Text\n"
                          "Last line of the song, fading out into silence\n");
}

} // namespace

// Qt Test runs init and cleanup around every test function and around each row of its data
// function, so no files, window or undo steps pass from one row to the next. A typical test loads
// files, shows an editor over them, acts as the user, applies the result through the queue and
// looks at the tags, and some go on to save and read the file from outside.
class TestSpecialTagEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void restrictedEditorTypes_data();
    void restrictedEditorTypes();
    void ratingShown_data();
    void ratingShown();
    void ratingEdited();
    void differingRatings();
    void ratingSaved();
    void involvedPeople_data();
    void involvedPeople();
    void involvedPeopleSaved();
    void lyricsOpened_data();
    void lyricsOpened();
    void lyricsOverDifferingTexts();
    void lyricsLeftAlone();
    void lyricsSavedAsFile();
    void lyricsDetails();
    void lyricsDetailsOfOneFile_data();
    void lyricsDetailsOfOneFile();

private:
    // Tag-less MP3 copies, one per entry, with combined tags made by the function.
    void loadFiles(int count, const std::function<void(AudioTag *, int)> &fill);
    // Copies of a fixture read with their tags.
    void readFiles(const QString &fixture, int count);
    // The cells of one item type over all files loaded so far. It is built again for each
    // setSelection, so an editor can be made to read the files anew after an edit or an undo.
    AudioFileSelection selection(TagItemType type) const;
    template <class Editor>
    Editor *showEditor(TagItemType type, TagEditorType editorType = TagEditorType::SingleItem);
    // What a dock does when an editor finishes: a pending change becomes one step on the queue.
    bool apply(TagEditorWidget *editor);
    // Accepts into one operation and applies it, pending or not.
    void acceptAll(TagEditorWidget *editor);
    // The user leaves the editor: the editing filter ends its edit.
    bool finishAndApply(TagEditorWidget *editor);

    // The files lie in this directory, the editors in the window and the steps on the queue refer
    // to the files. cleanup takes them down in an order that respects this.
    std::unique_ptr<QTemporaryDir> _dir;
    std::vector<std::unique_ptr<AudioFile>> _files;
    std::unique_ptr<QWidget> _window;
    TestSupport::TagUpdateModel _model{{}};
    OperationQueue _queue;
};

void TestSpecialTagEditors::initTestCase()
{
    // The language is fixed because the tests compare texts meant for the user, such as
    // "Different" or "Remove rating", which would change with the system's locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    UiString::createTranslations_E(english, english);
    // The list of icon paths is static and may already hold the entry, so it is added only when
    // missing. fullStars needs it to get a real picture to compare with.
    if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
}

void TestSpecialTagEditors::init()
{
    // A new directory and a new window for each run. The layout is there for showEditor, which
    // adds its editor to it.
    _dir = std::make_unique<QTemporaryDir>();
    _window = std::make_unique<QWidget>();
    _window->setLayout(new QVBoxLayout);
    _window->resize(560, 480);
}

void TestSpecialTagEditors::cleanup()
{
    // The event filter is one shared instance that lyricsLeftAlone switches on. Switching it off
    // here also covers a test that ended early on a failed check.
    TagEditorWidgetEventFilter::instance()->setEnabled(false);
    // The order counts: first the window with the editor, whose selection names the files, then
    // the undo steps over them, then the files with their streams, and last the directory they
    // were in.
    _window.reset();
    _queue.clear();
    _files.clear();
    _dir.reset();
}

// Copies one MP3 per entry and gives it a tag built in memory; the file's own tags are not read.
// The function gets the tag and the entry's index, counted from 0 in each call, so that files can
// differ.
void TestSpecialTagEditors::loadFiles(int count, const std::function<void(AudioTag *, int)> &fill)
{
    for (int i = 0; i < count; ++i) {
        // The folder is named after the number of files already loaded, so the first copy goes to
        // "0" and the second to "1". The copies can then keep the same file name without one
        // overwriting another, also over several calls.
        const QString folder = _dir->path() + QStringLiteral("/%1").arg(_files.size());
        QVERIFY(QDir().mkpath(folder));
        const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), folder);
        // As in every helper with a check, a failure ends the helper and not the test, which then
        // goes on with fewer files.
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        auto file = std::make_unique<AudioFile>(new FileStream(path));
        auto *tag = new AudioTag;
        // The tag is filled before it is handed to the file, so the file gets it complete.
        fill(tag, i);
        file->setTag(tag, AudioTagType::All);
        _files.push_back(std::move(file));
    }
}

// The counterpart of loadFiles for tests that save: the tags come from the fixture, so a test can
// check that those it did not edit survive.
void TestSpecialTagEditors::readFiles(const QString &fixture, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString folder = _dir->path() + QStringLiteral("/%1").arg(_files.size());
        QVERIFY(QDir().mkpath(folder));
        const QString path = Fixtures::copy(fixture, folder);
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        _files.push_back(loadAudioFile_E(path, true));
    }
}

AudioFileSelection TestSpecialTagEditors::selection(TagItemType type) const
{
    // The selection wants a model it may change while this method is const, hence the cast. The
    // model is only passed along here.
    AudioFileSelection cells(const_cast<TestSupport::TagUpdateModel *>(&_model));
    for (const auto &file : _files)
        cells.unite(file.get(), ModelDataType(type));
    return cells;
}

// Creates an editor through the same factory for every type, shows it in the test window and gives
// it the loaded files. It returns null when the factory gives no editor, when the editor is of
// another class or when the window does not become active, so each caller checks the result first.
template <class Editor>
Editor *TestSpecialTagEditors::showEditor(TagItemType type, TagEditorType editorType)
{
    auto *editor = qobject_cast<Editor *>(TagEditorWidget::create(type, editorType, _window.get()));
    if (!editor)
        return nullptr;
    _window->layout()->addWidget(editor);
    _window->show();
    _window->activateWindow();
    // Later steps find cell editors through the focus widget, and a window that is not active
    // gives the keyboard focus to none of its widgets.
    if (!QTest::qWaitForWindowActive(_window.get()))
        return nullptr;
    // Files have to be loaded before showEditor is called, as the selection is taken at this
    // moment.
    editor->setSelection(selection(type));
    return editor;
}

// Returns whether there was something to write. Without a pending change no operation is made, so
// the undo stack keeps its size and tests can count steps on it.
bool TestSpecialTagEditors::apply(TagEditorWidget *editor)
{
    // Declared before the operation and destroyed at the return, so it is alive for the whole time
    // the editor fills the operation and the queue applies it.
    QObject owner;
    if (!editor->hasPendingChanges())
        return false;
    auto *operation = new ModelUpdateOperation(AudioFileSelection(editor->selection()), &owner);
    editor->accept(operation);
    _queue.apply(operation);
    return true;
}

// The same steps as apply without asking hasPendingChanges, for a change that this question does
// not report.
void TestSpecialTagEditors::acceptAll(TagEditorWidget *editor)
{
    QObject owner;
    auto *operation = new ModelUpdateOperation(AudioFileSelection(editor->selection()), &owner);
    editor->accept(operation);
    _queue.apply(operation);
}

bool TestSpecialTagEditors::finishAndApply(TagEditorWidget *editor)
{
    QEvent finished(TagEditorWidget::eventTypeEditingFinished());
    // Sent and not posted, so the editor has handled the event when the call returns and the
    // pending state read next is up to date. It takes the part of the event filter, which is off
    // in most tests.
    QCoreApplication::sendEvent(editor, &finished);
    return apply(editor);
}

void TestSpecialTagEditors::restrictedEditorTypes_data()
{
    QTest::addColumn<TagItemType>("type");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("rating") << TagItemType::Rating << QByteArray("RatingTagEditorWidget");
    QTest::newRow("involved people") << TagItemType::InvolvedPeopleList
                                     << QByteArray("InvolvedPeopleListTagEditorWidget");
    QTest::newRow("lyrics") << TagItemType::Lyrics << QByteArray("LyricsTagEditorWidget");
}

void TestSpecialTagEditors::restrictedEditorTypes()
{
    QFETCH(TagItemType, type);
    QFETCH(QByteArray, className);
    QWidget parent;
    // For these three item types the factory has nothing to offer in a table cell or a dock panel,
    // and callers have to expect a null pointer there.
    QVERIFY(!TagEditorWidget::create(type, TagEditorType::TableCell, &parent));
    QVERIFY(!TagEditorWidget::create(type, TagEditorType::DockPanel, &parent));
    // The other three places all get the same class, and the editor has to report the item type it
    // was created for.
    for (TagEditorType editorType : {TagEditorType::SingleItem, TagEditorType::NewItem, TagEditorType::AllItems}) {
        TagEditorWidget *editor = TagEditorWidget::create(type, editorType, &parent);
        QVERIFY(editor);
        QCOMPARE(QByteArray(editor->metaObject()->className()), className);
        QCOMPARE(editor->tagItemType(), type);
    }
}

void TestSpecialTagEditors::ratingShown_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("stars");
    // The rows fit one star plus the whole part of four times the rating. 0.2 gives 0.8 and so one
    // star, 0.6 gives 2.4 and so three, and 1.0 gives all five. No stored rating shows zero stars;
    // that look is kept for "no rating".
    QTest::newRow("0.0") << 0.0 << 1;
    QTest::newRow("0.2") << 0.2 << 1;
    QTest::newRow("0.5") << 0.5 << 3;
    QTest::newRow("0.6") << 0.6 << 3;
    QTest::newRow("1.0") << 1.0 << 5;
}

void TestSpecialTagEditors::ratingShown()
{
    QFETCH(double, stored);
    QFETCH(int, stars);
    loadFiles(1, [stored](AudioTag *tag, int) { tag->setTagValue(TagItemType::Rating, stored, 0); });
    auto *editor = showEditor<RatingTagEditorWidget>(TagItemType::Rating);
    QVERIFY(editor);
    // The rating editor has a single line, whose widget is the row of stars.
    auto *widget = static_cast<RatingWidget *>(editor->editorLines().first().editorWidget);
    QCOMPARE(fullStars(widget), stars);
    // The widget keeps the stored number and does not round it to its stars: 0.2 stays 0.2
    // although it looks like 0.0. Rounding would turn mere viewing into a change.
    QCOMPARE(widget->rating(), stored);
    // A disabled widget shows no full star, and its rating again once enabled.
    widget->setEnabled(false);
    QCOMPARE(fullStars(widget), 0);
    widget->setEnabled(true);
    QCOMPARE(fullStars(widget), stars);
    // Shown but not touched: nothing to write.
    QVERIFY(!finishAndApply(editor));
}

// Three edits in a row over two files that agree: lowest star, highest star, removal. Each is
// applied and read back from both files before the next one starts.
void TestSpecialTagEditors::ratingEdited()
{
    loadFiles(2, [](AudioTag *tag, int) { tag->setTagValue(TagItemType::Rating, 0.5, 0); });
    auto *editor = showEditor<RatingTagEditorWidget>(TagItemType::Rating);
    QVERIFY(editor);
    const EditorLine &line = editor->editorLines().first();
    auto *widget = static_cast<RatingWidget *>(line.editorWidget);
    QCOMPARE(line.customButtons.size(), 1);
    auto *remove = qobject_cast<QToolButton *>(line.customButtons.first());
    QCOMPARE(remove->toolTip(), QStringLiteral("Remove rating"));

    // The first star is the lowest rating, not none.
    QTest::mouseClick(widget->starLabels().first(), Qt::LeftButton);
    QCOMPARE(fullStars(widget), 1);
    QVERIFY(finishAndApply(editor));
    for (const auto &file : _files)
        QCOMPARE(ratingOf(file.get()), 0.0);

    // The editor is given the files again so that it starts from what was just written. Its line
    // and widget are then fetched anew, as those from before the call are not relied on.
    editor->setSelection(selection(TagItemType::Rating));
    widget = static_cast<RatingWidget *>(editor->editorLines().first().editorWidget);
    // The fifth star stands for 4/4, the top of the range.
    QTest::mouseClick(widget->starLabels().last(), Qt::LeftButton);
    QVERIFY(finishAndApply(editor));
    for (const auto &file : _files)
        QCOMPARE(ratingOf(file.get()), 1.0);

    // The remove button clears the stars; finishing removes the rating of every file.
    editor->setSelection(selection(TagItemType::Rating));
    widget = static_cast<RatingWidget *>(editor->editorLines().first().editorWidget);
    // The button only changes what the editor shows; the tags follow once the edit is finished and
    // applied.
    qobject_cast<QToolButton *>(editor->editorLines().first().customButtons.first())->click();
    QCOMPARE(fullStars(widget), 0);
    QVERIFY(finishAndApply(editor));
    for (const auto &file : _files)
        QCOMPARE(ratingOf(file.get()), -1.0);
    // One step for each edit and not for each file, so a single undo takes an edit back in both
    // files.
    QCOMPARE(_queue.undoStack().size(), 3);
}

void TestSpecialTagEditors::differingRatings()
{
    // Two ratings that both fall exactly on a star, the second and the fourth, so the empty row of
    // stars below can come only from their being different.
    const QList<double> ratings{0.25, 0.75};
    loadFiles(2, [&ratings](AudioTag *tag, int i) { tag->setTagValue(TagItemType::Rating, ratings.at(i), 0); });
    auto *editor = showEditor<RatingTagEditorWidget>(TagItemType::Rating);
    QVERIFY(editor);
    const EditorLine &line = editor->editorLines().first();
    auto *widget = static_cast<RatingWidget *>(line.editorWidget);
    QVERIFY(!widget->isEnabled());
    QCOMPARE(fullStars(widget), 0);
    // Removing is blocked as well until the user chooses to overwrite.
    QVERIFY(!line.customButtons.first()->isEnabled());
    // Clicks on the disabled stars do nothing.
    QTest::mouseClick(widget->starLabels().at(2), Qt::LeftButton);
    // No common rating is reported as no rating at all, not as one of the two or a mean.
    QVERIFY(!widget->hasRating());
    QVERIFY(!finishAndApply(editor));

    // Overwriting starts without a rating; a click gives both files that rating.
    line.editButton->click();
    QVERIFY(widget->isEnabled());
    QCOMPARE(fullStars(widget), 0);
    // The third star has index 2 and stands for 2/4, the 0.5 expected below.
    QTest::mouseClick(widget->starLabels().at(2), Qt::LeftButton);
    QVERIFY(finishAndApply(editor));
    for (const auto &file : _files)
        QCOMPARE(ratingOf(file.get()), 0.5);

    // Overwriting without a click leaves no rating in either file.
    _queue.undo();
    QCOMPARE(ratingOf(_files.at(0).get()), 0.25);
    editor->setSelection(selection(TagItemType::Rating));
    editor->editorLines().first().editButton->click();
    // This counts as pending even without a click: overwriting with nothing differs from what the
    // files hold, so both ratings go.
    QVERIFY(finishAndApply(editor));
    for (const auto &file : _files)
        QCOMPARE(ratingOf(file.get()), -1.0);
}

void TestSpecialTagEditors::ratingSaved()
{
    readFiles(QStringLiteral("mpeg/id3v24.mp3"), 1);
    auto *editor = showEditor<RatingTagEditorWidget>(TagItemType::Rating);
    QVERIFY(editor);
    auto *widget = static_cast<RatingWidget *>(editor->editorLines().first().editorWidget);
    // The fourth star has index 3 and stands for 3/4. The value is checked in memory before the
    // save, so a failure further down concerns the writing.
    QTest::mouseClick(widget->starLabels().at(3), Qt::LeftButton);
    QVERIFY(finishAndApply(editor));
    AudioFile *file = _files.front().get();
    QCOMPARE(ratingOf(file), 0.75);
    file->saveTag_E(AudioTagType::All);

    // The saved file is read by mutagen, an independent reader, so an error made alike in writing
    // and reading cannot hide.
    const QJsonObject seen = Oracle::mutagen(file->stream()->name());
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject frames = seen.value("id3").toObject().value("frames").toObject();
    QString popm;
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        // mutagen's key for this frame goes on after the four letters with the frame's email
        // field, so the key is matched by its beginning.
        if (it.key().startsWith(QLatin1String("POPM")))
            popm = it.value().toString();
    }
    QVERIFY2(!popm.isEmpty(), QJsonDocument(frames).toJson().constData());
    // Four of five stars on the 0 to 255 scale of the popularimeter.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("rating=(\\d+)")).match(popm);
    QVERIFY2(match.hasMatch(), qPrintable(popm));
    const int stored = match.captured(1).toInt();
    // The exact byte is left open. It only has to lie above the middle of the scale and below the
    // top, which keeps four stars apart from three and from five.
    QVERIFY2(stored > 128 && stored < 255, qPrintable(popm));
    // The other tags are intact.
    QCOMPARE(frames.value("TIT2").toArray(), QJsonArray{QStringLiteral("Fixture Title")});
}

void TestSpecialTagEditors::involvedPeople_data()
{
    // Every row gives one string per file, for the lists before and after, and both read the
    // credits in the notation of peopleOf.
    QTest::addColumn<QStringList>("files");   // the credits of each file
    QTest::addColumn<QStringList>("musicians"); // the musicians table as shown: "name:role", "?" a cell without common value
    QTest::addColumn<QString>("edit");      // "m|o row column text", "add m|o", "remove m|o row", "clear"
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QStringList>("expected"); // the credits of each file after accepting

    // Row by row the two files agree on the name John but not on his role, so only the role cell
    // is without a common value. Left alone, each file must keep its own instrument.
    const QStringList guitarBass{"m:John:guitar", "m:John:bass"};
    QTest::newRow("shared name, differing instruments, nothing edited")
        << guitarBass << QStringList{"John:?"} << QString() << false << guitarBass;
    QTest::newRow("instrument typed into the empty cell")
        << guitarBass << QStringList{"John:?"} << "m 0 1 drums" << true
        << QStringList{"m:John:drums", "m:John:drums"};
    // The second row exists in the first file only, so neither of its cells has a common value.
    const QStringList johnPaulJohn{"m:John:guitar|m:Paul:bass", "m:John:guitar"};
    // "guitar" is typed over "guitar": the editor is touched, yet the resulting lists equal the
    // old ones. Nothing is pending, and Paul stays in the longer list.
    QTest::newRow("longer list kept")
        << johnPaulJohn << QStringList{"John:guitar", "?:?"} << "m 0 1 guitar" << false << johnPaulJohn;
    // Only the name was typed, so the role of that row stays a matter of each file: the first
    // keeps "bass", while the second, which had no such row, gets Ringo with an empty role.
    QTest::newRow("name typed into the empty cell")
        << johnPaulJohn << QStringList{"John:guitar", "?:?"} << "m 1 0 Ringo" << true
        << QStringList{"m:John:guitar|m:Ringo:bass", "m:John:guitar|m:Ringo:"};
    // Adding a row touches the editor, but a row without name and role makes no credit, so the
    // lists are unchanged and nothing is pending.
    QTest::newRow("added row left blank dropped")
        << QStringList{"m:John:guitar", "m:John:guitar"} << QStringList{"John:guitar"} << "add m" << false
        << QStringList{"m:John:guitar", "m:John:guitar"};
    // Both steps end in a space, so the text after the column is empty and the two cells are
    // blanked. John then goes from both files; the second has nobody left and loses the whole
    // item, shown as "-".
    QTest::newRow("cleared row removes the person")
        << johnPaulJohn << QStringList{"John:guitar", "?:?"} << "m 0 0 |m 0 1 " << true
        << QStringList{"m:Paul:bass", "-"};
    // Pat is in the first file only and sits in the other table, which is why the shown musicians
    // leave him out. Both tables have to be emptied for the item to go.
    QTest::newRow("all rows removed")
        << QStringList{"m:John:guitar|o:Pat:photography", "m:John:guitar"} << QStringList{"John:guitar"}
        << "clear" << true << QStringList{"-", "-"};
    // The editor splits the list into two tables and so cannot show that Pat stood between John
    // and Paul. As long as nothing is edited, the stored order has to stay.
    const QStringList interleaved{"m:John:guitar|o:Pat:photography|m:Paul:bass", "m:John:guitar|o:Pat:photography|m:Paul:bass"};
    QTest::newRow("interleaved list left alone")
        << interleaved << QStringList{"John:guitar", "Paul:bass"} << QString() << false << interleaved;
    // Once edited, the list is put together again from the tables: first John and Paul, then Pat,
    // even though the edit itself touched only Pat's role.
    QTest::newRow("interleaved list edited: musicians first")
        << interleaved << QStringList{"John:guitar", "Paul:bass"} << "o 0 1 photos" << true
        << QStringList{"m:John:guitar|m:Paul:bass|o:Pat:photos", "m:John:guitar|m:Paul:bass|o:Pat:photos"};
}

void TestSpecialTagEditors::involvedPeople()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, musicians);
    QFETCH(QString, edit);
    QFETCH(bool, pending);
    QFETCH(QStringList, expected);

    loadFiles(files.size(), [&files](AudioTag *tag, int i) {
        // A "-" leaves the tag without the item, which is not the same as an item with an empty
        // list.
        if (files.at(i) != QLatin1String("-"))
            tag->appendTagItem(new InvolvedPeopleListTagItem(peopleOf(files.at(i))));
    });
    auto *editor = showEditor<InvolvedPeopleListTagEditorWidget>(TagItemType::InvolvedPeopleList);
    QVERIFY(editor);
    TableEditorWidget *table = editor->musiciansTable();
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QVariant name = table->data(row, 0);
        const QVariant role = table->data(row, 1);
        // An invalid value means that the files have no common one and is written "?". A common
        // but empty text is valid and would show as nothing after the colon.
        shown.append(QStringLiteral("%1:%2").arg(name.isValid() ? name.toString() : "?",
                                                 role.isValid() ? role.toString() : "?"));
    }
    QCOMPARE(shown, musicians);

    // Skipping empty parts makes an empty edit mean no step at all, where split would otherwise
    // give one empty step.
    for (const QString &step : edit.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(QLatin1Char(' '));
        TableEditorWidget *target = editor->musiciansTable();
        // The table's letter comes second after a word, as in "add m", and first in a cell edit
        // such as "o 0 1 photos". value() gives an empty string where "clear" has no second part.
        if (parts.value(1) == QLatin1String("o") || parts.value(0) == QLatin1String("o"))
            target = editor->otherPeopleTable();
        if (parts.first() == QLatin1String("add")) {
            target->addButton()->click();
            // The add button opens the new row's cell editor. Escape closes it without a text, so
            // the row stays blank.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (parts.first() == QLatin1String("clear")) {
            for (TableEditorWidget *t : {editor->musiciansTable(), editor->otherPeopleTable()}) {
                // Removing moves the rows below up, so row 0 is taken each time until the table is
                // empty.
                while (t->rowCount() > 0)
                    removeRow(t, 0);
            }
        } else {
            // The step was split at spaces, so the text is joined again from the fourth part on; a
            // text with spaces survives, and a trailing space alone gives an empty text.
            editCell(target, parts.at(1).toInt(), parts.at(2).toInt(), parts.mid(3).join(QLatin1Char(' ')));
        }
    }
    // Touched and pending are checked apart: any edit step touches the editor, but only one that
    // alters a file's credits makes finishing write something.
    QCOMPARE(editor->isTouched(), !edit.isEmpty());
    QCOMPARE(finishAndApply(editor), pending);
    QStringList result;
    for (const auto &file : _files)
        result.append(involvedPeopleOf(file.get()));
    QCOMPARE(result, expected);
}

void TestSpecialTagEditors::involvedPeopleSaved()
{
    readFiles(QStringLiteral("mpeg/involved-people.mp3"), 1);
    AudioFile *file = _files.front().get();
    // A checksum of the audio alone, taken before any edit and compared after the save, to show
    // that rewriting the tag left the sound data as it was.
    const QString payload = Oracle::audioMd5(file->stream()->name());
    auto *editor = showEditor<InvolvedPeopleListTagEditorWidget>(TagItemType::InvolvedPeopleList);
    QVERIFY(editor);
    // Each frame is an item of its own; the editor shows the first, the musicians of TMCL.
    QCOMPARE(involvedPeopleOf(file), QStringLiteral("m:John:guitar|m:Paul:bass"));
    QCOMPARE(editor->musiciansTable()->rowCount(), 2);
    QCOMPARE(editor->otherPeopleTable()->rowCount(), 0);
    TestSupport::saveScreenshot(_window.get(), QStringLiteral("involvedpeopleeditor"));
    // Row 1 is Paul, column 1 the role.
    editCell(editor->musiciansTable(), 1, 1, QStringLiteral("fretless bass"));
    editor->musiciansTable()->addButton()->click();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ringo"));
    // Tab commits the name and carries on in the role cell of the same row, so the next keys are
    // sent to whatever has the focus by then.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("drums"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Lets the last cell's commit reach the table before the edit is finished.
    QCoreApplication::processEvents();
    QVERIFY(finishAndApply(editor));
    file->saveTag_E(AudioTagType::All);

    const QJsonObject seen = Oracle::mutagen(file->stream()->name());
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject frames = seen.value("id3").toObject().value("frames").toObject();
    // Saved as ID3v2.3, whose one list (IPLS) mutagen reads as TIPL: every credit, in tag order.
    QCOMPARE(seen.value("id3").toObject().value("version").toString(), QStringLiteral("2.3.0"));
    const QString tipl = frames.value("TIPL").toVariant().toString();
    // The dump shows the frame as mutagen prints it.
    QVERIFY2(tipl.contains(QStringLiteral("people=[['guitar', 'John'], ['fretless bass', 'Paul'], ['drums', 'Ringo'], "
                                          "['photography', 'Pat'], ['artwork design', 'Eve']]")),
             qPrintable(tipl));
    // TMCL belongs to ID3v2.4, so a tag saved as 2.3 must not carry it beside the single list.
    QVERIFY(!frames.contains("TMCL"));
    QCOMPARE(frames.value("TIT2").toArray(), QJsonArray{QStringLiteral("Involved")});
    QCOMPARE(Oracle::audioMd5(file->stream()->name()), payload);
}

void TestSpecialTagEditors::lyricsOpened_data()
{
    QTest::addColumn<QString>("fixture");
    // One text in three encodings, each with CR LF line breaks. Only the UTF-16 file is named as
    // having a byte order mark; the encoding is not passed on to the editor.
    QTest::newRow("UTF-8") << "other/lyrics-utf8-crlf.txt";
    QTest::newRow("UTF-16 with BOM") << "other/lyrics-utf16-crlf.txt";
    QTest::newRow("CP-1252") << "other/lyrics-cp1252-crlf.txt";
}

void TestSpecialTagEditors::lyricsOpened()
{
    QFETCH(QString, fixture);
    readFiles(QStringLiteral("mpeg/id3v24.mp3"), 1);
    AudioFile *file = _files.front().get();
    const QString payload = Oracle::audioMd5(file->stream()->name());
    auto *editor = showEditor<LyricsTagEditorWidget>(TagItemType::Lyrics);
    QVERIFY(editor);
    // With nothing in the field there is nothing to save as a text file. The edit and undo actions
    // belong to differing texts and stay hidden for a single file.
    QVERIFY(!editor->saveAction()->isEnabled());
    QVERIFY(!editor->editAction()->isVisible());
    QVERIFY(!editor->undoAction()->isVisible());
    QSignalSpy finished(editor, &TagEditorWidget::editingFinished);
    // Opening a text file finishes the edit by itself, so the test listens as a dock would and
    // applies the change at once. The spy beside it counts how often that happens.
    connect(editor, &TagEditorWidget::editingFinished, this, [this](TagEditorWidget *e) { apply(e); });

    // An empty field over a file without lyrics: no question before the file dialog.
    const QString path = Fixtures::path(fixture);
    {
        ModalAnswerer answerer;
        QStringList filters;
        // The answer is set up before the action is triggered, because the dialog runs inside that
        // call. The filters are only collected in the handler and compared afterwards: a failing
        // QCOMPARE returns without a value, which a function returning int cannot do.
        answerer.answerExec("QFileDialog", 0x0b779f6c_msg, [&path, &filters](QDialog *dialog) {
            auto *fileDialog = static_cast<QFileDialog *>(dialog);
            filters = fileDialog->nameFilters();
            fileDialog->selectFile(path);
            return int(QDialog::Accepted);
        });
        editor->openAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(filters, QStringList{QStringLiteral("Text files (*.txt)")});
    }
    const QString expected = lyricsText();
    // The CR LF of the file must have become single line feeds, in the field and in the tag alike.
    QCOMPARE(editor->textEdit()->toPlainText(), expected);
    // Exactly one signal and one undo step: filling the field must not count as a second edit.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(_queue.undoStack().size(), 1);
    QCOMPARE(_queue.undoStack().first()->description(), QStringLiteral("add lyrics to file id3v24.mp3"));
    QVERIFY(lyricsOf(file));
    QCOMPARE(lyricsOf(file)->text(), expected);

    file->saveTag_E(AudioTagType::All);
    const QJsonObject seen = Oracle::mutagen(file->stream()->name());
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject frames = seen.value("id3").toObject().value("frames").toObject();
    QJsonObject uslt;
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        // As with the rating, the key carries more than the frame's name, here language and
        // description, so only its start is compared.
        if (it.key().startsWith(QLatin1String("USLT")))
            uslt = it.value().toObject();
    }
    QCOMPARE(uslt.value("text").toArray(), QJsonArray{expected});
    QCOMPARE(frames.value("TIT2").toArray(), QJsonArray{QStringLiteral("Fixture Title")});
    QCOMPARE(Oracle::audioMd5(file->stream()->name()), payload);
}

void TestSpecialTagEditors::lyricsOverDifferingTexts()
{
    loadFiles(2, [](AudioTag *tag, int i) {
        // The first file gets "Verse 0" and the second "Verse 1", so there is no common text to
        // show.
        tag->appendTagItem(new LyricsTagItem(QStringLiteral("Verse %1").arg(i), QString(), QLocale::English));
    });
    auto *editor = showEditor<LyricsTagEditorWidget>(TagItemType::Lyrics);
    QVERIFY(editor);
    QVERIFY(!editor->textEdit()->isEnabled());
    // The word is a placeholder in the disabled field and not lyrics, which is why saving it to a
    // text file is blocked.
    QCOMPARE(editor->textEdit()->toPlainText(), QStringLiteral("Different"));
    QVERIFY(!editor->saveAction()->isEnabled());
    QVERIFY(editor->editAction()->isVisible());
    QVERIFY(!editor->undoAction()->isVisible());
    // Only files with lyrics get details while the texts differ.
    QCOMPARE(editor->detailFileCount(), 2);

    // Edit and undo: back to differing, nothing written.
    editor->editAction()->trigger();
    QVERIFY(editor->textEdit()->isEnabled());
    // Editing starts from an empty field, so the placeholder cannot end up in the files.
    QVERIFY(editor->textEdit()->toPlainText().isEmpty());
    QVERIFY(editor->undoAction()->isVisible());
    QVERIFY(!editor->editAction()->isVisible());
    editor->undoAction()->trigger();
    QVERIFY(!editor->textEdit()->isEnabled());
    QVERIFY(editor->editAction()->isVisible());
    // Undo also takes back the wish to overwrite: without it, the empty field would remove the
    // lyrics of both files.
    QVERIFY(!finishAndApply(editor));
    QCOMPARE(lyricsOf(_files.at(1).get())->text(), QStringLiteral("Verse 1"));

    // Opening a file asks first; No ends there.
    {
        ModalAnswerer answerer;
        // Only the question is given an answer here. The file dialog has none, as it must not come
        // up after a No.
        answerer.answerQuestion(0xa04c15c5_msg, QMessageBox::No);
        editor->openAction()->trigger();
        QVERIFY(answerer.isDone());
    }
    QVERIFY(_queue.undoStack().isEmpty());
    // Connected only now, after the steps that must write nothing; from here on an opened file is
    // applied by the signal.
    connect(editor, &TagEditorWidget::editingFinished, this, [this](TagEditorWidget *e) { apply(e); });
    {
        ModalAnswerer answerer;
        answerer.answerQuestion(0xa04c15c5_msg, QMessageBox::Yes);
        const QString path = Fixtures::path(QStringLiteral("other/lyrics-utf16-crlf.txt"));
        answerer.answerExec("QFileDialog", 0x0b779f6c_msg, [&path](QDialog *dialog) {
            static_cast<QFileDialog *>(dialog)->selectFile(path);
            return int(QDialog::Accepted);
        });
        editor->openAction()->trigger();
        QVERIFY(answerer.isDone());
    }
    // One opened text is one step for both files, and its description counts the files where a
    // single one would be named.
    QCOMPARE(_queue.undoStack().size(), 1);
    QCOMPARE(_queue.undoStack().first()->description(), QStringLiteral("add lyrics to 2 files"));
    for (const auto &file : _files)
        QCOMPARE(lyricsOf(file.get())->text(), lyricsText());
}

void TestSpecialTagEditors::lyricsLeftAlone()
{
    // Lyrics with CR LF that the text field cannot hold as they are.
    loadFiles(2, [](AudioTag *tag, int) {
        tag->appendTagItem(new LyricsTagItem(QStringLiteral("One\r\nTwo\r\n"), QStringLiteral("words"), QLocale::German));
    });
    auto *editor = showEditor<LyricsTagEditorWidget>(TagItemType::Lyrics);
    QVERIFY(editor);
    QVERIFY(editor->textEdit()->isEnabled());
    QVERIFY(editor->saveAction()->isEnabled());
    QVERIFY(!editor->undoAction()->isVisible());
    // The language is handed out as a three-letter code, "deu" for German, the same form
    // setDetails takes.
    QCOMPARE(editor->detailValues().value(TagEditorDetail::Language).toString(), QStringLiteral("deu"));
    QCOMPARE(editor->detailValues().value(TagEditorDetail::Description).toString(), QStringLiteral("words"));
    QCOMPARE(editor->detailFileCount(), 2);
    // The field is entered and left without a change.
    TagEditorWidgetEventFilter::instance()->setEnabled(true);
    editor->textEdit()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // The field gives back "One\nTwo\n" while the tag holds "One\r\nTwo\r\n". Comparing the two
    // directly would report a change nobody made, so the text counts only once the user has typed.
    QVERIFY(!editor->hasPendingChanges());
    QCOMPARE(lyricsOf(_files.at(0).get())->text(), QStringLiteral("One\r\nTwo\r\n"));

    // Typing marks the text as the user's: it is written as the field holds it.
    QTest::keyClick(editor->textEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor->textEdit(), QStringLiteral("Three"));
    QVERIFY(finishAndApply(editor));
    for (const auto &file : _files) {
        // The CR LF are gone because the text now comes from the field. The description was not
        // edited and stays.
        QCOMPARE(lyricsOf(file.get())->text(), QStringLiteral("One\nTwo\nThree"));
        QCOMPARE(lyricsOf(file.get())->description(), QStringLiteral("words"));
    }

    // A blank text removes the lyrics.
    editor->setSelection(selection(TagItemType::Lyrics));
    editor->textEdit()->selectAll();
    QTest::keyClick(editor->textEdit(), Qt::Key_Delete);
    // Two spaces are left in the field, so it is not empty, and yet they count as no lyrics: there
    // is nothing to save as a file, and finishing removes the item.
    QTest::keyClicks(editor->textEdit(), QStringLiteral("  "));
    QVERIFY(!editor->saveAction()->isEnabled());
    QVERIFY(finishAndApply(editor));
    for (const auto &file : _files)
        QVERIFY(!lyricsOf(file.get()));
}

void TestSpecialTagEditors::lyricsSavedAsFile()
{
    loadFiles(1, [](AudioTag *tag, int) {
        // Chosen for what saving has to deal with: a letter outside ASCII and a CR LF break.
        tag->appendTagItem(new LyricsTagItem(QStringLiteral("Ä line\r\nnext"), QString(), QLocale::AnyLanguage));
    });
    auto *editor = showEditor<LyricsTagEditorWidget>(TagItemType::Lyrics);
    QVERIFY(editor);
    const QString target = _dir->filePath(QStringLiteral("saved.txt"));
    {
        ModalAnswerer answerer;
        answerer.answerExec("QFileDialog", 0xb0494e66_msg, [&target](QDialog *dialog) {
            static_cast<QFileDialog *>(dialog)->selectFile(target);
            return int(QDialog::Accepted);
        });
        editor->saveAction()->trigger();
        QVERIFY(answerer.isDone());
    }
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark EF BB BF, then C3 84 for the Ä. The break is
    // a single line feed, although the tag held CR LF. Opening the file without text mode keeps
    // the comparison on the bytes as written.
    QCOMPARE(saved.readAll(), QByteArray("\xef\xbb\xbf\xc3\x84 line\nnext"));
    // Saving changes nothing in the files.
    QVERIFY(!editor->hasPendingChanges());
}

void TestSpecialTagEditors::lyricsDetails()
{
    loadFiles(3, [](AudioTag *tag, int i) {
        // The third file stays without lyrics. It is part of the selection throughout and must
        // never gain an item from a change of details alone.
        if (i < 2)
            tag->appendTagItem(new LyricsTagItem(QStringLiteral("Text %1").arg(i), QStringLiteral("d%1").arg(i), QLocale::English));
    });
    auto *editor = showEditor<LyricsTagEditorWidget>(TagItemType::Lyrics);
    QVERIFY(editor);
    // Over differing texts the properties stay available.
    QVERIFY(editor->propertiesAction()->isEnabled());
    const QMap<TagEditorDetail, QVariant> values = editor->detailValues();
    // "d0" and "d1" differ, so the description is invalid, whereas the language is the same in
    // both and is given.
    QVERIFY(!values.value(TagEditorDetail::Description).isValid());
    QCOMPARE(values.value(TagEditorDetail::Language).toString(), QStringLiteral("eng"));
    QCOMPARE(editor->detailFileCount(), 2);

    // Only the language set: both lyrics get it, texts and descriptions stay. The language takes no
    // part in the items' equality, so the change is accepted as a dialog's OK does it.
    QSignalSpy finished(editor, &TagEditorWidget::editingFinished);
    // Only the language is in the map, which leaves the description out of the change; each file
    // keeps its own. Setting details finishes the edit without any event from outside.
    editor->setDetails({{TagEditorDetail::Language, QStringLiteral("fra")}});
    QCOMPARE(finished.count(), 1);
    acceptAll(editor);
    for (int i = 0; i < 2; ++i) {
        const LyricsTagItem *lyrics = lyricsOf(_files.at(i).get());
        QCOMPARE(lyrics->language(), QLocale::French);
        QCOMPARE(lyrics->text(), QStringLiteral("Text %1").arg(i));
        QCOMPARE(lyrics->description(), QStringLiteral("d%1").arg(i));
    }
    QVERIFY(!lyricsOf(_files.at(2).get()));

    // A description set goes to both; an unknown language code stores no language.
    editor->setSelection(selection(TagItemType::Lyrics));
    editor->setDetails({{TagEditorDetail::Description, QStringLiteral("sung")},
                        {TagEditorDetail::Language, QStringLiteral("zzz")}});
    // The new description differs from "d0" and "d1", so this change is reported as pending and
    // the usual way through apply is enough.
    QVERIFY(apply(editor));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(lyricsOf(_files.at(i).get())->language(), QLocale::AnyLanguage);
        QCOMPARE(lyricsOf(_files.at(i).get())->description(), QStringLiteral("sung"));
        QCOMPARE(lyricsOf(_files.at(i).get())->text(), QStringLiteral("Text %1").arg(i));
    }

    // The properties command: its dialog starts from the shared description, tells that only the
    // two files with lyrics change, and its language goes to both.
    editor->setSelection(selection(TagItemType::Lyrics));
    {
        ModalAnswerer answerer;
        answerer.answerExec("TagEditorDetailsDialog", 0x197abeeb_msg, [](QDialog *dialog) {
            auto *details = static_cast<TagEditorDetailsDialog *>(dialog);
            // Entry 0 of the dialog is the description and entry 1 the language.
            auto *description = qobject_cast<QLineEdit *>(details->entryEditor(0));
            auto *languages = qobject_cast<QComboBox *>(details->entryEditor(1));
            // A check macro cannot be used in a handler that returns a value, so an unexpected
            // dialog is rejected instead. Nothing is changed then, and the checks after the dialog
            // fail.
            if (!description || description->text() != QStringLiteral("sung") || !languages
                || !details->notificationLabel()->text().contains(QStringLiteral("Only 2 out of the selected 3 files")))
                return int(QDialog::Rejected);
            languages->setCurrentIndex(languages->findText(QStringLiteral("German")));
            // The OK button is clicked, not just its result returned, so that the dialog goes
            // through its own way of accepting.
            details->okButton()->click();
            return dialog->result();
        });
        editor->propertiesAction()->trigger();
        QVERIFY(answerer.isDone());
    }
    QVERIFY(apply(editor));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(lyricsOf(_files.at(i).get())->language(), QLocale::German);
        QCOMPARE(lyricsOf(_files.at(i).get())->text(), QStringLiteral("Text %1").arg(i));
    }
}

// One file's lyrics properties are shown as they are, also when it holds no lyrics yet: never
// as differing values.
void TestSpecialTagEditors::lyricsDetailsOfOneFile_data()
{
    QTest::addColumn<bool>("hasLyrics");
    QTest::addColumn<QString>("description");
    QTest::newRow("with lyrics") << true << "sung";
    // Without lyrics the expected description is empty, and its field must be enabled like any
    // other.
    QTest::newRow("without lyrics") << false << "";
}

void TestSpecialTagEditors::lyricsDetailsOfOneFile()
{
    QFETCH(bool, hasLyrics);
    QFETCH(QString, description);
    loadFiles(1, [hasLyrics](AudioTag *tag, int) {
        if (hasLyrics)
            tag->appendTagItem(new LyricsTagItem(QStringLiteral("Text"), QStringLiteral("sung"), QLocale::English));
    });
    auto *editor = showEditor<LyricsTagEditorWidget>(TagItemType::Lyrics);
    QVERIFY(editor);
    // Starts as false and is set only in the handler, so a dialog that never opened fails the test
    // as well.
    bool shownWhole = false;
    ModalAnswerer answerer;
    answerer.answerExec("TagEditorDetailsDialog", 0x197abeeb_msg, [&](QDialog *dialog) {
        auto *details = static_cast<TagEditorDetailsDialog *>(dialog);
        auto *descriptionEdit = qobject_cast<QLineEdit *>(details->entryEditor(0));
        // Both entries must be enabled, since a disabled one is how differing values would look.
        // The description is also compared with the row's text, and a missing line edit counts as
        // a failure.
        shownWhole = descriptionEdit && descriptionEdit->isEnabled() && descriptionEdit->text() == description
                     && details->entryEditor(1)->isEnabled();
        // The dialog is only looked at; rejecting it leaves the file's details alone.
        return int(QDialog::Rejected);
    });
    editor->propertiesAction()->trigger();
    QVERIFY(answerer.isDone());
    QVERIFY(shownWhole);
}

} // namespace SpecialTagEditorsTests

// Supplies the program's main function for the test class. The moc output is included after it
// because the class with Q_OBJECT is defined in this source and not in a header.
QUAVERO_TEST_MAIN(SpecialTagEditorsTests::TestSpecialTagEditors)

#include "tst_specialtageditors.moc"
