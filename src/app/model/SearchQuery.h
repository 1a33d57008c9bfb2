#pragma once

#include "app/model/ModelDataType.h"
#include "app/model/SearchQueryComparisonOperator.h"
#include "app/model/SearchScope.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

class AudioFile;
class ModelUpdateOperation;
class SearchResult;
class SearchResultEntry;

// What is searched for in the cells of a scope (a regular expression or a whole number), how a cell
// is compared with it, and for a replace the replace text. Finds the previous, next or all
// matches and writes replacements into a model update operation; the caller applies it.
class SearchQuery : public QObject
{
    Q_OBJECT

public:
    enum Type {
        Find = 1,
        FindAndList = 2,
        Replace = 3,
        ReplaceAndList = 4,
    };

    // value: a QRegularExpression, or a qlonglong for the operators less than to greater than or
    // equals. The scope is copied.
    SearchQuery(const QVariant &value, const SearchScope &scope, SearchQueryComparisonOperator comparisonOperator,
                QObject *parent = nullptr);

    int type() const;
    QVariant value() const { return _value; }
    SearchScope &scope() { return _scope; }
    const SearchScope &scope() const { return _scope; }
    SearchQueryComparisonOperator comparisonOperator() const { return _comparisonOperator; }
    bool wrapAround() const { return _wrapAround; }
    void setWrapAround(bool wrap) { _wrapAround = wrap; }
    bool isReplace() const { return _isReplace; }
    bool replaceWithEscapes() const { return _replaceWithEscapes; }
    QString replaceText() const { return _replaceText; }
    // What the user typed, which messages show instead of the expression made from it.
    QString typedText() const { return _typedText; }
    void setTypedText(const QString &text) { _typedText = text; }
    void setReplaceText(const QString &text, bool escapes);
    // The list of the last findAll(), a child of the query; null before.
    SearchResult *result() const;

    void refresh();

    SearchResultEntry *matchScope(QObject *parent) const;
    // A text matches with every apostrophe-like mark, in the text and in the expression, taken as
    // a straight apostrophe (StringUtil::withStraightApostrophes): one typed on a keyboard finds
    // the typographic ones of names and titles, and the other way round. The positions and
    // captured texts of the matches are those of the text as it is.
    SearchResultEntry *matchText(const QString &text, const QRegularExpression &expression, QObject *parent) const;
    SearchResultEntry *matchValue(qlonglong cellValue, qlonglong queryValue, QObject *parent) const;
    SearchResultEntry *findNext(bool includeCurrent, QObject *parent);
    SearchResultEntry *findPrevious(bool includeCurrent, QObject *parent);
    int findAll();

    // A replacement a cell refused: the file, the field, and the text of the replaced cell that is
    // neither a name of one of the field's values nor a value it stores.
    struct Refusal
    {
        const AudioFile *audioFile = nullptr;
        ModelDataType dataType;
        QString value;
    };

    // Writes the entry's replaced text into the operation's new tag of its file; only tag fields,
    // and only while the cell still matches (a cell edited since it was found is matched again
    // against its current text, and left alone when it no longer matches). A field that shows
    // names takes the values of the names and codes it knows; a text that is neither leaves the
    // cell as it is and is added to the refusals, when they are given.
    bool replaceResult(const SearchResultEntry *entry, ModelUpdateOperation *operation,
                       QList<Refusal> *refusals = nullptr) const;
    bool replaceCurrent(ModelUpdateOperation *operation, QList<Refusal> *refusals = nullptr) const;
    int replaceAll(ModelUpdateOperation *operation, QList<Refusal> *refusals = nullptr) const;

private:
    // Tests a cell's texts (SearchScope::cellTexts): the entry holds the first text that matches;
    // "equals not" matches only when every text does, and the ordering comparisons test the shown
    // text alone.
    SearchResultEntry *matchCell(const AudioFile *file, const ModelDataType &type, const QStringList &texts,
                                 QObject *parent) const;
    SearchResultEntry *find(bool forward, bool includeCurrent, QObject *parent);
    // The expression with its apostrophes made straight; the query's own one is made once.
    QRegularExpression straightExpression(const QRegularExpression &expression) const;

    QVariant _value;
    QRegularExpression _straightExpression; // of _value, when it is an expression
    SearchScope _scope;
    SearchQueryComparisonOperator _comparisonOperator;
    bool _wrapAround = true;
    bool _isReplace = false;
    bool _replaceWithEscapes = false;
    QString _replaceText;
    QString _typedText;
    QPointer<SearchResult> _result;
};
