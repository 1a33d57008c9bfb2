// The record of unsaved cells over the real model chain and queue: after every step it must equal
// a plain comparison of each file's tag with the tag it had when loaded or last saved.
#include "support/AudioFileModelChain.h"
#include "support/TestMain.h"

#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/CompoundOperation.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace ModifiedSelectionTrackerTests {

using TestSupport::AudioFileModelChain;

namespace {

using Cells = QSet<QPair<const AudioFile *, ModelDataType>>;

// Flattens the map of files to types into a set of pairs, so two selections compare equal whatever
// their order. A file with title and artist marked gives two pairs.
Cells cellsOf(const AudioFileSelection &selection)
{
    Cells cells;
    for (auto it = selection.fileIndex().constBegin(); it != selection.fileIndex().constEnd(); ++it) {
        for (const ModelDataType &type : it.value())
            cells.insert(qMakePair(it.key(), type));
    }
    return cells;
}

} // namespace

// Each test gets a fresh chain from init and drives it mostly through step. The record in _saved
// is kept apart from the tracker and changes only at load, on a save step or when a file is
// deleted; plainDiff compares it with the current tags to get the marks that the tracker should
// report.
class TestModifiedSelectionTracker : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<AudioFileModelChain> _chain;
    // Borrowed pointers: the store is the QObject parent of the files. The position in this list
    // is the file number used in the step texts.
    QList<AudioFile *> _files;
    // The test's own record of each file's saved tag (null: none).
    std::map<const AudioFile *, std::unique_ptr<AudioTag>> _saved;

    void remember(const AudioFile *file)
    {
        const AudioTag *tag = file->tag(AudioTagType::All);
        // The clone keeps later edits of the file out of the record. A file without a tag still
        // gets an entry, holding null, so that plainDiff looks at it too.
        _saved[file].reset(tag ? tag->clone(nullptr) : nullptr);
    }

    // Every title cell whose current value differs from the saved one. The sequences edit titles
    // only; a save also stamps the tagging date, which no operation touched and which is therefore
    // not a mark.
    Cells plainDiff() const
    {
        Cells cells;
        // Follows each key to the file's current tag, so a file that has been deleted must be
        // taken out of _saved first.
        for (const auto &entry : _saved) {
            const QSet<TagItemType> types =
                AudioTag::differentTagItemTypes(entry.second.get(), entry.first->tag(AudioTagType::All));
            if (types.contains(TagItemType::Title))
                cells.insert(qMakePair(entry.first, ModelDataType(TagItemType::Title)));
        }
        return cells;
    }

    // Builds the edit without applying it, so the caller can queue it directly or wrap it in a
    // compound. Old titles are removed first, which leaves the new value as the only title.
    ModelUpdateOperation *titleEdit(int file, const QString &value)
    {
        auto *operation = new ModelUpdateOperation(AudioFileSelection(_chain->proxy.get()));
        AudioTag *tag = operation->newAudioTag(_files.at(file));
        tag->removeTagItems(TagItemType::Title);
        tag->setTagValue(TagItemType::Title, value, 0);
        return operation;
    }

    // Runs one step of a sequence: an edit, a queue command, a move or a save.
    void step(const QString &text)
    {
        // The words are split at single spaces, so a title in a step text cannot contain one. For
        // edits, word 1 is the file number and word 2 the title.
        const QStringList words = text.split(QLatin1Char(' '));
        const QString &verb = words.first();
        if (verb == QLatin1String("title")) {
            _chain->queue->apply(titleEdit(words.at(1).toInt(), words.at(2)));
        } else if (verb == QLatin1String("undo")) {
            _chain->queue->undo();
        } else if (verb == QLatin1String("redo")) {
            _chain->queue->redo();
        } else if (verb == QLatin1String("clear")) {
            _chain->queue->clear();
        } else if (verb == QLatin1String("move")) {
            // A move as the file dialogs build it: out of the table, and in again.
            auto *compound = new CompoundOperation;
            auto *remove = new ModelRemoveOperation(AudioFileSelection(_chain->proxy.get()));
            remove->setAudioFiles({_files.at(words.at(1).toInt())});
            auto *insert = new ModelInsertOperation(AudioFileSelection(_chain->proxy.get()));
            insert->setAudioFiles({_files.at(words.at(1).toInt())});
            // The order matters: the file has to leave the table before it can be inserted again.
            // As one compound, both count as a single undo step and a single report.
            compound->addOperation(remove);
            compound->addOperation(insert);
            _chain->queue->apply(compound);
        } else if (verb == QLatin1String("nested")) {
            // An edit inside a compound inside a compound.
            auto *outer = new CompoundOperation;
            auto *inner = new CompoundOperation;
            inner->addOperation(titleEdit(words.at(1).toInt(), words.at(2)));
            outer->addOperation(inner);
            _chain->queue->apply(outer);
        } else if (verb == QLatin1String("save")) {
            QList<const AudioFile *> saved;
            // Starts at 1 to skip the verb; "save 0 1" saves files 0 and 1.
            for (int i = 1; i < words.size(); ++i) {
                AudioFile *file = _files.at(words.at(i).toInt());
                file->saveTag_E(AudioTagType::All);
                remember(file);
                saved.append(file);
            }
            // The tracker is told once, after all files are written, because the test expects one
            // report per step and not one per file.
            _chain->tracker->onAudioFilesSaved(saved);
        } else {
            // QFAIL only leaves this function. Callers that run several steps have to check
            // currentTestFailed themselves.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + text));
        }
    }

