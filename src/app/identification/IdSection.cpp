/*
 * Keeps a text and its list of words in step, and marks where a list of words could be cut into
 * sections. A new text rebuilds the words, a change of the words rebuilds the text; either way the
 * regular words are renumbered before the parent string is told, so it sees a finished section.
 * markSections uses only the words passed to it and works in ordered passes: the first collects
 * possible cuts, the later ones replace the marks at year ranges, hyphenations and dashes beside a
 * lone common word.
 */
#include "app/identification/IdSection.h"

#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdVersionItem.h"
#include "app/identification/IdWord.h"
#include "coreutil/StringUtil.h"

#include <QChar>

namespace {

using Flags = IdSectionSplitModeFlags;

QChar::Category idSectionCategory(const IdWord *word)
{
    return QChar::category(word->characterData().codePoint());
}

bool idSectionIsOpening(const IdWord *word)
{
    return word->isDelimiter() && idSectionCategory(word) == QChar::Punctuation_Open;
}

bool idSectionIsClosing(const IdWord *word)
{
    return word->isDelimiter() && idSectionCategory(word) == QChar::Punctuation_Close;
}

bool idSectionIsType1(const IdWord *word)
{
    return word->wordType() == IdWord::delimiterType;
}

// Adds to the marks already there. Callers pass the index before a word unchecked, so the -1 at
// the start of the list is ignored here.
void idSectionAddMarks(const QList<IdWord *> &words, int index, Flags marks)
{
    if (index >= 0)
        words.at(index)->setSplitMarks(words.at(index)->splitMarks() | marks);
}

void idSectionSetMarks(const QList<IdWord *> &words, int index, Flags marks)
{
    if (index >= 0)
        words.at(index)->setSplitMarks(marks);
}

bool idSectionIsYear(const QString &text)
{
    return IdStringHandler::toYear(text) > 0;
}

// The first regular word met walking from index in steps of step, passing over type-1 words; null
// when a dash word or the end comes first.
const IdWord *idSectionYearNeighbour(const QList<IdWord *> &words, int index, int step)
{
    for (int i = index; i >= 0 && i < words.size(); i += step) {
        const IdWord *word = words.at(i);
        if (word->isRegular())
            return word;
        if (word->isDash())
            return nullptr;
    }
    return nullptr;
}

// The code points from the first to the last regular word of words[first..last], or -1 when the
// part holds no regular word or only numbers.
int idSectionPartLength(const QList<IdWord *> &words, int first, int last)
{
    int firstRegular = -1;
    int lastRegular = -1;
    bool onlyNumbers = true;
    for (int i = first; i <= last; ++i) {
        const IdWord *word = words.at(i);
        if (!word->isRegular())
            continue;
        if (firstRegular < 0)
            firstRegular = i;
        lastRegular = i;
        if (!StringUtil::isNumeric(word->stringData()))
            onlyNumbers = false;
    }
    // The -1 makes the caller leave the dash alone, so the number in "01-Song" is not taken for
    // half of a hyphenated name.
    if (firstRegular < 0 || onlyNumbers)
        return -1;
    // Everything between the two counts, delimiters included: "AC", a space and "DC" give 2 + 1 +
    // 2 = 5.
    int length = 0;
    for (int i = firstRegular; i <= lastRegular; ++i)
        length += StringUtil::unicodeSize(words.at(i)->stringData());
    return length;
}

// Whether exactly one regular word stands between index and the next dash word (or the end) in
// the direction of step, and it is a common word.
bool idSectionLoneCommonWord(const QList<IdWord *> &words, int index, int step)
{
    const IdWord *regular = nullptr;
    int count = 0;
    for (int i = index; i >= 0 && i < words.size(); i += step) {
        const IdWord *word = words.at(i);
        if (word->isDash())
            break;
        if (word->isRegular()) {
            regular = word;
            ++count;
        }
    }
    return count == 1 && IdStringHandler::isCommonWord(regular->stringData());
}

} // namespace

// Takes the given words as children and derives the text from them. Unlike update(), it does not
// tell the parent string.
IdSection::IdSection(const QList<IdWord *> &words, IdString *parent) : QObject(parent), _words(words)
{
    for (IdWord *word : _words)
        word->setParent(this);
    rebuildStringData();
    computePositions();
}

IdSection::IdSection(const QString &text, IdString *parent)
    : QObject(parent), _stringData(text), _words(IdWord::createWords(text, this))
{
    computePositions();
}

