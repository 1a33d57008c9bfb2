// The file name tagger: its splitting rules on their own (names per file, character classes, the
// regular-expression split and its level limit, format and regular-expression pattern pieces,
// matching per level, the growth of paint marks), then the dialog on the real main window with real
// files: the automatic split through the identification stages, the controls and notifications of
// each method, the simple interpretation written and saved, and the painted interpretation (cells,
// columns, erasing, cursors, colours and "Add items").
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/dialogs/FileTaggerDialog.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/ModelDataTypeComboBox.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"
#include "support/Fixtures.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

namespace FileTaggerDialogTests {

using Parts = QList<QStringList>;
using Method = FileTaggerDialog::SplitMethod;

namespace {

// Folder and file names share the shape "left - right", so one pattern reads both: "(.*) -
// (.*)/(\d+) - (.*)" gives "Artist Name", "Album Title", "01", "Song Title". The tests below
// expect exactly these parts, so changing a name here changes their expected values too.
const QString albumFolder = QStringLiteral("Artist Name - Album Title");
const QStringList albumFiles = {QStringLiteral("01 - Song Title.mp3"), QStringLiteral("02 - Second Song.mp3"),
                                QStringLiteral("03 - Third Song.mp3")};

// A column without a header item reads as an empty string, so a wrong column number shows up as a
// failed comparison and not as a null access.
QString headerText(QTableWidget *table, int column)
{
    QTableWidgetItem *item = table->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

// 75 is the value of QFont::Bold on the 0 to 99 weight scale. The dialog sets interpreted columns
// in bold, so this tells whether a column has a tag field.
bool headerBold(QTableWidget *table, int column)
{
    QTableWidgetItem *item = table->horizontalHeaderItem(column);
    return item && item->font().weight() == 75;
}

// Puts the type number in front of each text, so one string list compares kind, wording and order
// together. In the cases below "0" goes with the hints and "2" with the message that comes with a
// disabled OK button.
QStringList notificationTexts(const FileTaggerDialog *dialog)
{
    QStringList texts;
    for (const UserNotification &notification : dialog->userNotifications())
        texts.append(QString::number(int(notification.type)) + QLatin1Char(' ') + notification.text);
    return texts;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, with initTestCase once at the
// start and cleanup after each test function, or after each data row where there is a table. One
// main window serves the whole run, so tests compare the undo stack with its size at their own
// start and not with a fixed number.
class TestFileTaggerDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // Holds the copies of the fixture for the whole run. load() gives each call its own numbered
    // folder in here, and the directory is deleted together with the test object.
    QTemporaryDir _files;
    // Set by initTestCase. model(), queue() and the other helpers dereference it unchecked, so
    // they may be used only once that has succeeded.
    AppMainWindow *_window = nullptr;
    // Counts up and is not reset between tests. Several tests load the same relative paths, and
    // QFile::copy refuses to overwrite an existing file, so a reused folder name would make load()
    // fail.
    int _folders = 0;

    IAudioFileModel *model() const { return _window->audioFileModel(); }
    OperationQueue *queue() const { return _window->operationQueue(); }

    // Copies of a fixture under the relative paths (in a fresh folder), read and put into the table
    // as one operation; every file is selected.
    QList<AudioFile *> load(const QStringList &relativePaths)
    {
        const QString root = QDir(_files.path()).filePath(QString::number(_folders++));
        QList<AudioFile *> files;
        for (const QString &relativePath : relativePaths) {
            const QString path = QDir(root).filePath(relativePath);
            QDir().mkpath(QFileInfo(path).path());
            // A failed copy gives an empty list, as does a tag that can't be read. Callers
            // therefore compare the size of the result before they go on.
            if (!QFile::copy(TestSupport::Fixtures::path(QStringLiteral("mpeg/id3v23.mp3")), path))
                return {};
            // QFile::copy also carries over the permissions. If the fixture is read-only, its copy
            // would be too, and saving tags to it would fail.
            QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            auto *file = new AudioFile(new FileStream(path));
            try {
                // Reading reports failure by an exception. The file isn't in the list yet at that
                // point, so it is deleted here.
                file->readTag_E(AudioTagType::All, true);
            } catch (const Exception &) {
                delete file;
                return {};
            }
            files.append(file);
        }
        // The files go in through the operation queue, as a user's change would. Tests that count
        // undo steps therefore take their starting number after loading.
        auto *operation = new ModelInsertOperation(AudioFileSelection(model()));
        operation->setAudioFiles(files);
        queue()->apply(operation);
        // The tagger is opened from a menu action without being handed any files, so the selection
        // has to stand before runTagger() triggers it.
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        return files;
    }

    // Loads the three files in the order of albumFiles, so index 0 to 2 in the returned list
    // matches the song numbers 01 to 03 and the rows of the preview table.
    QList<AudioFile *> loadAlbum()
    {
        QStringList paths;
        for (const QString &name : albumFiles)
            paths.append(albumFolder + QLatin1Char('/') + name);
        return load(paths);
    }

    // Opens the tagger from the tools menu and lets the function work it; returns whether it came.
    bool runTagger(const std::function<void(FileTaggerDialog *)> &work)
    {
        // The answer must be registered before the action is triggered, because the trigger
        // doesn't return until the modal dialog has ended. The function runs in place of a user
        // while the dialog is open.
        TestSupport::ModalAnswerer answerer;
        bool came = false;
        answerer.answerExec("FileTaggerDialog", 0x6d4285df_msg, [&](QDialog *dialog) {
            came = true;
            auto *tagger = qobject_cast<FileTaggerDialog *>(dialog);
            // A failing QVERIFY or QCOMPARE inside the function only leaves that function. The
            // failure is recorded, but the code after runTagger() in the calling test still runs.
            work(tagger);
            // The result is whatever the function left behind: a click on OK accepts the dialog
            // and reject() cancels it, so the work has to end with one of the two.
            return tagger->result();
        });
        ToolsActions::filenameTaggerAction()->trigger();
        // Two conditions: the callback really ran, and the answerer reports itself done. If the
        // action opened no dialog, came stays false and the caller's QVERIFY fails.
        return came && answerer.isDone();
    }

    // The method is chosen before its text is set, so the text change reaches the dialog when that
    // method is already active. Methods without a text field, such as the automatic split, return
    // no line edit and skip the second step. Without a text argument the field is cleared.
    static void choose(FileTaggerDialog *dialog, Method method, const QString &text = QString())
    {
        dialog->splitRadioButton(method)->click();
        if (QLineEdit *edit = dialog->splitLineEdit(method))
            edit->setText(text);
    }

    // Several values of one field are joined with "|", so an unexpected second value shows up in
    // the comparison. A file without a tag reads as an empty string.
    static QString tagText(const AudioFile *file, TagItemType type)
    {
        const AudioTag *tag = file->tag(AudioTagType::All);
        return tag ? tag->tagStrings(type).join(QLatin1Char('|')) : QString();
    }

    // Sends a mouse move with the buttons held, as the window system does during a drag.
    static void moveMouse(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons)
    {
        // A move has no button that caused it, hence NoButton, while the held buttons go in the
        // next argument; that one decides between a drag and mere hovering. sendEvent delivers at
        // once, so the result can be checked on the next line.
        QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }

    // The point is in viewport coordinates, so events at it must go to table->viewport() and not
    // to the table. Column 0 holds the file name; part n of a split, counted from 0, is in column
    // n + 1.
    static QPoint cellCenter(QTableWidget *table, int row, int column)
    {
        return table->visualRect(table->model()->index(row, column)).center();
    }

    // The marks in paintedCells() are indexes into paintItems(), with -1 for an unpainted cell, so
    // the number found here can be compared with a mark directly. It is also -1 when the type has
    // no paint item.
    static int paintItemIndex(const FileTaggerDialog *dialog, TagItemType type)
    {
        for (int i = 0; i < dialog->paintItems().size(); ++i) {
            if (dialog->paintItems().at(i).type == type)
                return i;
        }
        return -1;
    }

    // The type must have a paint item, since an index of -1 would be out of range in at().
    // setChecked() emits toggled but not clicked, so the dialog has to take the active item from
    // the checked state.
    static void checkPaintItem(const FileTaggerDialog *dialog, TagItemType type)
    {
        dialog->paintItems().at(paintItemIndex(dialog, type)).radioButton->setChecked(true);
    }

private slots:
    void initTestCase()
    {
        // Both directories are created by their constructors, which can't report failure, so this
        // is the first place where it can be noticed.
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    // Empties the shared window after each test and each data row, so the selectAll() in load()
    // picks up only the files of the current one.
    void cleanup()
    {
        TestSupport::removeAllFiles(_window);
    }

    // The splitting rules, without a dialog.

    void fileNames_data()
    {
        // Names come innermost first: the file name without its last suffix, then the folders
        // going up. The root adds no entry.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("album") << "/Music/Artist/Album/01 Song.mp3"
                               << QStringList{"01 Song", "Album", "Artist", "Music"};
        QTest::newRow("two folders") << "/A/B/file.mp3" << QStringList{"file", "B", "A"};
        // The doubled slash gives no empty name, and only ".gz" is cut off, so "x.tar" remains.
        QTest::newRow("last suffix only") << "/a//b/x.tar.gz" << QStringList{"x.tar", "b", "a"};
    }

    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, names);
        QCOMPARE(FileTaggerDialog::fileNames(path), names);
    }

    // Characters and regular expressions, on one name or on a whole path.
    void splitNames_data()
    {
        // The expected parts run from the outermost folder to the file name, the reverse of the
        // order fileNames() returns. The text column holds the separators, either as a list of
        // characters or as an expression.
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("parts");
        const int chars = Method::SplitByCharacters;
        const int regex = Method::SplitByRegularExpression;
        // Each separator cuts on its own, so the two hyphens in "a--b" enclose an empty part.
        // Dropping it would shift later parts into other columns.
        QTest::newRow("empty parts kept") << chars << "-" << "/a--b.mp3" << QStringList{"a", "", "b"};
        // This and the next rows use characters that have a meaning inside a regular expression
        // class. Each must count as itself: "]" cuts "a]b[c" once and leaves the "[" alone.
        QTest::newRow("bracket") << chars << "]" << "/a]b[c.mp3" << QStringList{"a", "b[c"};
        QTest::newRow("caret") << chars << "^" << "/a^b.mp3" << QStringList{"a", "b"};
        QTest::newRow("backslash") << chars << "\\" << "/a\\b.mp3" << QStringList{"a", "b"};
        // "a-c" is three separators and not a range. "xbyaz-wcv" is cut at "a", "-" and "c",
        // giving xby, z, w and v; a range would also have cut at the "b" and kept the hyphen.
        QTest::newRow("no range") << chars << "a-c" << "/xbyaz-wcv.mp3" << QStringList{"xby", "z", "w", "v"};
        QTest::newRow("opening bracket") << chars << "[" << "/a[b.mp3" << QStringList{"a", "b"};
        // With no separators the name stays whole, hyphen included.
        QTest::newRow("empty list") << chars << "" << "/a-b.mp3" << QStringList{"a-b"};
        // Folder levels separate parts as well, and the spaces around a part are trimmed: "01 -
        // Song" becomes "01" and "Song".
        QTest::newRow("levels") << chars << "-" << "/Music/Artist/Album/01 - Song.mp3"
                                << QStringList{"Music", "Artist", "Album", "01", "Song"};
        QTest::newRow("no match") << chars << "#" << "/A/B/file.mp3" << QStringList{"A", "B", "file"};
        // Of the six levels the four nearest to the file are kept, so "a" and "b" are left out.
        // The pattern methods have no such limit, see the five-level case in matchPieces_data().
        QTest::newRow("four levels at most") << chars << "#" << "/a/b/c/d/e/f.mp3" << QStringList{"c", "d", "e", "f"};
        QTest::newRow("regex empty parts") << regex << "x" << "/axxb.mp3" << QStringList{"a", "", "b"};
        // Each level is split separately. "F1" ends with a match and so gives "F" and an empty
        // part; "a1b22c" gives a, b and c because "22" is one match.
        QTest::newRow("regex") << regex << "\\d+" << "/F1/a1b22c.mp3" << QStringList{"F", "", "a", "b", "c"};
        QTest::newRow("regex empty") << regex << "" << "/A/a b.mp3" << QStringList{"A", "a b"};
        // An expression that doesn't compile splits nothing, but the folder levels still give
        // their own parts.
        QTest::newRow("regex invalid") << regex << "(" << "/A/a(b.mp3" << QStringList{"A", "a(b"};
    }

    void splitNames()
    {
        QFETCH(int, method);
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(QStringList, parts);
        // Takes a list of files and returns one list of parts for each, so a single path is
        // wrapped in a list on both sides of the comparison.
        QCOMPARE(FileTaggerDialog::splitFileNames(Method(method), text, {FileTaggerDialog::fileNames(path)}),
                 Parts{parts});
    }

    void formatPatternPieces_data()
    {
        // Pieces are regular expressions, one for each folder level. Columns holds one tag field
        // for each capturing group, counted through the pieces from left to right, which is how a
        // matched part finds its field.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QList<int>>("columns");
        const auto type = [](TagItemType t) { return int(t); };
        QTest::newRow("album") << "%artist%/%album%/%track% - %title%"
                               << QStringList{"(.*)", "(.*)", "(\\d*)\\ \\-\\ (.*)"}
                               << QList<int>{type(TagItemType::Artist), type(TagItemType::Album),
                                             type(TagItemType::TrackNumber), type(TagItemType::Title)};
        QTest::newRow("track and title") << "%track%. %title%" << QStringList{"(\\d*)\\.\\ (.*)"}
                                         << QList<int>{type(TagItemType::TrackNumber), type(TagItemType::Title)};
        // A name that stands for something other than a tag field still has to match, but without
        // a group: ".*" skips the text and adds no column. Only the title remains.
        QTest::newRow("file attribute") << "%fileName% - %title%" << QStringList{".*\\ \\-\\ (.*)"}
                                        << QList<int>{type(TagItemType::Title)};
        // Names are found regardless of case, and a field can have more than one name:
        // "TRACKNUMBER" gives the same field as "track" above.
        QTest::newRow("alias in capitals") << "%TRACKNUMBER%" << QStringList{"(\\d*)"}
                                           << QList<int>{type(TagItemType::TrackNumber)};
        QTest::newRow("empty name") << "%%x" << QStringList{".*x"} << QList<int>{};
        QTest::newRow("unknown name") << "%nothing%" << QStringList{".*"} << QList<int>{};
        QTest::newRow("backslash separates") << "a\\b" << QStringList{"a", "b"} << QList<int>{};
        // Between two percent signs a slash belongs to the name and doesn't start a new level. No
        // field is called "a/b", so the variable becomes ".*" like any unknown name.
        QTest::newRow("separator inside a variable") << "%a/b%c" << QStringList{".*c"} << QList<int>{};
        // A percent sign without its partner drops the text after it, so only the "x" before it is
        // left.
        QTest::newRow("unclosed variable") << "x%title" << QStringList{"x"} << QList<int>{};
        // A separator at the end opens one more level with an empty piece. That piece then belongs
        // to the file name, and the title moves to the folder.
        QTest::newRow("trailing separator") << "%title%/" << QStringList{"(.*)", ""}
                                            << QList<int>{type(TagItemType::Title)};
        // The bytes form one character that takes two UTF-16 units. One backslash goes in front of
        // the pair; a backslash before each unit would tear the character apart.
        QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\x9F\x8E\xB5%title%")
                                                 << QStringList{QString::fromUtf8("\\\xF0\x9F\x8E\xB5(.*)")}
                                                 << QList<int>{type(TagItemType::Title)};
    }

    void formatPatternPieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QFETCH(QList<int>, columns);
        QList<TagItemType> types;
        // The field types come back through the pointer, one entry for each group, alongside the
        // returned pieces. They are turned into numbers below because the data table stores them
        // as int.
        QCOMPARE(FileTaggerDialog::formatPatternPieces(text, &types), pieces);
        QList<int> numbers;
        for (TagItemType t : types)
            numbers.append(int(t));
        QCOMPARE(numbers, columns);
    }

