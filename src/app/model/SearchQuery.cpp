/*
 * Walks the cells of a scope, tests each against a regular expression or a whole number, and turns
 * the matching ones into entries whose text can later be replaced. The searches move the scope's
 * current cell and test it through matchScope, which leads by way of matchCell to matchText or
 * matchValue. That current cell is shared state: a search continues from where the last one left
 * it. Replacing starts from an entry and writes into the caller's operation. replaceAll works on
 * the list that findAll made, so findAll has to run first.
 */
#include "app/model/SearchQuery.h"

#include "app/model/ModelDataProvider.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchResultEntry.h"
#include "coreutil/StringUtil.h"
#include "coreutil/VariantUtil.h"
#include "tagutil/AudioTag.h"

#include <QRegularExpression>

#include <memory>

namespace {

// The captured texts of a match in the text with straight apostrophes, taken from the text as it
// is: both have the same length and positions.
QStringList searchQueryCapturedTexts(const QRegularExpressionMatch &match, const QString &text)
{
    QStringList texts;
    // Group 0 is the whole match. A group that took no part has start -1 and adds an empty string,
    // so that later groups keep their numbers: "(a)|(b)" on "b" gives "b", "", "b".
    for (int group = 0; group <= match.lastCapturedIndex(); ++group) {
        const int start = match.capturedStart(group);
        texts.append(start < 0 ? QString() : text.mid(start, match.capturedLength(group)));
    }
    return texts;
}

SearchResultEntry::Match searchQueryMatchOf(const QRegularExpressionMatch &match, const QString &text)
{
    return {match.capturedStart(0), match.capturedLength(0), searchQueryCapturedTexts(match, text)};
}

// The expression for texts with straight apostrophes: its apostrophes made straight, those it
// writes as code points ("\\x{2019}") as well, which would otherwise find none.
QRegularExpression searchQueryStraightened(const QRegularExpression &expression)
{
    // A code point escape whose backslash is not itself escaped.
    static const QRegularExpression codePoint(QStringLiteral("(?<!\\\\)((?:\\\\\\\\)*)\\\\x\\{([0-9A-Fa-f]{1,6})\\}"));
    QString pattern = StringUtil::withStraightApostrophes(expression.pattern());
    if (pattern.contains(QLatin1String("\\x{"))) {
        QString written;
        int from = 0;
        QRegularExpressionMatchIterator it = codePoint.globalMatch(pattern);
        while (it.hasNext()) {
            // Group 1 holds the pairs of escaped backslashes in front of the escape, group 2 its
            // hexadecimal digits.
            const QRegularExpressionMatch match = it.next();
            const uint value = match.captured(2).toUInt(nullptr, 16);
            // A value above 0xffff does not fit one QChar; it gives an empty unit, and its escape
            // stays as it was written.
            const QString unit = value > 0xffff ? QString() : QString(QChar(ushort(value)));
            if (unit.isEmpty() || StringUtil::withStraightApostrophes(unit) != QLatin1String("'"))
                continue;
            // Copies what lies between the last rewritten escape and this one, puts the escaped
            // backslashes back and writes a plain apostrophe in place of the escape. Skipped
            // escapes leave "from" alone, so they are copied along with the text around them.
            written += pattern.mid(from, match.capturedStart(0) - from) + match.captured(1) + QLatin1Char('\'');
            from = match.capturedEnd(0);
        }
        // Adds the rest after the last rewritten escape; when none was rewritten this is the whole
        // pattern.
        pattern = written + pattern.mid(from);
    }
    if (pattern == expression.pattern())
        return expression;
    // The options, such as case insensitivity, are not part of the pattern and have to be passed
    // on.
    return QRegularExpression(pattern, expression.patternOptions());
}

} // namespace

SearchQuery::SearchQuery(const QVariant &value, const SearchScope &scope,
                         SearchQueryComparisonOperator comparisonOperator, QObject *parent)
    : QObject(parent), _value(value), _scope(scope), _comparisonOperator(comparisonOperator)
{
    // For a number the member stays default constructed; straightExpression checks the type of the
    // value before it returns it.
    if (_value.userType() == QMetaType::QRegularExpression)
        _straightExpression = searchQueryStraightened(_value.toRegularExpression());
}

QRegularExpression SearchQuery::straightExpression(const QRegularExpression &expression) const
{
    // matchCell passes the query's own expression for each text it tests, so this spares rewriting
    // the pattern for every cell. Another expression given to matchText is straightened on each
    // call.
    if (_value.userType() == QMetaType::QRegularExpression && expression == _value.toRegularExpression())
        return _straightExpression;
    return searchQueryStraightened(expression);
}

