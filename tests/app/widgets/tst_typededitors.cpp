// The typed tag editors over real audio files: which editor every item type gets, what each shows
// of a stored value and what an edit leaves in the files (applied on an operation queue), the
// values a control cannot show kept through a line the user did not touch, picks that end a table
// cell edit, and release statuses that survive a save of MP3, FLAC and Ogg files as mutagen reads
// them.
#include "support/AudioFileLoading.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TagUpdateModel.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/LineTagEditorWidget.h"
#include "app/widgets/TagEditorWidget.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/FileStream.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QCompleter>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// Runs the editors made by TagEditorWidget::create over copies of fixture files and compares the
// text they show and the values they leave. loadFiles fills _files, selection() turns those files
// into cells of _model, showEditor puts an editor on these cells into _window, and finishAndApply
// carries a pending change through _queue into the files, where shownValue reads it back.
// checkEdit joins these steps for the two tables of edits, while the other tests combine them as
// they need. Files must be loaded before a selection is taken, and a check failing inside a helper
// returns from that helper alone, so callers ask QTest::currentTestFailed() before going on.
Q_DECLARE_METATYPE(TagEditorType)

namespace TypedEditorsTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;
using TestSupport::loadAudioFile_E;

namespace {

// What a file holds of a type, for comparing: the display text of its first item, "<none>" without.
QString shownValue(const AudioFile *file, TagItemType type)
{
    // A file without a combined tag and a tag without an item of the type read the same here. The
    // count is tested first so that index 0 exists when tagString is asked for it.
    const AudioTag *tag = file->tag(AudioTagType::All);
    if (!tag || tag->tagItemCount(type) == 0)
        return QStringLiteral("<none>");
    return tag->tagString(type, 0);
}

// The text a control shows.
QString controlText(const QWidget *control)
{
    // Each cast gives null for a control of another class, so the first match decides how the text
    // is read. A null control falls through them all as well.
    if (const auto *comboBox = qobject_cast<const QComboBox *>(control))
        return comboBox->currentText();
    if (const auto *spinBox = qobject_cast<const QSpinBox *>(control))
        return spinBox->text();
    if (const auto *textEdit = qobject_cast<const QPlainTextEdit *>(control))
        return textEdit->toPlainText();
    if (const auto *lineEdit = qobject_cast<const QLineEdit *>(control))
        return lineEdit->text();
    // The null string returned here compares equal to "", so a row that expects an empty control
    // cannot tell an empty field from a control of another class.
    return QString();
}

// Types the text key by key, a line feed as Return; characters beyond ASCII come as text of an otherwise unknown key.
void typeText(QWidget *widget, const QString &text)
{
    // Single key events make validators, completers and input masks see each character as it
    // arrives. That matters where a digit has to be refused in the middle of an input, which
    // setting the whole text at once would not show.
    for (const QChar character : text) {
        // "a\nb" becomes the keys a, Return, b. A character such as ö or the return symbol U+23CE
        // takes the last branch, where the event's text carries the character because the key code
        // does not name one.
        if (character == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else if (character.unicode() < 128)
            QTest::keyClick(widget, character.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// Enters a value as the user would: types into text fields (replacing what they hold), picks the
// entry of that text in a fixed list.
void enterInput(QWidget *control, const QString &input)
{
    // The control has to own the focus first, so that moving it to the window later is a real
    // focus change and the editor sees its control being left.
    control->setFocus(Qt::OtherFocusReason);
    if (auto *comboBox = qobject_cast<QComboBox *>(control)) {
        if (!comboBox->isEditable()) {
            // findText gives -1 for a text the list lacks, and setCurrentIndex(-1) leaves no entry
            // chosen. An empty input therefore clears the choice, and a misspelt one does the same
            // without failing here; the comparison after the edit is what notices it.
            comboBox->setCurrentIndex(comboBox->findText(input, Qt::MatchExactly | Qt::MatchCaseSensitive));
            return;
        }
        // From here an editable combo box is handled like a plain line edit: the first cast below
        // fails for its inner field and the second one succeeds.
        control = comboBox->lineEdit();
    } else if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(control)) {
        // Selecting all and pressing Backspace empties the field before typing, so an empty input
        // leaves it empty and "12" typed over "7" does not become "712".
        spinBox->selectAll();
        QTest::keyClick(spinBox, Qt::Key_Backspace);
        typeText(spinBox, input);
        return;
    }
    // Line feeds in the input arrive as Return, which starts a new line in this control and comes
    // back from toPlainText() as a line feed.
    if (auto *textEdit = qobject_cast<QPlainTextEdit *>(control)) {
        textEdit->selectAll();
        QTest::keyClick(textEdit, Qt::Key_Backspace);
        typeText(textEdit, input);
        return;
    }
    // A control of none of the handled classes ends here as a failed check. It returns from
    // enterInput alone, so the caller still runs on with the test marked as failed.
    auto *lineEdit = qobject_cast<QLineEdit *>(control);
    QVERIFY(lineEdit);
    // Selected from the end back to the start, as a date field keeps its cursor before its empty
    // places.
    lineEdit->end(false);
    // Moving home with marking selects everything back to the start, and the Delete that follows
    // clears it. The cursor then stands at the first place, where the typed text has to begin.
    lineEdit->home(true);
    QTest::keyClick(lineEdit, Qt::Key_Delete);
    typeText(lineEdit, input);
}

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test function and each data
// row. The _data slots supply the rows for the slot of the same name. The fields are shared by the
// helpers, so a row starts from an empty _files, a new _dir and _window and a cleared _queue.
class TestTypedEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editorOfEveryType();
    void editedValues_data();
    void editedValues();
    void germanNames_data();
    void germanNames();
    void unmatchedValuesKept_data();
    void unmatchedValuesKept();
    void commentDetails();
    void differingTextsCompleted();
    void tableCellPicks();
    void untouchedReleaseStatusSurvivesSave_data();
    void untouchedReleaseStatusSurvivesSave();
    void screenshot();

private:
    // Shows the editor over two files holding stored, checks what it shows, enters input and
    // checks what the files hold after the edit and after its undo.
    void checkEdit(TagItemType type, TagEditorType editorType, const QVariantList &stored, const QString &shown,
                   const QString &input, const QString &after);
    // Two tag-less MP3 copies whose combined tags hold the values (an invalid value: no item).
    void loadFiles(TagItemType type, const QVariantList &values);
    // The cells refer to the files by plain pointer, so a selection must not be used once _files
    // has been cleared.
    AudioFileSelection selection(TagItemType type) const;
    // An editor of the type in the shown and active window, loaded with the files.
    TagEditorWidget *showEditor(TagItemType type, TagEditorType editorType);
    // Finishes editing, accepts a pending change into an operation and applies it on the queue;
    // false when there was nothing to apply.
    bool finishAndApply(TagEditorWidget *editor);

    // Holds the copies of the current row and removes them from disk when it is reset, so the
    // files in it have to be closed before that.
    std::unique_ptr<QTemporaryDir> _dir;
    // Owns the loaded files. Its size also names the next folder in loadFiles, so entries are
    // appended and not taken out one by one.
    std::vector<std::unique_ptr<AudioFile>> _files;
    // Parent of the editors that need focus or a layout; resetting it deletes them too.
    std::unique_ptr<QWidget> _window;
    // Takes the operations' tags into the files; the cells are made here, so it needs no rows.
    TestSupport::TagUpdateModel _model{{}};
    // Kept for the whole run, unlike the window and the files, which is why cleanup empties it
    // instead of making a new one.
    OperationQueue _queue;
};

void TestTypedEditors::initTestCase()
{
    // The expected texts in the rows, such as "Yes" or "German", are English. Setting the language
    // here makes them independent of the system's locale; germanNames replaces the translations
    // for the time of one row and puts these back.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    UiString::createTranslations_E(english, english);
    PartialDateTime::registerMetaType();
    // The application's icons, as it registers them, for the buttons beside the lines.
    if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
}

void TestTypedEditors::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    _window = std::make_unique<QWidget>();
    // showEditor and the tests add editors through _window->layout(), which would be null without
    // this.
    _window->setLayout(new QVBoxLayout);
    _window->resize(480, 200);
}

void TestTypedEditors::cleanup()
{
    // The filter is one shared instance. A check that fails while it is switched on leaves the
    // test before the line that switches it off, and cleanup runs even then, so the next test
    // starts without it.
    TagEditorWidgetEventFilter::instance()->setEnabled(false);
    // The order follows who points at whom: the editors in the window and the operations in the
    // queue hold selections naming the files, so both go before the files. The folder goes last,
    // when the streams on its files are gone.
    _window.reset();
    _queue.clear();
    _files.clear();
    _dir.reset();
}

// Appends one file per value to _files. The values are placed in the tags in memory and nothing is
// saved here, so what a test reads back through shownValue comes from the tag objects and not from
// disk.
void TestTypedEditors::loadFiles(TagItemType type, const QVariantList &values)
{
    for (const QVariant &value : values) {
        // One folder per file: the copies keep the fixture's name.
        const QString folder = _dir->path() + QStringLiteral("/%1").arg(_files.size());
        // The folder number is the current count of files, so a second call in one test continues:
        // tableCellPicks loads two files into folders 0 and 1, then two more into 2 and 3.
        QVERIFY(QDir().mkpath(folder));
        const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), folder);
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        auto file = std::make_unique<AudioFile>(new FileStream(path));
        file->readTag_E(AudioTagType::All, true);
        // A new tag takes the place of the one just read, so the fixture's own items cannot mix
        // with the values of a row.
        auto *tag = new AudioTag;
        if (value.userType() == qMetaTypeId<QLocale::Language>())
            tag->appendTagItem(new LanguageTagItem(value.value<QLocale::Language>())); // also languages without code
        else if (value.isValid())
            QVERIFY(tag->setTagValue(type, value, 0) >= 0);
        file->setTag(tag, AudioTagType::All);
        _files.push_back(std::move(file));
    }
}

