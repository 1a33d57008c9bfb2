/*
 * Cuts one text into words, groups the words into sections, and keeps text, section indexes and
 * word positions in step with that grouping. The constructor stores the shortened text and calls
 * createSections(), which also runs again when the flags change. Every build ends in update(),
 * which derives the text and numbering from the sections, so the word queries read a finished
 * layout.
 */
#include "app/identification/IdString.h"

#include "app/identification/IdSection.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdWord.h"
#include "coreutil/StringUtil.h"

// left() counts UTF-16 units while the limit counts code points, so the limit is converted first;
// otherwise the cut could split a surrogate pair.
IdString::IdString(const QString &text, IdStringList *parent)
    : QObject(parent), _stringData(text.left(StringUtil::codeUnitIndex(text, maximumLength)))
{
    createSections();
}

IdString::~IdString() = default;

void IdString::createSections()
{
    QList<IdWord *> allWords;
    if (_sections.isEmpty()) {
        allWords = IdWord::createWords(_stringData, nullptr);
        IdSection::markSections(allWords);
    } else {
        allWords = words();
        // A QObject deletes its children, so the words are detached before their old sections go;
        // they are reused below.
        for (IdWord *word : allWords)
            word->setParent(nullptr);
        qDeleteAll(_sections);
        _sections.clear();
    }
    int start = 0;
    const int count = allWords.size();
    for (int j = 0; j < count; ++j) {
        // The word carrying the mark closes its section and stays in it: with five words and a
        // mark at index 1, the sections hold words 0 to 1 and 2 to 4.
        if (allWords.at(j)->splitMarks() & _sectionFlags) {
            _sections.append(new IdSection(allWords.mid(start, j - start + 1), this));
            start = j + 1;
        }
    }
    // Takes the words after the last cut. If the last word itself ended a section, start equals
    // count and no empty section is added.
    if (start < count)
        _sections.append(new IdSection(allWords.mid(start), this));
    update();
}

void IdString::update()
{
    _stringData.clear();
    int regularCount = 0;
    for (int i = 0; i < _sections.size(); ++i) {
        IdSection *section = _sections.at(i);
        section->setIndex(i);
        _stringData += section->stringData();
        // Counting runs on across sections and skips delimiters: regular, delimiter, regular gives
        // 0, -1, 1.
        for (IdWord *word : section->words())
            word->setPosition(word->isRegular() ? regularCount++ : -1);
    }
}

void IdString::setSectionFlags(IdSectionSplitModeFlags flags)
{
    if (flags == _sectionFlags)
        return;
    _sectionFlags = flags;
    createSections();
}

QList<IdWord *> IdString::words() const
{
    QList<IdWord *> result;
    for (const IdSection *section : _sections)
        result += section->words();
    return result;
}

QList<IdWord *> IdString::regularWords() const
{
    QList<IdWord *> result;
    for (const IdSection *section : _sections) {
        for (IdWord *word : section->words()) {
            if (word->isRegular())
                result.append(word);
        }
    }
    return result;
}

QList<IdSection *> IdString::regularSections() const
{
    QList<IdSection *> result;
    for (IdSection *section : _sections) {
        if (section->isRegular())
            result.append(section);
    }
    return result;
}

// Delimiters have position -1, so for positions from 0 up they never start or end the range. An
// unknown first gives an empty text, an unknown last runs to the end.
QString IdString::stringDataByWordPosition(int first, int last) const
{
    QString result;
    bool started = false;
    for (const IdSection *section : _sections) {
        for (const IdWord *word : section->words()) {
            if (!started && word->position() == first)
                started = true;
            if (started)
                result += word->stringData();
            if (word->position() == last)
                return result;
        }
    }
    return result;
}

int IdString::index() const
{
    const IdStringList *list = parentStringList();
    return list ? list->strings().indexOf(const_cast<IdString *>(this)) : -1;
}

IdStringList *IdString::parentStringList() const
{
    return qobject_cast<IdStringList *>(parent());
}

IdAudioFile *IdString::parentAudioFile() const
{
    const IdStringList *list = parentStringList();
    return list ? list->parentAudioFile() : nullptr;
}

IdSegmentInterpretation IdString::toSegmentInterpretation(IdStringType type)
{
    switch (type) {
    case IdStringType::Artist:
        return IdSegmentInterpretation::Artist;
    case IdStringType::Album:
        return IdSegmentInterpretation::Album;
    case IdStringType::Title:
        return IdSegmentInterpretation::Title;
    case IdStringType::TrackNumber:
        return IdSegmentInterpretation::TrackNumber;
    case IdStringType::DiscNumber:
        return IdSegmentInterpretation::DiscNumber;
    case IdStringType::ReleaseDate:
        return IdSegmentInterpretation::ReleaseDate;
    // Folder and file names may hold several kinds of value, so their type settles no
    // interpretation.
    default:
        return IdSegmentInterpretation::None;
    }
}
