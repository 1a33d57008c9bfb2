/*
 * Evens out spellings by frequency and applies the chosen capitalisation style. fixCapsAndTypos()
 * works on the sections of the files' strings, which it lays out in tables with one row per
 * string, and fixInterpretationCapsAndTypos() does the same for the results already stored in the
 * files. Both replace a rare spelling by a similar one that is clearly more common, with
 * typoThreshold() setting the distance and commonCapitalization() settling upper and lower case.
 * fixCaps() counts nothing: it rewrites the text fields of an operation's tags in the style from
 * the settings.
 */
#include "app/identification/IdCapsAndTypoHandler.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdCapsAndTypoEntry.h"
#include "app/identification/IdMainHandler.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdSectionSplitModeFlag.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdTable.h"
#include "app/identification/IdVersionSignalPhrase.h"
#include "app/identification/IdWord.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/UpdateSet.h"
#include "app/script/CapitalizationStyle.h"
#include "app/script/TextCapitalizer.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/StringUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemCategory.h"

#include <QMap>
#include <QSet>
#include <QVector>

#include <memory>

namespace {

// A spelling held this often is never taken for a typo.
constexpr int idCapsAndTypoMaximumTypoCount = 6;

// Cutting at dashes and numbers puts the parts of similarly built strings, such as file names of
// one album, into the same table columns.
const IdSectionSplitModeFlags idCapsAndTypoSectionFlags =
    IdSectionSplitModeFlag::DashSplit | IdSectionSplitModeFlag::NumberSplit;

void idCapsAndTypoAppendRows(IdTable<IdSection *> *table, const IdStringList *list)
{
    if (!list)
        return;
    for (IdString *string : list->strings()) {
        // The flags are set before the sections are asked for, so that the row holds this cut of
        // the string.
        string->setSectionFlags(idCapsAndTypoSectionFlags);
        table->appendRow(string->regularSections());
    }
}

// The one-word phrases that name featured artists ("feat", "ft", "vs"), in lower case.
const QSet<QString> &idCapsAndTypoFeaturingWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> result;
        for (const IdVersionSignalPhrase *phrase : IdVersionSignalPhrase::phrases()) {
            if (phrase->versionType() == IdVersionType::Featuring && phrase->words().size() == 1)
                result.insert(phrase->words().first()->stringData().toLower());
        }
        return result;
    }();
    return words;
}

// The capitalised text with the words that name featured artists as the original wrote them:
// "feat." is an abbreviation, not a word that starts or ends a phrase.
QString idCapsAndTypoKeepFeaturing(const QString &original, QString capitalized)
{
    // Words are put back by position, which only works while both texts are equally long. A letter
    // whose capital form takes two characters breaks that, and the capitalised text is then
    // returned as it is.
    if (capitalized.size() != original.size())
        return capitalized;
    const QSet<QString> &words = idCapsAndTypoFeaturingWords();
    int start = -1;
    // The loop runs one step past the end, so that a word at the very end is closed as well. In
    // "Harbour feat. Ada" the word starts at 8 and is closed by the dot at 12.
    for (int i = 0; i <= original.size(); ++i) {
        const bool letter = i < original.size() && original.at(i).isLetter();
        if (letter && start < 0)
            start = i;
        // Passes on inside a word and between words; only the first character after a word gets
        // further.
        if (letter || start < 0)
            continue;
        if (words.contains(original.mid(start, i - start).toLower()))
            capitalized.replace(start, i - start, original.mid(start, i - start));
        start = -1;
    }
    return capitalized;
}

bool idCapsAndTypoShareFile(const IdCapsAndTypoEntry *a, const IdCapsAndTypoEntry *b)
{
    QSet<const IdAudioFile *> files;
    for (const IdSection *section : a->sections)
        files.insert(section->parentAudioFile());
    // Sections without a file must not count as sharing one.
    files.remove(nullptr);
    for (const IdSection *section : b->sections) {
        if (files.contains(section->parentAudioFile()))
            return true;
    }
    return false;
}