int SearchQuery::type() const
{
    // The list variants depend on whether a result exists, so the type changes once findAll has
    // run.
    if (_isReplace)
        return _result ? ReplaceAndList : Replace;
    return _result ? FindAndList : Find;
}

void SearchQuery::setReplaceText(const QString &text, bool escapes)
{
    // A flag of its own, because an empty replace text is a replacement too.
    _isReplace = true;
    _replaceWithEscapes = escapes;
    _replaceText = text;
}

void SearchQuery::refresh()
{
    // The scope goes first: the result sorts its entries by their index in it.
    _scope.refresh();
    if (_result)
        _result->refresh(_scope);
}

SearchResultEntry *SearchQuery::matchScope(QObject *parent) const
{
    const AudioFile *const file = _scope.currentAudioFile();
    const ModelDataType type = _scope.currentDataType();
    // Outside the scope's cells the one text tested is empty.
    const QStringList texts = file ? _scope.cellTexts(file, type) : QStringList{QString()};
    return matchCell(file, type, texts, parent);
}

SearchResultEntry *SearchQuery::matchCell(const AudioFile *file, const ModelDataType &type, const QStringList &texts,
                                          QObject *parent) const
{
    QList<SearchResultEntry::Match> matches;
    QString matchedText = texts.value(0);
    if (_value.userType() == QMetaType::QRegularExpression) {
        const QRegularExpression expression = _value.toRegularExpression();
        const bool everyText = _comparisonOperator == SearchQueryComparisonOperator::EqualsNot;
        // Relies on the order of the enumeration, where the ordering operators are the last ones,
        // from LessThan (5) on. An operator added behind them would count as one of them.
        const bool shownText = _comparisonOperator >= SearchQueryComparisonOperator::LessThan;
        for (int i = 0; i < (shownText ? 1 : texts.size()); ++i) {
            const std::unique_ptr<SearchResultEntry> textMatch(matchText(texts.at(i), expression, nullptr));
            // One text that equals the expression rules the cell out. With the texts "Rock" and
            // "17" and the expression "17", "equals not" passes the first text and returns here at
            // the second, while "contains" finds the second.
            if (everyText && !textMatch)
                return nullptr;
            // For "equals not" the entry keeps the matches of the first text; the later ones can
            // only rule the cell out.
            if (!textMatch || (everyText && i > 0))
                continue;
            matches = textMatch->matches();
            matchedText = texts.at(i);
            if (!everyText)
                break;
        }
        if (matches.isEmpty())
            return nullptr;
    } else if (VariantUtil::isNumericType(_value)) {
        // The cell's value: its raw value as a number, else its text read as a number.
        bool ok = false;
        qlonglong cellValue = 0;
        // The scope gives a raw value for its current cell only. Another cell, as when
        // replaceResult tests an edited one again, is judged by its text.
        if (file == _scope.currentAudioFile() && type == _scope.currentDataType()) {
            cellValue = _scope.currentValue(&ok);
        } else {
            cellValue = matchedText.toLongLong(&ok, 10);
        }
        // A cell without a number matches no comparison, not even "less than".
        if (!ok)
            return nullptr;
        SearchResultEntry *valueMatch = matchValue(cellValue, _value.toLongLong(), nullptr);
        if (!valueMatch)
            return nullptr;
        matches = valueMatch->matches();
        delete valueMatch;
    } else {
        return nullptr;
    }
    // Built anew because matchText and matchValue label their entries with the scope's current
    // cell, which need not be the cell given here.
    return new SearchResultEntry(file, type, matchedText, matches, parent);
}

