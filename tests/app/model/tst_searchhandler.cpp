// Find and replace over the real model chain: the scope's cell grid, finding and stepping through
// matches in a table view, replacing through the operation queue, and matches that go stale
// (cells edited since, files removed and deleted).
#include "support/AudioFileModelChain.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/main/QuaveroApp.h"
#include "app/model/AudioFileBrowsingNode.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/model/SearchHandler.h"
#include "app/model/SearchQuery.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchResultEntry.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

namespace SearchHandlerTests {

using TestSupport::AudioFileModelChain;
using TestSupport::ModalAnswerer;

namespace {

const ModelDataType titleType(TagItemType::Title);
const ModelDataType artistType(TagItemType::Artist);
const ModelDataType fileNameType(FileAttributeType::FileName);

QString titleOf(const AudioFile *file)
{
    const AudioTag *tag = file->tag(AudioTagType::All);
    return tag ? tag->tagValue(TagItemType::Title, 0).toString() : QString();
}

// Leaves the file with one title, whatever its tag held before: the old items go first, so the
// value at index 0 is then the whole list. A file without a tag gets a new one, which is handed to
// the file first and filled after that.
void setTitle(AudioFile *file, const QString &title)
{
    AudioTag *tag = file->tag(AudioTagType::All);
    if (!tag) {
        tag = new AudioTag;
        file->setTag(tag, AudioTagType::All);
    }
    tag->removeTagItems(TagItemType::Title);
    tag->setTagValue(TagItemType::Title, title, 0);
}

using Cells = QList<QPair<int, int>>; // (row, column) of the proxy

} // namespace

class TestSearchHandler : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<AudioFileModelChain> _chain;
    QList<AudioFile *> _files; // in row order: Abba, banana, cat

    // Three files titled banana, Abba and cat, shown sorted by title (Abba, banana, cat) with the
    // columns title, artist and file name; the artist of banana is "Nana".
    void loadThree()
    {
        // The titles stand in load order, so i is 0 for banana here while its row after sorting is
        // 1. Taking the artist from the two other files leaves banana as the one file with an
        // artist, on which the browsing test relies.
        const QStringList titles{QStringLiteral("banana"), QStringLiteral("Abba"), QStringLiteral("cat")};
        // Three columns and three rows make a grid of nine cells. A cell index is the row times 3
        // plus the column, so the artist of cat is 2 * 3 + 1 = 7.
        _chain->proxy->setColumns({titleType, artistType, fileNameType});
        const QList<AudioFile *> files = _chain->load(
            {QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"), QStringLiteral("flac/tagged.flac")},
            _dir->path(), [&](AudioFile *file, int i) {
                setTitle(file, titles.at(i));
                AudioTag *tag = file->tag(AudioTagType::All);
                tag->removeTagItems(TagItemType::Artist);
                if (i == 0)
                    tag->setTagValue(TagItemType::Artist, QStringLiteral("Nana"), 0);
            });
        QCOMPARE(files.size(), 3);
        _chain->proxy->sort(0, Qt::AscendingOrder);
        // Taken once, after the sort. Later sorting or removing does not change this list, so
        // _files.at(2) stays cat in whatever row it is shown.
        _files = _chain->proxy->rows();
        QCOMPARE(titleOf(_files.at(0)), QStringLiteral("Abba"));
        QCOMPARE(titleOf(_files.at(1)), QStringLiteral("banana"));
    }

    // The pattern is a regular expression and is matched with regard to case. Setting a replace
    // text makes it a replace query; the separate flag decides this, so an empty text does not
    // have to stand for "no replacement". The bare pointer is meant to be passed on to setQuery.
    SearchQuery *titleQuery(const QString &pattern, bool replace = false, const QString &replaceText = QString())
    {
        SearchScope scope(_chain->proxy.get());
        scope.setScopeToAllFiles({titleType});
        auto *query = new SearchQuery(QRegularExpression(pattern), scope, SearchQueryComparisonOperator::Contains);
        if (replace)
            query->setReplaceText(replaceText, false);
        return query;
    }

    // The handler works on the proxy, the queue and the view of the chain. The tests hold it in a
    // local variable, so it is gone before cleanup takes the chain away.
    std::unique_ptr<SearchHandler> makeHandler()
    {
        auto handler = std::make_unique<SearchHandler>(_chain->proxy.get(), _chain->queue.get());
        handler->setTableView(_chain->view.get());
        return handler;
    }

    Cells selectedCells() const
    {
        Cells cells;
        for (const QModelIndex &index : _chain->view->selectionModel()->selectedIndexes())
            cells.append({index.row(), index.column()});
        // Qt does not promise an order for selectedIndexes, so the cells are sorted by row and
        // then by column before a test compares them.
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    QPair<int, int> currentCell() const
    {
        const QModelIndex index = _chain->view->currentIndex();
        return {index.row(), index.column()};
    }

    // Changes a title through the queue while search results exist: the operation supplies a tag
    // to fill, and apply puts the change in place. setTitle, in contrast, writes into the file
    // directly and serves for loading.
    void editTitle(const AudioFile *file, const QString &title)
    {
        auto *operation = new ModelUpdateOperation(AudioFileSelection(_chain->proxy.get()));
        AudioTag *tag = operation->newAudioTag(file);
        tag->removeTagItems(TagItemType::Title);
        tag->setTagValue(TagItemType::Title, title, 0);
        _chain->queue->apply(operation);
    }

private slots:
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The tests compare translated texts such as "German; English" and the refusal messages,
        // so the language and the country are fixed and do not follow the machine.
        QLocale::setDefault(english);
        UiString::createTranslations_E(english, english);
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
    }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _chain = std::make_unique<AudioFileModelChain>();
        loadThree();
    }

