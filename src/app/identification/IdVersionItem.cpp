#include "app/identification/IdVersionItem.h"

#include "app/identification/IdStringHandler.h"
#include "app/identification/IdVersionSignalPhrase.h"
#include "app/identification/IdWord.h"

#include <QChar>
#include <QVector>

namespace {

enum IdVersionWordState { IdVersionFreeWord = 0, IdVersionPhraseWord = 1, IdVersionTextWord = 2 };

struct IdVersionWordMark
{
    int state = IdVersionFreeWord;
    IdVersionType versionType = IdVersionType(0);
    IdVersionSignalPhraseType signalPhraseType = IdVersionSignalPhraseType(0);
};

bool idVersionIsBracket(const IdWord *word, QChar::Category category)
{
    return word->isDelimiter() && QChar::category(word->characterData().codePoint()) == category;
}

bool idVersionIsOpening(const IdWord *word)
{
    return idVersionIsBracket(word, QChar::Punctuation_Open);
}

bool idVersionIsClosing(const IdWord *word)
{
    return idVersionIsBracket(word, QChar::Punctuation_Close);
}

// The longer text wins; on equal length the stored one stays. An empty text is stored too.
void idVersionKeepLonger(QMap<IdVersionType, QString> &texts, IdVersionType type, const QString &text)
{
    const auto found = texts.constFind(type);
    if (found == texts.constEnd())
        texts.insert(type, text);
    else if (text.size() > found.value().size())
        texts.insert(type, text);
}

// Removes every opening bracket that only delimiter words separate from a closing bracket, with
// them, and again for the brackets that this brings together. One pass over a stack gives what
// repeated passes would, in linear time on hostile texts.
QList<IdWord *> idVersionWithoutEmptyBrackets(const QList<IdWord *> &words)
{
    QList<IdWord *> kept;
    kept.reserve(words.size());
    for (IdWord *word : words) {
        if (!idVersionIsClosing(word)) {
            kept.append(word);
            continue;
        }
        int opening = kept.size() - 1;
        while (opening >= 0 && kept.at(opening)->isDelimiter() && !idVersionIsOpening(kept.at(opening))
               && !idVersionIsClosing(kept.at(opening)))
            --opening;
        if (opening >= 0 && idVersionIsOpening(kept.at(opening)))
            kept.erase(kept.begin() + opening, kept.end());
        else
            kept.append(word);
    }
    return kept;
}

} // namespace

IdVersionItem::IdVersionItem(const QList<IdWord *> &words, QObject *parent) : QObject(parent), _words(words)
{
    process({});
}

IdVersionItem::IdVersionItem(const QList<IdWord *> &words, IdSegmentInterpretation interpretation, bool flag,
                             QObject *parent)
    : QObject(parent), _words(words), _hasGivenInterpretation(true), _givenInterpretation(interpretation)
{
    Q_UNUSED(flag)
    process({});
}

IdVersionItem::~IdVersionItem() = default;

void IdVersionItem::reProcess(const QSet<IdVersionType> &set)
{
    if (set != _lastSet)
        process(set);
}