SearchResultEntry *SearchQuery::matchText(const QString &text, const QRegularExpression &typedExpression,
                                          QObject *parent) const
{
    QList<SearchResultEntry::Match> matches;
    const QRegularExpression expression = straightExpression(typedExpression);
    // Straightening keeps the length, so positions found in the subject hold for the text as well.
    const QString subject = StringUtil::withStraightApostrophes(text);
    if (expression.isValid()) {
        switch (_comparisonOperator) {
        case SearchQueryComparisonOperator::Contains: {
            // Collects all matches that do not overlap: "an" in "banana" gives two, at 1 and 3,
            // each of length 2.
            QRegularExpressionMatchIterator it = expression.globalMatch(subject);
            while (it.hasNext())
                matches.append(searchQueryMatchOf(it.next(), text));
            break;
        }
        case SearchQueryComparisonOperator::Equals: {
            const QRegularExpressionMatch match = expression.match(subject);
            // A match as long as the text must start at 0, so the length alone decides. Only the
            // first match is looked at.
            if (match.hasMatch() && match.capturedLength(0) == text.size())
                matches.append({0, text.size(), searchQueryCapturedTexts(match, text)});
            break;
        }
        case SearchQueryComparisonOperator::EqualsNot: {
            const QRegularExpressionMatch match = expression.match(subject);
            // The exact opposite of Equals. The entry covers the whole text, and the captured
            // texts of a partial match are kept with it.
            if (!match.hasMatch() || match.capturedLength(0) < text.size())
                matches.append(
                    {0, text.size(), match.hasMatch() ? searchQueryCapturedTexts(match, text) : QStringList()});
            break;
        }
        case SearchQueryComparisonOperator::StartsWith: {
            QRegularExpressionMatch match;
            // The first match has to begin at 0; a match further on does not count.
            if (subject.indexOf(expression, 0, &match) == 0)
                matches.append({0, match.capturedLength(0), searchQueryCapturedTexts(match, text)});
            break;
        }
        case SearchQueryComparisonOperator::EndsWith: {
            QRegularExpressionMatch match;
            const int start = subject.lastIndexOf(expression, -1, &match);
            // The last match has to stop where the text ends: "na" in "banana" is last found at 4,
            // and 4 + 2 is the length 6.
            if (start >= 0 && start + match.capturedLength(0) == text.size())
                matches.append({start, match.capturedLength(0), searchQueryCapturedTexts(match, text)});
            break;
        }
        case SearchQueryComparisonOperator::LessThan:
        case SearchQueryComparisonOperator::GreaterThan:
        case SearchQueryComparisonOperator::LessThanOrEquals:
        case SearchQueryComparisonOperator::GreaterThanOrEquals: {
            // The pattern is compared as plain text in the order of the locale, not matched. It
            // must still be a valid expression to get here.
            const int comparison = QString::localeAwareCompare(subject, expression.pattern());
            const bool matched = (_comparisonOperator == SearchQueryComparisonOperator::LessThan && comparison < 0)
                                 || (_comparisonOperator == SearchQueryComparisonOperator::GreaterThan && comparison > 0)
                                 || (_comparisonOperator == SearchQueryComparisonOperator::LessThanOrEquals
                                     && comparison <= 0)
                                 || (_comparisonOperator == SearchQueryComparisonOperator::GreaterThanOrEquals
                                     && comparison >= 0);
            if (matched)
                matches.append({0, text.size(), QStringList{text}});
            break;
        }
        }
    } else if (_comparisonOperator == SearchQueryComparisonOperator::EqualsNot) {
        // An invalid expression matches no cell, so every cell "equals not".
        matches.append({0, text.size(), QStringList()});
    }
    if (matches.isEmpty())
        return nullptr;
    return new SearchResultEntry(_scope.currentAudioFile(), _scope.currentDataType(), text, matches, parent);
}

SearchResultEntry *SearchQuery::matchValue(qlonglong cellValue, qlonglong queryValue, QObject *parent) const
{
    bool matched = false;
    switch (_comparisonOperator) {
    case SearchQueryComparisonOperator::LessThan: matched = cellValue < queryValue; break;
    case SearchQueryComparisonOperator::GreaterThan: matched = cellValue > queryValue; break;
    case SearchQueryComparisonOperator::LessThanOrEquals: matched = cellValue <= queryValue; break;
    case SearchQueryComparisonOperator::GreaterThanOrEquals: matched = cellValue >= queryValue; break;
    // The other operators match no number, so a numeric query finds something only with the four
    // ordering ones.
    default: break;
    }
    if (!matched)
        return nullptr;
    const QString text = _scope.currentText();
    return new SearchResultEntry(_scope.currentAudioFile(), _scope.currentDataType(), text,
                                 {{0, text.size(), QStringList{text}}}, parent);
}

SearchResultEntry *SearchQuery::find(bool forward, bool includeCurrent, QObject *parent)
{
    // Without this test a repeated search moves on from the cell it found last, as the scope stays
    // on the cell of a match.
    if (includeCurrent) {
        if (SearchResultEntry *entry = matchScope(parent))
            return entry;
    }
    auto hasMore = [&] { return forward ? _scope.hasNext() : _scope.hasPrevious(); };
    auto step = [&] { forward ? _scope.next() : _scope.previous(); };
    while (hasMore()) {
        step();
        if (SearchResultEntry *entry = matchScope(parent))
            return entry;
    }
    if (!_wrapAround)
        return nullptr;
    // One more pass over every cell from the other end; no second wrap.
    _scope.setCurrentIndex(forward ? -1 : _scope.cellCount());
    while (hasMore()) {
        step();
        if (SearchResultEntry *entry = matchScope(parent))
            return entry;
    }
    return nullptr;
}

