/*
 * Runs find and replace for the table view. It owns one query at a time and steps through the
 * matches either in the query's result list or, for a query that does not list, from the table's
 * current cell. Replacements are gathered in a tag update operation, which goes to the operation
 * queue only if something was replaced; refused cells are logged and their text is kept for the
 * message box. Matches are shown by selecting their cells, and changes of the model and deletions
 * of files are passed on to the query.
 */
#include "app/model/SearchHandler.h"

#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/model/SearchQuery.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchResultEntry.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioFile.h"

#include <QAbstractItemView>
#include <QDir>
#include <QHash>
#include <QItemSelectionModel>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

// Logs the refusals of a replace; returns what the box says of them: one sentence for each text
// and field, in the order met, with the files of its cells.
QString searchHandlerTellRefusals(const QList<SearchQuery::Refusal> &refusals)
{
    // The list keeps the order of first appearance, which the hash would lose. Refusals of text X
    // for the title in file a, Y for the title in b and X for the title in c give two sentences: X
    // with a and c, then Y with b.
    QList<QPair<QString, ModelDataType>> order;
    QHash<QPair<QString, int>, QStringList> files;
    for (const SearchQuery::Refusal &refusal : refusals) {
        const QPair<QString, ModelDataType> key(refusal.value, refusal.dataType);
        const QPair<QString, int> hashKey(refusal.value, refusal.dataType.type());
        if (!files.contains(hashKey))
            order.append(key);
        files[hashKey].append(QDir::toNativeSeparators(refusal.audioFile->stream()->name()));
    }
    QStringList sentences;
    for (const QPair<QString, ModelDataType> &key : qAsConst(order)) {
        const QString field = toUiString(key.second);
        const QString paths = files.value(QPair<QString, int>(key.first, key.second.type())).join(QStringLiteral(", "));
        // The log and the box use the same message with the same arguments: text, field, files.
        Logger::warning(0x18a3f505_msg, {key.first, field, paths});
        sentences.append(UiString(0x18a3f505_msg).arg(key.first).arg(field).arg(paths).toString(true));
    }
    return sentences.join(QStringLiteral("\n"));
}

} // namespace

SearchHandler::SearchHandler(IAudioFileModel *model, OperationQueue *operationQueue, QObject *parent)
    : QObject(parent), _model(model), _operationQueue(operationQueue)
{
    if (!_model)
        return;
    // Both the table model and the sorting proxy declare modelChanged() as a real signal.
    if (QObject *itemModel = _model->itemModel())
        connect(itemModel, SIGNAL(modelChanged()), this, SLOT(onModelChanged()));
    if (AudioFileModelData *store = _model->dataSource())
        connect(store, &AudioFileModelData::audioFileAboutToBeDeleted, this,
                &SearchHandler::onAudioFileAboutToBeDeleted);
}

void SearchHandler::setTableView(QAbstractItemView *tableView)
{
    _tableView = tableView;
}

// Takes ownership: the old query is deleted and the new one becomes a child of the handler. Null
// just ends the old query.
void SearchHandler::setQuery(SearchQuery *query)
{
    // Setting the current query again must stop here, or it would be deleted and then used.
    if (query == _query)
        return;
    delete _query;
    _query = query;
    if (_query)
        _query->setParent(this);
    emit queryChanged();
}

void SearchHandler::clearQuery()
{
    if (!_query)
        return;
    delete _query;
    // Set to null before the signal, so that a receiver asking for the text or the result finds no
    // query instead of a deleted one.
    _query = nullptr;
    emit queryChanged();
}

int SearchHandler::queryType() const
{
    return _query ? _query->type() : 0;
}

QString SearchHandler::queryText() const
{
    if (!_query)
        return QString();
    if (!_query->typedText().isEmpty())
        return _query->typedText();
    const QVariant value = _query->value();
    // A QVariant that holds a regular expression does not convert to a string, so the pattern is
    // fetched explicitly.
    if (value.userType() == QMetaType::QRegularExpression)
        return value.toRegularExpression().pattern();
    return value.toString();
}

QString SearchHandler::replaceText() const
{
    return _query && _query->isReplace() ? _query->replaceText() : QString();
}

SearchResult *SearchHandler::result() const
{
    return _query ? _query->result() : nullptr;
}

int SearchHandler::resultSize() const
{
    const SearchResult *const list = result();
    return list ? list->entries().size() : 0;
}

int SearchHandler::findAll()
{
    if (!_query)
        return 0;
    const int count = _query->findAll();
    emit queryChanged();
    return count;
}

