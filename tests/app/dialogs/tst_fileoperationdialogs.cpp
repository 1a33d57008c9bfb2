// The copy, move and rename dialogs on the real main window with real files: the planning of
// target paths (numbering, files on disk, letter case, hostile tag values, the counter), the
// previews, the input status, and OK moving, copying and renaming files through the queue.
#include "support/Fixtures.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/dialogs/CopyMoveDialog.h"
#include "app/dialogs/RenameDialog.h"
#include "app/dialogs/TargetPathPlanner.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/FilePatternEditorWidget.h"
#include "app/widgets/FileSystemPreviewWidget.h"
#include "app/widgets/FolderPatternEditorWidget.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/LogMessageWidget.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <functional>

namespace FileOperationDialogsTests {

using TestSupport::ModalAnswerer;
using TestSupport::Oracle;

namespace {

// The values load() writes into a file's tag. A null string and a track of 0 mean that the tag
// gets no such value, while an empty string that is not null is stored as an empty value. The two
// differ for the patterns under test.
struct Values
{
    QString artist;
    QString album;
    QString title;
    int track = 0;
};

// Makes one pattern level from each string. An empty list gives a pattern without levels: the copy
// and move dialogs then put the files straight into the root folder, and the rename dialog calls
// the pattern empty.
BasicNamingPattern patternOf(const QStringList &levels, bool isSimple = false)
{
    BasicNamingPattern pattern;
    pattern.isSimple = isSimple;
    for (const QString &level : levels)
        pattern.levels.append(QStringList{level});
    return pattern;
}

// A file that cannot be opened gives an empty array, which differs from the 20-byte hash of each
// file that could be read.
QByteArray sha1(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Gives the path the file object has at the moment. Tests that move or rename files store it in a
// variable before they start.
QString path(const AudioFile *file)
{
    return file->stream()->name();
}

// Whether the conflict set names the path, under the letter-case rule the preview applies.
bool marked(const QSet<QString> &conflicts, const QString &path, Qt::CaseSensitivity sensitivity)
{
    // Compares one by one because QSet::contains() goes by exact spelling: under the
    // case-insensitive rule "abc/x.mp3" has to be found when the set holds "Abc/x.mp3".
    for (const QString &conflict : conflicts) {
        if (QString::compare(conflict, path, sensitivity) == 0)
            return true;
    }
    return false;
}

// Answers the rename dialog: sets the pattern, waits for the preview, lets check look at the
// dialog (false rejects it), presses OK and accepts the result's log.
void answerRenameDialog(ModalAnswerer &answerer, const QString &pattern,
                        const std::function<bool(RenameDialog *)> &check = {})
{
    // The pattern and the check are captured by value, since the callback runs when the action is
    // triggered, after this function has returned.
    answerer.answerExec("RenameDialog", 0xe87de5bc_msg, [pattern, check](QDialog *shown) {
        auto *dialog = static_cast<RenameDialog *>(shown);
        // The spy must exist before the pattern is set, or a timeout in between would be missed.
        // wait() gives false if the preview timer has not fired within five seconds.
        QSignalSpy previewed(dialog->previewTimer(), &QTimer::timeout);
        dialog->patternEditor()->setPattern(patternOf({pattern}));
        if (!previewed.wait(5000) || (check && !check(dialog)))
            return int(QDialog::Rejected);
        // The result is read after the click instead of returning Accepted, so an OK that the
        // dialog refuses is not taken for a success.
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        return dialog->result();
    });
    answerer.answerExec("LogMessageDialog", 0x3742e478_msg, QDialog::Accepted);
}

// Keeps the order of the notifications, as some tests look at the first one.
QStringList notificationTexts(const CommonDialogPage::InputStatus &status)
{
    QStringList texts;
    for (const UserNotification &notification : status.notifications)
        texts.append(notification.text);
    return texts;
}

} // namespace

// All tests share one main window and work on its selection. The planning tests build a dialog
// directly, set root folder and pattern and read the computed paths, with nothing touched on disk.
// The others trigger the real action, with the answers to its modal dialogs set up beforehand, and
// then look at the disk, the table, the settings and the undo queue.
class TestFileOperationDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    // Handed on to insertFixtureCopies() with each load; the class itself does not read it.
    int _loaded = 0;

    // Copies of the fixtures with these tag values (in memory), inserted and all selected.
    QList<AudioFile *> load(const QStringList &fixtures, const QList<Values> &values)
    {
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded, fixtures, [&values](AudioFile *file, int i) {
                // A missing entry in the list gives default Values, so a short list leaves the
                // remaining files without artist, album, title and track.
                const Values &v = values.value(i);
                AudioTag *tag = file->tag(AudioTagType::All);
                // An empty list of values takes away what the fixture itself had; without that its
                // own tags would get into the planned paths. A list holding one empty string keeps
                // the value present but empty.
                tag->setTagValues(TagItemType::Artist, v.artist.isNull() ? QList<QVariant>() : QList<QVariant>{v.artist}, false);
                tag->setTagValues(TagItemType::Album, v.album.isNull() ? QList<QVariant>() : QList<QVariant>{v.album}, false);
                tag->setTagValues(TagItemType::Title, v.title.isNull() ? QList<QVariant>() : QList<QVariant>{v.title}, false);
                tag->setTagValues(TagItemType::TrackNumber, v.track ? QList<QVariant>{v.track} : QList<QVariant>(), false);
            });
        // The dialogs are given only the window and take their files from its selection.
        selectAll();
        return files;
    }