SearchResultEntry *SearchQuery::findNext(bool includeCurrent, QObject *parent)
{
    return find(true, includeCurrent, parent);
}

SearchResultEntry *SearchQuery::findPrevious(bool includeCurrent, QObject *parent)
{
    return find(false, includeCurrent, parent);
}

int SearchQuery::findAll()
{
    // Deletes the entries of the previous list too, as they are its children; pointers to them
    // must not be used after this call.
    delete _result;
    _result = new SearchResult(_scope.model(), this);
    // Starts before the first cell whatever the current one was, which puts the entries in scope
    // order. The search leaves the scope's position changed.
    _scope.setCurrentIndex(-1);
    while (_scope.hasNext()) {
        _scope.next();
        if (SearchResultEntry *entry = matchScope(_result))
            _result->addResultEntry(entry);
    }
    return _result->entries().size();
}

bool SearchQuery::replaceResult(const SearchResultEntry *entry, ModelUpdateOperation *operation,
                                QList<Refusal> *refusals) const
{
    if (!entry || !operation || !entry->audioFile())
        return false;
    if (entry->dataType().category() != ModelDataTypeCategory::TagField)
        return false;
    // A cell edited since it was found is matched again, so that the edit is not overwritten with
    // the old text.
    const QStringList texts = _scope.cellTexts(entry->audioFile(), entry->dataType());
    // The entry counts as current while its text is still one of the cell's texts.
    int matchedText = texts.indexOf(entry->text());
    QString newText;
    if (matchedText >= 0) {
        newText = entry->replacedString(this);
    } else {
        // Owns the fresh entry, which ends with this block; the new text and the index have to be
        // taken from it before that.
        QObject temporaryParent;
        const SearchResultEntry *fresh = matchCell(entry->audioFile(), entry->dataType(), texts, &temporaryParent);
        if (!fresh)
            return false;
        newText = fresh->replacedString(this);
        matchedText = texts.indexOf(fresh->text());
    }
    const auto itemType = static_cast<TagItemType>(entry->dataType().type());
    // A cell of names holds every item's value: the names, or the stored values, that the replace
    // left are stored as the values they stand for, in place of all items. A part the replace
    // made that names no value of the field and is none of its codes would be stored as it is
    // written (a name in the interface's language where a code belongs): the cell stays.
    if (ModelDataProvider::showsNames(itemType)) {
        QStringList before;
        // The parts the cell had before are passed along, so that only a part the replace made can
        // be refused.
        for (const QString &part : texts.value(matchedText).split(ModelDataProvider::valueSeparator))
            before.append(part.trimmed());
        const QStringList unknown = ModelDataProvider::unknownValueTexts(itemType, newText, before);
        if (!unknown.isEmpty()) {
            if (refusals) {
                refusals->append(
                    {entry->audioFile(), entry->dataType(), unknown.join(ModelDataProvider::valueSeparator)});
            }
            return false;
        }
    }
    // Asked for only after the check of the names, so that a cell refused there does not touch the
    // operation.
    AudioTag *const tag = operation->newAudioTag(entry->audioFile());
    if (!tag)
        return false;
    if (!ModelDataProvider::showsNames(itemType))
        return tag->setTagValue(itemType, newText, 0) != -1;
    if (tag->setTagValues(itemType, ModelDataProvider::valuesOfText(itemType, newText, true), false))
        return true;
    // A value the field's items do not take: said, as a text that names none.
    if (refusals)
        refusals->append({entry->audioFile(), entry->dataType(), newText});
    return false;
}

bool SearchQuery::replaceCurrent(ModelUpdateOperation *operation, QList<Refusal> *refusals) const
{
    QObject temporaryParent;
    // When the current cell does not match, the entry is null and replaceResult returns false.
    return replaceResult(matchScope(&temporaryParent), operation, refusals);
}

int SearchQuery::replaceAll(ModelUpdateOperation *operation, QList<Refusal> *refusals) const
{
    if (!_result)
        return 0;
    int count = 0;
    for (const SearchResultEntry *entry : _result->entries()) {
        // Counts cells, not matches: an entry with three matches in its text adds one. Refused
        // cells and cells that no longer match add nothing.
        if (replaceResult(entry, operation, refusals))
            ++count;
    }
    return count;
}

// Out of line: converting the guarded pointer needs the whole class, which the header only declares.
SearchResult *SearchQuery::result() const
{
    return _result;
}