// Free text only: links, identifiers and codes keep their exact form, and the structured lists
// (involved people, synchronised lyrics) are not flattened into text.
bool idCapsAndTypoIsFreeText(TagItemType type)
{
    static const QSet<TagItemType> excluded = [] {
        QSet<TagItemType> types{TagItemType::PodcastUrl, TagItemType::PodcastGuid, TagItemType::InitialKey,
                                TagItemType::Language, TagItemType::Script};
        for (TagItemType t : TagItem::byCategory(TagItemCategory::WebsiteLinks))
            types.insert(t);
        for (TagItemType t : TagItem::byCategory(TagItemCategory::Identifiers))
            types.insert(t);
        return types;
    }();
    return !excluded.contains(type);
}

// The spaces at the edges of a section belong to the cut around it, not to its text: a folder's
// " Harbour Lights" after "2004 -" spells the same as the tag's "Harbour Lights".
int idCapsAndTypoLeadingSpaces(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// For a text of spaces alone this and the leading count both cover the whole text, so callers test
// for that case before they use the two together.
int idCapsAndTypoTrailingSpaces(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(text.size() - 1 - i).isSpace())
        ++i;
    return i;
}

QString idCapsAndTypoCore(const QString &text)
{
    const int leading = idCapsAndTypoLeadingSpaces(text);
    if (leading == text.size())
        return QString();
    // " Harbour Lights " has 16 characters, one space at each edge, and gives the 14 from position
    // 1.
    return text.mid(leading, text.size() - leading - idCapsAndTypoTrailingSpaces(text));
}

// These types are left out even when the user's own set of fields names them.
bool idCapsAndTypoIsStructured(TagItemType type)
{
    return type == TagItemType::InvolvedPeopleList || type == TagItemType::SynchronizedLyrics;
}

} // namespace

int IdCapsAndTypoHandler::typoThreshold(int count)
{
    // Counts of 1 and 2 give 3, a count of 3 gives 4, and 4 gives 6: the other spelling must be
    // about half as frequent again, and be held at least three times.
    const int threshold = 3 * count / 2;
    return threshold < 4 ? 3 : threshold;
}

QString IdCapsAndTypoHandler::capitalize(const QString &text, CapitalizationStyle style,
                                         TextCapitalizer::OptionFlags flags)
{
    return idCapsAndTypoKeepFeaturing(text, TextCapitalizer::capitalize(text, style, flags));
}

// Decides letter by letter which case is more frequent: "Harbour", "harbour" and "HARBOUR" give
// "Harbour", which need not be the case in any one of the texts. An empty result means that there
// is no common spelling, and callers then leave their texts alone.
QString IdCapsAndTypoHandler::commonCapitalization(const QStringList &texts)
{
    if (texts.isEmpty())
        return QString();
    const QString &first = texts.first();
    if (texts.size() == 1)
        return first;
    for (const QString &text : texts) {
        if (text.compare(first, Qt::CaseInsensitive) != 0)
            return QString();
    }
    // Code points, so that a character outside the basic plane is compared whole.
    QVector<QVector<uint>> codePoints;
    codePoints.reserve(texts.size());
    for (const QString &text : texts)
        codePoints.append(text.toUcs4());
    const QVector<uint> &firstPoints = codePoints.first();
    QVector<uint> result;
    result.reserve(firstPoints.size());
    for (int i = 0; i < firstPoints.size(); ++i) {
        const uint lower = QChar::toLower(firstPoints.at(i));
        const uint upper = QChar::toUpper(firstPoints.at(i));
        // Digits, signs and letters without case are equal in all the texts, so the first one
        // serves.
        if (lower == upper) {
            result.append(firstPoints.at(i));
            continue;
        }
        int lowerCount = 0;
        int upperCount = 0;
        for (const QVector<uint> &points : qAsConst(codePoints)) {
            if (i >= points.size())
                continue;
            if (points.at(i) == lower)
                ++lowerCount;
            else if (points.at(i) == upper)
                ++upperCount;
        }
        // A character can be neither the lower nor the upper form, as with title-case digraphs.
        // Counting cannot settle that, so the first text wins whole.
        if (lowerCount + upperCount != codePoints.size())
            return first;
        // A tie goes to the capital: "the" and "The" give "The".
        result.append(lowerCount > upperCount ? lower : upper);
    }
    return QString::fromUcs4(result.constData(), result.size());
}