AudioFileSelection TestTypedEditors::selection(TagItemType type) const
{
    // This method is const, which makes _model const in it, while the selection takes a pointer to
    // a model it may change.
    AudioFileSelection cells(const_cast<TestSupport::TagUpdateModel *>(&_model));
    // Every file adds one cell, in the column of the item type, so two loaded files give an editor
    // two values to compare.
    for (const auto &file : _files)
        cells.unite(file.get(), ModelDataType(type));
    return cells;
}

// Returns null both when no editor exists for the pair of types and when the window does not
// become active, so callers check the result before using it. The window owns the editor.
TagEditorWidget *TestTypedEditors::showEditor(TagItemType type, TagEditorType editorType)
{
    TagEditorWidget *editor = TagEditorWidget::create(type, editorType, _window.get());
    if (!editor)
        return nullptr;
    _window->layout()->addWidget(editor);
    _window->show();
    _window->activateWindow();
    // Qt hands keyboard focus to widgets of the active window. Without this wait the later
    // setFocus calls might bring no focus events, and the completion done on leaving a field would
    // not run.
    if (!QTest::qWaitForWindowActive(_window.get()))
        return nullptr;
    editor->setSelection(selection(type));
    return editor;
}

// Mirrors the end of an edit in three steps: tell the editor, ask whether something changed, and
// turn the change into one undoable operation. The result lets callers check that an untouched
// value produces no operation at all.
bool TestTypedEditors::finishAndApply(TagEditorWidget *editor)
{
    // sendEvent delivers the event before it returns. The event may therefore live on the stack,
    // and the question about pending changes that follows already sees what the editor made of it.
    QEvent finished(TagEditorWidget::eventTypeEditingFinished());
    QCoreApplication::sendEvent(editor, &finished);
    if (!editor->hasPendingChanges())
        return false;
    // This object ends with the function, while checkEdit undoes the step afterwards, so the undo
    // cannot rest on it.
    QObject owner;
    auto *operation = new ModelUpdateOperation(editor->selection(), &owner);
    // accept puts the editor's change into the operation and has to come before apply, which
    // brings the operation's content into the files.
    editor->accept(operation);
    _queue.apply(operation);
    return true;
}