    void regularExpressionPatternPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // A level ends at a slash or at a doubled backslash, but only outside brackets and when
        // the slash isn't escaped. The texts are C++ literals, so "\\\\" below is two backslashes
        // in the pattern.
        QTest::newRow("two levels") << "(.*) - (.*)/(\\d+) (.*)" << QStringList{"(.*) - (.*)", "(\\d+) (.*)"};
        QTest::newRow("class") << "[/]" << QStringList{"[/]"};
        QTest::newRow("group") << "(a/b)" << QStringList{"(a/b)"};
        QTest::newRow("double backslash") << "a\\\\b" << QStringList{"a", "b"};
        // An escaped slash is not a separator, and its backslash stays in the piece.
        QTest::newRow("escaped slash") << "a\\/b" << QStringList{"a\\/b"};
        // Brackets are only counted, without regard to character classes. The "(" inside "[(]"
        // raises the depth and nothing lowers it again, so the slash after it still counts as
        // inside and the text stays in one piece.
        QTest::newRow("bracket in class counts") << "[(]/x" << QStringList{"[(]/x"};
        // An escaped bracket doesn't change the depth, so the slash after it separates.
        QTest::newRow("escaped bracket") << "\\(/x" << QStringList{"\\(", "x"};
        QTest::newRow("double backslash in group") << "(a\\\\b)" << QStringList{"(a\\\\b)"};
        // A closing bracket without an opening one leaves the depth at zero. If it went to -1, the
        // slash after it would no longer be at the outer level.
        QTest::newRow("depth not below zero") << ")/x" << QStringList{")", "x"};
        // The text ends in a single backslash that has nothing to escape; it is left out of the
        // piece.
        QTest::newRow("pending escape dropped") << "a\\" << QStringList{"a"};
        QTest::newRow("empty last") << "(a)/" << QStringList{"(a)", ""};
        // There is always at least one piece, even for an empty text, and an empty text after a
        // last separator counts as a piece too, as in the row above.
        QTest::newRow("empty") << "" << QStringList{""};
    }

