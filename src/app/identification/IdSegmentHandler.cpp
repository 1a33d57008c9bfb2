/*
 * Cuts the strings of audio files, such as file names, folder names and tags, into segments, which
 * are runs of consecutive words. The steps do not build segments themselves: they leave two marks
 * on the shared words, a split type that ends a segment after the word and a segment type that
 * tells what the word was recognised as. Marks drawn from the groups come first, because they look
 * across files. Then each file is worked through string by string, its strings are compared with
 * one another, and a last pass turns the marks into segments. A typed word is not claimed by a
 * later rule, so the order of the steps decides which rule wins.
 */
#include "app/identification/IdSegmentHandler.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdGroup.h"
#include "app/identification/IdGroupEntry.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentSplitEntry.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdTable.h"
#include "app/identification/IdWord.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"

#include <QChar>
#include <QSet>

#include <algorithm>

namespace {

// Segment types written by this stage.
enum IdSegmentHandlerType : int {
    // A word no rule has claimed yet; idSegmentHandlerType changes words of this type and leaves
    // the others alone.
    idSegmentOrdinary = 1,
    idSegmentTrackGroup = 2,
    idSegmentTrackNumber = 3,
    idSegmentTrackCount = 4,
    idSegmentDiscNumber = 5,
    idSegmentDiscCount = 6,
    idSegmentYear = 8,
    idSegmentDiscWord = 9,
    // The three validity types keep the verdict of validateString on a part: 10 for
    // invalidArtistString, 11 for variousArtistsString and 12 for invalidAlbumString.
    idSegmentValidity3 = 10,
    idSegmentValidity2 = 11,
    idSegmentValidity4 = 12,
    // Given to the words of a phrase such as "Track No", and also to parts that validateString
    // reports as invalidTitleString.
    idSegmentTrackWord = 13,
    // Number lists, web addresses, the separator between a number and its count, and parts that
    // are invalid as a whole.
    idSegmentIgnored = 14,
};

// Section flags while the cut points are found, and for the comparison within a file.
const IdSectionSplitModeFlags idSegmentHandlerFindFlags =
    IdSectionSplitModeFlag::DashSplit | IdSectionSplitModeFlag::BracketedNumberSplit;
// Adds the splits at leading numbers and hyphens, so step 4 can compare smaller sections than
// those the cuts were first made from.
const IdSectionSplitModeFlags idSegmentHandlerCompareFlags =
    IdSectionSplitModeFlag::DashSplit | IdSectionSplitModeFlag::LeadingNumberSplit
    | IdSectionSplitModeFlag::BracketedNumberSplit | IdSectionSplitModeFlag::HyphenSplit;

using IdSegmentHandlerWords = QList<IdWord *>;

// Classifies by the code point of the word's character data, which is how the rules below
// recognise brackets and punctuation.
QChar::Category idSegmentHandlerCategory(const IdWord *word)
{
    return QChar::category(word->characterData().codePoint());
}

bool idSegmentHandlerIsOpening(const IdWord *word)
{
    return idSegmentHandlerCategory(word) == QChar::Punctuation_Open;
}

bool idSegmentHandlerIsClosing(const IdWord *word)
{
    return idSegmentHandlerCategory(word) == QChar::Punctuation_Close;
}

// Neither a regular word nor a dash.
bool idSegmentHandlerIsDelimiter(const IdWord *word)
{
    return !word->isRegular() && !word->isDash();
}

// Makes a firm cut: the segment ends after this word. It replaces a weaker split type 1. Indexes
// outside the list are ignored, so callers can pass w - 1 for the first word or a -1 from a failed
// search without checking.
void idSegmentHandlerMark(const IdSegmentHandlerWords &words, int index)
{
    if (index >= 0 && index < words.size())
        words.at(index)->setSplitType(2);
}

// Makes a weak cut after the word. A split type already set is kept, so a firm cut of type 2 is
// not lowered to 1. The last pass ends a segment at either type.
void idSegmentHandlerCut(IdWord *word)
{
    if (word->splitType() == 0)
        word->setSplitType(1);
}

// The first rule that types a word wins.
bool idSegmentHandlerType(IdWord *word, int type)
{
    if (word->segmentType() != idSegmentOrdinary)
        return false;
    // The true result tells the caller that the word is now its own, which the phrase step needs
    // to know which words it may retype later.
    word->setSegmentType(type);
    return true;
}

// Types the words from first to last, both included, clamped to the list. Words that already have
// a type keep it, so a range may end up with mixed types; findSegments later cuts where the type
// changes.
void idSegmentHandlerTypeRange(const IdSegmentHandlerWords &words, int first, int last, int type)
{
    for (int i = qMax(first, 0); i <= last && i < words.size(); ++i)
        idSegmentHandlerType(words.at(i), type);
}

// The number from 1 to 1899 the text reads as; -1 otherwise.
int idSegmentHandlerNumber(const IdWord *word)
{
    return IdStringHandler::toTrackDiscNumber(word->stringData());
}

bool idSegmentHandlerIsYear(const IdWord *word)
{
    return IdStringHandler::toYear(word->stringData()) > 0;
}

// The index of the next regular word after index; -1 when there is none.
int idSegmentHandlerNextRegular(const IdSegmentHandlerWords &words, int index)
{
    for (int i = index + 1; i < words.size(); ++i) {
        if (words.at(i)->isRegular())
            return i;
    }
    return -1;
}

int idSegmentHandlerPreviousRegular(const IdSegmentHandlerWords &words, int index)
{
    for (int i = index - 1; i >= 0; --i) {
        if (words.at(i)->isRegular())
            return i;
    }
    return -1;
}

// Step 1: the words of each group occurrence, with the delimiters around it, share the group's
// cardinality and are cut off from their neighbours.
void idSegmentHandlerMarkGroups(const QList<IdGroup *> &groups)
{
    for (IdGroup *group : groups) {
        // The number of entries serves as the cardinality of all the words marked below: a value
        // found in 12 entries gives its words cardinality 12.
        const int count = group->entryCount();
        for (int e = 0; e < count; ++e) {
            const IdGroupEntry *entry = group->entry(e);
            const IdString *string = entry ? entry->containingString() : nullptr;
            const IdSegmentHandlerWords entryWords = entry ? entry->words() : IdSegmentHandlerWords();
            if (!string || entryWords.isEmpty())
                continue;
            // The entry knows its words but not their place, so they are looked up in the string.
            // An entry whose words are not found there, or stand in reverse order, is skipped.
            const IdSegmentHandlerWords words = string->words();
            const int first = words.indexOf(entryWords.first());
            const int last = words.indexOf(entryWords.last());
            if (first < 0 || last < first)
                continue;
            // Walks left over delimiters to the nearest regular word or dash and cuts after it.
            // When there is none, start stays 0 and the delimiters at the head of the string join
            // the group: in "(Name) - x" the opening bracket belongs to the group.
            int start = 0;
            for (int i = first - 1; i >= 0; --i) {
                if (!idSegmentHandlerIsDelimiter(words.at(i))) {
                    idSegmentHandlerMark(words, i);
                    start = i + 1;
                    break;
                }
            }
            // Takes in the delimiters on the right too but stops before a dash, so in "(Name) - x"
            // the closing bracket is included and the dash is not.
            int end = last;
            while (end + 1 < words.size() && idSegmentHandlerIsDelimiter(words.at(end + 1)))
                ++end;
            idSegmentHandlerMark(words, end);
            for (int i = start; i <= end; ++i) {
                IdWord *word = words.at(i);
                word->setCardinality(count);
                // Typed here, before the phrase step runs, so a grouped track number keeps this
                // type even in a phrase such as "Track 05".
                if (group->type() == IdGroup::trackNumberGroupType)
                    idSegmentHandlerType(word, idSegmentTrackGroup);
            }
        }
    }
}

// A dash, or punctuation other than ! " & ' , . ? between two ungrouped regular words.
bool idSegmentHandlerIsSharedPunctuation(const IdSegmentHandlerWords &words, int index)
{
    const IdWord *word = words.at(index);
    if (!word->isDash()) {
        const uint c = word->characterData().codePoint();
        // The range test relies on QChar listing its punctuation categories one after another,
        // from Punctuation_Connector to Punctuation_Other.
        const QChar::Category category = QChar::category(c);
        if (category < QChar::Punctuation_Connector || category > QChar::Punctuation_Other)
            return false;
        if (c == 33 || c == 34 || c == 38 || c == 39 || c == 44 || c == 46 || c == 63)
            return false;
    }
    // The nearest regular words count, however many delimiters or dashes lie between. Punctuation
    // at either end of a string has no neighbour on one side and fails, and next to a grouped word
    // step 1 has already made the cuts.
    const int before = idSegmentHandlerPreviousRegular(words, index);
    const int after = idSegmentHandlerNextRegular(words, index);
    return before >= 0 && after >= 0 && !words.at(before)->group() && !words.at(after)->group();
}

// Step 2: in an album whose track numbers form a group, a punctuation character that every file
// has exactly once at the same place in a string separates two values.
void idSegmentHandlerMarkSharedPunctuation(const QList<IdGroup *> &groups)
{
    static const IdStringType types[] = {IdStringType::FileName, IdStringType::Artist, IdStringType::Album,
                                         IdStringType::Title};
    for (IdGroup *group : groups) {
        // Five entries are the least accepted; with fewer, a character shared by all of them could
        // be chance.
        if (group->type() != IdGroup::trackNumberGroupType || group->entryCount() <= 4)
            continue;
        for (IdStringType type : types) {
            // One row per group entry, holding the strings of this type from the entry's file. A
            // column is then the same list position across the rows. An entry without a file or
            // list gives an empty row, which keeps the loop simple and has no say in any column.
            QList<QList<IdString *>> rows;
            int columns = 0;
            for (int e = 0; e < group->entryCount(); ++e) {
                const IdGroupEntry *entry = group->entry(e);
                const IdString *string = entry ? entry->containingString() : nullptr;
                const IdAudioFile *file = string ? string->parentAudioFile() : nullptr;
                const IdStringList *list = file ? file->stringList(type) : nullptr;
                rows.append(list ? list->strings() : QList<IdString *>());
                columns = qMax(columns, rows.last().size());
            }
            for (int c = 0; c < columns; ++c) {
                // Per row that has a string in the column: its words and candidate indexes.
                QList<IdSegmentHandlerWords> rowWords;
                QList<QList<int>> candidates;
                bool skip = false;
                for (const QList<IdString *> &row : qAsConst(rows)) {
                    // A file with fewer strings than the others is left out of this column and
                    // does not block it.
                    if (c >= row.size())
                        continue;
                    const IdSegmentHandlerWords words = row.at(c)->words();
                    QList<int> found;
                    for (int i = 0; i < words.size(); ++i) {
                        if (idSegmentHandlerIsSharedPunctuation(words, i))
                            found.append(i);
                    }
                    // One string without a candidate is enough to drop the column, since no
                    // character can then be common to all.
                    if (found.isEmpty()) {
                        skip = true;
                        break;
                    }
                    rowWords.append(words);
                    candidates.append(found);
                }
                if (skip)
                    continue;
                // Each character is tested once per column, at its first appearance in any row;
                // the test covers all rows, so a repeat would give the same answer.
                QSet<uint> tried;
                for (int r = 0; r < candidates.size(); ++r) {
                    for (int index : candidates.at(r)) {
                        const uint character = rowWords.at(r).at(index)->characterData().codePoint();
                        if (tried.contains(character))
                            continue;
                        tried.insert(character);
                        QList<int> chosen;
                        for (int k = 0; k < candidates.size(); ++k) {
                            int hits = 0;
                            int hit = -1;
                            for (int candidate : candidates.at(k)) {
                                if (rowWords.at(k).at(candidate)->characterData().codePoint() == character) {
                                    ++hits;
                                    hit = candidate;
                                }
                            }
                            // A row that lacks the character or has it twice ends the search and
                            // leaves chosen shorter than candidates. The number of hits is
                            // compared, not the position within the string.
                            if (hits != 1)
                                break;
                            chosen.append(hit);
                        }
                        // With "A: One", "B: Two" and "C: Three" the colon is found once in each
                        // of the three rows, so all three are cut there. Were the last one "C:
                        // Three: Live", its two hits would stop the loop with two chosen out of
                        // three, and none would be cut.
                        if (chosen.size() != candidates.size())
                            continue;
                        // Cutting both after the character and before it leaves it in a run of its
                        // own, separate from the values on either side.
                        for (int k = 0; k < chosen.size(); ++k) {
                            idSegmentHandlerMark(rowWords.at(k), chosen.at(k));
                            idSegmentHandlerMark(rowWords.at(k), chosen.at(k) - 1);
                        }
                    }
                }
            }
        }
    }
}

// Step 3.2: "Track 5", "Track No. 5 of 12", "CD 2/3": the phrase word, the number and the count.
void idSegmentHandlerMarkPhrases(const IdSegmentHandlerWords &words, bool track)
{
    const int phraseType = track ? idSegmentTrackWord : idSegmentDiscWord;
    const int numberType = track ? idSegmentTrackNumber : idSegmentDiscNumber;
    const int countType = track ? idSegmentTrackCount : idSegmentDiscCount;
    int w = 0;
    while (w < words.size()) {
        const IdWord *word = words.at(w);
        const bool phraseWord = word->isRegular()
                                && (track ? IdStringHandler::isTrackNumberWord(word->stringData())
                                          : IdStringHandler::isDiscNumberWord(word->stringData()));
        if (!phraseWord) {
            ++w;
            continue;
        }
        // d is the last word of the phrase: the phrase word itself, or the bridge word after it,
        // as "No" in "Track No. 5".
        int d = w;
        const int bridge = idSegmentHandlerNextRegular(words, w);
        if (bridge >= 0 && IdStringHandler::isNumberBridgeWord(words.at(bridge)->stringData()))
            d = bridge;
        const int q = idSegmentHandlerNextRegular(words, d);
        const int n = q >= 0 ? idSegmentHandlerNumber(words.at(q)) : -1;
        // Without a number right behind the phrase this is ordinary text. The search moves on by
        // one word only, as the next word may start a phrase itself.
        if (n < 0) {
            ++w;
            continue;
        }
        idSegmentHandlerMark(words, w - 1);
        idSegmentHandlerTypeRange(words, w, d, phraseType);
        idSegmentHandlerMark(words, d);
        IdSegmentHandlerWords numberWords;
        // The delimiters between phrase and number take the number's type as well, so that they do
        // not form a piece of their own. A number already typed, for example by its group, is not
        // collected and so is not swapped below.
        for (int i = d + 1; i <= q; ++i) {
            if (idSegmentHandlerType(words.at(i), numberType))
                numberWords.append(words.at(i));
        }
        idSegmentHandlerMark(words, q);

        // Looks for a separator between the number and a count. The separator test comes before
        // the regular test because a separator may be a regular word, like "of"; any other regular
        // word means that there is no count.
        int s = -1;
        for (int i = q + 1; i < words.size(); ++i) {
            if (IdStringHandler::isNumberSeparatorWord(words.at(i)->stringData())) {
                s = i;
                break;
            }
            if (words.at(i)->isRegular())
                break;
        }
        const int r = s >= 0 ? idSegmentHandlerNextRegular(words, s) : -1;
        const int k = r >= 0 ? idSegmentHandlerNumber(words.at(r)) : -1;
        if (k < 0) {
            ++w;
            continue;
        }
        // For "CD 2/3" this leaves "CD" as disc word, "2" as disc number, "/" as ignored and "3"
        // as disc count, with a cut after each.
        idSegmentHandlerTypeRange(words, q + 1, s, idSegmentIgnored);
        idSegmentHandlerMark(words, s);
        IdSegmentHandlerWords countWords;
        for (int i = s + 1; i <= r; ++i) {
            if (idSegmentHandlerType(words.at(i), countType))
                countWords.append(words.at(i));
        }
        idSegmentHandlerMark(words, r);
        // "Track 12 of 5": the smaller number is the track.
        if (k < n) {
            // Uses setSegmentType directly, because idSegmentHandlerType would refuse words that
            // are typed already. In the example n is 12 and k is 5, so "5" becomes the track
            // number and "12" the count.
            for (IdWord *counted : qAsConst(countWords))
                counted->setSegmentType(numberType);
            for (IdWord *numbered : qAsConst(numberWords))
                numbered->setSegmentType(countType);
        }
        // Goes on behind the count, so its words are not looked at again as the start of a phrase.
        w = r + 1;
    }
}

// Step 3.3: a file name of one piece ("Artist Title") is cut where a tag value ends in it.
void idSegmentHandlerMatchTags(IdString *string, const IdAudioFile *file)
{
    // The first regular section that is not just a number is the one examined; later sections are
    // not searched for tag values.
    const IdSection *piece = nullptr;
    for (const IdSection *section : string->sections()) {
        if (section->isRegular() && !StringUtil::isNumeric(section->stringData())) {
            piece = section;
            break;
        }
    }
    if (!piece || !file)
        return;

    // Longest first; equal lengths keep the order of lists, strings and sections.
    QList<IdSection *> tagSections;
    QSet<const IdSection *> artistOrAlbum;
    for (IdStringList *list : file->stringLists()) {
        const IdStringType type = list->stringType();
        if (type != IdStringType::Artist && type != IdStringType::Album && type != IdStringType::Title)
            continue;
        for (IdString *tagString : list->strings()) {
            // The tags may come later in the loop of findSegments, so their sections are brought
            // to the same flags here before they are read.
            tagString->setSectionFlags(idSegmentHandlerFindFlags);
            for (IdSection *section : tagString->sections()) {
                tagSections.append(section);
                if (type != IdStringType::Title)
                    artistOrAlbum.insert(section);
            }
        }
    }
    std::stable_sort(tagSections.begin(), tagSections.end(), [](const IdSection *a, const IdSection *b) {
        return StringUtil::unicodeSize(a->stringData()) > StringUtil::unicodeSize(b->stringData());
    });

    const IdSegmentHandlerWords pieceWords = piece->words();
    // Skips numbers at the head, as in "05 Artist Title", which would otherwise count as
    // differences from the tag value.
    int start = 0;
    while (start < pieceWords.size() && StringUtil::isNumeric(pieceWords.at(start)->stringData()))
        ++start;
    for (const IdSection *tagSection : qAsConst(tagSections)) {
        const QString target = StringUtil::indexString(tagSection->stringData());
        if (target.isEmpty())
            continue;
        QString text;
        QString kept;
        // Takes in words as long as the edit distance to the tag value does not grow. For a target
        // "redsky" and words with the index strings "red", "sky" and "rain", the distance falls
        // from 6 to 3 to 0 and the loop stops with end at "sky".
        int distance = StringUtil::editDistance(QString(), target);
        int end = -1;
        for (int i = start; i < pieceWords.size(); ++i) {
            const QString longer = text + StringUtil::indexString(pieceWords.at(i)->stringData());
            const int next = StringUtil::editDistance(longer, target);
            if (next > distance)
                break;
            text = longer;
            kept = longer;
            distance = next;
            end = i;
            if (distance == 0)
                break;
        }
        // The loop stops at the best match it can reach, which may still be a poor one, so the
        // text must also pass as similar. When the very first word made the distance grow, end is
        // still -1.
        if (end < 0 || !StringUtil::isSimilarIndexString(kept, target))
            continue;
        IdWord *last = pieceWords.at(end);
        // In a file name of one section, an artist or album match is enough for the cut. A title
        // match, or a name with more sections, needs the remaining text confirmed below.
        if (string->sections().size() == 1 && artistOrAlbum.contains(tagSection)) {
            idSegmentHandlerCut(last);
            return;
        }
        QString rest;
        bool restRegular = false;
        for (int i = end + 1; i < pieceWords.size(); ++i) {
            rest += pieceWords.at(i)->stringData();
            restRegular = restRegular || pieceWords.at(i)->isRegular();
        }
        if (restRegular) {
            // The text behind the match must resemble another tag section, so "Title Artist" is
            // cut when both are tags. The function returns after one cut, so a file name gets at
            // most one from this step.
            for (const IdSection *other : qAsConst(tagSections)) {
                if (other != tagSection && StringUtil::isSimilar(rest, other->stringData())) {
                    idSegmentHandlerCut(last);
                    return;
                }
            }
        }
    }
}

// Step 3.4: a year standing on its own, or in brackets or after a dash, but not in a range.
void idSegmentHandlerMarkYears(const IdSegmentHandlerWords &words)
{
    for (int y = 0; y < words.size(); ++y) {
        IdWord *year = words.at(y);
        if (!year->isRegular() || !idSegmentHandlerIsYear(year))
            continue;
        // Looks outwards for a dash or bracket on both sides. A regular word met first cancels the
        // year, so "Summer 1999" is left alone while "Album (1999)" passes. Reaching the end of
        // the string is fine too, which lets a lone "1999" through.
        int opener = -1;
        bool cancelled = false;
        for (int i = y - 1; i >= 0; --i) {
            const IdWord *word = words.at(i);
            if (word->isRegular()) {
                cancelled = true;
                break;
            }
            if (word->isDash() || idSegmentHandlerIsOpening(word)) {
                opener = i;
                break;
            }
        }
        int closer = -1;
        for (int i = y + 1; i < words.size() && !cancelled; ++i) {
            const IdWord *word = words.at(i);
            if (word->isRegular()) {
                cancelled = true;
                break;
            }
            if (word->isDash() || idSegmentHandlerIsClosing(word)) {
                closer = i;
                break;
            }
        }
        if (cancelled)
            continue;
        const int value = IdStringHandler::toYear(year->stringData());
        // Skips the later year of a range: in "1998-2001" the year 2001 follows a dash and the
        // smaller 1998. The next check skips 1998 in the same way, so neither is typed. Years in
        // falling order, as in "2001-1998", are no range.
        if (opener >= 0 && words.at(opener)->isDash()) {
            const int before = idSegmentHandlerPreviousRegular(words, opener);
            if (before >= 0 && idSegmentHandlerIsYear(words.at(before))
                && IdStringHandler::toYear(words.at(before)->stringData()) < value)
                continue;
        }
        if (closer >= 0 && words.at(closer)->isDash()) {
            const int after = idSegmentHandlerNextRegular(words, closer);
            if (after >= 0 && idSegmentHandlerIsYear(words.at(after))
                && IdStringHandler::toYear(words.at(after)->stringData()) > value)
                continue;
        }
        // Two cuts put the opening bracket or dash in a run apart from the text before it and from
        // the year.
        if (opener >= 0) {
            idSegmentHandlerMark(words, opener);
            idSegmentHandlerMark(words, opener - 1);
        }
        idSegmentHandlerMark(words, y - 1);
        idSegmentHandlerType(year, idSegmentYear);
        idSegmentHandlerMark(words, y);
        if (closer >= 0) {
            idSegmentHandlerMark(words, closer);
            idSegmentHandlerMark(words, closer + 1);
        }
    }
}

// Step 3.5: "(1 2 3 4 5 6)", lists of short numbers in brackets, are no value.
void idSegmentHandlerMarkNumberLists(const IdSegmentHandlerWords &words)
{
    int i = 0;
    while (i < words.size()) {
        if (!idSegmentHandlerIsOpening(words.at(i))) {
            ++i;
            continue;
        }
        int closer = -1;
        int numbers = 0;
        // A regular word that is not numeric or is longer than four characters ends the scan with
        // closer still -1, and the bracket is left as ordinary text.
        for (int j = i + 1; j < words.size(); ++j) {
            const IdWord *word = words.at(j);
            if (idSegmentHandlerIsClosing(word)) {
                closer = j;
                break;
            }
            if (word->isRegular()) {
                if (!StringUtil::isNumeric(word->stringData()) || StringUtil::unicodeSize(word->stringData()) > 4)
                    break;
                ++numbers;
            }
        }
        // Fewer than six numbers may well be a value, so "(1 2 3)" stays. Moving on by one word
        // lets an inner bracket have its own try when the outer one failed.
        if (closer < 0 || numbers < 6) {
            ++i;
            continue;
        }
        idSegmentHandlerMark(words, i - 1);
        idSegmentHandlerTypeRange(words, i, closer, idSegmentIgnored);
        idSegmentHandlerMark(words, closer);
        i = closer + 1;
    }
}

// Tells where an address stops: at white space or a bracket. The code points 9 to 13, tab to
// carriage return, are tested by number because Unicode files them under control characters, not
// separators.
bool idSegmentHandlerEndsAddress(const IdWord *word)
{
    const uint c = word->characterData().codePoint();
    if (c >= 9 && c <= 13)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph || category == QChar::Punctuation_Open
           || category == QChar::Punctuation_Close;
}

// Step 3.6: web addresses are no value.
void idSegmentHandlerMarkAddresses(const IdSegmentHandlerWords &words)
{
    int i = 0;
    while (i + 1 < words.size()) {
        const IdWord *word = words.at(i);
        const QString lower = word->stringData().toLower();
        const QString next = words.at(i + 1)->stringData();
        // The word alone is not enough: it must be followed by text starting with the colon or
        // dot, so a title that merely contains "www" as a word is kept.
        const bool starts = word->isRegular()
                            && (((lower == QLatin1String("http") || lower == QLatin1String("https"))
                                 && next.startsWith(QLatin1Char(':')))
                                || (lower == QLatin1String("www") && next.startsWith(QLatin1Char('.'))));
        if (!starts) {
            ++i;
            continue;
        }
        // end lies one past the address. It starts at the end of the string, for an address with
        // nothing behind it, and the word that stops the address stays outside it.
        int end = words.size();
        for (int j = i + 2; j < words.size(); ++j) {
            if (idSegmentHandlerEndsAddress(words.at(j))) {
                end = j;
                break;
            }
        }
        idSegmentHandlerMark(words, i - 1);
        idSegmentHandlerTypeRange(words, i, end - 1, idSegmentIgnored);
        idSegmentHandlerMark(words, end - 1);
        i = end;
    }
}

// Step 3.7: parts between dashes and brackets that are no artist, album or title.
void idSegmentHandlerMarkInvalidParts(const IdSegmentHandlerWords &words)
{
    int first = 0;
    // Runs one step past the last word, so that the end of the string closes the last part like a
    // dash or bracket would.
    for (int i = 0; i <= words.size(); ++i) {
        const bool border = i == words.size() || words.at(i)->isDash() || idSegmentHandlerIsOpening(words.at(i))
                            || idSegmentHandlerIsClosing(words.at(i));
        if (!border)
            continue;
        const int last = i - 1;
        // Two borders side by side enclose nothing, and such an empty part is not passed to
        // validateString.
        if (last >= first) {
            const int validity = IdStringHandler::validateString(words.mid(first, last - first + 1));
            if (validity != IdStringHandler::validString) {
                int type = idSegmentIgnored;
                switch (validity) {
                case IdStringHandler::invalidString:
                    break;
                case IdStringHandler::variousArtistsString:
                    type = idSegmentValidity2;
                    break;
                case IdStringHandler::invalidArtistString:
                    type = idSegmentValidity3;
                    break;
                case IdStringHandler::invalidAlbumString:
                    type = idSegmentValidity4;
                    break;
                case IdStringHandler::invalidTitleString:
                    type = idSegmentTrackWord;
                    break;
                default:
                    // An unknown verdict is logged, and the part is then ignored like one that is
                    // invalid as a whole.
                    Logger::error(0xbb2f0171_msg, {validity});
                    break;
                }
                idSegmentHandlerMark(words, first - 1);
                // Words typed by the earlier steps keep their types, so a track number inside an
                // invalid part is still a track number.
                idSegmentHandlerTypeRange(words, first, last, type);
                idSegmentHandlerMark(words, last);
            }
        }
        first = i + 1;
    }
}

// Step 4.1: the track number all track-number words of the file agree on; -1 without one.
int idSegmentHandlerTrackNumber(const IdAudioFile *file)
{
    int trackNumber = -1;
    for (const IdStringList *list : file->stringLists()) {
        const bool trackList = list->stringType() == IdStringType::TrackNumber;
        for (const IdString *string : list->strings()) {
            for (const IdWord *word : string->words()) {
                // In the TrackNumber list any word that reads as a number counts; elsewhere a word
                // must have been typed as a track number or belong to a track number group.
                if (!trackList && word->segmentType() != idSegmentTrackGroup
                    && word->segmentType() != idSegmentTrackNumber)
                    continue;
                const int number = idSegmentHandlerNumber(word);
                if (number < 0)
                    continue;
                // One disagreement ends the search: with 5 in the file name and 6 in the tag the
                // file has no known track number.
                if (trackNumber >= 0 && number != trackNumber)
                    return -1;
                trackNumber = number;
            }
        }
    }
    return trackNumber;
}

// Step 4: sections that recur within one file are cut off at both edges.
void idSegmentHandlerMarkRepeatedSections(const IdAudioFile *file)
{
    const int trackNumber = idSegmentHandlerTrackNumber(file);
    for (const IdStringList *list : file->stringLists()) {
        // Requires a known track number, because idSegmentHandlerNumber gives -1 for words that
        // are no number, and these would otherwise equal a track number of -1.
        const bool keeps = trackNumber >= 0
                           && (list->stringType() == IdStringType::FileName || list->stringType() == IdStringType::Title);
        for (IdString *string : list->strings()) {
            for (IdWord *word : string->words()) {
                // Removes the leading number split from all words but the ungrouped ones that
                // equal the track number in a file name or title. On track 5, "05 Song" may still
                // be split after its number, while "99 Ways" stays whole.
                const bool keep = keeps && !word->group() && idSegmentHandlerNumber(word) == trackNumber;
                if (!keep)
                    word->setSplitMarks(word->splitMarks() & ~IdSectionSplitModeFlags(IdSectionSplitModeFlag::LeadingNumberSplit));
            }
            // The split marks have just changed, so the sections must be built again even when the
            // flags are already the right ones.
            if (string->sectionFlags() == idSegmentHandlerCompareFlags)
                string->createSections();
            else
                string->setSectionFlags(idSegmentHandlerCompareFlags);
        }
    }

    QObject owner;
    auto *table = new IdTable<IdSegmentSplitEntry>(&owner);
    for (const IdStringList *list : file->stringLists()) {
        for (const IdString *string : list->strings()) {
            // A row lists the neighbouring regular sections between two existing cuts, each with
            // its index text for comparison and its last word, the place where a cut after it
            // goes. Ending the row at a cut means that no neighbour is looked for across it.
            QList<IdSegmentSplitEntry> row;
            for (const IdSection *section : string->sections()) {
                if (!section->isRegular())
                    continue;
                IdWord *last = section->words().last();
                row.append(IdSegmentSplitEntry(StringUtil::indexString(section->stringData()), last));
                if (last->splitType() != 0) {
                    table->appendRow(row);
                    row.clear();
                }
            }
            if (!row.isEmpty())
                table->appendRow(row);
        }
    }

    // Gets two sections with equal text and cuts at an edge unless the neighbours there are equal
    // too, so the longest shared run stays in one piece. For the rows x, a, b and a, b, the pair a
    // cuts after x, nothing is cut between a and b, and the pair b cuts after both b.
    auto examine = [](const QList<IdSegmentSplitEntry> &rowA, int a, const QList<IdSegmentSplitEntry> &rowB, int b) {
        const bool predecessors = a > 0 && b > 0;
        if (!predecessors || rowA.at(a - 1).text() != rowB.at(b - 1).text()) {
            if (a > 0)
                rowA.at(a - 1).word()->setSplitType(2);
            if (b > 0)
                rowB.at(b - 1).word()->setSplitType(2);
        }
        const bool successors = a + 1 < rowA.size() && b + 1 < rowB.size();
        if (!successors || rowA.at(a + 1).text() != rowB.at(b + 1).text()) {
            rowA.at(a).word()->setSplitType(2);
            rowB.at(b).word()->setSplitType(2);
        }
    };
    const QList<QList<IdSegmentSplitEntry>> &rows = table->rows();
    for (int r = 0; r < rows.size(); ++r) {
        const QList<IdSegmentSplitEntry> &row = rows.at(r);
        for (int a = 0; a < row.size(); ++a) {
            // Starts behind a, and the row loop below starts behind r, so a section is not
            // compared with itself and no pair is examined twice.
            for (int b = a + 1; b < row.size(); ++b) {
                if (row.at(a).text() == row.at(b).text())
                    examine(row, a, row, b);
            }
            for (int s = r + 1; s < rows.size(); ++s) {
                const QList<IdSegmentSplitEntry> &other = rows.at(s);
                for (int b = 0; b < other.size(); ++b) {
                    if (row.at(a).text() == other.at(b).text())
                        examine(row, a, other, b);
                }
            }
        }
    }
}

} // namespace