// Walks through all pairs of item type and editor type in the two ranges below and compares the
// class name of what create returns with the tables. Null counts as an empty name, so a missing
// editor and an unexpected one are both caught.
void TestTypedEditors::editorOfEveryType()
{
    // Editors of other parts of the program, registered under their item types elsewhere.
    const QSet<TagItemType> foreign = {TagItemType::Artwork, TagItemType::InvolvedPeopleList, TagItemType::Lyrics,
                                       TagItemType::Rating};
    // The names are compared with metaObject()->className(). A widget class declared without
    // Q_OBJECT would report the name of its base class there and fail.
    const QHash<TagItemType, QByteArray> byItemType = {
        {TagItemType::Comment, "CommentTagEditorWidget"},
        {TagItemType::FileType, "FileTypeTagEditorWidget"},
        {TagItemType::Genre, "GenreTagEditorWidget"},
        {TagItemType::Language, "LanguageTagEditorWidget"},
        {TagItemType::MediaType, "MediaTypeTagEditorWidget"},
        {TagItemType::ReleaseCountry, "ReleaseCountryTagEditorWidget"},
        {TagItemType::ReleaseStatus, "ReleaseStatusTagEditorWidget"},
        {TagItemType::ReleaseType, "ReleaseTypeTagEditorWidget"},
        {TagItemType::Script, "ScriptTagEditorWidget"},
    };
    const QHash<TagItemDataType, QByteArray> byDataType = {
        {TagItemDataType::Boolean, "BooleanTagEditorWidget"},
        {TagItemDataType::DateTime, "DateTimeTagEditorWidget"},
        {TagItemDataType::Integer, "IntegerTagEditorWidget"},
        {TagItemDataType::String, "StringTagEditorWidget"},
    };
    int typedEditors = 0;
    // The numbers are cast to the enumerations without a check, so this bound and the one of the
    // inner loop have to move along when an item type or editor type is added.
    for (int number = 0; number <= 125; ++number) {
        const auto type = static_cast<TagItemType>(number);
        if (foreign.contains(type))
            continue;
        // An entry for the item type wins over one for its data type. A type found in neither
        // table gets an empty name, which means that create must return null for it.
        const QByteArray expected = byItemType.value(type, byDataType.value(TagItem::dataType(type)));
        for (int editorType = 0; editorType <= 4; ++editorType) {
            const auto mode = static_cast<TagEditorType>(editorType);
            std::unique_ptr<TagEditorWidget> editor(TagEditorWidget::create(type, mode, nullptr));
            const QByteArray made = editor ? QByteArray(editor->metaObject()->className()) : QByteArray();
            // No typed editor is a dock panel; every one is a table cell.
            const QByteArray wanted = mode == TagEditorType::DockPanel ? QByteArray() : expected;
            QVERIFY2(made == wanted, qPrintable(QStringLiteral("type %1, editor type %2: %3 instead of %4")
                                                    .arg(number)
                                                    .arg(editorType)
                                                    .arg(QString::fromLatin1(made), QString::fromLatin1(wanted))));
            if (editor) {
                QCOMPARE(editor->tagItemType(), type);
                QCOMPARE(editor->editorType(), mode);
                ++typedEditors;
            }
        }
        QCOMPARE(TagEditorWidget::isEditorTypeSupported(type, TagEditorType::TableCell), !expected.isEmpty());
    }
    // Guards against a run that compares nothing: if the tables and create both came up empty for
    // every pair, all comparisons above would hold.
    QVERIFY(typedEditors > 0);
}