    void cleanup()
    {
        // The order matters: _files holds bare pointers to files of the chain, so it is emptied
        // first, and the directory the files were loaded with is removed after the chain has let
        // go of them.
        _files.clear();
        _chain.reset();
        _dir.reset();
    }

    void scopeCells_data()
    {
        QTest::addColumn<int>("scopeType");
        QTest::addColumn<QList<int>>("cells"); // the grid indexes in the scope, in order
        // Grid: rows Abba, banana, cat; columns title (0), artist (1), file name (2).
        QTest::newRow("none") << 0 << QList<int>{};
        QTest::newRow("all files, title and a type that is no column") << 1 << QList<int>{0, 3, 6};
        QTest::newRow("displayed files, every column") << 2 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        // The files come from the selection and the types from the second argument. The selection
        // names the file name of banana and the artist of cat, yet the title cells of these two
        // rows are found: 1 * 3 + 0 = 3 and 2 * 3 + 0 = 6.
        QTest::newRow("selected files, title") << 3 << QList<int>{3, 6};
        // Here the exact cells of the selection count: row 1 with column 2 gives 5, and row 2 with
        // column 1 gives 7. The album of cat is selected too but has no column and so no index.
        QTest::newRow("a selection") << 4 << QList<int>{5, 7};
    }

    void scopeCells()
    {
        QFETCH(int, scopeType);
        QFETCH(QList<int>, cells);
        SearchScope scope(_chain->proxy.get());
        AudioFileSelection selection(_chain->proxy.get());
        selection.unite(_files.at(1), fileNameType);
        selection.unite(_files.at(2), artistType);
        selection.unite(_files.at(2), ModelDataType(TagItemType::Album)); // no column: never searched
        switch (scopeType) {
        case 1: scope.setScopeToAllFiles({titleType, ModelDataType(TagItemType::Album)}); break;
        case 2: scope.setScopeToDisplayedFiles({}); break;
        case 3: scope.setScopeToSelectedFiles(selection, {titleType}); break;
        case 4: scope.setScopeToSelection(selection); break;
        default: scope.refresh(); break;
        }
        QList<int> found;
        // Index -1 puts the cursor before the first cell. next jumps to the following cell that is
        // in the scope and skips the others, so the loop header needs no step of its own.
        for (scope.setCurrentIndex(-1); scope.hasNext();) {
            scope.next();
            found.append(scope.currentIndex());
        }
        QCOMPARE(found, cells);
        // The count is that of the whole grid and does not depend on the scope: it is 9 even for
        // the scope that finds nothing.
        QCOMPARE(scope.cellCount(), 9);
        // The third row and column B.
        QCOMPARE(scope.indexOf(_files.at(2), artistType), 7);
        QCOMPARE(scope.indexOf(_files.at(2), ModelDataType(TagItemType::Album)), -1);
        // Past the last cell the cursor is one past the end and names no cell.
        scope.next();
        QVERIFY(!scope.currentAudioFile());
        QCOMPARE(scope.currentDataType(), ModelDataType());
        QVERIFY(scope.currentText().isEmpty());
    }