    // Copies of the MP3 fixture in one folder (file0.mp3, file1.mp3, ...), so that names can clash,
    // each with its title and track number 1 (in memory), inserted and all selected.
    QList<AudioFile *> loadInOneFolder(const QString &folder, const QStringList &titles)
    {
        QList<AudioFile *> files;
        for (int i = 0; i < titles.size(); ++i) {
            // Each copy is renamed before the next one is made, so that the copies do not meet
            // under the fixture's name.
            const QString copied = TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), folder);
            const QString name = QDir(folder).filePath(QStringLiteral("file%1.mp3").arg(i));
            // An empty result tells the caller that a copy or rename failed; the callers compare
            // the size before going on.
            if (copied.isEmpty() || !QFile::rename(copied, name))
                return {};
            auto *file = new AudioFile(new FileStream(name));
            // The tag is a new one with just two values; what the fixture has in its own tag is
            // not read.
            auto *tag = new AudioTag;
            tag->setTagValue(TagItemType::Title, titles.at(i), 0);
            tag->setTagValue(TagItemType::TrackNumber, 1, 0);
            file->setTag(tag, AudioTagType::All);
            files.append(file);
        }
        auto *insert = new ModelInsertOperation(AudioFileSelection(_window->audioFileModel()));
        insert->setAudioFiles(files);
        _window->operationQueue()->apply(insert);
        selectAll();
        return files;
    }

    // Each entry stands for one copy of the same MP3. An entry of {} gives a file without artist,
    // album, title and track, for tests in which only the number of files or their paths matter.
    QList<AudioFile *> loadMp3s(const QList<Values> &values)
    {
        QStringList fixtures;
        for (int i = 0; i < values.size(); ++i)
            fixtures.append(QStringLiteral("mpeg/id3v24.mp3"));
        return load(fixtures, values);
    }

    // Processes events so that what follows from the new selection has happened before a test
    // looks at an action or opens a dialog.
    void selectAll()
    {
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
    }

    // The selected files in the order the planning walks them.
    QList<const AudioFile *> walkOrder() const
    {
        // Numbers such as " (2)" and the counter are given out in this order, which need not be
        // the order in which the files were loaded. The result holds as long as the selection does
        // not change.
        QList<const AudioFile *> files;
        AudioFileSelection::Iterator it(_window->selection());
        while (it.hasNextAudioFile())
            files.append(it.nextAudioFile());
        return files;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    // Empties the table after each test, failed ones too. The copies stay in the temporary folder,
    // which lives as long as the test object.
    void cleanup()
    {
        TestSupport::removeAllFiles(_window);
    }

    void numberedPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("numbered");
        // The number goes before the last dot of the file name and after a space, or to the end
        // where there is no dot. Other dots belong to the name: "My.Song.flac" becomes "My.Song
        // (2).flac". A relative path stays relative.
        QTest::newRow("suffix") << "/a/Song.mp3" << "/a/Song (2).mp3";
        QTest::newRow("no suffix") << "/a/Song" << "/a/Song (2)";
        QTest::newRow("dots") << "rel/My.Song.flac" << "rel/My.Song (2).flac";
    }

    void numberedPath()
    {
        QFETCH(QString, path);
        // QTEST compares with the column "numbered" of the current row.
        QTEST(TargetPathPlanner::numberedPath(path, 2), "numbered");
    }

    // The cover of an image file in the folder moves with a file only as far as the folder: a
    // clone for another folder leaves it behind and takes that folder's covers instead, one for
    // the same folder (a rename) keeps it; the file's own embedded cover goes everywhere. A folder
    // the move is still to make adds nothing and logs nothing.
    void cloneKeepsFolderCoversInTheirFolder_data()
    {
        QTest::addColumn<QString>("targetFolder");
        QTest::addColumn<bool>("targetHasCover");
        QTest::addColumn<int>("covers");
        // The embedded cover counts as 1 in each row. The red image of the source folder adds 1
        // only if the target is the same folder, the blue one only if it was saved in "moved": 1 +
        // 1 = 2 for the second and the last row.
        QTest::newRow("other folder") << "moved" << false << 1;
        QTest::newRow("other folder with a cover") << "moved" << true << 2;
        QTest::newRow("folder still to make") << "new" << false << 1;
        QTest::newRow("same folder") << "" << false << 2;
    }

    void cloneKeepsFolderCoversInTheirFolder()
    {
        QFETCH(QString, targetFolder);
        QFETCH(bool, targetHasCover);
        QFETCH(int, covers);
        QTemporaryDir dir;
        const QString source =
            TestSupport::Fixtures::copy(QStringLiteral("ogg/vorbis-cover.ogg"), dir.path());
        QVERIFY2(!source.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Must be on disk before the tag is read below, because reading is what takes in the
        // folder's cover: the file then has two covers, one embedded and one linked.
        QVERIFY(image.save(dir.filePath(QStringLiteral("folder.png"))));
        // Only "moved" is made. The folder "new" of the third row stays missing, to show that a
        // clone for it brings no cover and no log message.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("moved")));
        QImage otherImage(4, 4, QImage::Format_RGB32);
        otherImage.fill(Qt::blue);
        if (targetHasCover)
            QVERIFY(otherImage.save(dir.filePath(QStringLiteral("moved/cover.png"))));
        AudioFile file(new FileStream(source));
        file.readTag_E(AudioTagType::All, true);
        QCOMPARE(file.tag(AudioTagType::All)->tagItems(TagItemType::Artwork).size(), 2);

        QObject owner;
        // Made after the tag was read, so it holds just the messages that come up while cloning.
        BufferedLogger logger;
        const QString target = QDir(dir.filePath(targetFolder)).filePath(QStringLiteral("renamed.ogg"));
        // Only the path is new: no file is copied to the target, so the covers have to be chosen
        // from the target's folder alone.
        const AudioFile *clone = CopyMoveDialog::cloneAudioFile(&file, target, &owner);
        const QList<TagItem *> cloned = clone->tag(AudioTagType::All)->tagItems(TagItemType::Artwork);
        QCOMPARE(cloned.size(), covers);
        // The clone must have its own set of covers; leaving one behind there takes nothing away
        // from the source file.
        QCOMPARE(file.tag(AudioTagType::All)->tagItems(TagItemType::Artwork).size(), 2);
        // The cover found in the target folder comes after the embedded one. It has to be linked
        // to that folder, and not to the one the file came from.
        if (targetHasCover) {
            const auto *taken = static_cast<const ArtworkTagItem *>(cloned.last());
            QVERIFY(taken->isLinked());
            QCOMPARE(QDir::cleanPath(taken->basePath()), QDir::cleanPath(dir.filePath(QStringLiteral("moved"))));
        }
        // An empty text means that neither an error nor a warning was logged.
        QCOMPARE(logger.lastErrorOrWarning().message(), QString());
    }

    // Targets below a fresh destination, in the order of the planning walk, for both letter-case
    // rules; "!" marks a path that is in the conflict set.
    void copyMovePlan_data()
    {
        QTest::addColumn<Qt::CaseSensitivity>("sensitivity");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("targets");

        // The rule is set on the dialog, so both run on any platform, whatever its file system
        // does with letter case.
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const bool sensitive = sensitivity == Qt::CaseSensitive;
            const QByteArray tag = sensitive ? "sensitive: " : "insensitive: ";
            // All three files want the same path. The first in the walk keeps the plain name and
            // the next ones take the numbers 2 and 3; each of them is marked, the one with the
            // plain name as well.
            QTest::newRow(tag + "clash order")
                << sensitivity << false << QStringList{"%artist%"} << QStringList{"A", "A", "A"} << QStringList()
                << QStringList{"!A/id3v24.mp3", "!A/id3v24 (2).mp3", "!A/id3v24 (3).mp3"};
            // The plain name and number 2 are taken on disk, so the file gets the first free
            // number, 3. It counts as a conflict although no other selected file wants the path.
            QTest::newRow(tag + "files on disk")
                << sensitivity << true << QStringList{"%artist%"} << QStringList{"A", "B", "C"}
                << QStringList{"A/id3v24.mp3", "A/id3v24 (2).mp3"}
                << QStringList{"!A/id3v24 (3).mp3", "B/id3v24.mp3", "C/id3v24.mp3"};
            // Where case does not count, "Abc" and "abc" are one folder: both folder names keep
            // their spelling, yet the files in them are numbered as if they lay side by side.
            // Where it counts, the two never meet.
            QTest::newRow(tag + "folders differing in case")
                << sensitivity << false << QStringList{"%artist%"} << QStringList{"Abc", "abc", "B"} << QStringList()
                << (sensitive ? QStringList{"Abc/id3v24.mp3", "abc/id3v24.mp3", "B/id3v24.mp3"}
                              : QStringList{"!Abc/id3v24.mp3", "!abc/id3v24 (2).mp3", "B/id3v24.mp3"});
            // Without levels the artist has no influence: all files go to the root folder under
            // their own equal names and are numbered there.
            QTest::newRow(tag + "empty pattern")
                << sensitivity << false << QStringList() << QStringList{"A", "B", "C"} << QStringList()
                << QStringList{"!id3v24.mp3", "!id3v24 (2).mp3", "!id3v24 (3).mp3"};
            // A level that comes out empty is dropped rather than making a folder without a name.
            // The two files without an artist therefore meet in "x", while the one of artist B
            // lies in "B/x".
            QTest::newRow(tag + "empty first level")
                << sensitivity << false << QStringList{"%artist%", "x"} << QStringList{"", "B", ""} << QStringList()
                << QStringList{"!x/id3v24.mp3", "B/x/id3v24.mp3", "!x/id3v24 (2).mp3"};
        }
    }

    void copyMovePlan()
    {
        QFETCH(Qt::CaseSensitivity, sensitivity);
        QFETCH(bool, copy);
        QFETCH(QStringList, levels);
        QFETCH(QStringList, artists);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, targets);

        QList<Values> values;
        for (const QString &artist : artists)
            values.append({artist, QString(), QString(), 0});
        QVERIFY(!loadMp3s(values).isEmpty());
        QTemporaryDir destination;
        // Puts empty files where the plan will want to go. A file directly in the destination has
        // no parent path, so "." stands in for it and mkpath() has something to make.
        for (const QString &file : existing) {
            QVERIFY(QDir(destination.path()).mkpath(FileSystem::parentPath(file).isEmpty() ? QStringLiteral(".") : FileSystem::parentPath(file)));
            QFile created(destination.filePath(file));
            QVERIFY(created.open(QIODevice::WriteOnly));
        }

        CopyMoveDialog dialog(copy, _window);
        dialog.setCaseSensitivity(sensitivity);
        dialog.patternEditor()->setRootPath(destination.path());
        dialog.patternEditor()->setPattern(patternOf(levels));
        const QHash<const AudioFile *, QString> relative = dialog.computeTargetPaths(false);
        // Copied before the second call, which computes the conflicts anew, this time for absolute
        // paths.
        const QSet<QString> relativeConflicts = dialog.conflictingPaths();
        const QHash<const AudioFile *, QString> absolute = dialog.computeTargetPaths(true);
        QStringList planned;
        for (const AudioFile *file : walkOrder()) {
            const QString target = relative.value(file);
            planned.append((marked(relativeConflicts, target, sensitivity) ? QStringLiteral("!") : QString()) + target);
            // The preview and OK agree, and OK stays inside the destination.
            QCOMPARE(absolute.value(file), FileSystem::joinPath(destination.path(), target));
            // Besides being equal to the joined path, the target must lie below the destination,
            // which a part such as ".." would break.
            QVERIFY(FileSystem::liesUnder(destination.path(), absolute.value(file)));
        }
        // Which of two clashing files keeps the plain name follows the walk; the table lists the
        // targets in any order unless all files share their values.
        if (QSet<QString>(artists.cbegin(), artists.cend()).size() > 1) {
            // Where case does not count, either of two names differing in case may come first.
            if (sensitivity == Qt::CaseInsensitive) {
                // The walk may meet "abc" before "Abc", and the number 2 then goes to the other
                // spelling. In lower case both outcomes read the same. Joining with newlines
                // allows one toLower() for the whole list.
                planned = planned.join(QLatin1Char('\n')).toLower().split(QLatin1Char('\n'));
                targets = targets.join(QLatin1Char('\n')).toLower().split(QLatin1Char('\n'));
            }
            planned.sort();
            targets.sort();
        }
        // For files that share one artist nothing was sorted, so this also checks that the plain
        // name comes first in the walk and the numbers rise after it.
        QCOMPARE(planned, targets);
        // Only the sizes can be compared, as one set holds relative paths and the other absolute
        // ones.
        QCOMPARE(dialog.conflictingPaths().size(), relativeConflicts.size());
    }

    // Tag values never lead a file out of the destination nor into a hidden folder, in the preview
    // or on OK.
    void hostileValuesStayInside_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::newRow("parent") << "..";
        QTest::newRow("current") << ".";
        QTest::newRow("home") << "~";
        QTest::newRow("leading slash") << "/etc";
        QTest::newRow("backslashes") << "..\\..\\x";
        QTest::newRow("empty") << "";
        // The blank in front matters: once it is trimmed away the dot comes first, so the dot has
        // to be dropped after the trimming.
        QTest::newRow("hidden") << " .hidden";
    }

    void hostileValuesStayInside()
    {
        QFETCH(QString, artist);
        const QList<AudioFile *> files = loadMp3s({{artist, QStringLiteral("Album"), QString(), 0}});
        QVERIFY(!files.isEmpty());
        QTemporaryDir destination;
        // The folder "dest" does not exist. The paths are only computed, so nothing is made and no
        // file is moved.
        const QString root = destination.filePath(QStringLiteral("dest"));
        CopyMoveDialog dialog(false, _window);
        dialog.patternEditor()->setRootPath(root);
        // The same value is tried as a level of its own followed by another, beside a slash
        // written within one level, and as the last folder before the file name.
        for (const QStringList &levels : {QStringList{"%artist%", "%album%"}, QStringList{"%artist%/%album%"},
                                          QStringList{"%artist%"}}) {
            dialog.patternEditor()->setPattern(patternOf(levels));
            const QString relative = dialog.computeTargetPaths(false).value(files.first());
            const QString absolute = dialog.computeTargetPaths(true).value(files.first());
            QVERIFY2(FileSystem::liesUnder(root, absolute), qPrintable(absolute));
            QCOMPARE(absolute, FileSystem::joinPath(root, relative));
            QVERIFY(!relative.startsWith(QLatin1Char('/')) && !relative.startsWith(QLatin1Char('~')));
            QVERIFY(!relative.split(QLatin1Char('/')).contains(QStringLiteral("..")));
            // No part may start with a dot, which covers ".", ".." and hidden names at once. The
            // file name is the last part and is checked as well.
            for (const QString &level : relative.split(QLatin1Char('/')))
                QVERIFY2(!level.startsWith(QLatin1Char('.')), qPrintable(relative));
        }
    }

    // A character cut in half by the pattern or a damaged tag leaves no half of a surrogate pair
    // in a folder name: the preview and OK see what the file system will hold.
    void cutCharactersInFolders_data()
    {
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QString>("folder");
        // An emoji takes two UTF-16 units. "Album " has six, so cutting at seven keeps only the
        // first half of the emoji, which becomes U+FFFD. The second level uses the same album
        // uncut and must keep the emoji whole.
        QTest::newRow("album cut") << QStringList{"%artist%", "%album%", "$left(%album%,7)"}
                                   << QStringLiteral("Bj\u00f6rk/Album \U0001F600 \u30A2\u30EB\u30D0\u30E0/Album \uFFFD");
        // Here the cut is in the pattern's own text and no tag value takes part. The slashes in
        // this one level still make three folders.
        QTest::newRow("literal cut") << QStringList{"a/$left(\U0001F600x,1)/b"} << QStringLiteral("a/\uFFFD/b");
    }

    void cutCharactersInFolders()
    {
        QFETCH(QStringList, levels);
        QFETCH(QString, folder);
        const QList<AudioFile *> files = loadMp3s(
            {{QStringLiteral("Bj\u00f6rk"), QStringLiteral("Album \U0001F600 \u30A2\u30EB\u30D0\u30E0"), QString(), 0}});
        QVERIFY(!files.isEmpty());
        QTemporaryDir destination;
        CopyMoveDialog dialog(false, _window);
        dialog.patternEditor()->setRootPath(destination.path());
        dialog.patternEditor()->setPattern(patternOf(levels));
        const QString relative = dialog.computeTargetPaths(false).value(files.first());
        // False if half of a surrogate pair is left anywhere in the path.
        QVERIFY(relative.isValidUtf16());
        QCOMPARE(relative, FileSystem::joinPath(folder, FileSystem::fileName(path(files.first()))));
    }

    // Two titles whose first seven characters differ only in the second half of an emoji: cut
    // there, the plan numbers the second name, and both files land on disk under the names planned.
    void namesCutInsideACharacterStayApart()
    {
        QTemporaryDir folder;
        // Seven UTF-16 units of these titles end in 0xD83D and 0xD83E. The cut names differ in
        // memory, but both halves become U+FFFD, so the names are equal on disk. The plan
        // therefore has to compare them after the replacement, or the second file would run into
        // the first.
        QCOMPARE(loadInOneFolder(folder.path(), {QStringLiteral("Album \U0001F600"), QStringLiteral("Album \U0001F916")})
                     .size(),
                 2);
        ModalAnswerer answerer;
        answerRenameDialog(answerer, QStringLiteral("$left(%title%,7)"));
        ToolsActions::renameAction()->trigger();
        QVERIFY(answerer.isDone());
        // The table holds the renamed files.
        QStringList renamed;
        for (const AudioFile *file : _window->audioFileModel()->rows()) {
            if (FileSystem::parentPath(path(file)) == folder.path())
                renamed.append(FileSystem::fileName(path(file)));
        }
        renamed.sort();
        // Sorted by character code the numbered name comes first, since the space in " (2)" is
        // lower than the dot in ".mp3". Which title got the number is left open.
        QCOMPARE(renamed, (QStringList{QStringLiteral("Album \uFFFD (2).mp3"), QStringLiteral("Album \uFFFD.mp3")}));
        // The folder holds both, spelt by the system as the table shows them.
        QStringList onDisk = QDir(folder.path()).entryList(QDir::Files);
        onDisk.sort();
        QCOMPARE(onDisk, renamed);
    }

    // Copying onto the source numbers the copy; moving or renaming onto the own path is no conflict.
    void ontoTheSource()
    {
        // The title equals the fixture's file name without the suffix, so the rename pattern
        // "%title%" further down leads to the file's present path.
        const QList<AudioFile *> files = loadMp3s({{QStringLiteral("A"), QString(), QStringLiteral("id3v24"), 0}});
        QVERIFY(!files.isEmpty());
        const QString folder = FileSystem::parentPath(path(files.first()));
        for (const bool copy : {true, false}) {
            CopyMoveDialog dialog(copy, _window);
            dialog.patternEditor()->setRootPath(folder);
            dialog.patternEditor()->setPattern(patternOf({}));
            const QString target = dialog.computeTargetPaths(true).value(files.first());
            // A copy cannot have the path of its source, so it is numbered and marked as a
            // conflict. A move to the present path leaves the file where it is: the file on disk
            // there is the file itself and must not count as in the way.
            QCOMPARE(target, copy ? folder + QStringLiteral("/id3v24 (2).mp3") : path(files.first()));
            QCOMPARE(dialog.conflictingPaths().isEmpty(), !copy);
        }
        RenameDialog rename(_window);
        rename.patternEditor()->setPattern(patternOf({"%title%"}));
        // Unlike the copy and move dialog, this one keeps the result, to be read through
        // targetPaths() and conflictingPaths().
        rename.computeTargetPaths();
        QCOMPARE(rename.targetPaths().value(files.first()), path(files.first()));
        QVERIFY(rename.conflictingPaths().isEmpty());
    }

    // "%_counter%" numbers the files alike in the preview and on OK.
    void counterEqualInPreviewAndOk()
    {
        QVERIFY(!loadMp3s({{}, {}, {}}).isEmpty());
        QTemporaryDir destination;
        CopyMoveDialog dialog(true, _window);
        dialog.patternEditor()->setRootPath(destination.path());
        dialog.patternEditor()->setPattern(patternOf({"n%_counter%"}));
        const QHash<const AudioFile *, QString> relative = dialog.computeTargetPaths(false);
        // The counter has to start at 1 again for this call. If it went on from the preview, OK
        // would make the folders n4 to n6 and the user would get names that were never shown.
        const QHash<const AudioFile *, QString> absolute = dialog.computeTargetPaths(true);
        QStringList folders;
        for (const AudioFile *file : walkOrder()) {
            folders.append(FileSystem::parentPath(relative.value(file)));
            QCOMPARE(absolute.value(file), FileSystem::joinPath(destination.path(), relative.value(file)));
        }
        // The numbers follow the walk, so the folders are compared in that order and not sorted.
        QCOMPARE(folders, (QStringList{"n1", "n2", "n3"}));
    }

    void renamePlan_data()
    {
        QTest::addColumn<Qt::CaseSensitivity>("sensitivity");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("names"); // "=" keeps the present name; "!" marks a conflict
        QTest::addColumn<int>("kept");
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const bool sensitive = sensitivity == Qt::CaseSensitive;
            const QByteArray tag = sensitive ? "sensitive: " : "insensitive: ";
            // loadInOneFolder() gives each file track 1, so the names differ by title alone.
            QTest::newRow(tag + "distinct") << sensitivity << QStringList{"One", "Two"} << QStringList{"1 - One.mp3", "1 - Two.mp3"} << 0;
            // As when copying and moving, all files of a clash are marked and the first in the
            // walk keeps the name without a number.
            QTest::newRow(tag + "equal names") << sensitivity << QStringList{"Same", "Same", "Same"}
                                               << QStringList{"!1 - Same.mp3", "!1 - Same (2).mp3", "!1 - Same (3).mp3"} << 0;
            QTest::newRow(tag + "names differing in case")
                << sensitivity << QStringList{"Abc", "abc"}
                << (sensitive ? QStringList{"1 - Abc.mp3", "1 - abc.mp3"} : QStringList{"!1 - Abc.mp3", "!1 - abc (2).mp3"}) << 0;
            // A slash in a title would lead into another folder. It is left out and not replaced:
            // "a/b" gives "ab".
            QTest::newRow(tag + "slash dropped") << sensitivity << QStringList{"a/b"} << QStringList{"1 - ab.mp3"} << 0;
        }
    }

    void renamePlan()
    {
        QFETCH(Qt::CaseSensitivity, sensitivity);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, names);
        QTemporaryDir folder;
        QCOMPARE(loadInOneFolder(folder.path(), titles).size(), titles.size());

        RenameDialog dialog(_window);
        dialog.setCaseSensitivity(sensitivity);
        dialog.patternEditor()->setPattern(patternOf({"%track% - %title%"}));
        // Has to be called after the rule and the pattern are set; the paths and the conflicts
        // read below are its results.
        dialog.computeTargetPaths();
        QStringList planned;
        for (const AudioFile *file : walkOrder()) {
            const QString target = dialog.targetPaths().value(file);
            // Renaming leaves each file in its folder, whatever the title holds.
            QCOMPARE(FileSystem::parentPath(target), folder.path());
            planned.append((marked(dialog.conflictingPaths(), target, sensitivity) ? QStringLiteral("!") : QString())
                           + FileSystem::fileName(target));
        }
        // Equal titles are compared in walk order. Different ones are sorted, and brought to lower
        // case where case does not count, as the walk decides which of two spellings gets the
        // number.
        if (QSet<QString>(titles.cbegin(), titles.cend()).size() > 1) {
            if (sensitivity == Qt::CaseInsensitive) {
                planned = planned.join(QLatin1Char('\n')).toLower().split(QLatin1Char('\n'));
                names = names.join(QLatin1Char('\n')).toLower().split(QLatin1Char('\n'));
            }
            planned.sort();
            names.sort();
        }
        QCOMPARE(planned, names);
        QTEST(dialog.keptNameCount(), "kept");
    }

    // An empty, blank, "." or ".." name keeps the present name and says so; the suffix keeps its
    // letter case; leading dots are dropped as "/" is, so no name makes a hidden file.
    void renameEmptyNamesAndSuffixCase_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("title") << "%title%" << "Song" << "Song.MP3" << false;
        QTest::newRow("empty") << "%title%" << "" << "Orig.MP3" << true;
        QTest::newRow("blank") << "%title%" << "   " << "Orig.MP3" << true;
        QTest::newRow("dot") << "%title%" << "." << "Orig.MP3" << true;
        QTest::newRow("dot dot") << "%title%" << ".." << "Orig.MP3" << true;
        // Blanks and dots alternate in front of the name, so dropping one kind once is not enough:
        // all of " . ." has to go before "Song" is left.
        QTest::newRow("hidden title") << "%title%" << " . .Song" << "Song.MP3" << false;
        // The two slashes go first, which leaves "..AC-DC~AC-DC"; then the leading dots are
        // dropped. The "~" stays, as it is not at the start of the name.
        QTest::newRow("parent and home in the pattern") << "../%title%/~%title%" << "AC-DC" << "AC-DC~AC-DC.MP3"
                                                        << false;
        // Half of a surrogate pair has no form in a file name.
        QTest::newRow("character cut in the pattern") << QStringLiteral("$left(\U0001F600x,1)") << "Song"
                                                      << QStringLiteral("\uFFFD.MP3") << false;
        QTest::newRow("lone surrogate in the title") << "%title%" << QString("a" + QString(QChar(0xD800)) + "b")
                                                     << QStringLiteral("a\uFFFDb.MP3") << false;
    }

    void renameEmptyNamesAndSuffixCase()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(bool, kept);
        QTemporaryDir folder;
        const QString copied = TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), folder.path());
        const QString original = folder.filePath(QStringLiteral("Orig.MP3"));
        // The fixture's suffix is in lower case. The copy gets one in upper case, so that a name
        // built with a changed or fixed suffix would show.
        QVERIFY(QFile::rename(copied, original));
        auto *file = new AudioFile(new FileStream(original));
        auto *tag = new AudioTag;
        tag->setTagValue(TagItemType::Title, title, 0);
        // The title is set on a new tag in memory; the file on disk keeps the tags of the fixture.
        file->setTag(tag, AudioTagType::All);
        auto *insert = new ModelInsertOperation(AudioFileSelection(_window->audioFileModel()));
        insert->setAudioFiles({file});
        _window->operationQueue()->apply(insert);
        selectAll();

        RenameDialog dialog(_window);
        dialog.patternEditor()->setPattern(patternOf({pattern}));
        dialog.computeTargetPaths();
        QCOMPARE(dialog.targetPaths().value(file), folder.filePath(name));
        QCOMPARE(dialog.keptNameCount(), kept ? 1 : 0);
        const QString warning =
            QStringLiteral("1 audio file keeps its present name, as the name pattern gives it an empty file name.");
        const CommonDialogPage::InputStatus status = dialog.inputStatus();
        // Checks both ways: the warning has to be there if the name was kept and must be missing
        // otherwise.
        QCOMPARE(notificationTexts(status).contains(warning), kept);
        // A kept name is only worth a warning. OK stays possible, as the other files of a
        // selection can still be renamed.
        QVERIFY(status.valid);
    }

    // Three tagged files moved by the move command into a missing folder: folders made, each file
    // at Artist/Album/<own name> with its bytes, the table on the new paths, the settings stored;
    // undo puts the files back and removes the folders.
    void moveThreeFiles()
    {
        const QList<AudioFile *> files =
            load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("flac/tagged.flac"), QStringLiteral("ogg/vorbis-cover.ogg")},
                 {{QStringLiteral("Artist"), QStringLiteral("Album"), QString(), 0},
                  {QStringLiteral("Artist"), QStringLiteral("Album"), QString(), 0},
                  {QStringLiteral("Artist"), QStringLiteral("Album"), QString(), 0}});
        QCOMPARE(files.size(), 3);
        QStringList sources, hashes, md5s;
        for (const AudioFile *file : files) {
            // Paths and hashes are stored before the move, since the sources are gone afterwards.
            // The SHA-1 covers the whole file, tags included, and the MD5 its audio alone.
            sources.append(path(file));
            hashes.append(QString::fromLatin1(sha1(path(file)).toHex()));
            md5s.append(Oracle::audioMd5(path(file)));
            QVERIFY2(!md5s.last().isEmpty(), qPrintable(Oracle::lastError()));
        }
        QTemporaryDir scratch;
        // Two levels are missing, "new" and "dest" in it, so the move has to make both and the
        // undo has to take both away.
        const QString destination = scratch.filePath(QStringLiteral("new/dest"));

        QVERIFY(ToolsActions::moveToFolderAction()->isEnabled());
        ModalAnswerer answerer;
        answerer.answerExec("CopyMoveDialog", 0xa3f607ca_msg, [&](QDialog *shown) {
            auto *dialog = static_cast<CopyMoveDialog *>(shown);
            QSignalSpy previewed(dialog->previewTimer(), &QTimer::timeout);
            dialog->patternEditor()->setRootPath(destination);
            dialog->patternEditor()->setPattern(patternOf({"%artist%", "%album%"}, false));
            // The preview must list all three files before OK is pressed. A dialog rejected here
            // moves nothing, and the checks on disk further down fail.
            if (!previewed.wait(5000) || dialog->previewPaths().size() != 3 || !dialog->okButton()->isEnabled())
                return int(QDialog::Rejected);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            return dialog->result();
        });
        answerer.answerExec("LogMessageDialog", 0xc6917e28_msg, QDialog::Accepted);
        // Returns only after the dialog and the log that follows it have been answered, so both
        // answers are set up above.
        ToolsActions::moveToFolderAction()->trigger();
        QVERIFY(answerer.isDone());

        QStringList rows;
        for (const AudioFile *file : _window->audioFileModel()->rows())
            rows.append(path(file));
        for (int i = 0; i < 3; ++i) {
            // The three files keep their own names; only the folders come from the pattern.
            const QString target = destination + QStringLiteral("/Artist/Album/") + FileSystem::fileName(sources.at(i));
            QVERIFY2(QFile::exists(target), qPrintable(target));
            QVERIFY(!QFile::exists(sources.at(i)));
            QCOMPARE(QString::fromLatin1(sha1(target).toHex()), hashes.at(i));
            QCOMPARE(Oracle::audioMd5(target), md5s.at(i));
            // The table must hold the new path, but in which row is left open.
            QVERIFY2(rows.contains(target), qPrintable(rows.join(QLatin1Char('\n'))));
        }
        QCOMPARE(rows.size(), 3);
        // OK stores the folder and the pattern for the next time the dialog is opened.
        QCOMPARE(Settings::stringValue(CopyMoveDialog::pathSetting), destination);
        const BasicNamingPattern stored = BasicNamingPattern::readFromSettings(CopyMoveDialog::patternSetting);
        QVERIFY(!stored.isSimple);
        QCOMPARE(stored.levels, (QList<QStringList>{{"%artist%"}, {"%album%"}}));
        // The new file objects belong to the store now, not to the operation that made them.
        for (const AudioFile *file : _window->audioFileModel()->rows())
            QVERIFY(!qobject_cast<ModelInsertOperation *>(file->parent()));

        // The undo asks first, so its answer has to be ready before undo() is called.
        ModalAnswerer undoAnswerer;
        undoAnswerer.answerQuestion(0xbf717970_msg, QMessageBox::Yes);
        _window->operationQueue()->undo();
        QVERIFY(undoAnswerer.isDone());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QString::fromLatin1(sha1(sources.at(i)).toHex()), hashes.at(i));
        // The topmost folder made by the move must be gone, not only the folders Artist and Album
        // below it.
        QVERIFY(!QFileInfo::exists(scratch.filePath(QStringLiteral("new"))));
    }

    // Copying into the source folder: the conflict is shown and warned about, the copy gets " (2)",
    // the table keeps its files.
    void copyIntoSourceFolder()
    {
        const QList<AudioFile *> files = loadMp3s({{}});
        QCOMPARE(files.size(), 1);
        const QString source = path(files.first());
        const QString folder = FileSystem::parentPath(source);
        ModalAnswerer answerer;
        answerer.answerExec("CopyMoveDialog", 0xb33c9778_msg, [&](QDialog *shown) {
            auto *dialog = static_cast<CopyMoveDialog *>(shown);
            // As in the other callbacks, the spy is set up before the changes that start the
            // preview timer.
            QSignalSpy previewed(dialog->previewTimer(), &QTimer::timeout);
            dialog->patternEditor()->setRootPath(folder);
            dialog->patternEditor()->setPattern(patternOf({}));
            if (!previewed.wait(5000))
                return int(QDialog::Rejected);
            // The preview shows paths relative to the root folder, so the new name alone finds the
            // item.
            const QList<QTreeWidgetItem *> items = dialog->previewWidget()->itemsForPath(QStringLiteral("id3v24 (2).mp3"));
            const bool highlighted = items.size() == 1 && items.first()->background(0).color() == ColorUtil::warningColor;
            const bool warned = notificationTexts(dialog->inputStatus()).contains(UiString(0x2aeb80de_msg).toString(true));
            TestSupport::saveScreenshot(dialog, QStringLiteral("copy-dialog-conflict"));
            // Comes after the screenshot, so a missing highlight or warning still leaves a picture
            // to look at.
            if (!highlighted || !warned)
                return int(QDialog::Rejected);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            return dialog->result();
        });
        answerer.answerExec("LogMessageDialog", 0x7eb92191_msg, QDialog::Accepted); // "copied 1 audio file"
        ToolsActions::copyToFolderAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(sha1(folder + QStringLiteral("/id3v24 (2).mp3")), sha1(source));
        // The lists hold pointers, so this demands the very same file object and no second row for
        // the copy.
        QCOMPARE(_window->audioFileModel()->rows(), files);
        QCOMPARE(path(files.first()), source);
    }

    // Files of two folders renamed by "%track% - %title%": the preview sits below the shared
    // folder; OK renames on disk and in the table.
    void renameThroughDialog()
    {
        const QList<AudioFile *> files = loadMp3s({{QString(), QString(), QStringLiteral("First"), 1},
                                                   {QString(), QString(), QStringLiteral("Second"), 2}});
        QCOMPARE(files.size(), 2);
        const QStringList sources{path(files.at(0)), path(files.at(1))};
        // load() gives each copy a folder of its own, so the folder both files share is two levels
        // up.
        const QString root = FileSystem::parentPath(FileSystem::parentPath(sources.first()));
        ModalAnswerer answerer;
        answerRenameDialog(answerer, QStringLiteral("%track% - %title%"), [&root](RenameDialog *dialog) {
            // The shared folder is one item at the top, written with the separators of the
            // platform, and its two children are the folders of the files.
            const QTreeWidgetItem *top = dialog->previewWidget()->topLevelItem(0);
            TestSupport::saveScreenshot(dialog, QStringLiteral("rename-preview-two-folders"));
            return top && top->text(0) == QDir::toNativeSeparators(root) && top->childCount() == 2;
        });
        ToolsActions::renameAction()->trigger();
        QVERIFY(answerer.isDone());
        const QStringList expected{FileSystem::parentPath(sources.at(0)) + QStringLiteral("/1 - First.mp3"),
                                   FileSystem::parentPath(sources.at(1)) + QStringLiteral("/2 - Second.mp3")};
        QStringList rows;
        for (const AudioFile *file : _window->audioFileModel()->rows())
            rows.append(path(file));
        for (const QString &target : expected) {
            // Renamed within their own folders: the two names may not end up side by side in one
            // of them.
            QVERIFY2(QFile::exists(target), qPrintable(target));
            QVERIFY(rows.contains(target));
        }
        QVERIFY(!QFile::exists(sources.at(0)) && !QFile::exists(sources.at(1)));
        QCOMPARE(BasicNamingPattern::readFromSettings(RenameDialog::patternSetting).levels,
                 (QList<QStringList>{{"%track% - %title%"}}));
    }

    // Three files, of which the pattern leaves one where it is: the result and the undo step
    // count the two that were renamed or moved, not the one that kept its path.
    void resultCountsWhatChanged_data()
    {
        QTest::addColumn<bool>("renaming");
        QTest::newRow("rename") << true;
        QTest::newRow("move") << false;
    }

    void resultCountsWhatChanged()
    {
        QFETCH(bool, renaming);
        // The fixture's own name is its title, so "%title%" keeps the second file's name.
        const QList<AudioFile *> files = loadMp3s({{QString(), QString(), QStringLiteral("First"), 1},
                                                   {QString(), QString(), QStringLiteral("id3v24"), 2},
                                                   {QString(), QString(), QStringLiteral("Third"), 3}});
        QCOMPARE(files.size(), 3);
        const QString kept = path(files.at(1));
        const QString first = path(files.at(0));
        ModalAnswerer answerer;
        if (renaming) {
            // OK is pressed without waiting for the preview, so the target paths have to be worked
            // out for the pattern just set and cannot come from an earlier preview.
            answerer.answerExec("RenameDialog", 0xe87de5bc_msg, [](QDialog *shown) {
                static_cast<RenameDialog *>(shown)->patternEditor()->setPattern(patternOf({"%title%"}));
                QTest::mouseClick(static_cast<RenameDialog *>(shown)->okButton(), Qt::LeftButton);
                return shown->result();
            });
        } else {
            // Into the second file's folder, under the files' own names.
            answerer.answerExec("CopyMoveDialog", 0xa3f607ca_msg, [&kept](QDialog *shown) {
                auto *dialog = static_cast<CopyMoveDialog *>(shown);
                // The second file is already in this folder under its own name and stays there;
                // the other two come to it.
                dialog->patternEditor()->setRootPath(FileSystem::parentPath(kept));
                dialog->patternEditor()->setPattern(patternOf({}));
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
                return dialog->result();
            });
        }
        QList<QVariant> counted;
        answerer.answerExec("LogMessageDialog", renaming ? 0x3742e478_msg : 0xc6917e28_msg, [&counted](QDialog *shown) {
            // The number is read from the event behind the log dialog and not from its text, so
            // the check does not depend on the wording.
            counted = static_cast<LogMessageDialog *>(shown)->logMessageWidget()->shownEvent().arguments();
            return int(QDialog::Accepted);
        });
        (renaming ? ToolsActions::renameAction() : ToolsActions::moveToFolderAction())->trigger();
        QVERIFY(answerer.isDone());
        // Three files are selected and one keeps its path, so the message has to say 2, and so
        // does the name of the undo step below.
        QCOMPARE(counted, QList<QVariant>{2});
        QCOMPARE(_window->operationQueue()->nextUndoOperation()->description(),
                 UiString(renaming ? 0xd64ae9ad_msg : 0x8786021c_msg).arg(2).toString(false));
        QVERIFY(QFile::exists(kept));
        QVERIFY(!QFile::exists(first));
    }

    void copyMoveInputStatus_data()
    {
        QTest::addColumn<QString>("destination"); // "<tmp>" stands for an existing folder
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");      // the first notification
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty path") << "" << "%artist%" << "Please enter a path." << false;
        QTest::newRow("relative path") << "music" << "%artist%" << "The path must be absolute." << false;
        // A missing folder is no obstacle: the user is told that it will be made, and OK stays
        // enabled.
        QTest::newRow("missing folder") << "<tmp>/missing" << "%artist%" << "The directory doesn't exist and will be created." << true;
        // A file where the folder should be, or above it: no folder can be made there.
        QTest::newRow("file at the path") << "<tmp>/file" << "%artist%" << "<tmp>/file is a file, not a folder. Please choose another path." << false;
        QTest::newRow("file above the path") << "<tmp>/file/missing" << "%artist%" << "<tmp>/file is a file, not a folder. Please choose another path." << false;
        // The bracket of the function is not closed. The message is left empty in this row, which
        // makes the test check only that the first notification is an error.
        QTest::newRow("bad pattern") << "<tmp>" << "$upper(%artist%" << "" << false;
        QTest::newRow("unstorable character") << "<tmp>" << "%artist%\x01"
                                              << "The name pattern holds the character U+0001, which cannot be stored. Please remove it."
                                              << false;
        QTest::newRow("half of a surrogate pair") << "<tmp>" << QString("%artist%" + QString(QChar(0xDC00)))
                                                  << "The name pattern holds the character U+DC00, which cannot be stored. Please remove it."
                                                  << false;
        // With nothing to complain about, the first notification is a hint, and the input is
        // valid.
        QTest::newRow("fine") << "<tmp>" << "%artist%" << "To copy, organize, tag and rename your audio files in one single operation, please use the \"copy to destination folder\" feature instead." << true;
    }

    void copyMoveInputStatus()
    {
        QFETCH(QString, destination);
        QFETCH(QString, level);
        QFETCH(QString, message);
        QTemporaryDir scratch;
        // The temporary folder has another name in each run, so "<tmp>" is replaced in the path
        // and in the expected message alike.
        destination.replace(QStringLiteral("<tmp>"), scratch.path());
        message.replace(QStringLiteral("<tmp>"), scratch.path());
        // Made for each row, though only the rows with "<tmp>/file" in their path run into it.
        QFile file(scratch.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!loadMp3s({{}}).isEmpty());
        CopyMoveDialog dialog(true, _window);
        dialog.patternEditor()->setRootPath(destination);
        dialog.patternEditor()->setPattern(patternOf({level}));
        const CommonDialogPage::InputStatus status = dialog.inputStatus();
        QTEST(status.valid, "valid");
        if (!message.isEmpty())
            QCOMPARE(status.notifications.first().text, message);
        else
            QCOMPARE(status.notifications.first().type, MessageType::Error);
        // The button has to follow the status, without the test pressing anything or waiting.
        QCOMPARE(dialog.okButton()->isEnabled(), status.valid);
    }

    void renameInputStatus()
    {
        QVERIFY(!loadMp3s({{}}).isEmpty());
        RenameDialog dialog(_window);
        dialog.patternEditor()->setPattern(patternOf({}));
        CommonDialogPage::InputStatus status = dialog.inputStatus();
        QVERIFY(!status.valid);
        // The error must come before the other notification, as the first one is compared next.
        QCOMPARE(status.notifications.size(), 2);
        QCOMPARE(status.notifications.first().text, QStringLiteral("The file name pattern is empty."));
        // A function that is not closed is a mistake in the pattern itself; only the type of the
        // message is checked, not its wording.
        dialog.patternEditor()->setPattern(patternOf({"$upper("}));
        status = dialog.inputStatus();
        QVERIFY(!status.valid);
        QCOMPARE(status.notifications.first().type, MessageType::Error);
        // A pattern is stored when OK is pressed: what the settings file cannot hold is refused,
        // a tab is not.
        dialog.patternEditor()->setPattern(patternOf({"%title%\x1f"}));
        status = dialog.inputStatus();
        QVERIFY(!status.valid);
        QCOMPARE(status.notifications.first().text,
                 QStringLiteral("The name pattern holds the character U+001F, which cannot be stored. Please remove it."));
        dialog.patternEditor()->setPattern(patternOf({"%title%\t"}));
        QVERIFY(dialog.inputStatus().valid);
    }

    // Declining to save files with unsaved changes keeps the dialog open and changes nothing.
    void unsavedFilesDeclined()
    {
        const QList<AudioFile *> files = loadMp3s({{}});
        QCOMPARE(files.size(), 1);
        auto *edit = new ModelUpdateOperation(_window->selection());
        // The new title goes through an operation on the queue, so the file counts as changed
        // while the one on disk still has the old title.
        edit->newAudioTag(files.first())->setTagValue(TagItemType::Title, QStringLiteral("changed"), 0);
        _window->operationQueue()->apply(edit);
        const QString source = path(files.first());
        QTemporaryDir scratch;
        ModalAnswerer answerer;
        bool stayedOpen = false;
        answerer.answerExec("CopyMoveDialog", 0xa3f607ca_msg, [&](QDialog *shown) {
            auto *dialog = static_cast<CopyMoveDialog *>(shown);
            dialog->patternEditor()->setRootPath(scratch.path());
            dialog->patternEditor()->setPattern(patternOf({}));
            // The click opens the question while this callback is still running. It returns after
            // the question was canceled, so the next line sees what the refusal has done to the
            // dialog.
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            stayedOpen = dialog->isVisible() && dialog->result() != QDialog::Accepted;
            // Closes the dialog, which the refusal left open; otherwise the action would not
            // return.
            return int(QDialog::Rejected);
        });
        answerer.answerQuestion(0xf91bb32c_msg, QMessageBox::Cancel); // one file: the singular text
        ToolsActions::moveToFolderAction()->trigger();
        QVERIFY(answerer.isDone());
        QVERIFY(stayedOpen);
        QVERIFY(QFile::exists(source));
        // No folder may have been made either, as the question comes before anything is done on
        // disk.
        QVERIFY(QDir(scratch.path()).isEmpty());
    }

    // A move failing for one file: one message box, the problems message with the failed step
    // among its details, not the queue's own box first; the other file is moved.
    void moveFailingForOneFile()
    {
        const QList<AudioFile *> files = loadMp3s({{}, {}});
        QCOMPARE(files.size(), 2);
        const QString kept = path(files.at(0));
        const QString lost = path(files.at(1));
        QTemporaryDir scratch;
        ModalAnswerer answerer;
        answerer.answerExec("CopyMoveDialog", 0xa3f607ca_msg, [&](QDialog *shown) {
            auto *dialog = static_cast<CopyMoveDialog *>(shown);
            dialog->patternEditor()->setRootPath(scratch.path());
            // The counter gives each file a folder of its own, so the two moves cannot get in each
            // other's way.
            dialog->patternEditor()->setPattern(patternOf({"%_counter%"}));
            // Removed while the dialog is open: the file was there when it was loaded and opened,
            // so it is part of the plan, and only its move can fail.
            QFile::remove(lost);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            return dialog->result();
        });
        answerer.answerExec("LogMessageDialog", 0x1e7e96f6_msg, QDialog::Accepted);
        BufferedLogger logger;
        ToolsActions::moveToFolderAction()->trigger();
        QVERIFY(answerer.isDone());
        // The failed step has to be logged as a detail, beside the one message box that was
        // answered above.
        QVERIFY(logger.containsId(0x5f94a363_msg));
        QVERIFY(!QFile::exists(kept));
        const QStringList moved = QDir(scratch.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Both folders are made, that of the lost file too. Counting the files in them then gives
        // 1, the file that could be moved.
        QCOMPARE(moved.size(), 2);
        int movedFiles = 0;
        for (const QString &folder : moved)
            movedFiles += QDir(scratch.filePath(folder)).entryList(QDir::Files).size();
        QCOMPARE(movedFiles, 1);
    }

    // A move, rename or copy whose target fails, or whose undo finds the way back taken: the table
    // keeps the file at the path where it is on disk, through undo and redo, so it can be saved.
    void failedOperationsLeaveTheTableOnDisk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("undoFails");
        QTest::newRow("move, target fails") << "move" << false;
        QTest::newRow("rename, target fails") << "rename" << false;
        QTest::newRow("copy, target fails") << "copy" << false;
        QTest::newRow("move, undo fails") << "move" << true;
        QTest::newRow("rename, undo fails") << "rename" << true;
    }

    void failedOperationsLeaveTheTableOnDisk()
    {
        QFETCH(QString, command);
        QFETCH(bool, undoFails);
        const bool renaming = command == QLatin1String("rename");
        const bool copying = command == QLatin1String("copy");
        // Even for root, a name longer than a file system takes fails, and so does a folder that
        // is a file.
        const QString title = renaming && !undoFails ? QString(300, QLatin1Char('t')) : QStringLiteral("Song");
        const QList<AudioFile *> files = loadMp3s({{QStringLiteral("Artist"), QString(), title, 0}});
        QCOMPARE(files.size(), 1);
        const QString source = path(files.first());
        QTemporaryDir scratch;
        const QString destination = scratch.filePath(QStringLiteral("dest"));
        // The pattern "%artist%" wants a folder at this path, which a file of that name prevents.
        // A rename does not use the destination; it fails by the long title instead.
        if (!undoFails)
            TestSupport::writeFile(destination + QStringLiteral("/Artist"), "a file where a folder would be");
        const QString target = renaming ? FileSystem::parentPath(source) + QLatin1Char('/') + title + QStringLiteral(".mp3")
                                        : destination + QStringLiteral("/Artist/") + FileSystem::fileName(source);

        ModalAnswerer answerer;
        // Works for both kinds of dialog through their common base class. The callbacks below may
        // refer to it and to the other locals, as they run while this function is still waiting in
        // trigger().
        const auto accept = [](QDialog *shown) {
            QTest::mouseClick(static_cast<CommonDialog *>(shown)->okButton(), Qt::LeftButton);
            return shown->result();
        };
        if (renaming) {
            answerer.answerExec("RenameDialog", 0xe87de5bc_msg, [&](QDialog *shown) {
                static_cast<RenameDialog *>(shown)->patternEditor()->setPattern(patternOf({"%title%"}));
                return accept(shown);
            });
        } else {
            answerer.answerExec("CopyMoveDialog", copying ? 0xb33c9778_msg : 0xa3f607ca_msg, [&](QDialog *shown) {
                auto *dialog = static_cast<CopyMoveDialog *>(shown);
                dialog->patternEditor()->setRootPath(destination);
                dialog->patternEditor()->setPattern(patternOf({"%artist%"}));
                return accept(shown);
            });
        }
        // One file: the texts of one, in one message box.
        const unsigned int done = renaming ? 0x81c55874_msg : copying ? 0x7eb92191_msg : 0x14d1784a_msg;
        const unsigned int failed = renaming ? 0x0cc6fcc5_msg : copying ? 0xb5f50bfe_msg : 0x1e7e96f6_msg;
        answerer.answerExec("LogMessageDialog", undoFails ? done : failed, QDialog::Accepted);
        (renaming ? ToolsActions::renameAction() : copying ? ToolsActions::copyToFolderAction()
                                                           : ToolsActions::moveToFolderAction())
            ->trigger();
        QVERIFY(answerer.isDone());
        const auto rows = [this] {
            QStringList paths;
            for (const AudioFile *file : _window->audioFileModel()->rows())
                paths.append(path(file));
            return paths;
        };
        // The target exists exactly in the rows in which the first step works.
        QCOMPARE(QFile::exists(target), undoFails);
        // The table follows the disk: the new path after a success, the old one after a failure. A
        // row showing the planned path after a failure would point to a file that does not exist.
        QCOMPARE(rows(), QStringList{undoFails ? target : source});

        // The way back is taken by another file: the moved file stays where it is.
        if (undoFails)
            TestSupport::writeFile(source, "another file");
        // The question names the step as the undo command does ("Undo: rename 1 audio file").
        const QString step = _window->operationQueue()->nextUndoOperation()->description();
        QVERIFY(!step.isEmpty());
        QVERIFY2(EditActions::undoAction()->whatsThis().contains(step), qPrintable(EditActions::undoAction()->whatsThis()));
        ModalAnswerer undoAnswerer;
        undoAnswerer.answerQuestion(0xbf717970_msg, QMessageBox::Yes);
        // Only an undo that cannot put the file back reports a problem, so the log dialog is
        // expected in those rows alone.
        if (undoFails)
            undoAnswerer.answerExec("LogMessageDialog", 0x485ad418_msg, QDialog::Accepted);
        _window->operationQueue()->undo();
        QVERIFY(undoAnswerer.isDone());
        QCOMPARE(undoAnswerer.calls().first().text, UiString(0xbf717970_msg).arg(step).toString(true));
        // If the undo fails, the file stays at the target, as the source path now belongs to
        // another file. Otherwise it is at the source, which it never left.
        const QString where = undoFails ? target : source;
        QVERIFY(QFile::exists(where));
        QCOMPARE(rows(), QStringList{where});

        // The step can be redone in each row, even where its undo failed or where it changed
        // nothing the first time.
        QVERIFY(EditActions::redoAction()->whatsThis().contains(step));
        ModalAnswerer redoAnswerer;
        redoAnswerer.answerQuestion(0xd2fff5ea_msg, QMessageBox::Yes);
        _window->operationQueue()->redo();
        QVERIFY(redoAnswerer.isDone());
        QCOMPARE(redoAnswerer.calls().first().text, UiString(0xd2fff5ea_msg).arg(step).toString(true));
        // The redo leaves the table as it is: either the target fails again, or the file is
        // already there.
        QCOMPARE(rows(), QStringList{where});
    }
};

} // namespace FileOperationDialogsTests

// As the class with Q_OBJECT is declared in this source file, the moc output is included after it.
QUAVERO_TEST_MAIN(FileOperationDialogsTests::TestFileOperationDialogs)
#include "tst_fileoperationdialogs.moc"
