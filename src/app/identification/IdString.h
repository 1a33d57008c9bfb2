#pragma once

#include "app/identification/IdSectionSplitModeFlag.h"
#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdStringType.h"

#include <QList>
#include <QObject>
#include <QString>

class IdAudioFile;
class IdSection;
class IdStringList;
class IdWord;

// One text of an identification string list, cut into words and sections. Its section flags choose
// which cut marks of its words end a section.
class IdString : public QObject
{
    Q_OBJECT

public:
    // Texts longer than this are cut: the analysis of a string is not linear in its length.
    static constexpr int maximumLength = 1000;

    // Keeps the first maximumLength code points of the text and sections it with flags 1.
    explicit IdString(const QString &text, IdStringList *parent = nullptr);
    ~IdString() override;

    // Rebuilds the sections: on the first call from new, marked words; afterwards over the same
    // words and marks.
    void createSections();
    // Renumbers sections and word positions and rebuilds the text from the sections.
    void update();

    const QString &stringData() const { return _stringData; }
    IdSectionSplitModeFlags sectionFlags() const { return _sectionFlags; }
    // Different flags rebuild the sections.
    void setSectionFlags(IdSectionSplitModeFlags flags);
    const QList<IdSection *> &sections() const { return _sections; }
    QList<IdWord *> words() const;
    QList<IdWord *> regularWords() const;
    QList<IdSection *> regularSections() const;
    // The text from the word at position first to the word at position last, both included, with
    // the delimiters between them.
    QString stringDataByWordPosition(int first, int last) const;
    // The position in the parent list; -1 without one.
    int index() const;

    IdStringList *parentStringList() const;
    IdAudioFile *parentAudioFile() const;

    static IdSegmentInterpretation toSegmentInterpretation(IdStringType type);

private:
    QString _stringData;
    IdSectionSplitModeFlags _sectionFlags = IdSectionSplitModeFlag::DashSplit;
    QList<IdSection *> _sections;
};