// Fills in the segments of all files. The group steps must finish for all of them first: they set
// cuts and types on words of many files, and the loop below reads these marks and creates a file's
// segments before it goes on to the next.
void IdSegmentHandler::findSegments(const QList<IdAudioFile *> &files, const QList<IdGroup *> &groups)
{
    idSegmentHandlerMarkGroups(groups);
    idSegmentHandlerMarkSharedPunctuation(groups);

    for (IdAudioFile *file : files) {
        for (const IdStringList *list : file->stringLists()) {
            for (IdString *string : list->strings()) {
                string->setSectionFlags(idSegmentHandlerFindFlags);
                const IdSegmentHandlerWords words = string->words();
                // Folder names are searched for disc phrases but not for track phrases. In other
                // strings the track phrases go first and keep the words they typed.
                if (list->stringType() != IdStringType::FolderNames)
                    idSegmentHandlerMarkPhrases(words, true);
                idSegmentHandlerMarkPhrases(words, false);
                if (list->stringType() == IdStringType::FileName)
                    idSegmentHandlerMatchTags(string, file);
                idSegmentHandlerMarkYears(words);
                idSegmentHandlerMarkNumberLists(words);
                idSegmentHandlerMarkAddresses(words);
                idSegmentHandlerMarkInvalidParts(words);
                // The section ends get weak cuts after the rules have run, so a firm cut from a
                // rule remains as it is.
                for (const IdSection *section : string->sections()) {
                    if (!section->words().isEmpty())
                        idSegmentHandlerCut(section->words().last());
                }
                // A change of type ends the segment, so all the words of a segment have the same
                // type.
                for (int i = 0; i + 1 < words.size(); ++i) {
                    if (words.at(i)->segmentType() != words.at(i + 1)->segmentType())
                        idSegmentHandlerMark(words, i);
                }
            }
        }

        // Needs the cuts and types of all strings of the file, as it derives the track number from
        // them and compares sections across strings, so it stands outside the string loop.
        idSegmentHandlerMarkRepeatedSections(file);

        QList<IdSegment *> segments;
        for (const IdStringList *list : file->stringLists()) {
            for (IdString *string : list->strings()) {
                IdSegmentHandlerWords run;
                bool regular = false;
                const IdSegmentHandlerWords words = string->words();
                for (int i = 0; i < words.size(); ++i) {
                    IdWord *word = words.at(i);
                    run.append(word);
                    regular = regular || word->isRegular();
                    // A run ends at a word with either split type or at the end of the string.
                    // Five words with the split types 0, 2, 0, 1 and 0 give runs of two, two and
                    // one.
                    if (word->splitType() != 0 || i + 1 == words.size()) {
                        // A run of nothing but punctuation or spaces makes no segment; its words
                        // are dropped here and belong to none.
                        if (regular)
                            segments.append(new IdSegment(string, run, file));
                        run.clear();
                        regular = false;
                    }
                }
            }
        }
        file->setSegments(segments);
    }
}