    void hiddenRowsComeLast()
    {
        // Browse to the node holding only banana (its own artist): the hidden files follow the rows.
        AudioFileModelData *store = _chain->store.get();
        QStringList bananaPath;
        // A std::function and not auto, because the lambda calls itself by name. It walks the tree
        // depth first and keeps the path of the first node that holds banana and nothing else; the
        // test for an empty path keeps later nodes from replacing it.
        std::function<void(BrowsingNode *)> visit = [&](BrowsingNode *node) {
            auto *fileNode = qobject_cast<AudioFileBrowsingNode *>(node);
            if (fileNode && fileNode->audioFiles() == QSet<const AudioFile *>{_files.at(1)} && bananaPath.isEmpty())
                bananaPath = node->path();
            for (BrowsingNode *child : node->childNodes())
                visit(child);
        };
        visit(store->rootNodes().first());
        QVERIFY2(!bananaPath.isEmpty(), "no browsing node holds banana alone");
        QVERIFY(store->setPath(bananaPath));
        QCOMPARE(_chain->proxy->rows(), QList<AudioFile *>{_files.at(1)});

        SearchScope scope(_chain->proxy.get());
        scope.setScopeToAllFiles({titleType});
        // Banana is row 0 while the path leads to its node, so cell 0 is its title. The two hidden
        // files still count for the grid, 3 * 3 cells, but with the scope of the displayed files
        // no cell after 0 is left to visit.
        scope.setCurrentIndex(0);
        QCOMPARE(scope.currentAudioFile(), _files.at(1));
        QCOMPARE(scope.cellCount(), 9);
        scope.setScopeToDisplayedFiles({titleType});
        scope.setCurrentIndex(-1);
        QVERIFY(scope.hasNext());
        scope.next();
        QCOMPARE(scope.currentIndex(), 0);
        QVERIFY(!scope.hasNext());

        // Selecting a match in a hidden file brings the browsing path back to the root.
        auto handler = makeHandler();
        // Of the three titles only cat begins with a small c, and it is hidden at this moment. To
        // select it the handler has to go back to the root path, where three rows show again and
        // cat is row 2.
        handler->setQuery(titleQuery(QStringLiteral("^c")));
        QCOMPARE(handler->findAll(), 1);
        handler->selectResult();
        QCOMPARE(store->path(), QStringList{AudioFileModelData::pathPrefix});
        QCOMPARE(_chain->proxy->rows().size(), 3);
        QCOMPARE(selectedCells(), (Cells{{2, 0}}));
    }

    void currentValueOfNumbers()
    {
        // A number query compares the raw value: the file size of every file is above 1.
        SearchScope scope(_chain->proxy.get());
        scope.setScopeToAllFiles({ModelDataType(FileAttributeType::FileSize)});
        _chain->proxy->setColumns({titleType, ModelDataType(FileAttributeType::FileSize)});
        // The file size was no column yet when the scope was set, so the scope has to take in the
        // new columns before the queries use it.
        scope.refresh();
        SearchQuery query(qlonglong(1), scope, SearchQueryComparisonOperator::GreaterThan);
        QCOMPARE(query.findAll(), 3);
        SearchQuery equals(qlonglong(1), scope, SearchQueryComparisonOperator::Equals);
        QCOMPARE(equals.findAll(), 0);
    }

