#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class AudioFile;
class IAudioFileModel;
class ModelUpdateOperation;
class OperationQueue;
class QAbstractItemView;
class SearchQuery;
class SearchResult;
class SearchResultEntry;

// The find and replace controller of the main window: owns the current query, steps through its
// matches, selects them in the table and applies replacements as one undoable operation. Keeps the
// query up to date with the table model, and drops the matches of files the store deletes.
class SearchHandler : public QObject
{
    Q_OBJECT

public:
    SearchHandler(IAudioFileModel *model, OperationQueue *operationQueue, QObject *parent = nullptr);

    // The table whose current cell starts a single find and whose selection shows the matches; the
    // message box of a failed find is parented to its window.
    void setTableView(QAbstractItemView *tableView);

    SearchQuery *query() const { return _query; }
    void setQuery(SearchQuery *query);
    void clearQuery();
    int queryType() const;
    QString queryText() const;
    QString replaceText() const;
    SearchResult *result() const;
    int resultSize() const;

    void findPreviousOrNext(bool next);
    void replacePreviousOrNext(bool next);
    void selectResultEntries(const QList<const SearchResultEntry *> &entries) const;
    void selectResult() const;
    void selectResult(int index) const;
    void removeResults(const QList<int> &indexes);

public slots:
    void findPrevious() { findPreviousOrNext(false); }
    void findNext() { findPreviousOrNext(true); }
    int findAll();
    void replacePrevious() { replacePreviousOrNext(false); }
    void replaceNext() { replacePreviousOrNext(true); }
    int replaceAll();

public:
    // What the last replace left in cells of names that refused it (a text that names none of
    // the field's values): a sentence for each text and field, naming the files; empty when the
    // replace was taken everywhere.
    QString refusalText() const { return _refusalText; }
    // What a box says after a replace of all that replaced count cells: the count, and the
    // refusals where there were any (then titled by their message, *messageId).
    QString replaceAllResultText(int count, const QString &findText, const QString &replaceText,
                                 unsigned int *messageId) const;

signals:
    void queryChanged();
    void resultIndexChanged(int index);

private slots:
    void onModelChanged();
    void onAudioFileAboutToBeDeleted(AudioFile *audioFile);

private:
    void showNoMatch() const;
    ModelUpdateOperation *newReplaceOperation(QObject *parent) const;

    IAudioFileModel *_model;
    OperationQueue *_operationQueue;
    SearchQuery *_query = nullptr;
    QPointer<QAbstractItemView> _tableView;
    QString _refusalText;
};