void TestTypedEditors::editedValues_data()
{
    QTest::addColumn<TagItemType>("type");
    QTest::addColumn<TagEditorType>("editorType");
    QTest::addColumn<QVariantList>("stored"); // one value per file
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("input"); // null: no input
    QTest::addColumn<QString>("after"); // what both files hold then

    // An invalid value makes loadFiles append no item, so these rows start from files that lack
    // the type.
    const QVariant none;
    // Both files get the same value because a line over differing values is disabled, as
    // differingTextsCompleted shows, and checkEdit requires an enabled control.
    const auto both = [](const QVariant &value) { return QVariantList{value, value}; };
    const TagEditorType single = TagEditorType::SingleItem;
    const TagEditorType cell = TagEditorType::TableCell;
    QTest::newRow("boolean yes to no") << TagItemType::PartOfCompilation << single << both(true) << "Yes" << "No"
                                       << "No";
    QTest::newRow("boolean none to yes") << TagItemType::PartOfCompilation << cell << both(none) << "" << "Yes"
                                         << "Yes";
    // The input "" is empty but not null, so enterInput runs and clears the choice. QString() in
    // other rows is null and means that the control is left alone.
    QTest::newRow("boolean emptied") << TagItemType::PartOfCompilation << single << both(false) << "No" << ""
                                     << "<none>";
    // The typed year replaces a full date, so month and day must disappear instead of surviving
    // from the stored value.
    QTest::newRow("date to year only") << TagItemType::ReleaseDate << single << both("2001-05-03") << "2001-05-03"
                                       << "1999" << "1999";
    QTest::newRow("year only kept") << TagItemType::ReleaseDate << cell << both("1987") << "1987" << QString()
                                    << "1987";
    QTest::newRow("date emptied") << TagItemType::ReleaseDate << single << both("1987") << "1987" << ""
                                  << "<none>";
    QTest::newRow("integer") << TagItemType::TrackNumber << single << both(7) << "7" << "12" << "12";
    // A typed 0 counts as no number and removes the item, just as emptying the field does in the
    // next row.
    QTest::newRow("integer 0 removes") << TagItemType::TrackNumber << cell << both(7) << "7" << "0" << "<none>";
    QTest::newRow("integer emptied") << TagItemType::TrackNumber << single << both(7) << "7" << "" << "<none>";
    QTest::newRow("integer none") << TagItemType::DiscNumber << single << both(none) << "" << "3" << "3";
    // Play counts keep 64 bits, past what a spin box holds; a digit that would pass 2^64 - 1 is refused.
    const QVariant wideCount = QVariant::fromValue(Q_UINT64_C(5000000000));
    QTest::newRow("play count past int") << TagItemType::PlayCount << single << both(wideCount) << "5000000000"
                                         << "18446744073709551615" << "18446744073709551615";
    QTest::newRow("play count past int kept") << TagItemType::PlayCount << cell << both(wideCount) << "5000000000"
                                              << QString() << "5000000000";
    // The first 20 digits spell 18446744073709551615, which is 2^64 - 1. The final 9 would make it
    // more than ten times as large, so that key is dropped and the 20 digits before it remain.
    QTest::newRow("play count past 2^64 refused") << TagItemType::PlayCount << single << both(none) << ""
                                                  << "184467440737095516159" << "18446744073709551615";
    QTest::newRow("play count 0 removes") << TagItemType::PlayCount << cell << both(wideCount) << "5000000000"
                                          << "0" << "<none>";
    QTest::newRow("string") << TagItemType::Title << single << both("Old") << "Old" << "New Title" << "New Title";
    // Text made of blanks alone counts as empty. The padded title two rows on shows the other
    // side: blanks around a stored text stay when nobody types.
    QTest::newRow("string blank removes") << TagItemType::Title << cell << both("Old") << "Old" << "   "
                                          << "<none>";
    QTest::newRow("string kept untyped") << TagItemType::Title << single << both(" padded ") << " padded "
                                         << QString() << " padded ";
    // A cell has one line, so the line feed is shown as the symbol U+23CE. Leaving the cell
    // untouched must keep the real line feed in the file and not store the symbol.
    QTest::newRow("comment, line feed in a cell") << TagItemType::Comment << cell << both("one\ntwo")
                                                  << QStringLiteral("one\u23CEtwo") << QString() << "one\ntwo";
    QTest::newRow("comment, return symbol typed in a cell")
        << TagItemType::Comment << cell << both("one") << "one" << QStringLiteral("a\u23CEb\u23CEc") << "a\nb\nc";
    QTest::newRow("comment, plain text") << TagItemType::Comment << single << both("one\ntwo") << "one\ntwo"
                                         << "three\nfour" << "three\nfour";
    QTest::newRow("genre listed") << TagItemType::Genre << single << both("Rock") << "Rock" << "Jazz" << "Jazz";
    // The genre box takes text that is not among its entries, unlike a fixed list, where an
    // unknown input would end as no choice.
    QTest::newRow("genre of its own") << TagItemType::Genre << cell << both("Rock") << "Rock" << "Schlager"
                                      << "Schlager";
    QTest::newRow("file type") << TagItemType::FileType << single << both("MP3") << "MP3" << "FLAC" << "FLAC";
    QTest::newRow("media type") << TagItemType::MediaType << single << both(none) << "" << "Vinyl" << "Vinyl";
    // The fixed lists name the values the metadata service writes (in English by the values
    // themselves) and store the values.
    QTest::newRow("release status") << TagItemType::ReleaseStatus << single << both("official") << "official"
                                    << "bootleg" << "bootleg";
    QTest::newRow("release status emptied") << TagItemType::ReleaseStatus << cell << both("official")
                                            << "official" << "" << "<none>";
    // What is picked and what is stored differ: the entry reads "EP" and the file then holds "ep".
    QTest::newRow("release type") << TagItemType::ReleaseType << single << both(none) << "" << "EP" << "ep";
    QTest::newRow("language") << TagItemType::Language << single << both("deu") << "German" << "French"
                              << "French";
    // The typed text is matched to an entry regardless of case once the focus leaves, so "dutch"
    // ends as the language shown as "Dutch" and not as free text.
    QTest::newRow("language typed in lower case") << TagItemType::Language << cell << both(none) << ""
                                                  << "dutch" << "Dutch";
    QTest::newRow("language emptied") << TagItemType::Language << single << both("deu") << "German" << ""
                                      << "<none>";
    QTest::newRow("country") << TagItemType::ReleaseCountry << single << both("DE") << "Germany" << "Japan"
                             << "Japan";
    QTest::newRow("script") << TagItemType::Script << cell << both("Latn") << "Latin" << "Cyrillic"
                            << "Cyrillic";
}

void TestTypedEditors::editedValues()
{
    QFETCH(TagItemType, type);
    QFETCH(TagEditorType, editorType);
    QFETCH(QVariantList, stored);
    QFETCH(QString, shown);
    QFETCH(QString, input);
    QFETCH(QString, after);
    checkEdit(type, editorType, stored, shown, input, after);
}