    void findAllThenReplaceAll()
    {
        auto handler = makeHandler();
        QSignalSpy changed(handler.get(), &SearchHandler::queryChanged);
        handler->setQuery(titleQuery(QStringLiteral("a"), true, QStringLiteral("oo")));
        QCOMPARE(handler->findAll(), 3);
        QCOMPARE(handler->queryType(), int(SearchQuery::ReplaceAndList));
        QList<QPair<const AudioFile *, QList<int>>> entries;
        for (const SearchResultEntry *entry : handler->result()->entries()) {
            QList<int> positions;
            for (const SearchResultEntry::Match &match : entry->matches())
                positions.append(match.position);
            entries.append({entry->audioFile(), positions});
        }
        // Only the small letter matches: Abba has one at position 3, and its capital at 0 does not
        // count. Positions start at 0, so banana gives 1, 3 and 5.
        QCOMPARE(entries, (QList<QPair<const AudioFile *, QList<int>>>{
                              {_files.at(0), {3}}, {_files.at(1), {1, 3, 5}}, {_files.at(2), {1}}}));

        const int stackBefore = _chain->queue->undoStack().size();
        // The result counts cells, not matches: it is 3 here for five replaced letters. The
        // changes go into one operation, so the stack grows by one and a single undo restores the
        // three titles.
        QCOMPARE(handler->replaceAll(), 3);
        QCOMPARE(_chain->queue->undoStack().size(), stackBefore + 1);
        QCOMPARE(_chain->queue->undoStack().last()->description(), QStringLiteral("replace text"));
        QCOMPARE(titleOf(_files.at(0)), QStringLiteral("Abboo"));
        QCOMPARE(titleOf(_files.at(1)), QStringLiteral("boonoonoo"));
        QCOMPARE(titleOf(_files.at(2)), QStringLiteral("coot"));
        QVERIFY(!handler->query());
        QVERIFY(changed.count() >= 3); // set, find all, ended by replace all (and the model changes)

        _chain->queue->undo();
        QCOMPARE(titleOf(_files.at(0)), QStringLiteral("Abba"));
        QCOMPARE(titleOf(_files.at(1)), QStringLiteral("banana"));
        QCOMPARE(titleOf(_files.at(2)), QStringLiteral("cat"));
    }

    // A country and a language cell show names: a search finds them by the names and by the
    // stored codes; "equals not" holds only when neither equals; a replace in the names stores the
    // codes of the new names, one in the codes the new codes, for every language of the cell. A
    // replacement that is neither a name nor a code of the field is refused, and said to be.
    void namedCells_data()
    {
        QTest::addColumn<TagItemType>("type");
        QTest::addColumn<int>("op"); // SearchQueryComparisonOperator
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replaceText");
        // Tells which text of the cell was hit. A pattern found in the names gives the names, as
        // in "Germany", and one found in the codes gives the codes, as in "DE". Several languages
        // are joined, as in "German; English".
        QTest::addColumn<QString>("matchedText"); // empty: no match
        QTest::addColumn<QStringList>("storedAfter");
        QTest::addColumn<QString>("refused"); // the text refused, empty for none
        const TagItemType country = TagItemType::ReleaseCountry;
        const TagItemType language = TagItemType::Language;
        const int contains = int(SearchQueryComparisonOperator::Contains);
        const int equalsNot = int(SearchQueryComparisonOperator::EqualsNot);
        QTest::newRow("country by name") << country << contains << "Germany" << "Austria" << "Germany" << QStringList{"AT"}
                                         << "";
        QTest::newRow("country by code") << country << contains << "DE" << "FR" << "DE" << QStringList{"FR"} << "";
        QTest::newRow("a code by a name") << country << contains << "DE" << "Austria" << "DE" << QStringList{"AT"} << "";
        QTest::newRow("a name that is no country") << country << contains << "Germany" << "Nowhere" << "Germany"
                                                   << QStringList{"DE"} << "Nowhere";
        QTest::newRow("a code that is no country") << country << contains << "DE" << "XQ" << "DE" << QStringList{"DE"}
                                                   << "XQ";
        QTest::newRow("equals not the name") << country << equalsNot << "Germany" << "" << "" << QStringList{"DE"} << "";
        QTest::newRow("equals not the code") << country << equalsNot << "DE" << "" << "" << QStringList{"DE"} << "";
        // The cell matches here because neither Germany nor DE equals France. In the two rows
        // before, equality with one of the two texts is enough to rule the cell out.
        QTest::newRow("equals not another") << country << equalsNot << "France" << "" << "Germany" << QStringList{"DE"}
                                            << "";
        // The match lies in the second value alone, so the first has to be stored again as it was:
        // deu stays and eng becomes fra.
        QTest::newRow("second language by name") << language << contains << "English" << "French" << "German; English"
                                                 << QStringList{"deu", "fra"} << "";
        QTest::newRow("second language by code") << language << contains << "eng" << "fra" << "deu; eng"
                                                  << QStringList{"deu", "fra"} << "";
        QTest::newRow("second language by no name") << language << contains << "English" << "Elvish" << "German; English"
                                                    << QStringList{"deu", "eng"} << "Elvish";
        // Names and codes are taken whatever their letter case, as a paste takes them.
        QTest::newRow("a name in small letters") << country << contains << "Germany" << "austria" << "Germany"
                                                 << QStringList{"AT"} << "";
        QTest::newRow("a name in capitals") << language << contains << "English" << "FRENCH" << "German; English"
                                            << QStringList{"deu", "fra"} << "";
        QTest::newRow("a code in small letters") << country << contains << "DE" << "fr" << "DE" << QStringList{"FR"} << "";
    }