    void regularExpressionPatternPieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(FileTaggerDialog::regularExpressionPatternPieces(text), pieces);
    }

    // Each piece matches its level once; a level that does not match leaves its parts out.
    void matchPieces_data()
    {
        // Pieces are aligned from the end: the last one is matched with the file name, the one
        // before it with its folder and so on. The expected parts hold one list for each path.
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<Parts>("parts");
        const int format = Method::SplitByFormatPattern;
        const int regex = Method::SplitByRegularExpressionPattern;
        // Two pieces need only two levels, so the outer folder "m" is ignored. The first piece
        // reads the folder and the second one the file name.
        QTest::newRow("format album") << format << "%artist% - %album%/%track% - %title%"
                                      << QStringList{"/m/Artist Name - Album Title/01 - Song Title.mp3"}
                                      << Parts{{"Artist Name", "Album Title", "01", "Song Title"}};
        // "Song" has no ". " and so doesn't match. That file gets an empty list, and the file
        // before it isn't affected.
        QTest::newRow("format track") << format << "%track%. %title%" << QStringList{"/x/03. Song.mp3", "/x/Song.mp3"}
                                      << Parts{{"03", "Song"}, {}};
        QTest::newRow("five levels") << regex << "(.*)/(.*)/(.*)/(.*)/(.*)"
                                            << QStringList{"/a/b/c/d/e/f.mp3"} << Parts{{"b", "c", "d", "e", "f"}};
        // "(\d*)" also matches no digits at all, at the start of "ab". The match succeeds with an
        // empty part, which differs from the missing part of a level that doesn't match. It also
        // shows that a piece needn't cover the whole name.
        QTest::newRow("format integer") << format << "%track%" << QStringList{"/x/ab.mp3"} << Parts{{""}};
        // The folder "AB" doesn't match the first piece and adds nothing, not even empty parts.
        // The parts of the second file therefore move left: "02" is in the column where the first
        // file has "A".
        QTest::newRow("regex levels") << regex << "(.*) - (.*)/(\\d+) (.*)"
                                      << QStringList{"/m/A - B/01 Song.mp3", "/m/AB/02 Song.mp3"}
                                      << Parts{{"A", "B", "01", "Song"}, {"02", "Song"}};
        // The name is " Song - Other ", so both groups catch spaces, which are trimmed from the
        // parts.
        QTest::newRow("regex trimmed") << regex << "(.*)-(.*)" << QStringList{"/ Song - Other .mp3"}
                                       << Parts{{"Song", "Other"}};
        // A group that took no part in the match gives an empty part and keeps its place, so "b"
        // stays in the second column.
        QTest::newRow("regex optional group") << regex << "(a)?(b)" << QStringList{"/b.mp3"} << Parts{{"", "b"}};
        // The first bracket is never closed, so the slash doesn't separate and the whole text is
        // one piece. That piece doesn't compile and gives no parts.
        QTest::newRow("regex invalid piece") << regex << "(x/(\\d+)" << QStringList{"/x/12.mp3"} << Parts{{}};
        // The path has one level only. It goes to the last piece, "(c)", and the two pieces
        // without a level are skipped.
        QTest::newRow("regex more pieces than levels") << regex << "(a)/(b)/(c)" << QStringList{"/c.mp3"}
                                                       << Parts{{"c"}};
    }

    void matchPieces()
    {
        QFETCH(int, method);
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QFETCH(Parts, parts);
        QList<QStringList> names;
        for (const QString &path : paths)
            names.append(FileTaggerDialog::fileNames(path));
        QCOMPARE(FileTaggerDialog::splitFileNames(Method(method), text, names), parts);
    }

    // Marks grow with the parts and stay where they were when the split shrinks and grows again.
    void growPaintedCells()
    {
        QList<QList<int>> cells;
        // One row for each file and one mark for each part; new places start at -1, unpainted.
        FileTaggerDialog::growPaintedCells(cells, {{"a", "b", "c", "d"}, {"a"}});
        QCOMPARE(cells, (QList<QList<int>>{{-1, -1, -1, -1}, {-1}}));
        cells[0][3] = 2;
        cells[1][0] = 0;
        // The first row now has two parts but keeps four marks, so the 2 in its last place
        // survives. The second row grows from one mark to two behind its 0, and the new third file
        // has no parts and gets an empty row.
        FileTaggerDialog::growPaintedCells(cells, {{"a", "b"}, {"a", "b"}, {}});
        QCOMPARE(cells, (QList<QList<int>>{{-1, -1, -1, 2}, {0, -1}, {}}));
        // Growing past the old length adds only the fifth mark; the 2 set earlier is still in the
        // fourth place.
        FileTaggerDialog::growPaintedCells(cells, {{"a", "b", "c", "d", "e"}});
        QCOMPARE(cells.first(), (QList<int>{-1, -1, -1, 2, -1}));
    }

    void textColor_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        // Red has one channel at its maximum and still gets white text, so a single bright channel
        // doesn't make a background light. The two greys at the end fix the limit: 128 takes black
        // and 127 takes white.
        QTest::newRow("red") << QColor(Qt::red) << QColor(Qt::white);
        QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::black);
        QTest::newRow("dark yellow") << QColor(Qt::darkYellow) << QColor(Qt::white);
        QTest::newRow("just light") << QColor(128, 128, 128) << QColor(Qt::black);
        QTest::newRow("just dark") << QColor(127, 127, 127) << QColor(Qt::white);
    }

    void textColor()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QCOMPARE(FileTaggerDialog::textColor(background), text);
        // The dialog and the shared colour helper have to agree, so both are held to the same
        // table.
        QCOMPARE(ColorUtil::textColor(background), text);
    }

    // The dialog on the real window.

    // The format pattern names the columns: four bold headers, OK writes one undo step that saves.
    void formatPatternWritten()
    {
        const QList<AudioFile *> files = loadAlbum();
        QCOMPARE(files.size(), 3);
        // Taken before anything is written, and compared after saving: a new tag must leave the
        // audio data in the file as it was.
        const QString audioBefore = TestSupport::Oracle::audioMd5(files.first()->stream()->name());
        QVERIFY(!audioBefore.isEmpty());
        const int steps = queue()->undoStack().size();
        QVERIFY(runTagger([&](FileTaggerDialog *dialog) {
            // The four variables give four columns, which with the file name makes the five
            // columns checked below.
            choose(dialog, Method::SplitByFormatPattern, QStringLiteral("%artist% - %album%/%track% - %title%"));
            QVERIFY(dialog->simpleInterpretationRadioButton()->isChecked());
            // The pattern already says which field each column is, so painting isn't offered for
            // this method. For the same reason the combo boxes further down show the fields but
            // are disabled.
            QVERIFY(!dialog->advancedInterpretationRadioButton()->isEnabled());
            QTableWidget *table = dialog->previewTable();
            QCOMPARE(table->columnCount(), 5);
            QCOMPARE(table->rowCount(), 3);
            const QStringList headers = {"File name", "Artist", "Album", "Track number", "Title"};
            for (int column = 0; column < 5; ++column) {
                QCOMPARE(headerText(table, column), headers.at(column));
                QCOMPARE(headerBold(table, column), column > 0);
            }
            for (const FileTaggerDialog::ColumnInterpretation &interpretation : dialog->columnInterpretations())
                QVERIFY(!interpretation.comboBox->isEnabled());
            // Rows of the interpretation don't count the file name: row 2 belongs to table column
            // 3, the track number.
            QCOMPARE(dialog->columnInterpretations().at(2).comboBox->currentDataType(),
                     ModelDataType(TagItemType::TrackNumber));
            QCOMPARE(table->item(0, 0)->text(), albumFiles.first());
            QCOMPARE(table->item(0, 4)->text(), QStringLiteral("Song Title"));
            QCOMPARE(notificationTexts(dialog),
                     QStringList{"0 You can use / as path separator within the pattern text."});
            QCoreApplication::processEvents();
            TestSupport::saveScreenshot(dialog, QStringLiteral("filetagger-formatpattern"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        }));
        // Three files with four fields each make a single step, so one undo takes the whole
        // tagging back.
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        // The changed cells are selected.
        const AudioFileSelection selection = _window->selection();
        QCOMPARE(selection.audioFiles().size(), 3);
        QVERIFY(selection.dataTypes().contains(ModelDataType(TagItemType::Title)));
        QVERIFY(selection.dataTypes().contains(ModelDataType(TagItemType::Artist)));

        // Only the first file is saved. The third one is checked at the end through its tag in
        // memory, which shows that the step reached files that haven't been written.
        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        const QString path = files.first()->stream()->name();
        const QJsonObject frames = TestSupport::Oracle::mutagen(path)
                                       .value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
        // An empty object means that the file couldn't be read or has no frames; the oracle's own
        // error text then tells more than a failed comparison of an empty string.
        QVERIFY2(!frames.isEmpty(), qPrintable(TestSupport::Oracle::lastError()));
        QCOMPARE(frames.value(QStringLiteral("TPE1")).toArray().first().toString(), QStringLiteral("Artist Name"));
        QCOMPARE(frames.value(QStringLiteral("TALB")).toArray().first().toString(), QStringLiteral("Album Title"));
        QCOMPARE(frames.value(QStringLiteral("TIT2")).toArray().first().toString(), QStringLiteral("Song Title"));
        // The frame may hold "number/total", so only the text before the slash is compared. The
        // part "01" is stored as the number 1, without its leading zero.
        QCOMPARE(frames.value(QStringLiteral("TRCK")).toArray().first().toString().section(QLatin1Char('/'), 0, 0),
                 QStringLiteral("1"));
        QCOMPARE(TestSupport::Oracle::audioMd5(path), audioBefore);
        QCOMPARE(tagText(files.at(2), TagItemType::Title), QStringLiteral("Third Song"));
    }

    // The automatic split runs the identification once; switching back copies what it found.
    void automaticSplit()
    {
        QCOMPARE(loadAlbum().size(), 3);
        QVERIFY(runTagger([&](FileTaggerDialog *dialog) {
            QCOMPARE(dialog->splitMethod(), Method::SplitAutomatically);
            // The run has already happened when the dialog comes up, as the automatic split is the
            // method it starts with.
            QCOMPARE(dialog->automaticSplitRuns(), 1);
            // The folders above the album (the test's own) come first.
            const QStringList parts = dialog->splitResults().first();
            // How many parts come from the temporary folders depends on the system, so only the
            // last four are compared. The identification puts the album before the artist, unlike
            // the folder name.
            QVERIFY(parts.size() >= 4);
            QCOMPARE(parts.mid(parts.size() - 4), (QStringList{"Album Title", "Artist Name", "01", "Song Title"}));
            const QList<QStringList> automatic = dialog->splitResults();
            for (QLineEdit *edit : {dialog->splitLineEdit(Method::SplitByCharacters),
                                    dialog->splitLineEdit(Method::SplitByFormatPattern),
                                    dialog->splitLineEdit(Method::SplitByRegularExpression),
                                    dialog->splitLineEdit(Method::SplitByRegularExpressionPattern)})
                QVERIFY(!edit->isEnabled());
            choose(dialog, Method::SplitByCharacters, QStringLiteral("-"));
            QVERIFY(dialog->splitLineEdit(Method::SplitByCharacters)->isEnabled());
            QVERIFY(dialog->splitResults() != automatic);
            choose(dialog, Method::SplitAutomatically);
            // Choosing another method replaces the current results, so the automatic ones must be
            // kept separately. The counter below stays at 1, which shows that they weren't worked
            // out again.
            QCOMPARE(dialog->splitResults(), automatic);
            QCOMPARE(dialog->automaticSplitRuns(), 1);
            TestSupport::saveScreenshot(dialog, QStringLiteral("filetagger-automatic"));
            dialog->reject();
        }));
    }

    // Notifications and OK per method.
    void notifications_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("text");
        // Advanced says whether to switch to painting after the text is set; valid is the expected
        // state of the OK button.
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<bool>("valid");
        const QString separator = QStringLiteral("0 You can use / as path separator within the pattern text.");
        const QString groups = QStringLiteral("0 Use capturing groups (round brackets) within the pattern text to "
                                              "define those parts which should be included within the result.");
        const QString invalid = QStringLiteral("2 The current pattern text is not a valid regular expression.");
        const QString paint = QStringLiteral("0 Click on the cells and column headers of the table to paint them.");
        QTest::newRow("automatic") << int(Method::SplitAutomatically) << "" << false << QStringList{} << true;
        QTest::newRow("characters empty") << int(Method::SplitByCharacters) << "" << false << QStringList{} << true;
        QTest::newRow("regex valid") << int(Method::SplitByRegularExpression) << "-+" << false << QStringList{} << true;
        QTest::newRow("regex invalid") << int(Method::SplitByRegularExpression) << "(" << false << QStringList{invalid}
                                       << false;
        // An empty pattern shows its hints but is no error, so OK stays enabled. Only an
        // expression that doesn't compile disables it.
        QTest::newRow("pattern empty") << int(Method::SplitByRegularExpressionPattern) << "" << false
                                       << QStringList{separator, groups} << true;
        // The open bracket keeps the slash from separating, so "(a/b" is checked as one piece and
        // doesn't compile. The error is added after the hints and doesn't replace them.
        QTest::newRow("pattern invalid") << int(Method::SplitByRegularExpressionPattern) << "(a/b" << false
                                         << QStringList{separator, groups, invalid} << false;
        QTest::newRow("advanced") << int(Method::SplitByCharacters) << "-" << true << QStringList{paint} << true;
    }

    void notifications()
    {
        QFETCH(int, method);
        QFETCH(QString, text);
        QFETCH(bool, advanced);
        QFETCH(QStringList, notifications);
        QFETCH(bool, valid);
        QCOMPARE(load({QStringLiteral("A/01 - x.mp3")}).size(), 1);
        const int steps = queue()->undoStack().size();
        QVERIFY(runTagger([&](FileTaggerDialog *dialog) {
            choose(dialog, Method(method), text);
            if (advanced)
                QTest::mouseClick(dialog->advancedInterpretationRadioButton(), Qt::LeftButton);
            QCOMPARE(notificationTexts(dialog), notifications);
            QCOMPARE(dialog->okButton()->isEnabled(), valid);
            // A disabled button ignores clicks, so in the invalid cases the dialog has to be ended
            // by reject().
            if (valid)
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            else
                dialog->reject();
        }));
        // Nothing interpreted: no undo step.
        QCOMPARE(queue()->undoStack().size(), steps);
    }

    // One tag field per row; rows beyond the columns hidden and back; headers follow the choice.
    void columnInterpretations()
    {
        QCOMPARE(loadAlbum().size(), 3);
        QVERIFY(runTagger([&](FileTaggerDialog *dialog) {
            choose(dialog, Method::SplitByRegularExpressionPattern, QStringLiteral("(.*) - (.*)/(\\d+) - (.*)"));
            // This count leaves out the file name column, so it is 4 where the preview table has 5
            // columns.
            QCOMPARE(dialog->columnCount(), 4);
            // The automatic split at the start made its rows already.
            const int rows = dialog->columnInterpretations().size();
            QVERIFY(rows >= 4);
            QTableWidget *table = dialog->previewTable();
            // A column without a field shows its number, counted from 1 and in normal weight. Row
            // 0 of the interpretation belongs to this column.
            QCOMPARE(headerText(table, 1), QStringLiteral("Column 1"));
            QVERIFY(!headerBold(table, 1));
            // Setting a value in code doesn't make a combo box emit activated, which it does only
            // for a choice by the user. The signal is sent by hand so that the dialog reacts as it
            // would to a real choice.
            const auto pick = [&](int row, const ModelDataType &dataType) {
                ModelDataTypeComboBox *comboBox = dialog->columnInterpretations().at(row).comboBox;
                comboBox->setCurrentDataType(dataType);
                emit comboBox->activated(comboBox->currentIndex());
            };
            pick(0, ModelDataType(TagItemType::Artist));
            QCOMPARE(headerText(table, 1), QStringLiteral("Artist"));
            QVERIFY(headerBold(table, 1));
            pick(3, ModelDataType(TagItemType::Title));
            // A field can belong to one column only. Giving Artist to row 1 takes it from row 0,
            // whose combo box goes back to the empty entry and whose header goes back to "Column
            // 1".
            pick(1, ModelDataType(TagItemType::Artist));
            QCOMPARE(dialog->columnInterpretations().at(0).type, FileTaggerDialog::noInterpretation);
            QCOMPARE(dialog->columnInterpretations().at(0).comboBox->currentDataType(), ModelDataType());
            QCOMPARE(headerText(table, 1), QStringLiteral("Column 1"));
            QCOMPARE(headerText(table, 2), QStringLiteral("Artist"));
            // The empty entry: not written.
            pick(1, ModelDataType());
            QCOMPARE(dialog->columnInterpretations().at(1).type, FileTaggerDialog::noInterpretation);
            QCOMPARE(headerText(table, 2), QStringLiteral("Column 2"));
            pick(1, ModelDataType(TagItemType::Album));

            // Two columns: two rows hidden, not removed; four again: the choices are back.
            choose(dialog, Method::SplitByRegularExpressionPattern, QStringLiteral("(\\d+) - (.*)"));
            QCOMPARE(dialog->columnCount(), 2);
            // Rows are only hidden when the split gets smaller, so the count stays the same and
            // the Title chosen in row 3 is still there when four columns return.
            QCOMPARE(dialog->columnInterpretations().size(), rows);
            QVERIFY(dialog->columnInterpretations().at(1).comboBox->isVisible());
            QVERIFY(!dialog->columnInterpretations().at(3).comboBox->isVisible());
            QVERIFY(!dialog->columnInterpretations().at(3).label->isVisible());
            choose(dialog, Method::SplitByRegularExpressionPattern, QStringLiteral("(.*) - (.*)/(\\d+) - (.*)"));
            QVERIFY(dialog->columnInterpretations().at(3).comboBox->isVisible());
            QCOMPARE(headerText(table, 4), QStringLiteral("Title"));
            QCOMPARE(headerText(table, 2), QStringLiteral("Album"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        }));
        // Found through the model by its row, since this test doesn't keep the list of loaded
        // files. Row 1 is "02 - Second Song", and its album comes from the folder.
        const AudioFile *second = model()->audioFile(model()->itemModel()->index(1, 0));
        QCOMPARE(tagText(second, TagItemType::Album), QStringLiteral("Album Title"));
        QCOMPARE(tagText(second, TagItemType::Title), QStringLiteral("Second Song"));
    }

    // Painting cells and columns; only painted cells are written, the rightmost of a field wins.
    void painting()
    {
        const QList<AudioFile *> files = loadAlbum();
        QCOMPARE(files.size(), 3);
        // Recorded before the dialog opens. No cell is painted with the album, so these values
        // must be unchanged at the end.
        QStringList albums;
        for (const AudioFile *file : files)
            albums.append(tagText(file, TagItemType::Album));
        const int steps = queue()->undoStack().size();
        QVERIFY(runTagger([&](FileTaggerDialog *dialog) {
            choose(dialog, Method::SplitByRegularExpressionPattern, QStringLiteral("(.*) - (.*)/(\\d+) - (.*)"));
            QTableWidget *table = dialog->previewTable();
            QWidget *viewport = table->viewport();
            QHeaderView *header = table->horizontalHeader();
            const int title = paintItemIndex(dialog, TagItemType::Title);
            const int artist = paintItemIndex(dialog, TagItemType::Artist);
            QCOMPARE(title, 0);
            QVERIFY(dialog->paintItems().at(title).radioButton->isChecked());

            // The simple interpretation neither paints nor shows the brush.
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 0, 1));
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 0, 1));
            moveMouse(viewport, cellCenter(table, 0, 2), Qt::NoButton);
            // Qt sets this attribute while a widget has a cursor of its own, so a cleared one
            // means that no brush is shown.
            QVERIFY(!viewport->testAttribute(Qt::WA_SetCursor));
            emit header->sectionClicked(4);
            // A row can hold more marks than the four current parts, because the automatic split
            // at the start may have given more. Only the first four belong to this pattern, hence
            // mid(0, 4) here and below.
            QCOMPARE(dialog->paintedCells().at(0).mid(0, 4), (QList<int>{-1, -1, -1, -1}));

            QTest::mouseClick(dialog->advancedInterpretationRadioButton(), Qt::LeftButton);
            // Column 4 with "title" by a click on its header; the file name column paints nothing.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(4) + header->sectionSize(4) / 2, 5));
            emit header->sectionClicked(0);
            // Table column 4 is part 3, so a click on that header marks the last of the four
            // places in every row. The click on column 0 has changed nothing.
            for (int row = 0; row < 3; ++row)
                QCOMPARE(dialog->paintedCells().at(row).mid(0, 4), (QList<int>{-1, -1, -1, title}));
            QCOMPARE(table->item(0, 4)->background().color(), QColor(Qt::red));
            QCOMPARE(table->item(0, 4)->foreground().color(), QColor(Qt::white));
            QCOMPARE(table->item(0, 4)->toolTip(), QStringLiteral("Title"));

            // Row 0: one cell "artist" by a press; row 1: a drag over two cells, the right one wins.
            checkPaintItem(dialog, TagItemType::Artist);
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 0, 1));
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 0, 1));
            // The press paints the first cell and the move with the held button paints the next
            // one. Row 1 then has Artist on both "Artist Name" and "Album Title".
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 1, 1));
            moveMouse(viewport, cellCenter(table, 1, 2), Qt::LeftButton);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 1, 2));
            QCOMPARE(dialog->paintedCells().at(1).mid(0, 4), (QList<int>{artist, artist, -1, title}));
            // The brush shows over paintable cells only.
            moveMouse(viewport, cellCenter(table, 2, 2), Qt::NoButton);
            // A cursor made from a pixmap reports BitmapCursor, so this shape stands for the
            // brush.
            QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor);
            moveMouse(viewport, cellCenter(table, 2, 0), Qt::NoButton);
            QVERIFY(!viewport->testAttribute(Qt::WA_SetCursor));

            // Erasing by a drag over row 2: its marks and colours go.
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 2, 1));
            moveMouse(viewport, cellCenter(table, 2, 2), Qt::LeftButton);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 2, 2));
            // The drag before this painted two cells with Artist, so that there is something to
            // erase. The second drag starts on those and goes on to column 4, where the Title mark
            // from the header click is removed as well.
            dialog->erasingRadioButton()->setChecked(true);
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 2, 1));
            moveMouse(viewport, cellCenter(table, 2, 2), Qt::LeftButton);
            moveMouse(viewport, cellCenter(table, 2, 4), Qt::LeftButton);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(table, 2, 4));
            QCOMPARE(dialog->paintedCells().at(2).mid(0, 4), (QList<int>{-1, -1, -1, -1}));
            QCOMPARE(table->item(2, 1)->toolTip(), QString());
            // The colour is removed altogether and not replaced by white, so the cell goes back to
            // the look of the table.
            QVERIFY(table->item(2, 1)->data(Qt::BackgroundRole).isNull());
            checkPaintItem(dialog, TagItemType::Title);
            // Paints the whole column again, which gives row 2 back the Title that was just
            // erased. The check of the third file's title after OK depends on it.
            emit header->sectionClicked(4);

            // The header: the brush over a column, the resize cursor near a section edge.
            moveMouse(header->viewport(), QPoint(header->sectionViewportPosition(3) + 10, 5), Qt::NoButton);
            QCOMPARE(header->cursor().shape(), Qt::BitmapCursor);
            // The last pixel inside the section lies within the zone where the header offers
            // resizing, and there the resize cursor takes precedence over the brush. The 10 pixels
            // used above and below keep clear of that zone.
            const int edge = header->sectionViewportPosition(3) + header->sectionSize(3) - 1;
            moveMouse(header->viewport(), QPoint(edge, 5), Qt::NoButton);
            QCOMPARE(header->cursor().shape(), Qt::SplitHCursor);
            moveMouse(header->viewport(), QPoint(header->sectionViewportPosition(0) + 10, 5), Qt::NoButton);
            QVERIFY(!header->testAttribute(Qt::WA_SetCursor));
            // The layout follows the page switch from the event loop.
            QCoreApplication::processEvents();
            TestSupport::saveScreenshot(dialog, QStringLiteral("filetagger-painted"));

            // Two columns and back to four: the marks stay on their places.
            choose(dialog, Method::SplitByRegularExpressionPattern, QStringLiteral("(\\d+) - (.*)"));
            QCOMPARE(dialog->columnCount(), 2);
            QCOMPARE(dialog->paintedCells().at(1).mid(0, 4), (QList<int>{artist, artist, -1, title}));
            // Marks belong to places and not to texts. The first part of this row is now "02", but
            // it takes the Artist colour and tooltip that was set when the place held "Artist
            // Name".
            QCOMPARE(table->item(1, 1)->toolTip(), QStringLiteral("Artist"));
            choose(dialog, Method::SplitByRegularExpressionPattern, QStringLiteral("(.*) - (.*)/(\\d+) - (.*)"));

            // Simple and back: the same marks and colours.
            QTest::mouseClick(dialog->simpleInterpretationRadioButton(), Qt::LeftButton);
            // Switching to the simple interpretation takes the colours off the table only. The
            // marks stay, so the advanced one can show them again.
            QVERIFY(table->item(0, 4)->data(Qt::BackgroundRole).isNull());
            QTest::mouseClick(dialog->advancedInterpretationRadioButton(), Qt::LeftButton);
            QCOMPARE(table->item(0, 4)->background().color(), QColor(Qt::red));
            QCOMPARE(table->item(1, 2)->toolTip(), QStringLiteral("Artist"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        }));
        QCOMPARE(queue()->undoStack().size(), steps + 1);
        QCOMPARE(tagText(files.at(0), TagItemType::Artist), QStringLiteral("Artist Name"));
        QCOMPARE(tagText(files.at(0), TagItemType::Title), QStringLiteral("Song Title"));
        // Both "Artist Name" and "Album Title" were painted as Artist in this row. The one further
        // right is written, so the file gets "Album Title".
        QCOMPARE(tagText(files.at(1), TagItemType::Artist), QStringLiteral("Album Title"));
        QCOMPARE(tagText(files.at(1), TagItemType::Title), QStringLiteral("Second Song"));
        QCOMPARE(tagText(files.at(2), TagItemType::Title), QStringLiteral("Third Song"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tagText(files.at(i), TagItemType::Album), albums.at(i));
    }

    // "Add items" offers only fields without a paint item; colours: basic ones first, then random.
    void paintItems()
    {
        QCOMPARE(load({QStringLiteral("A/01 - x.mp3")}).size(), 1);
        QVERIFY(runTagger([&](FileTaggerDialog *dialog) {
            QCOMPARE(dialog->paintItems().size(), 12);
            for (int i = 0; i < 12; ++i)
                QCOMPARE(dialog->paintItems().at(i).backgroundColor, ColorUtil::basicColors().at(i));
            // The text colour follows from the background: white on red here, and black on yellow
            // for item 5.
            QCOMPARE(dialog->paintItems().at(0).radioButton->styleSheet(),
                     QStringLiteral("QRadioButton { color: #ffffff; background-color: #ff0000; }"));
            QCOMPARE(dialog->paintItems().at(5).radioButton->styleSheet(),
                     QStringLiteral("QRadioButton { color: #000000; background-color: #ffff00; }"));
            QCOMPARE(dialog->paintItems().at(1).colorButton->toolTip(), QStringLiteral("Change color for artist"));
            choose(dialog, Method::SplitByCharacters, QStringLiteral("-"));
            QTest::mouseClick(dialog->advancedInterpretationRadioButton(), Qt::LeftButton);

            // A second answerer for the dialogs opened from within the tagger. Each answer is
            // registered before the click that opens its dialog, since the click returns only
            // after that dialog has closed.
            TestSupport::ModalAnswerer answerer;
            // Looks at the offer and checks the comment.
            const auto checkComment = [](QDialog *added) {
                auto *view = added->findChild<ModelDataTypeTreeView *>();
                QVERIFY(view);
                const QList<ModelDataType> offered = view->dataTypeModel()->dataTypes();
                for (TagItemType type : TagItem::byCategory(TagItemCategory::BasicTags))
                    QVERIFY(!offered.contains(ModelDataType(type)));
                QVERIFY(offered.contains(ModelDataType(TagItemType::Comment)));
                QStandardItem *root = view->dataTypeModel()->invisibleRootItem();
                DataTypeModel::itemForDataType(root, ModelDataType(TagItemType::Comment))->setCheckState(Qt::Checked);
                TestSupport::saveScreenshot(added, QStringLiteral("filetagger-additems"));
            };
            answerer.answerExec("CommonDialog", 0xf066d711_msg, [&](QDialog *added) {
                checkComment(added);
                return int(QDialog::Accepted);
            });
            // The thirteenth item gets a colour that is none of the basic ones.
            QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
            QCOMPARE(dialog->paintItems().size(), 13);
            QCOMPARE(dialog->paintItems().last().type, TagItemType::Comment);
            // The twelve items use up the basic colours, so the next one gets a random colour,
            // which must be opaque and must not repeat a basic one. The checked item stays the
            // first one, so adding doesn't change what is being painted with.
            QVERIFY(!ColorUtil::basicColors().contains(dialog->paintItems().last().backgroundColor));
            QCOMPARE(dialog->paintItems().last().backgroundColor.alpha(), 255);
            QVERIFY(dialog->paintItems().first().radioButton->isChecked());

            // A second "Add items" leaves the comment out; cancelled, it adds nothing.
            bool commentOffered = true;
            answerer.answerExec("CommonDialog", 0xf066d711_msg, [&](QDialog *added) {
                auto *view = added->findChild<ModelDataTypeTreeView *>();
                commentOffered = !view || view->dataTypeModel()->dataTypes().contains(ModelDataType(TagItemType::Comment));
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
            QVERIFY(!commentOffered);
            QCOMPARE(dialog->paintItems().size(), 13);

            // Title's colour changed (the dialog cancelled first): red is free for the next item.
            QTest::mouseClick(dialog->previewTable()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              cellCenter(dialog->previewTable(), 0, 1));
            // An invalid colour is what a cancelled colour dialog returns; the item must keep its
            // red.
            answerer.answerColor(0x4a50530c_msg, QColor());
            QTest::mouseClick(dialog->paintItems().first().colorButton, Qt::LeftButton);
            QCOMPARE(dialog->paintItems().first().backgroundColor, QColor(Qt::red));
            answerer.answerColor(0x4a50530c_msg, QColor(Qt::yellow).lighter(150));
            QTest::mouseClick(dialog->paintItems().first().colorButton, Qt::LeftButton);
            QCOMPARE(dialog->paintItems().first().backgroundColor, QColor(Qt::yellow).lighter(150));
            // The new background is light, so the text colour changes from white to black with it.
            // The cell painted just before takes the new colour as well, because its mark refers
            // to the item and not to a colour.
            QCOMPARE(dialog->paintItems().first().textColor, QColor(Qt::black));
            QCOMPARE(dialog->previewTable()->item(0, 1)->background().color(), QColor(Qt::yellow).lighter(150));
            answerer.answerExec("CommonDialog", 0xf066d711_msg, [&](QDialog *added) {
                auto *view = added->findChild<ModelDataTypeTreeView *>();
                QStandardItem *root = view->dataTypeModel()->invisibleRootItem();
                DataTypeModel::itemForDataType(root, ModelDataType(TagItemType::Composer))->setCheckState(Qt::Checked);
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
            QCOMPARE(dialog->paintItems().last().type, TagItemType::Composer);
            // Red is a basic colour that no item uses any more, so it is handed out before another
            // random one is made.
            QCOMPARE(dialog->paintItems().last().backgroundColor, QColor(Qt::red));
            QVERIFY(answerer.isDone());
            dialog->reject();
        }));
    }
};

} // namespace FileTaggerDialogTests

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here at
// the end, after the class definition. Without it the meta-object that Qt Test uses to find the
// slots would be missing when linking.
QUAVERO_TEST_MAIN(FileTaggerDialogTests::TestFileTaggerDialog)
#include "tst_filetaggerdialog.moc"