IdSection::~IdSection() = default;

void IdSection::markSections(const QList<IdWord *> &words)
{
    const int count = words.size();
    for (IdWord *word : words)
        word->setSplitMarks({});

    // Main pass: numbers, brackets and dashes.
    bool seen = false;
    for (int j = 0; j < count; ++j) {
        IdWord *word = words.at(j);
        bool ok = false;
        const int number = word->stringData().toInt(&ok, 10);
        // "1999" is out of range and gets no number mark. In "7", space, "Song" nothing was seen
        // before the 7 and the index before it is -1, so the 7 alone gets both number marks.
        if (ok && number >= 1 && number <= 1899) {
            const Flags marks = seen ? Flags(IdSectionSplitModeFlag::NumberSplit)
                                     : IdSectionSplitModeFlag::NumberSplit | IdSectionSplitModeFlag::LeadingNumberSplit;
            idSectionAddMarks(words, j - 1, marks);
            idSectionAddMarks(words, j, marks);
        } else if (idSectionIsOpening(word)) {
            // Looks for brackets that hold only numbers; any other regular word ends the search.
            // With "(", "12", ")" at 3 to 5 the marks go on 2, 3, 4 and 5.
            int closing = -1;
            bool numberSeen = false;
            for (int k = j + 1; k < count; ++k) {
                const IdWord *inner = words.at(k);
                if (idSectionIsClosing(inner)) {
                    closing = k;
                    break;
                }
                if (inner->isRegular()) {
                    if (!StringUtil::isNumeric(inner->stringData()))
                        break;
                    numberSeen = true;
                }
            }
            if (closing >= 0 && numberSeen) {
                for (int index : {j - 1, j, closing - 1, closing})
                    idSectionAddMarks(words, index, IdSectionSplitModeFlag::BracketedNumberSplit);
            }
            // A bracketed note that is only a version ("(Live)") is passed over as a whole.
            int noteEnd = -1;
            // Searched anew, because the loop above gives up at the first regular word that is not
            // a number.
            for (int k = j + 1; k < count && noteEnd < 0; ++k) {
                if (idSectionIsClosing(words.at(k)))
                    noteEnd = k;
            }
            if (noteEnd >= 0) {
                const IdVersionItem note(words.mid(j, noteEnd - j + 1), nullptr);
                if (!note.isRegular()) {
                    // The loop's ++j then steps behind the closing bracket. The note counts as
                    // seen, so a number after it is not a leading one.
                    j = noteEnd;
                    seen = true;
                    continue;
                }
            }
        } else if (word->isDash()) {
            idSectionAddMarks(words, j - 1, IdSectionSplitModeFlag::DashSplit);
            idSectionAddMarks(words, j, IdSectionSplitModeFlag::DashSplit);
        }
        if (word->isRegular())
            seen = true;
    }

    // Rising year ranges ("1999 - 2005") stay whole.
    for (int j = 1; j < count - 1; ++j) {
        if (!words.at(j)->isDash())
            continue;
        const IdWord *left = idSectionYearNeighbour(words, j - 1, -1);
        const IdWord *right = idSectionYearNeighbour(words, j + 1, 1);
        if (!left || !right || !idSectionIsYear(left->stringData()) || !idSectionIsYear(right->stringData()))
            continue;
        // Setting instead of adding removes the DashSplit of the main pass. Equal or falling
        // years, as in "2005 - 1999", keep it.
        if (left->stringData().toInt() < right->stringData().toInt()) {
            idSectionSetMarks(words, j - 1, IdSectionSplitModeFlag::YearRangeSplit);
            idSectionSetMarks(words, j, IdSectionSplitModeFlag::YearRangeSplit);
        }
    }

    // Spaced dashes make short unspaced hyphenations ("Jay-Z") more likely.
    int threshold = 4;
    // One dash with a delimiter beside it raises the threshold for the whole list. "Artist-Title"
    // has parts of 6 and 5: under 4 it stays a dash cut, under 8 it becomes a hyphen.
    for (int j = 0; j < count; ++j) {
        if (words.at(j)->isDash()
            && ((j > 0 && idSectionIsType1(words.at(j - 1))) || (j + 1 < count && idSectionIsType1(words.at(j + 1))))) {
            threshold = 8;
            break;
        }
    }

    for (int j = 0; j < count; ++j) {
        const IdWord *word = words.at(j);
        if (!word->isDash() || word->splitMarks().testFlag(IdSectionSplitModeFlag::YearRangeSplit))
            continue;
        if ((j > 0 && idSectionIsType1(words.at(j - 1))) || (j + 1 < count && idSectionIsType1(words.at(j + 1))))
            continue;
        // Each part reaches to the next dash or the end of the list, so in "A-B-C" the first dash
        // compares only A with B.
        int leftStart = 0;
        for (int i = j - 1; i >= 1; --i) {
            if (words.at(i)->isDash()) {
                leftStart = i + 1;
                break;
            }
        }
        int rightEnd = count - 1;
        for (int i = j + 1; i < count; ++i) {
            if (words.at(i)->isDash()) {
                rightEnd = i - 1;
                break;
            }
        }
        const int left = idSectionPartLength(words, leftStart, j - 1);
        const int right = idSectionPartLength(words, j + 1, rightEnd);
        // "Jay-Z" gives 3 and 1, and 1 is below either threshold. A dash at an end of the list has
        // an empty part of length -1 and keeps its marks.
        if (left >= 0 && right >= 0 && qMin(left, right) < threshold) {
            idSectionSetMarks(words, j - 1, IdSectionSplitModeFlag::HyphenSplit);
            idSectionSetMarks(words, j, IdSectionSplitModeFlag::HyphenSplit);
        }
    }

    // A dash beside a lone common word ("The - Title") does not cut.
    for (int j = 0; j < count; ++j) {
        if (!words.at(j)->isDash())
            continue;
        if (!idSectionLoneCommonWord(words, j - 1, -1) && !idSectionLoneCommonWord(words, j + 1, 1))
            continue;
        // This pass must stay last, as it drops every mark but HyphenSplit. In "The - Title" the
        // space before the dash and the dash itself change from DashSplit to CommonWordDashSplit.
        for (int index : {j - 1, j}) {
            if (index < 0)
                continue;
            IdWord *marked = words.at(index);
            marked->setSplitMarks((marked->splitMarks() & int(IdSectionSplitModeFlag::HyphenSplit))
                                  | IdSectionSplitModeFlag::CommonWordDashSplit);
        }
    }
}