    void namedCells()
    {
        QFETCH(TagItemType, type);
        QFETCH(int, op);
        QFETCH(QString, pattern);
        QFETCH(QString, replaceText);
        QFETCH(QString, matchedText);
        QFETCH(QStringList, storedAfter);
        QFETCH(QString, refused);
        AudioTag *tag = _files.at(0)->tag(AudioTagType::All);
        QVERIFY(tag->setTagValues(TagItemType::ReleaseCountry, {QStringLiteral("DE")}, false));
        QVERIFY(tag->setTagValues(TagItemType::Language, {QStringLiteral("deu"), QStringLiteral("eng")}, false));
        _chain->proxy->setColumns({titleType, ModelDataType(TagItemType::ReleaseCountry), ModelDataType(TagItemType::Language)});
        SearchScope scope(_chain->proxy.get());
        AudioFileSelection selection(_chain->proxy.get());
        // The selection is there for its file; the type to search comes from the second argument
        // of setScopeToSelectedFiles. The scope is then a single cell of the first file, so
        // findAll can give just 0 or 1.
        selection.unite(_files.at(0), titleType);
        scope.setScopeToSelectedFiles(selection, {ModelDataType(type)});
        auto handler = makeHandler();
        auto *query = new SearchQuery(QRegularExpression(pattern), scope, SearchQueryComparisonOperator(op));
        // Rows without a replacement stay find queries, and the call of replaceAll is skipped for
        // them below. Their stored values have to come out unchanged.
        if (!replaceText.isEmpty())
            query->setReplaceText(replaceText, false);
        handler->setQuery(query);
        QCOMPARE(handler->findAll(), matchedText.isEmpty() ? 0 : 1);
        if (!matchedText.isEmpty())
            QCOMPARE(handler->result()->entries().first()->text(), matchedText);
        if (!replaceText.isEmpty())
            QCOMPARE(handler->replaceAll(), refused.isEmpty() ? 1 : 0);
        // The values are read from the file anew and not through tag, so the check holds whether
        // or not the operation gave the file another tag object.
        QStringList stored;
        for (const QVariant &value : _files.at(0)->tag(AudioTagType::All)->tagValues(type))
            stored.append(value.toString());
        QCOMPARE(stored, storedAfter);
        const QString said = handler->refusalText();
        QCOMPARE(said.isEmpty(), refused.isEmpty());
        if (!refused.isEmpty()) {
            // The message has the refused text at its start and the path of the file at its end.
            // The name of the field in between differs between country and language rows and is
            // left out of the check.
            QVERIFY2(said.startsWith(QStringLiteral("\"%1\" is not one of the names of the field").arg(refused)),
                     qPrintable(said));
            QVERIFY2(said.endsWith(QDir::toNativeSeparators(_files.at(0)->stream()->name())), qPrintable(said));
        }
    }