void SearchHandler::findPreviousOrNext(bool next)
{
    if (!_query)
        return;
    // Whatever the find calls below attach to this parent lives until the function returns, long
    // enough for the match to be selected.
    QObject temporaryParent;
    const SearchResultEntry *match = nullptr;
    const int type = _query->type();
    // A listing query moves within the results it already has; the others search anew from the
    // table's current cell.
    if (type == SearchQuery::FindAndList || type == SearchQuery::ReplaceAndList) {
        SearchResult *const list = _query->result();
        if (!list->entries().isEmpty()) {
            next ? list->moveToNext(_query->wrapAround()) : list->moveToPrevious(_query->wrapAround());
            match = list->currentEntry();
            emit resultIndexChanged(list->currentIndex());
        }
    } else {
        QModelIndex start = _tableView ? _tableView->currentIndex() : QModelIndex();
        bool includeCurrent = false;
        // Without a current cell the search begins at the first cell, which then counts as a
        // candidate itself. A valid current cell is left out, as repeated steps would otherwise
        // stay on the same match.
        if (!start.isValid()) {
            QAbstractItemModel *const itemModel = _model ? _model->itemModel() : nullptr;
            if (itemModel && itemModel->rowCount() > 0 && itemModel->columnCount() > 0) {
                start = itemModel->index(0, 0);
                includeCurrent = true;
            }
        }
        if (start.isValid()) {
            SearchScope &scope = _query->scope();
            // The scope follows the table, so the search goes on from the cell the user is at. A
            // current cell outside the scope gives -1, and the scope keeps its own position.
            const int index = scope.indexOf(_model->audioFile(start), _model->dataType(start));
            if (index != -1)
                scope.setCurrentIndex(index);
            match = next ? _query->findNext(includeCurrent, &temporaryParent)
                         : _query->findPrevious(includeCurrent, &temporaryParent);
        }
    }
    if (match)
        selectResultEntries({match});
    else
        showNoMatch();
}

void SearchHandler::showNoMatch() const
{
    QWidget *const window = _tableView ? _tableView->window() : nullptr;
    const QString title = window ? window->windowTitle() : QString();
    ModalUtil::information(window, title, 0xfd92d5a8_msg,
                           UiString(0xfd92d5a8_msg).arg(queryText()).toString(true));
}

void SearchHandler::replacePreviousOrNext(bool next)
{
    // Listing queries are turned away here; they replace through replaceAll.
    if (!_query || _query->type() != SearchQuery::Replace)
        return;
    if (_tableView && _tableView->currentIndex().isValid() && _tableView->selectionModel()) {
        const QModelIndex current = _tableView->currentIndex();
        // Owns the new operation until something has been replaced. If nothing was, the operation
        // is deleted at the end of this block and the undo history gets no empty step.
        QObject temporaryParent;
        ModelUpdateOperation *operation = newReplaceOperation(&temporaryParent);
        SearchScope &scope = _query->scope();
        const int index = scope.indexOf(_model->audioFile(current), _model->dataType(current));
        if (index != -1)
            scope.setCurrentIndex(index);
        QList<SearchQuery::Refusal> refusals;
        if (_query->replaceCurrent(operation, &refusals)) {
            // Releases the operation from the temporary parent; the queue makes itself the parent
            // in apply.
            operation->setParent(nullptr);
            _operationQueue->apply(operation);
        }
        // Assigned after each attempt, so a replace without refusals clears the text left by an
        // earlier one.
        _refusalText = searchHandlerTellRefusals(refusals);
        if (!refusals.isEmpty()) {
            QWidget *const window = _tableView->window();
            ModalUtil::information(window, window ? window->windowTitle() : QString(), 0x18a3f505_msg, _refusalText);
        }
    }
    // Runs whether or not a replacement was made, so on a cell where nothing was replaced the
    // command still moves on like a plain find.
    findPreviousOrNext(next);
}

ModelUpdateOperation *SearchHandler::newReplaceOperation(QObject *parent) const
{
    // Over the table's current selection; the changed cells are selected after applying.
    const AudioFileSelection selection = _tableView && _tableView->selectionModel()
                                             ? _model->audioFileSelection(_tableView->selectionModel()->selection())
                                             : AudioFileSelection(_model);
    auto *operation = new ModelUpdateOperation(selection, parent);
    // With a description set here, the update operation does not build its default one at the
    // first apply.
    operation->setDescription(UiString(0x12e68685_msg).toString(false));
    operation->setSelectModifiedSelection(true);
    return operation;
}

// Reads the refusals that the last replace left behind, so it belongs after replaceAll. That call
// deletes the query, which is why the caller has to fetch the find and replace texts beforehand
// and pass them in.
QString SearchHandler::replaceAllResultText(int count, const QString &findText, const QString &replaceText,
                                            unsigned int *messageId) const
{
    const QString counted = UiString(UiString::countedId(count, 0x4ad557c7_msg, 0x6bc3058a_msg))
                                .arg(count)
                                .arg(findText)
                                .arg(replaceText)
                                .toString(true);
    // Cells that refused the replacement are named, each with why, instead of a count of none.
    if (_refusalText.isEmpty()) {
        *messageId = 0x6bc3058a_msg;
        return counted;
    }
    *messageId = 0x18a3f505_msg;
    // With 3 cells replaced and one refused, the text is the counted sentence, a blank line and
    // the refusal; with none replaced it is the refusal alone.
    return count > 0 ? counted + QStringLiteral("\n\n") + _refusalText : _refusalText;
}