private slots:
    // Runs once, ahead of the first init, so the default settings are loaded before any chain is
    // built.
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
    }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _chain = std::make_unique<AudioFileModelChain>();
        _chain->proxy->setColumns({ModelDataType(TagItemType::Title), ModelDataType(TagItemType::Artist)});
        // Two tagged files and one without any tag.
        _files = _chain->load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("flac/tagged.flac"),
                               QStringLiteral("mpeg/cbr128.mp3")},
                              _dir->path(), [](AudioFile *file, int i) {
                                  // Gives tagged files the known titles T0 and T1, in memory only.
                                  // Steps can then return to the starting value, as "title 0 T0"
                                  // does. The callback must cope with a null tag, since the third
                                  // file has none.
                                  if (AudioTag *tag = file->tag(AudioTagType::All)) {
                                      tag->removeTagItems(TagItemType::Title);
                                      tag->setTagValue(TagItemType::Title, QStringLiteral("T%1").arg(i), 0);
                                  }
                              });
        // Checked before the list is indexed, since a failed load gives an empty one.
        QVERIFY2(!_files.isEmpty(), qPrintable(_chain->lastError()));
        QVERIFY(!_files[2]->tag(AudioTagType::All));
        for (const AudioFile *file : qAsConst(_files))
            remember(file);
    }

    // Goes from the borrowers to the owners: the records and file pointers first, then the chain
    // with its files, and last the directory that holds them on disk.
    void cleanup()
    {
        _saved.clear();
        _files.clear();
        _chain.reset();
        _dir.reset();
    }

    void sequencesMatchAPlainDiff_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("edit, undo, redo") << QStringList{"title 0 B", "undo", "redo"};
        // The mark must vanish because the value equals the saved one again, although no undo took
        // place.
        QTest::newRow("there and back") << QStringList{"title 0 B", "title 0 T0"};
        QTest::newRow("two files, undo one") << QStringList{"title 0 B", "title 1 C", "undo", "redo", "undo", "undo"};
        // The undo here takes back the move, not the edit, so the title of file 0 stays marked. At
        // the end files 0 and 1 are both marked.
        QTest::newRow("move changes no marks") << QStringList{"title 0 B", "move 0", "undo", "move 1", "title 1 X"};
        QTest::newRow("edit inside compounds") << QStringList{"nested 1 Z", "undo", "redo"};
        QTest::newRow("file without tag") << QStringList{"title 2 New", "save 2", "title 2 Newer", "title 2 New"};
        // Clearing the queue drops the history, not the unsaved values, so both marks remain.
        QTest::newRow("clear keeps marks") << QStringList{"title 0 B", "title 1 C", "clear"};
        // Saving makes B and C the reference. The first undo returns file 1 to T1 and marks it,
        // the second returns file 0 to T0 and marks that too; the redo sets file 0 to B again and
        // clears its mark alone.
        QTest::newRow("save, then undo") << QStringList{"title 0 B", "title 1 C", "save 0 1", "undo", "undo", "redo"};
    }

    void sequencesMatchAPlainDiff()
    {
        QFETCH(QStringList, steps);
        QSignalSpy reported(_chain->tracker.get(), &ModifiedSelectionTracker::modifiedSelectionChanged);
        for (const QString &text : qAsConst(steps)) {
            reported.clear();
            step(text);
            if (QTest::currentTestFailed())
                return;
            // Exactly one report per step, also for nested compounds and for a save of several
            // files.
            QVERIFY2(reported.count() == 1, qPrintable(text));
            QVERIFY2(cellsOf(_chain->tracker->modifiedSelection()) == plainDiff(), qPrintable(text));
            for (const auto &cell : cellsOf(_chain->tracker->modifiedSelection()))
                QCOMPARE(cell.first->parent(), static_cast<QObject *>(_chain->store.get()));
        }
    }

    void savedTitleBecomesTheSnapshot()
    {
        step(QStringLiteral("title 2 Fresh"));
        QCOMPARE(cellsOf(_chain->tracker->modifiedSelection()),
                 (Cells{qMakePair(static_cast<const AudioFile *>(_files[2]), ModelDataType(TagItemType::Title))}));
        step(QStringLiteral("save 2"));
        QVERIFY(_chain->tracker->modifiedSelection().isEmpty());
        // Read back from disk: the file holds the title now.
        AudioFile reread(new FileStream(_files[2]->stream()->name()));
        reread.readTag_E(AudioTagType::All, true);
        QVERIFY(reread.tag(AudioTagType::All));
        QCOMPARE(reread.tag(AudioTagType::All)->tagItems(TagItemType::Title).size(), 1);
        // Undoing the edit now changes the file against its saved state.
        step(QStringLiteral("undo"));
        // The undo takes the title away again while the saved state holds "Fresh", so undoing all
        // edits does not mean that nothing is unsaved.
        QCOMPARE(cellsOf(_chain->tracker->modifiedSelection()).size(), 1);
    }

    void deletedFileHasLeftTheMarksWhenTheTrackerReports()
    {
        step(QStringLiteral("title 0 B"));
        auto *remove = new ModelRemoveOperation(AudioFileSelection(_chain->proxy.get()));
        remove->setAudioFiles({_files[0]});
        _chain->queue->apply(remove);
        // Out of the table but alive for the undo: the mark stays.
        QCOMPARE(_chain->tracker->modifiedSelection().audioFiles(), QList<const AudioFile *>{_files[0]});

        QList<QList<const AudioFile *>> seen;
        // Reads the selection inside the signal, so the test sees what a listener would see at
        // that moment and not only the final state.
        connect(_chain->tracker.get(), &ModifiedSelectionTracker::modifiedSelectionChanged, this,
                [&] { seen.append(_chain->tracker->modifiedSelection().audioFiles()); });
        QSignalSpy deleted(_chain->store.get(), &AudioFileModelData::audioFileAboutToBeDeleted);
        // The removal in the queue was what kept the file alive. Clearing it deletes the file, and
        // the single report must come with the mark already gone.
        _chain->queue->clear();
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.first().isEmpty());
        // The file is deleted by now; its pointer serves only as a key here and is not followed.
        // The list entry is then set to null so that nothing uses it later.
        _saved.erase(_files[0]);
        _files[0] = nullptr;
    }

    void reportsReachTheModelListeners()
    {
        QSignalSpy changed(_chain->proxy.get(), &AudioFileProxyModel::modelChanged);
        // Even a save of no files makes the tracker report, and the proxy passes that on as one
        // modelChanged.
        _chain->tracker->onAudioFilesSaved({});
        QCOMPARE(changed.count(), 1);
    }
};

} // namespace ModifiedSelectionTrackerTests

QUAVERO_TEST_MAIN(ModifiedSelectionTrackerTests::TestModifiedSelectionTracker)
#include "tst_modifiedselectiontracker.moc"
