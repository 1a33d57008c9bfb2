#pragma once

#include "app/identification/IdSectionSplitModeFlag.h"
#include "coreutil/UnicodeChar.h"

#include <QList>
#include <QObject>
#include <QString>

class IdAudioFile;
class IdGroup;
class IdSection;
class IdString;

// One word of an identification string: a run of letters, a run of numbers, or a single other
// character. Its section owns it; the stages read and annotate its marks.
class IdWord : public QObject
{
    Q_OBJECT

public:
    // The word types.
    static constexpr int regularType = 0;   // letters or numbers
    static constexpr int delimiterType = 1; // one character that is neither (nor dash punctuation)
    static constexpr int dashType = 2;      // one dash punctuation character

    explicit IdWord(const QString &text, IdSection *parent = nullptr);
    ~IdWord() override;

    // The words of a text in text order, each a new word with the section as parent. A high
    // surrogate joins only a following low surrogate; a lone surrogate is a word of its own, so the
    // words always add up to the text.
    static QList<IdWord *> createWords(const QString &text, IdSection *parent);

    const QString &stringData() const { return _stringData; }
    // Stores a different text, retypes the word and updates its section and string.
    void setStringData(const QString &text);
    // Stores the text only; the caller then calls determineType() and the section's update().
    void replaceStringData(const QString &text) { _stringData = text; }
    void determineType();

    int wordType() const { return _wordType; }
    bool isRegular() const { return _wordType == regularType; }
    bool isDelimiter() const { return _wordType != regularType; }
    bool isDash() const { return _wordType == dashType; }
    // The first code point; U+0000 for an empty text.
    UnicodeChar characterData() const;

    IdGroup *group() const { return _group; }
    void setGroup(IdGroup *group) { _group = group; }
    int sectionPosition() const { return _sectionPosition; }
    void setSectionPosition(int position) { _sectionPosition = position; }
    int position() const { return _position; }
    void setPosition(int position) { _position = position; }
    IdSectionSplitModeFlags splitMarks() const { return _splitMarks; }
    void setSplitMarks(IdSectionSplitModeFlags marks) { _splitMarks = marks; }
    int splitType() const { return _splitType; }
    void setSplitType(int type) { _splitType = type; }
    int segmentType() const { return _segmentType; }
    void setSegmentType(int type) { _segmentType = type; }
    int cardinality() const { return _cardinality; }
    void setCardinality(int cardinality) { _cardinality = cardinality; }

    IdSection *parentSection() const;
    IdString *parentString() const;
    IdAudioFile *parentAudioFile() const;

private:
    QString _stringData;
    int _wordType = regularType;
    IdGroup *_group = nullptr;
    int _sectionPosition = -1;
    int _position = -1;
    IdSectionSplitModeFlags _splitMarks;
    int _splitType = 0;
    int _segmentType = 1;
    int _cardinality = 1;
};
