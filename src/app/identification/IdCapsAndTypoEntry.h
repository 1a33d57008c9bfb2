#pragma once

#include <QList>
#include <QObject>

class IdSection;

// The sections of a run's strings that spell one text, compared in lower case. A folder name counts
// once per folder level: ten files of one folder do not make its name ten times as common.
class IdCapsAndTypoEntry : public QObject
{
    Q_OBJECT

public:
    explicit IdCapsAndTypoEntry(QObject *parent = nullptr);
    ~IdCapsAndTypoEntry() override;

    void addSection(IdSection *section);
    // The number of sections that count.
    int relevanceCount() const;

    // Not owned, in the order added.
    QList<IdSection *> sections;
    QList<bool> relevance;
    // Folder levels already counted.
    QList<int> stringIndexes;
};