void TestTypedEditors::germanNames_data()
{
    QTest::addColumn<TagItemType>("type");
    QTest::addColumn<TagEditorType>("editorType");
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");

    const TagEditorType single = TagEditorType::SingleItem;
    const TagEditorType cell = TagEditorType::TableCell;
    const auto both = [](const QVariant &value) { return QVariantList{value, value}; };
    // The shown text and the input are German names, while the expected result is the stored
    // value, which does not depend on the language: "Werbeveröffentlichung" is written as
    // "promotion".
    QTest::newRow("release status") << TagItemType::ReleaseStatus << single << both("official") << "offiziell"
                                    << "Werbeveröffentlichung" << "promotion";
    QTest::newRow("release status, cell") << TagItemType::ReleaseStatus << cell << both("bootleg") << "Bootleg"
                                          << "Pseudo-Veröffentlichung" << "pseudo-release";
    QTest::newRow("release type") << TagItemType::ReleaseType << single << both("ep") << "EP" << "Sendung"
                                  << "broadcast";
    // The locale items show (and the table, through the same text) their names in German.
    QTest::newRow("country") << TagItemType::ReleaseCountry << single << both("DE") << "Deutschland"
                             << "Österreich" << "Österreich";
    QTest::newRow("language typed in lower case") << TagItemType::Language << cell << both("deu") << "Deutsch"
                                                  << "französisch" << "Französisch";
    QTest::newRow("script") << TagItemType::Script << single << both("Latn") << "Lateinisch" << "Kyrillisch"
                            << "Kyrillisch";
}

void TestTypedEditors::germanNames()
{
    QFETCH(TagItemType, type);
    QFETCH(TagEditorType, editorType);
    QFETCH(QVariantList, stored);
    QFETCH(QString, shown);
    QFETCH(QString, input);
    QFETCH(QString, after);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The translations and the default locale are switched before checkEdit creates the editor, so
    // its list is built with German names.
    UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), english);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    checkEdit(type, editorType, stored, shown, input, after);
    // A failed check inside checkEdit returns from that function alone, so these restoring calls
    // still run and the following tests do not start in German.
    QLocale::setDefault(english);
    UiString::createTranslations_E(english, english);
}

// The display text is taken before and after the edit, and the two decide what is expected: a
// difference must give an applied operation, equality must give none, and one undo must lead back
// to the first text.
void TestTypedEditors::checkEdit(TagItemType type, TagEditorType editorType, const QVariantList &stored,
                                 const QString &shown, const QString &input, const QString &after)
{
    loadFiles(type, stored);
    if (QTest::currentTestFailed())
        return;
    // One file is enough for the starting value, since the rows store the same value in both. It
    // is read back through shownValue because the display text can differ from the stored form, as
    // "German" does from "deu".
    const QString before = shownValue(_files.front().get(), type);
    TagEditorWidget *editor = showEditor(type, editorType);
    QVERIFY(editor);
    // The editor is a container that passes its focus on, so its focus proxy is the field or list
    // that shows the value and takes the keys.
    QWidget *control = editor->focusProxy();
    QVERIFY(control);
    QVERIFY(control->isEnabled());
    QCOMPARE(controlText(control), shown);

    if (!input.isNull())
        enterInput(control, input);
    // Focus leaving the line completes what was typed (the locale lists match it to an entry).
    _window->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(finishAndApply(editor), after != before);
    for (const auto &file : _files)
        QCOMPARE(shownValue(file.get(), type), after);
    // One undo step brings the stored values back.
    _queue.undo();
    // This also runs for rows without a change. Their undo stack is empty, and undoing must then
    // leave the files as they are.
    for (const auto &file : _files)
        QCOMPARE(shownValue(file.get(), type), before);
}

void TestTypedEditors::unmatchedValuesKept_data()
{
    QTest::addColumn<TagItemType>("type");
    QTest::addColumn<TagEditorType>("editorType");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    for (const TagEditorType mode : {TagEditorType::SingleItem, TagEditorType::TableCell}) {
        // The suffix keeps the names of the rows apart, as both passes of the loop add the same
        // cases.
        const char *suffix = mode == TagEditorType::TableCell ? ", cell" : "";
        // The capital letter is the point of this row: the list has "official", and a match that
        // ignored case would rewrite "Official" in files nobody edited.
        QTest::addRow("release status outside the list%s", suffix)
            << TagItemType::ReleaseStatus << mode << QVariant("Official") << "Official";
        QTest::addRow("release type outside the list%s", suffix)
            << TagItemType::ReleaseType << mode << QVariant("compilation") << "compilation";
        QTest::addRow("genre outside the list%s", suffix)
            << TagItemType::Genre << mode << QVariant("Neue Deutsche Welle") << "Neue Deutsche Welle";
        QTest::addRow("media type outside the list%s", suffix)
            << TagItemType::MediaType << mode << QVariant("Wax cylinder") << "Wax cylinder";
    }
    // A value the locale lists lack: the C locale's language has no entry of its own.
    QTest::newRow("language outside the list") << TagItemType::Language << TagEditorType::SingleItem
                                               << QVariant::fromValue(QLocale::C) << "C";
    // The control shows whole seconds, so storing its text again would lose the 345 milliseconds.
    // The value survives because an untouched line has nothing to apply.
    QTest::newRow("date with milliseconds") << TagItemType::ReleaseDate << TagEditorType::SingleItem
                                            << QVariant("2001-05-03T10:11:12:345") << "2001-05-03 10:11:12";
}