int SearchHandler::replaceAll()
{
    if (!_query)
        return 0;
    // The type is read again after findAll: a Replace query passes the next test only once the
    // search has made it a ReplaceAndList. Queries that only find are turned away there.
    if (_query->type() == SearchQuery::Replace)
        _query->findAll();
    if (_query->type() != SearchQuery::ReplaceAndList)
        return 0;
    QObject temporaryParent;
    ModelUpdateOperation *operation = newReplaceOperation(&temporaryParent);
    QList<SearchQuery::Refusal> refusals;
    const int count = _query->replaceAll(operation, &refusals);
    _refusalText = searchHandlerTellRefusals(refusals);
    // With a count of 0 the operation stays with the temporary parent and is deleted with it, so
    // nothing is queued. The refusals have been logged by then in either case.
    if (count > 0) {
        operation->setParent(nullptr);
        _operationQueue->apply(operation);
    }
    // The query ends here even if nothing was replaced; from now on queryText is empty and result
    // is null.
    delete _query;
    _query = nullptr;
    emit queryChanged();
    return count;
}

void SearchHandler::selectResultEntries(const QList<const SearchResultEntry *> &entries) const
{
    if (!_model)
        return;
    AudioFileModelData *const store = _model->dataSource();
    if (store) {
        const QList<AudioFile *> &displayed = store->displayedAudioFiles();
        // A file that is not displayed has no cells to select, so a single such match resets the
        // path to the bare prefix. This must come before itemSelection is asked for, since it
        // changes which files are displayed. The cast only fits the list's element type; the file
        // is not modified.
        for (const SearchResultEntry *entry : entries) {
            if (!displayed.contains(const_cast<AudioFile *>(entry->audioFile()))) {
                store->setPath({AudioFileModelData::pathPrefix});
                break;
            }
        }
    }
    AudioFileSelection selection(_model);
    for (const SearchResultEntry *entry : entries)
        selection.unite(entry->audioFile(), entry->dataType());
    const QItemSelection itemSelection = _model->itemSelection(selection);
    if (itemSelection.isEmpty() || !_tableView || !_tableView->selectionModel())
        return;
    QItemSelectionModel *const selectionModel = _tableView->selectionModel();
    selectionModel->select(itemSelection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves just the current cell and leaves the selection made above alone. The current
    // cell matters because the next search of a query that does not list starts from it.
    selectionModel->setCurrentIndex(itemSelection.first().topLeft(), QItemSelectionModel::NoUpdate);
}

void SearchHandler::selectResult() const
{
    const SearchResult *const list = result();
    if (!list || list->entries().isEmpty())
        return;
    QList<const SearchResultEntry *> entries;
    for (const SearchResultEntry *entry : list->entries())
        entries.append(entry);
    selectResultEntries(entries);
}

void SearchHandler::selectResult(int index) const
{
    const SearchResult *const list = result();
    // An index outside the list, such as 5 with five entries, is ignored.
    if (!list || index < 0 || index >= list->entries().size())
        return;
    selectResultEntries({list->entries().at(index)});
}

void SearchHandler::removeResults(const QList<int> &indexes)
{
    SearchResult *const list = result();
    if (!list)
        return;
    QList<int> sorted = indexes;
    // Highest index first, because a removal shifts the entries behind it. Removing 1 and 3 from
    // A, B, C, D in rising order would take B and then find nothing at 3; in falling order it
    // takes D and then B. Sorting also brings equal indexes together, which std::unique needs.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end()); // an index given twice goes once
    for (const int index : sorted)
        list->removeResultEntry(index);
    emit queryChanged();
}

void SearchHandler::onModelChanged()
{
    if (!_query)
        return;
    // Refreshed before the signals, so that receivers read the new results. The current index is
    // announced as well, since it may point to another entry after the refresh.
    _query->refresh();
    emit queryChanged();
    if (SearchResult *const list = _query->result())
        emit resultIndexChanged(list->currentIndex());
}

void SearchHandler::onAudioFileAboutToBeDeleted(AudioFile *audioFile)
{
    if (!_query)
        return;
    // Entries and scope cells hold plain pointers: a deleted file must leave no trace, or a later
    // replace or select would use freed memory (or match a new file at the same address).
    if (SearchResult *const list = _query->result())
        list->removeResultEntriesOf(audioFile);
    _query->scope().forgetAudioFile(audioFile);
    // Sent once both the results and the scope have dropped the file, so receivers do not meet it
    // again.
    emit queryChanged();
}
