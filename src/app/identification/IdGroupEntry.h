#pragma once

#include <QList>
#include <QObject>

class IdGroup;
class IdString;
class IdWord;

// One occurrence of a group in one identification string; a child of its group.
class IdGroupEntry : public QObject
{
    Q_OBJECT

public:
    explicit IdGroupEntry(QObject *parent = nullptr);
    ~IdGroupEntry() override;

    virtual IdGroup *group() const = 0;
    // The string that holds the occurrence; null when that is unknown.
    virtual IdString *containingString() const = 0;
    virtual QList<IdWord *> words() const = 0;
};