void IdVersionItem::process(const QSet<IdVersionType> &set)
{
    _versionTypes.clear();
    _versionTexts.clear();
    _lastSet = set;
    const int count = _words.size();

    int firstRegular = count;
    int lastRegular = -1;
    for (int i = 0; i < count; ++i) {
        if (_words.at(i)->isRegular()) {
            firstRegular = qMin(firstRegular, i);
            lastRegular = i;
        }
    }
    const int singleRegular = firstRegular == lastRegular ? firstRegular : -1;

    // The outermost brackets are not flagged, everything between them is; a closing bracket
    // without an opening one is an ordinary word.
    QVector<bool> inBrackets(count, false);
    int depth = 0;
    for (int i = 0; i < count; ++i) {
        const IdWord *word = _words.at(i);
        if (idVersionIsOpening(word)) {
            inBrackets[i] = depth > 0;
            ++depth;
        } else if (idVersionIsClosing(word) && depth > 0) {
            --depth;
            inBrackets[i] = depth > 0;
        } else {
            inBrackets[i] = depth > 0;
        }
    }

    QVector<IdVersionWordMark> marks(count);
    for (const IdVersionSignalPhrase *phrase : IdVersionSignalPhrase::phrases()) {
        if (phrase->segmentInterpretation() != IdSegmentInterpretation::None
            && (!_hasGivenInterpretation || _givenInterpretation != phrase->segmentInterpretation()))
            continue;
        const bool anywhere = set.contains(phrase->versionType()) || !phrase->mustBeInBrackets();
        for (int k = 0; k < count; ++k) {
            if (!anywhere && !inBrackets.at(k) && k != singleRegular)
                continue;
            const int end = phrase->matchesAt(_words, k);
            if (end < k)
                continue;
            for (int j = k; j <= end; ++j)
                marks[j] = {IdVersionPhraseWord, phrase->versionType(), phrase->signalPhraseType()};
        }
    }

    // The text of a phrase runs up to the first word in or out of other brackets, taken by another
    // phrase or text, or a bracket; without a given meaning a dash ends it outside brackets too.
    const auto endsText = [&](int i, int j, bool stopAtDash) {
        const IdWord *word = _words.at(j);
        return inBrackets.at(j) != inBrackets.at(i) || marks.at(j).state != IdVersionFreeWord
               || idVersionIsOpening(word) || idVersionIsClosing(word) || (stopAtDash && word->isDash());
    };
    for (int i = 0; i < count; ++i) {
        if (marks.at(i).state != IdVersionPhraseWord)
            continue;
        const IdVersionWordMark mark = marks.at(i);
        const bool stopAtDash = !_hasGivenInterpretation && !inBrackets.at(i);
        QList<int> taken{i};
        QStringList parts;
        if (mark.signalPhraseType == IdVersionSignalPhraseType::EndsVersionText) {
            for (int j = i - 1; j >= 0 && !endsText(i, j, stopAtDash); --j) {
                marks[j].state = IdVersionTextWord;
                parts.prepend(_words.at(j)->stringData());
                taken.append(j);
            }
        } else if (mark.signalPhraseType == IdVersionSignalPhraseType::StartsVersionText) {
            for (int j = i + 1; j < count && !endsText(i, j, stopAtDash); ++j) {
                marks[j].state = IdVersionTextWord;
                const QString &text = _words.at(j)->stringData();
                // "feat. Other", "live: Paris": the separator after the phrase is no part of the text.
                if (!(parts.isEmpty() && _words.at(j)->isDelimiter()
                      && (text == QLatin1String(".") || text == QLatin1String(":"))))
                    parts.append(text);
                taken.append(j);
            }
            // "(Someone feat. Other)" in a tag that is no artist: the words before the phrase name
            // an artist too.
            if (inBrackets.at(i) && _hasGivenInterpretation && _givenInterpretation != IdSegmentInterpretation::Artist
                && mark.versionType == IdVersionType::Featuring) {
                QStringList secondParts;
                for (int j = i - 1; j >= 0 && !endsText(i, j, false); --j) {
                    marks[j].state = IdVersionTextWord;
                    secondParts.prepend(_words.at(j)->stringData());
                    taken.append(j);
                }
                const QString second = secondParts.join(QString());
                if (!second.isEmpty()) {
                    if (!parts.isEmpty())
                        parts.append(QStringLiteral(", "));
                    parts.append(second);
                }
            }
        }
        const QString text = IdStringHandler::trimWordDelimiters(parts.join(QString()));

        _hasSegmentInterpretation = true;
        _segmentInterpretation = IdSegmentInterpretation::Title;
        switch (mark.versionType) {
        case IdVersionType::Unplugged:
        case IdVersionType::Instrumental:
            _versionTypes.insert(mark.versionType);
            break;
        case IdVersionType::Cover:
        case IdVersionType::Live:
        case IdVersionType::Remix:
        case IdVersionType::Edit:
            _versionTypes.insert(mark.versionType);
            idVersionKeepLonger(_versionTexts, mark.versionType, text);
            break;
        case IdVersionType::Featuring:
            if (!text.isEmpty()) {
                _versionTypes.insert(mark.versionType);
                idVersionKeepLonger(_versionTexts, mark.versionType, text);
                if (!inBrackets.at(i))
                    _segmentInterpretation = IdSegmentInterpretation::Artist;
            } else {
                // "Song feat." names nobody: its words stay in the version-free text.
                for (int j : qAsConst(taken))
                    marks[j].state = IdVersionFreeWord;
            }
            break;
        }
    }

    QList<IdWord *> remaining;
    for (int i = 0; i < count; ++i) {
        if (marks.at(i).state == IdVersionFreeWord)
            remaining.append(_words.at(i));
    }
    remaining = idVersionWithoutEmptyBrackets(remaining);
    _versionFreeString.clear();
    _regular = false;
    for (const IdWord *word : qAsConst(remaining)) {
        _versionFreeString += word->stringData();
        _regular = _regular || word->isRegular();
    }
}