    // Replace, cell by cell: a replacement that is no name of the field's values leaves the cell,
    // says why in a box, and moves on as a replace does.
    void replaceNextRefusedSaysWhy()
    {
        // The three files get the same country, so that after the first cell there is a next match
        // to move on to. qAsConst keeps the loop from detaching the shared list.
        for (AudioFile *file : qAsConst(_files))
            QVERIFY(file->tag(AudioTagType::All)->setTagValues(TagItemType::ReleaseCountry, {QStringLiteral("DE")}, false));
        const ModelDataType countryType(TagItemType::ReleaseCountry);
        _chain->proxy->setColumns({titleType, countryType});
        SearchScope scope(_chain->proxy.get());
        scope.setScopeToAllFiles({countryType});
        auto *query = new SearchQuery(QRegularExpression(QStringLiteral("Germany")), scope,
                                      SearchQueryComparisonOperator::Contains);
        query->setReplaceText(QStringLiteral("Nowhere"), false);
        auto handler = makeHandler();
        handler->setQuery(query);
        _chain->view->setCurrentIndex(_chain->proxy->index(0, 1));
        const int stack = _chain->queue->undoStack().size();
        QString shown;
        ModalAnswerer answerer;
        answerer.answerExec("QMessageBox", 0x18a3f505_msg, [&shown](QDialog *box) {
            shown = static_cast<QMessageBox *>(box)->text();
            return int(QMessageBox::Ok);
        });
        handler->replaceNext();
        QVERIFY(answerer.isDone());
        QCOMPARE(_chain->queue->undoStack().size(), stack);
        QCOMPARE(_files.at(0)->tag(AudioTagType::All)->tagValues(TagItemType::ReleaseCountry), QList<QVariant>{"DE"});
        QCOMPARE(shown, QStringLiteral("\"Nowhere\" is not one of the names of the field \"%1\", so it was not stored. "
                                       "Not replaced in: %2")
                            .arg(toUiString(countryType), QDir::toNativeSeparators(_files.at(0)->stream()->name())));
        QCOMPARE(currentCell(), qMakePair(1, 1));
    }