void TestTypedEditors::unmatchedValuesKept()
{
    QFETCH(TagItemType, type);
    QFETCH(TagEditorType, editorType);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);

    loadFiles(type, {stored, stored});
    if (QTest::currentTestFailed())
        return;
    const QString before = shownValue(_files.front().get(), type);
    TagEditorWidget *editor = showEditor(type, editorType);
    QVERIFY(editor);
    QWidget *control = editor->focusProxy();
    QCOMPARE(controlText(control), shown);

    // Visited and left without input: nothing to apply, the value stays in every file.
    control->setFocus(Qt::OtherFocusReason);
    // Lets the events caused by gaining the focus run before it is taken away again, so the editor
    // goes through a complete visit.
    QCoreApplication::processEvents();
    _window->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // The editor is told that editing has finished, as after a real edit, and still must not
    // report a change for a value it could not match.
    QVERIFY(!finishAndApply(editor));
    for (const auto &file : _files)
        QCOMPARE(shownValue(file.get(), type), before);

    // Loaded again: the list shows the value once, not once per load.
    editor->setSelection(selection(type));
    if (auto *comboBox = qobject_cast<QComboBox *>(control)) {
        int entries = 0;
        for (int i = 0; i < comboBox->count(); ++i)
            entries += comboBox->itemText(i) == shown ? 1 : 0;
        // The second load must not add the value to the list again. Zero entries are allowed too,
        // since an editable box can show a text without having an entry for it.
        QVERIFY(entries <= 1);
    }
    QCOMPARE(controlText(control), shown);
}

void TestTypedEditors::commentDetails()
{
    loadFiles(TagItemType::Comment, {QVariant("one"), QVariant("one")});
    if (QTest::currentTestFailed())
        return;
    auto *comment = static_cast<LineTagEditorWidget *>(
        TagEditorWidget::create(TagItemType::Comment, TagEditorType::SingleItem, _window.get()));
    // The editor is used without a selection in this test: obtainDetail and updateDetail work on
    // the item passed to them, so a loose CommentTagItem is enough.
    QVERIFY(comment->showDetailButton());
    QCOMPARE(comment->supportedDetails(), (QList<TagEditorDetail>{TagEditorDetail::Description,
                                                                   TagEditorDetail::Language}));
    // Outside a table cell the text has a field of several lines.
    auto *textEdit = qobject_cast<QPlainTextEdit *>(comment->focusProxy());
    QVERIFY(textEdit);
    QCOMPARE(textEdit->minimumHeight(), 120);
    QCOMPARE(textEdit->maximumHeight(), 350);

    // The language travels as its three-letter code; an unknown code stores no language.
    CommentTagItem item(QStringLiteral("text"), QStringLiteral("About"), QLocale::German);
    QCOMPARE(comment->obtainDetail(&item, TagEditorDetail::Description), QVariant(QStringLiteral("About")));
    QCOMPARE(comment->obtainDetail(&item, TagEditorDetail::Language), QVariant(QStringLiteral("deu")));
    comment->updateDetail(&item, TagEditorDetail::Description, QStringLiteral("Liner notes"));
    comment->updateDetail(&item, TagEditorDetail::Language, QStringLiteral("fra"));
    QCOMPARE(item.description(), QStringLiteral("Liner notes"));
    QCOMPARE(item.language(), QLocale::French);
    comment->updateDetail(&item, TagEditorDetail::Language, QStringLiteral("xqz"));
    QCOMPARE(item.language(), QLocale::AnyLanguage);
    // Changing the details must leave the comment's own text alone.
    QCOMPARE(item.text(), QStringLiteral("text"));

    // No other typed editor has details.
    std::unique_ptr<TagEditorWidget> title(
        TagEditorWidget::create(TagItemType::Title, TagEditorType::SingleItem, nullptr));
    QVERIFY(static_cast<LineTagEditorWidget *>(title.get())->supportedDetails().isEmpty());
    QVERIFY(!static_cast<LineTagEditorWidget *>(title.get())->showDetailButton());
}

void TestTypedEditors::differingTextsCompleted()
{
    // Four values make two completions: the first two titles differ in case and punctuation alone
    // and count as one, and the two equal ones count as another.
    loadFiles(TagItemType::Title,
              {QVariant("Hello World"), QVariant("hello, world!"), QVariant("Other"), QVariant("Other")});
    if (QTest::currentTestFailed())
        return;
    auto *editor = static_cast<LineTagEditorWidget *>(showEditor(TagItemType::Title, TagEditorType::SingleItem));
    QVERIFY(editor);
    auto *lineEdit = qobject_cast<QLineEdit *>(editor->focusProxy());
    // Differing values leave the line disabled and empty of a common text, and the edit button
    // beside it has to be pressed before something can be typed.
    QVERIFY(lineEdit && !lineEdit->isEnabled());
    QVERIFY(!editor->isUniform(0));

    // Overwriting starts empty and completes each value once, whatever its case and punctuation.
    editor->editorLines().at(0).editButton->click();
    QVERIFY(lineEdit->isEnabled());
    QCOMPARE(lineEdit->text(), QString());
    QCompleter *completer = lineEdit->completer();
    QVERIFY(completer);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    // Reads the completer's source model and not its completionModel(), which would be narrowed to
    // what matches the text typed so far.
    QStringList offered;
    for (int row = 0; row < completer->model()->rowCount(); ++row)
        offered.append(completer->model()->index(row, 0).data().toString());
    QCOMPARE(offered.size(), 2);
    // Just this entry is checked by its text, because the test leaves open which spelling of the
    // first pair is offered.
    QVERIFY(offered.contains(QStringLiteral("Other")));

    enterInput(lineEdit, QStringLiteral("Agreed"));
    QVERIFY(finishAndApply(editor));
    for (const auto &file : _files)
        QCOMPARE(shownValue(file.get(), TagItemType::Title), QStringLiteral("Agreed"));
}