// Works in two passes over the same entries: first the words of equal texts get a common
// capitalisation, then rare texts are replaced by similar frequent ones. A negative column takes
// the sections of all columns together.
void IdCapsAndTypoHandler::fixTableCapsAndTypos(const IdTable<IdSection *> &table, int column)
{
    // Parent of the entries, which are deleted with it on return; the sections belong to their
    // strings and stay.
    QObject round;
    QMap<QString, IdCapsAndTypoEntry *> entries;
    for (const QList<IdSection *> &row : table.rows()) {
        QList<IdSection *> chosen;
        if (column < 0)
            chosen = row;
        else if (column < row.size())
            chosen.append(row.at(column));
        for (IdSection *section : qAsConst(chosen)) {
            if (!section)
                continue;
            // The reference points into the map, so a new entry is stored by the assignment below.
            // The key ignores case and edge spaces, so that such variants are counted as one text.
            IdCapsAndTypoEntry *&entry = entries[idCapsAndTypoCore(section->stringData()).toLower()];
            if (!entry)
                entry = new IdCapsAndTypoEntry(&round);
            entry->addSection(section);
        }
    }

    for (const IdCapsAndTypoEntry *entry : qAsConst(entries)) {
        // j is the position of a word in its section. The loop has no limit of its own and ends
        // once fewer than two sections have a word at that position.
        for (int j = 0;; ++j) {
            QList<IdWord *> words;
            QStringList texts;
            for (int i = 0; i < entry->sections.size(); ++i) {
                const QList<IdWord *> regular = entry->sections.at(i)->regularWords();
                if (j >= regular.size())
                    continue;
                words.append(regular.at(j));
                // Repeated folder names do not vote on the spelling, but their words are in the
                // list above and get the result too.
                if (entry->relevance.at(i))
                    texts.append(regular.at(j)->stringData());
            }
            if (words.size() < 2)
                break;
            // Happens when no section that counts has a word at this position; the next position
            // may still have one.
            if (texts.isEmpty()) {
                Logger::error(0x769dcd95_msg);
                continue;
            }
            const QString spelling = commonCapitalization(texts);
            // Texts that differ beyond case have no common spelling; the words keep theirs.
            if (spelling.isEmpty())
                continue;
            for (IdWord *word : qAsConst(words)) {
                if (word->stringData() != spelling)
                    word->setStringData(spelling);
            }
        }
    }

    for (auto a = entries.cbegin(); a != entries.cend(); ++a) {
        const int count = a.value()->relevanceCount();
        // With a count of 7 or more the spelling stays, however common a similar one is.
        if (count > idCapsAndTypoMaximumTypoCount)
            continue;
        const int threshold = typoThreshold(count);
        const IdCapsAndTypoEntry *best = nullptr;
        int bestCount = 0;
        for (auto b = entries.cbegin(); b != entries.cend(); ++b) {
            if (b == a)
                continue;
            const int candidateCount = b.value()->relevanceCount();
            // Only a higher count replaces the best candidate, so among equal ones the first in
            // key order stays.
            if (candidateCount < threshold || (best && candidateCount <= bestCount))
                continue;
            // Across all columns, similar texts can be different things, such as an album and
            // another file's title. A file in common is the evidence that they belong together;
            // within one column the position serves instead.
            if (column < 0 && !idCapsAndTypoShareFile(a.value(), b.value()))
                continue;
            // "Harbor Lights" held once gives way to "Harbour Lights" held three times, as the
            // threshold for 1 is 3, provided that the two pass as similar.
            if (!StringUtil::isSimilar(a.key(), b.key()))
                continue;
            best = b.value();
            bestCount = candidateCount;
        }
        if (!best || best->sections.isEmpty())
            continue;
        // Read after the first pass, so it has the common capitalisation. If the best text was
        // itself replaced earlier in this loop, its new spelling is passed on.
        const QString spelling = idCapsAndTypoCore(best->sections.first()->stringData());
        for (IdSection *section : a.value()->sections) {
            // The section keeps its own edge spaces, so the cuts around it stay where they were.
            const QString &text = section->stringData();
            const int leading = idCapsAndTypoLeadingSpaces(text);
            // For a section of spaces alone the left part is already the whole text; counting the
            // spaces again would double them.
            const int trailing = leading == text.size() ? 0 : idCapsAndTypoTrailingSpaces(text);
            section->setStringData(text.left(leading) + spelling + text.right(trailing));
        }
    }
}