void IdSection::setStringData(const QString &text)
{
    // The same text keeps the present word objects and their marks; another text deletes them, so
    // word pointers held from before become invalid.
    if (text == _stringData)
        return;
    qDeleteAll(_words);
    _stringData = text;
    _words = IdWord::createWords(text, this);
    computePositions();
    if (IdString *string = parentString())
        string->update();
}

// The position counts regular words, not list entries; one beyond the last regular word appends.
// The text becomes a single word and no delimiter is added: "X" at position 1 of "A B" gives "A
// XB".
IdWord *IdSection::insertWord(int position, const QString &text)
{
    auto *word = new IdWord(text, this);
    int index = _words.size();
    for (int i = 0; i < _words.size(); ++i) {
        if (_words.at(i)->sectionPosition() == position) {
            index = i;
            break;
        }
    }
    _words.insert(index, word);
    update();
    return word;
}

// Meant for after a change to the words themselves: here the text follows the words, the reverse
// of setStringData.
void IdSection::update()
{
    rebuildStringData();
    computePositions();
    if (IdString *string = parentString())
        string->update();
}

QList<IdWord *> IdSection::regularWords() const
{
    QList<IdWord *> result;
    for (IdWord *word : _words) {
        if (word->isRegular())
            result.append(word);
    }
    return result;
}

// Null without a parent or with one of another type, which is why the callers here test the
// result.
IdString *IdSection::parentString() const
{
    return qobject_cast<IdString *>(parent());
}

IdStringList *IdSection::parentStringList() const
{
    const IdString *string = parentString();
    return string ? string->parentStringList() : nullptr;
}

IdAudioFile *IdSection::parentAudioFile() const
{
    const IdString *string = parentString();
    return string ? string->parentAudioFile() : nullptr;
}

// Joins without separators, so spaces and dashes have to be words of their own.
void IdSection::rebuildStringData()
{
    _stringData.clear();
    for (const IdWord *word : _words)
        _stringData += word->stringData();
}

// Regular words are numbered from 0 and the others get -1, so the words of "A - B" get 0, -1, -1,
// -1, 1. One regular word is enough to make the section regular.
void IdSection::computePositions()
{
    _regular = false;
    int position = 0;
    for (IdWord *word : _words) {
        if (word->isRegular()) {
            _regular = true;
            word->setSectionPosition(position++);
        } else {
            word->setSectionPosition(-1);
        }
    }
}