void TestTypedEditors::tableCellPicks()
{
    loadFiles(TagItemType::Genre, {QVariant(), QVariant()});
    if (QTest::currentTestFailed())
        return;
    // A genre picked from the completer ends a cell edit like Enter; elsewhere it only sets the text.
    for (const TagEditorType mode : {TagEditorType::TableCell, TagEditorType::SingleItem}) {
        // The editors are neither shown nor parented here. The signals that a pick would cause are
        // emitted by hand, so no popup, focus or active window is needed.
        std::unique_ptr<TagEditorWidget> editor(TagEditorWidget::create(TagItemType::Genre, mode, nullptr));
        editor->setSelection(selection(TagItemType::Genre));
        auto *comboBox = qobject_cast<ExtComboBox *>(editor->focusProxy());
        QVERIFY(comboBox && comboBox->completer());

        // Counts Enter presses that reach the editor. It returns false, so the events go on to the
        // editor as usual. It is created anew for both modes, and Qt drops it as a filter when it
        // is destroyed, which happens before the editor goes.
        struct EnterWatcher : QObject
        {
            int enters = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)
                    ++enters;
                return false;
            }
        } watcher;
        editor->installEventFilter(&watcher);
        emit comboBox->completer()->activated(comboBox->model()->index(3, 0));
        // Gives an Enter that was posted instead of sent the chance to arrive before it is
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(watcher.enters, mode == TagEditorType::TableCell ? 1 : 0);
        // The same for a pick from the drop-down list; a list closed without a pick ends nothing.
        emit comboBox->popupHidden(false);
        emit comboBox->popupHidden(true);
        QCoreApplication::processEvents();
        // The counter runs on from above. In a cell, the completer's pick makes 1, the list closed
        // without a pick adds 0 and the list closed with one adds 1, which gives 2; outside a cell
        // it stays 0.
        QCOMPARE(watcher.enters, mode == TagEditorType::TableCell ? 2 : 0);
    }

    // A boolean cell: closing the popup with a pick finishes the edit, without one cancels it.
    loadFiles(TagItemType::PartOfCompilation, {QVariant(), QVariant()});
    if (QTest::currentTestFailed())
        return;
    std::unique_ptr<TagEditorWidget> editor(
        TagEditorWidget::create(TagItemType::PartOfCompilation, TagEditorType::TableCell, nullptr));
    auto *comboBox = qobject_cast<ExtComboBox *>(editor->focusProxy());
    QVERIFY(comboBox);
    QSignalSpy finished(editor.get(), &TagEditorWidget::editingFinished);
    QSignalSpy canceled(editor.get(), &TagEditorWidget::editingCanceled);
    // One closing of each kind must give one signal of each kind, which also shows that a pick
    // does not cancel and that closing without a pick does not finish.
    emit comboBox->popupHidden(true);
    emit comboBox->popupHidden(false);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(canceled.count(), 1);
}

void TestTypedEditors::untouchedReleaseStatusSurvivesSave_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("script"); // adds the release status with mutagen
    QTest::addColumn<QString>("key");    // where mutagen's file view shows it
    // mutagen names a user text frame by its description, so the key is "TXXX:" followed by the
    // desc given in the script. The test later uses this prefix to tell ID3 from Vorbis comments.
    QTest::newRow("MP3, ID3v2.4") << "mpeg/id3v24.mp3"
                                  << "import sys, mutagen.id3 as m\n"
                                     "t = m.ID3(sys.argv[1])\n"
                                     "t.add(m.TXXX(encoding=3, desc='MusicBrainz Album Status', text=['Official']))\n"
                                     "t.save(sys.argv[1], v2_version=4)\n"
                                  << "TXXX:MusicBrainz Album Status";
    // FLAC and Ogg Vorbis both store Vorbis comments, and mutagen.File finds the format by itself,
    // so one script serves both rows.
    const QString vorbis = QStringLiteral("import sys, mutagen\n"
                                          "f = mutagen.File(sys.argv[1])\n"
                                          "f['RELEASESTATUS'] = ['Official']\n"
                                          "f.save()\n");
    QTest::newRow("FLAC") << "flac/tagged.flac" << vorbis << "RELEASESTATUS";
    QTest::newRow("Ogg Vorbis") << "ogg/vorbis.ogg" << vorbis << "RELEASESTATUS";
}