void IdCapsAndTypoHandler::fixStringTypeCapsAndTypos(const QList<IdAudioFile *> &files, IdStringType type,
                                                     LinearProgressObject *progress)
{
    // Owns the table, which goes when the pass is over.
    QObject pass;
    auto *table = new IdTable<IdSection *>(&pass);
    for (IdAudioFile *file : files) {
        if (progress)
            progress->increaseCurrentValue(1);
        idCapsAndTypoAppendRows(table, file->stringList(type));
    }
    // Each column is compared only with itself: the second section of a file name is held against
    // the second sections of the others.
    for (int column = 0; column < table->columnCount(); ++column)
        fixTableCapsAndTypos(*table, column);
}

void IdCapsAndTypoHandler::fixCapsAndTypos(const QList<IdAudioFile *> &files, LinearProgressObject *progress)
{
    // Three passes by string type and the combined one below each advance once per file, so 10
    // files make 40 steps.
    if (progress)
        progress->setTargetValue(4 * files.size());
    // The strict comparison by column goes first, so the combined table is built from strings that
    // are already corrected. Folder names and titles are dealt with only there.
    fixStringTypeCapsAndTypos(files, IdStringType::FileName, progress);
    fixStringTypeCapsAndTypos(files, IdStringType::Artist, progress);
    fixStringTypeCapsAndTypos(files, IdStringType::Album, progress);

    QObject pass;
    auto *table = new IdTable<IdSection *>(&pass);
    static const IdStringType combinedTypes[] = {IdStringType::FileName, IdStringType::FolderNames,
                                                 IdStringType::Artist, IdStringType::Album, IdStringType::Title};
    for (IdAudioFile *file : files) {
        if (progress)
            progress->increaseCurrentValue(1);
        for (IdStringType type : combinedTypes)
            idCapsAndTypoAppendRows(table, file->stringList(type));
    }
    fixTableCapsAndTypos(*table, -1);
}

void IdCapsAndTypoHandler::fixInterpretationCapsAndTypos(const QList<IdAudioFile *> &files,
                                                         IdSegmentInterpretation interpretation)
{
    const bool artist = interpretation == IdSegmentInterpretation::Artist;
    // Here the key is the exact value, so results that differ only in case are separate and can
    // replace one another. Artists use the sortable form, which brings the fixed part to the
    // front.
    QMap<QString, QList<IdAudioFile *>> byValue;
    for (IdAudioFile *file : files) {
        const QVariant result = file->identificationResults().value(interpretation);
        if (!result.isValid())
            continue;
        byValue[artist ? result.value<IdArtistName>().name(true) : result.toString()].append(file);
    }

    // The counts stay as they were at the start, although the results in the files change during
    // the loop.
    for (auto a = byValue.cbegin(); a != byValue.cend(); ++a) {
        const int count = a.value().size();
        if (count > idCapsAndTypoMaximumTypoCount)
            continue;
        const int threshold = typoThreshold(count);
        const QList<IdAudioFile *> *best = nullptr;
        for (auto b = byValue.cbegin(); b != byValue.cend(); ++b) {
            const int candidateCount = b.value().size();
            if (candidateCount < threshold || (best && candidateCount <= best->size()))
                continue;
            if (!StringUtil::isSimilar(a.key(), b.key()))
                continue;
            best = &b.value();
        }
        if (!best)
            continue;
        if (artist) {
            QStringList floatingParts;
            QStringList fixedParts;
            for (const IdAudioFile *file : *best) {
                const IdArtistName name = file->identificationResults().value(interpretation).value<IdArtistName>();
                floatingParts.append(name.floatingPart());
                fixedParts.append(name.fixedPart());
            }
            // The parts are settled separately. One that is empty, or differs beyond case among
            // the best files, comes back empty, and the file's own part is then kept.
            const QString floatingPart = commonCapitalization(floatingParts);
            const QString fixedPart = commonCapitalization(fixedParts);
            for (IdAudioFile *file : a.value()) {
                // The setters can split a name on the way: "Ada Quil" without a floating part
                // first becomes "Ada" and "Quil", then "Ada" and "Quill".
                IdArtistName name = file->identificationResults().value(interpretation).value<IdArtistName>();
                if (!floatingPart.isEmpty())
                    name.setFloatingPart(floatingPart);
                if (!fixedPart.isEmpty())
                    name.setFixedPart(fixedPart);
                file->setIdentificationResult(interpretation, QVariant::fromValue(name));
            }
        } else {
            QStringList texts;
            for (const IdAudioFile *file : *best)
                texts.append(file->identificationResults().value(interpretation).toString());
            const QString text = commonCapitalization(texts);
            if (text.isEmpty())
                continue;
            for (IdAudioFile *file : a.value())
                file->setIdentificationResult(interpretation, text);
        }
    }
}

