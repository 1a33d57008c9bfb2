/*
 * Cuts a text into words and gives each word its type. createWords() makes one pass over the code
 * points and groups neighbours of one character class, while the constructor and setStringData()
 * run determineType() so that the type follows the text. The lookups of string and audio file go
 * through the parent section and give null for a word without one.
 */
#include "app/identification/IdWord.h"

#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "coreutil/StringIterator.h"
#include "coreutil/StringUtil.h"

#include <QChar>

namespace {

// 1 letter, 2 number, 0 anything else.
int idWordCharClass(uint codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return 1;
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return 2;
    default:
        return 0;
    }
}

} // namespace

IdWord::IdWord(const QString &text, IdSection *parent) : QObject(parent), _stringData(text)
{
    determineType();
}

IdWord::~IdWord() = default;

QList<IdWord *> IdWord::createWords(const QString &text, IdSection *parent)
{
    QList<IdWord *> words;
    const int size = text.size();
    int runStart = 0;
    int runClass = 1; // before the first code point the run counts as letters
    int index = 0;
    // Ends the open run before the given index. An empty run adds nothing, which is why two
    // delimiters in a row leave no empty word between them.
    auto flushRun = [&](int end) {
        if (end > runStart)
            words.append(new IdWord(text.mid(runStart, end - runStart), parent));
    };
    while (index < size) {
        int units = 1;
        const uint codePoint = StringIterator::decodeAt(text, index, &units);
        const int charClass = idWordCharClass(codePoint);
        // A delimiter leaves runClass as it was. In "ab-12" the dash flushes "ab" and becomes a
        // word itself; then "1" differs from the letter class, flushes an empty run and opens
        // "12".
        if (charClass == 0) {
            flushRun(index);
            words.append(new IdWord(text.mid(index, units), parent));
            runStart = index + units;
        } else if (charClass != runClass) {
            flushRun(index);
            runStart = index;
            runClass = charClass;
        }
        index += units;
    }
    flushRun(size);
    return words;
}

void IdWord::setStringData(const QString &text)
{
    if (text == _stringData)
        return;
    _stringData = text;
    // The type must be renewed before the section updates, so that the update meets text and type
    // in step.
    determineType();
    if (IdSection *section = parentSection())
        section->update();
}

void IdWord::determineType()
{
    _wordType = regularType;
    if (_stringData.isEmpty())
        return;
    int units = 1;
    const uint codePoint = StringIterator::decodeAt(_stringData, 0, &units);
    // Only a text of exactly one code point can be a delimiter or dash. A longer text such as "--"
    // stays regular, as does an empty one.
    if (units != _stringData.size())
        return;
    // Tested before the general case, because a dash also has character class 0.
    if (QChar::category(codePoint) == QChar::Punctuation_Dash)
        _wordType = dashType;
    else if (idWordCharClass(codePoint) == 0)
        _wordType = delimiterType;
}

UnicodeChar IdWord::characterData() const
{
    return UnicodeChar(StringUtil::unicodeAt(_stringData, 0));
}

IdSection *IdWord::parentSection() const
{
    return qobject_cast<IdSection *>(parent());
}

IdString *IdWord::parentString() const
{
    const IdSection *section = parentSection();
    return section ? section->parentString() : nullptr;
}

IdAudioFile *IdWord::parentAudioFile() const
{
    const IdSection *section = parentSection();
    return section ? section->parentAudioFile() : nullptr;
}