// Goes the whole way to disk: mutagen writes the status, the program loads it, the status line is
// visited, the title is edited, the files are saved and mutagen reads them again. "Official" is a
// spelling the status list lacks, so a careless write from the control would show in the result.
void TestTypedEditors::untouchedReleaseStatusSurvivesSave()
{
    QFETCH(QString, fixture);
    QFETCH(QString, script);
    QFETCH(QString, key);

    // Three copies of the fixture, each given the release status "Official" by mutagen.
    for (int i = 0; i < 3; ++i) {
        const QString folder = _dir->path() + QStringLiteral("/%1").arg(i);
        QVERIFY(QDir().mkpath(folder));
        const QString path = Fixtures::copy(fixture, folder);
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        // With -c the script receives the path as sys.argv[1]. The -I option ignores Python's
        // environment variables and the user's own packages, so mutagen has to be installed for
        // the system's interpreter.
        const Oracle::Result tagged = Oracle::run(QStringLiteral("/usr/bin/python3"), {"-I", "-c", script, path});
        QVERIFY2(tagged.ok(), tagged.err.constData());
        // Loading comes after mutagen has written, since a file read earlier would lack the status
        // in its tags.
        auto file = loadAudioFile_E(path, true);
        QCOMPARE(shownValue(file.get(), TagItemType::ReleaseStatus), QStringLiteral("Official"));
        _files.push_back(std::move(file));
    }

    // The dialog's two editors: the release status is focused and left, the title is edited.
    auto *status = TagEditorWidget::create(TagItemType::ReleaseStatus, TagEditorType::SingleItem, _window.get());
    auto *title = TagEditorWidget::create(TagItemType::Title, TagEditorType::SingleItem, _window.get());
    _window->layout()->addWidget(status);
    _window->layout()->addWidget(title);
    _window->show();
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    status->setSelection(selection(TagItemType::ReleaseStatus));
    title->setSelection(selection(TagItemType::Title));
    QCOMPARE(controlText(status->focusProxy()), QStringLiteral("Official"));

    // As a dock does: a finished edit with pending changes is applied at once. The application's
    // editing filter tells the status editor that its edit ended when the focus moves on.
    int finishedEdits = 0;
    for (TagEditorWidget *editor : {status, title}) {
        // Passing this as context lets disconnect(this) below remove the handlers again. That is
        // needed, as they refer to the local counter and would otherwise apply the title edit by
        // themselves, as a separate step in the queue.
        connect(editor, &TagEditorWidget::editingFinished, this, [this, &finishedEdits](TagEditorWidget *finished) {
            ++finishedEdits;
            if (!finished->hasPendingChanges())
                return;
            QObject owner;
            auto *operation = new ModelUpdateOperation(finished->selection(), &owner);
            finished->accept(operation);
            _queue.apply(operation);
        });
    }
    // Switched on after the setup, so focus changes made by showing the window do not count as
    // finished edits.
    TagEditorWidgetEventFilter::instance()->setEnabled(true);
    status->focusProxy()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    title->focusProxy()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    TagEditorWidgetEventFilter::instance()->setEnabled(false);
    // One edit has ended, that of the status. The title has just gained the focus and has not lost
    // it, and the filter is already off before the focus moves again.
    QCOMPARE(finishedEdits, 1);
    // The handler ran but found no pending change, so visiting the line alone must not leave an
    // undo step.
    QVERIFY(_queue.undoStack().isEmpty());
    status->disconnect(this);
    title->disconnect(this);

    // Accepting both into one operation leaves the status as it was.
    enterInput(title->focusProxy(), QStringLiteral("Edited Title"));
    QVERIFY(title->hasPendingChanges());
    QObject owner;
    auto *operation = new ModelUpdateOperation(title->selection(), &owner);
    title->accept(operation);
    // The status editor has nothing pending, so its accept must add nothing to an operation that
    // is applied for the title anyway. This is the case where an unmatched value could be
    // overwritten along with another edit.
    status->accept(operation);
    _queue.apply(operation);
    QCOMPARE(_queue.undoStack().size(), 1);

    for (const auto &file : _files) {
        QCOMPARE(shownValue(file.get(), TagItemType::ReleaseStatus), QStringLiteral("Official"));
        // Up to here the changes live in memory. Saving comes first because mutagen reads the file
        // from disk.
        file->saveTag_E(AudioTagType::All);
        const QString path = file->stream()->name();
        const QJsonObject seen = Oracle::mutagen(path);
        QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
        const QJsonObject tags = seen.value("file").toObject().value("tags").toObject();
        // A user text frame comes as an object with its description and texts.
        const QJsonValue status = tags.value(key);
        // For ID3 the value is an object whose "text" holds the array; for Vorbis comments it is
        // the array itself. Both must hold exactly one text.
        QCOMPARE(status.isObject() ? status.toObject().value("text").toArray() : status.toArray(),
                 QJsonArray{QStringLiteral("Official")});
        // The title is looked up under the name its format uses, TIT2 for an ID3 frame and TITLE
        // for a Vorbis comment.
        const QJsonValue titles = tags.value(key.startsWith("TXXX") ? "TIT2" : "TITLE");
        QCOMPARE(titles.toArray(), QJsonArray{QStringLiteral("Edited Title")});
    }
}

void TestTypedEditors::screenshot()
{
    loadFiles(TagItemType::Title, {QVariant("Same"), QVariant("Same")});
    if (QTest::currentTestFailed())
        return;
    // The values are set directly on the tags and not through operations, since this test is about
    // how the lines look and not about editing.
    for (const auto &file : _files) {
        AudioTag *tag = file->tag(AudioTagType::All);
        tag->setTagValue(TagItemType::PartOfCompilation, true, 0);
        tag->setTagValue(TagItemType::ReleaseDate, QStringLiteral("1987-06"), 0);
        tag->setTagValue(TagItemType::TrackNumber, 4, 0);
        tag->setTagValue(TagItemType::Genre, QStringLiteral("Rock"), 0);
        tag->setTagValue(TagItemType::ReleaseStatus, QStringLiteral("Official"), 0);
        tag->setTagValue(TagItemType::Language, QStringLiteral("deu"), 0);
        tag->setTagValue(TagItemType::ReleaseCountry, QStringLiteral("DE"), 0);
        tag->setTagValue(TagItemType::Comment, QStringLiteral("First line\nsecond line"), 0);
    }
    // The script goes into the last file alone, so its line shows how values that differ between
    // the files are presented.
    _files.back()->tag(AudioTagType::All)->setTagValue(TagItemType::Script, QStringLiteral("Latn"), 0);
    _window->resize(520, 640);
    // The order of this list is the order of the lines from top to bottom. The multi-line comment
    // field comes last.
    for (const TagItemType type :
         {TagItemType::Title, TagItemType::PartOfCompilation, TagItemType::ReleaseDate, TagItemType::TrackNumber,
          TagItemType::Genre, TagItemType::ReleaseStatus, TagItemType::Language, TagItemType::ReleaseCountry,
          TagItemType::Script, TagItemType::Comment}) {
        TagEditorWidget *editor = TagEditorWidget::create(type, TagEditorType::SingleItem, _window.get());
        QVERIFY(editor);
        _window->layout()->addWidget(editor);
        editor->setSelection(selection(type));
    }
    _window->show();
    // Being exposed is enough for a picture; the tests that type wait for the window to become
    // active instead.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    TestSupport::saveScreenshot(_window.get(), QStringLiteral("typededitors"));
}

} // namespace TypedEditorsTests

QUAVERO_TEST_MAIN(TypedEditorsTests::TestTypedEditors)
#include "tst_typededitors.moc"