void IdCapsAndTypoHandler::fixCaps(const QList<const IdAudioFileGroup *> &groups, ModelUpdateOperation *operation)
{
    if (!operation)
        return;
    const auto style = CapitalizationStyle(Settings::intValue(IdMainHandler::capitalizationStyleSetting));
    if (style == CapitalizationStyle::KeepAsIs)
        return;
    UpdateSet set;
    set.readFromSettings(IdMainHandler::capitalizationUpdateSetSetting);
    // An id of 0 selects the built-in choice, all tag fields less those that are not free text. A
    // user's own set is taken at its word and may include links or identifiers.
    const bool builtIn = set.id == 0;
    const QList<ModelDataType> candidates =
        builtIn ? ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField}) : set.updateTypes.keys();
    QList<TagItemType> types;
    for (const ModelDataType &dataType : candidates) {
        if (dataType.category() != ModelDataTypeCategory::TagField)
            continue;
        const auto type = TagItemType(dataType.type());
        // Checked for both choices: a field that cannot be written as text, or would lose its
        // structure, is never capitalised.
        if (!TagItem::hasStringRepresentation(type) || idCapsAndTypoIsStructured(type))
            continue;
        if (builtIn && !idCapsAndTypoIsFreeText(type))
            continue;
        types.append(type);
    }

    const TextCapitalizer::OptionFlags flags(TextCapitalizer::AllowLowering | TextCapitalizer::AllowRaising);
    for (const IdAudioFileGroup *group : groups) {
        if (!group)
            continue;
        // The group's other files are there for context only and are not changed.
        for (const IdAudioFile *file : group->filesToUpdate) {
            // The texts are read from the operation's tag, not from the file's identification
            // model; a file without such a tag is passed over.
            AudioTag *tag = operation->newAudioTag(file->audioFile());
            if (!tag)
                continue;
            for (TagItemType type : qAsConst(types)) {
                const QList<TagItem *> items = tag->tagItems(type);
                // Each item is read before its own index is written, and no index is visited
                // twice, so replacing items does not disturb the loop.
                for (int index = 0; index < items.size(); ++index) {
                    const QString text = items.at(index)->toString(TagItem::dataFormat);
                    const QString capitalized = capitalize(text, style, flags);
                    // Items whose text is already right are not set again.
                    if (capitalized == text)
                        continue;
                    // Through a clone, so that description, language and the other fields stay.
                    std::unique_ptr<TagItem> item(items.at(index)->clone(nullptr));
                    // Ownership is given up only when the item accepts the new value; otherwise
                    // the clone is deleted here and the tag keeps its old item.
                    if (item->setValue(capitalized))
                        tag->setTagItem(item.release(), index);
                }
            }
        }
    }
}