    void steppingThroughTheList_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("row"); // of the selected cell, column title
        // findAll leaves the first entry current, and the steps start there. With wrapping, three
        // steps forward go from 0 to 1, 2 and 0; without it, four steps go to 1 and 2 and then
        // stay on 2. A step back from 0 stays there or wraps to 2.
        QTest::newRow("next") << false << true << 1 << 1;
        QTest::newRow("previous") << false << false << 1 << 0;
        QTest::newRow("previous, wrap") << true << false << 1 << 2;
        QTest::newRow("next past the end") << false << true << 4 << 2;
        QTest::newRow("next past the end, wrap") << true << true << 3 << 0;
    }

    void steppingThroughTheList()
    {
        QFETCH(bool, wrap);
        QFETCH(bool, next);
        QFETCH(int, steps);
        QFETCH(int, row);
        auto handler = makeHandler();
        SearchQuery *query = titleQuery(QStringLiteral("a"));
        query->setWrapAround(wrap);
        handler->setQuery(query);
        QCOMPARE(handler->findAll(), 3);
        // Made after findAll, so signals from that call do not count. One signal comes for each
        // step, also for a step that cannot move: four steps forward without wrapping give four
        // signals for two moves.
        QSignalSpy indexChanged(handler.get(), &SearchHandler::resultIndexChanged);
        for (int i = 0; i < steps; ++i)
            next ? handler->findNext() : handler->findPrevious();
        QCOMPARE(indexChanged.count(), steps);
        QCOMPARE(indexChanged.last().first().toInt(), row);
        QCOMPARE(selectedCells(), (Cells{{row, 0}}));
        QCOMPARE(currentCell(), qMakePair(row, 0));
    }

    void singleFindStartsAtTheCurrentCell()
    {
        auto handler = makeHandler();
        SearchScope scope(_chain->proxy.get());
        scope.setScopeToDisplayedFiles({});
        // No findAll comes before, so there is no result list and the search runs over the cells
        // from the current one. Abba and banana have a b in their titles, which makes (0, 0) and
        // (1, 0) the two stops.
        handler->setQuery(new SearchQuery(QRegularExpression(QStringLiteral("b")), scope,
                                          SearchQueryComparisonOperator::Contains));
        // No current cell: the top-left cell is tested first.
        _chain->view->selectionModel()->clear();
        QVERIFY(!_chain->view->currentIndex().isValid());
        handler->findNext();
        QCOMPARE(currentCell(), qMakePair(0, 0));
        // From a current cell the search starts after it.
        handler->findNext();
        QCOMPARE(currentCell(), qMakePair(1, 0));
        handler->findPrevious();
        QCOMPARE(currentCell(), qMakePair(0, 0));
        // Wrapping back from the first match reaches the last one.
        handler->findPrevious();
        // The test never calls setWrapAround, so this also shows that a query wraps unless it is
        // told not to.
        QCOMPARE(currentCell(), qMakePair(1, 0));
    }

    void noMatchSaysSo()
    {
        auto handler = makeHandler();
        handler->setQuery(titleQuery(QStringLiteral("x")));
        // The box is expected to carry the window title of the view, so the view gets one that can
        // be recognised.
        _chain->view->setWindowTitle(QStringLiteral("Quavero"));
        ModalAnswerer answerer;
        QString text;
        QString title;
        answerer.answerExec("QMessageBox", 0xfd92d5a8_msg, [&](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            text = box->text();
            title = box->windowTitle();
            return int(QMessageBox::Ok);
        });
        handler->findNext();
        QVERIFY(answerer.isDone());
        QCOMPARE(text, QStringLiteral("No match found for 'x'."));
        QCOMPARE(title, QStringLiteral("Quavero"));
        // An empty result list says the same.
        answerer.answerExec("QMessageBox", 0xfd92d5a8_msg, int(QMessageBox::Ok));
        // Now there is a result list, but an empty one: findPrevious has no entry to go to.
        QCOMPARE(handler->findAll(), 0);
        handler->findPrevious();
        QVERIFY(answerer.isDone());
    }

    void replaceNextMovesOn()
    {
        auto handler = makeHandler();
        handler->setQuery(titleQuery(QStringLiteral("a"), true, QStringLiteral("o")));
        // The current cell is banana's title: replaced, then the selection moves to cat.
        _chain->view->setCurrentIndex(_chain->proxy->index(1, 0));
        // The matches of the current cell are replaced together, so banana becomes bonono in one
        // call. Then the next matching cell, the title of cat, becomes current and is ready for
        // another call.
        handler->replaceNext();
        QCOMPARE(titleOf(_files.at(1)), QStringLiteral("bonono"));
        QCOMPARE(currentCell(), qMakePair(2, 0));
        // A current cell that no longer matches replaces nothing and moves on.
        const int stack = _chain->queue->undoStack().size();
        // Banana reads bonono by now and has no a left. The unchanged stack size shows that no
        // empty operation was applied for it.
        _chain->view->setCurrentIndex(_chain->proxy->index(1, 0));
        handler->replaceNext();
        QCOMPARE(_chain->queue->undoStack().size(), stack);
        QCOMPARE(currentCell(), qMakePair(2, 0));
    }

    void replaceAllOfFindOrNonTagMatches()
    {
        auto handler = makeHandler();
        handler->setQuery(titleQuery(QStringLiteral("a")));
        // A find query has no replacement, so nothing happens and the query is kept. The replace
        // query further down changes nothing either, because a file name is no tag value, but it
        // counts as carried out and is dropped.
        QCOMPARE(handler->replaceAll(), 0);
        QVERIFY(handler->query()); // a find query stays
        SearchScope scope(_chain->proxy.get());
        scope.setScopeToAllFiles({fileNameType});
        auto *query = new SearchQuery(QRegularExpression(QStringLiteral("\\.")), scope,
                                      SearchQueryComparisonOperator::Contains);
        query->setReplaceText(QStringLiteral("_"), false);
        handler->setQuery(query);
        const int stack = _chain->queue->undoStack().size();
        QCOMPARE(handler->replaceAll(), 0);
        QCOMPARE(_chain->queue->undoStack().size(), stack);
        QVERIFY(!handler->query());
    }

    void editedCellIsMatchedAgain()
    {
        auto handler = makeHandler();
        handler->setQuery(titleQuery(QStringLiteral("a"), true, QStringLiteral("oo")));
        QCOMPARE(handler->findAll(), 3);
        // The result list still holds the three matches found before the edits, so replaceAll has
        // to match the present texts. From the old text cat the last title would become coot,
        // while bat gives boot.
        editTitle(_files.at(1), QStringLiteral("xyz")); // no longer matches: kept
        editTitle(_files.at(2), QStringLiteral("bat")); // still matches: replaced from its new text
        QCOMPARE(handler->replaceAll(), 2);
        QCOMPARE(titleOf(_files.at(0)), QStringLiteral("Abboo"));
        QCOMPARE(titleOf(_files.at(1)), QStringLiteral("xyz"));
        QCOMPARE(titleOf(_files.at(2)), QStringLiteral("boot"));
    }

    void deletedFilesLeaveTheResults()
    {
        auto handler = makeHandler();
        handler->setQuery(titleQuery(QStringLiteral("a"), true, QStringLiteral("oo")));
        QCOMPARE(handler->findAll(), 3);
        QPointer<AudioFile> banana = _files.at(1);
        auto *remove = new ModelRemoveOperation(AudioFileSelection(_chain->proxy.get()));
        remove->setAudioFiles({_files.at(1)});
        _chain->queue->apply(remove);
        // While the removal can be undone, the file lives and its entry stays (sorted first).
        QVERIFY(banana);
        QCOMPARE(handler->resultSize(), 3);
        QCOMPARE(handler->result()->entries().first()->audioFile(), _files.at(1));
        QSignalSpy changed(handler.get(), &SearchHandler::queryChanged);
        _chain->queue->clear(); // the history drops the removal: the store deletes the file
        QVERIFY(!banana);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(handler->resultSize(), 2);
        // _files.at(1) points at a deleted file by now. It serves here just as an address to look
        // up and must not be followed.
        QVERIFY(!handler->query()->scope().selection().fileIndex().contains(_files.at(1)));
        QCOMPARE(handler->replaceAll(), 2);
        QCOMPARE(titleOf(_files.at(0)), QStringLiteral("Abboo"));
        QCOMPARE(titleOf(_files.at(2)), QStringLiteral("coot"));
    }

    void modelChangeResorts()
    {
        auto handler = makeHandler();
        handler->setQuery(titleQuery(QStringLiteral("a")));
        QCOMPARE(handler->findAll(), 3);
        handler->findNext(); // entry 1: banana
        QCOMPARE(handler->result()->currentIndex(), 1);
        QSignalSpy indexChanged(handler.get(), &SearchHandler::resultIndexChanged);
        // Reversing the order swaps the outer entries and leaves banana in the middle. The current
        // index is thus 1 before and after, and the signal comes even though the number is the
        // same.
        _chain->proxy->sort(0, Qt::DescendingOrder); // cat, banana, Abba
        QVERIFY(indexChanged.count() >= 1);
        QCOMPARE(handler->result()->entries().first()->audioFile(), _files.at(2));
        QCOMPARE(handler->result()->currentIndex(), 1);
        QCOMPARE(indexChanged.last().first().toInt(), 1);
    }

    void removeResults()
    {
        auto handler = makeHandler();
        handler->setQuery(titleQuery(QStringLiteral("a")));
        QCOMPARE(handler->findAll(), 3);
        // The numbers refer to the list as it was before the call: entries 2 and 0, cat and Abba,
        // are removed and banana stays. 5 and -1 lie outside the list and the second 0 is a
        // repeat; these have no effect.
        handler->removeResults({2, 0, 5, -1, 0});
        QCOMPARE(handler->resultSize(), 1);
        QCOMPARE(handler->result()->entries().first()->audioFile(), _files.at(1));
        QCOMPARE(handler->queryText(), QStringLiteral("a"));
        // Removing entries leaves the query in place, with its text still "a". clearQuery drops
        // the query and the rest of the results, after which the handler reports type 0 and size
        // 0.
        handler->clearQuery();
        QCOMPARE(handler->queryType(), 0);
        QCOMPARE(handler->resultSize(), 0);
    }
};

} // namespace SearchHandlerTests

QUAVERO_TEST_MAIN(SearchHandlerTests::TestSearchHandler)
#include "tst_searchhandler.moc"
