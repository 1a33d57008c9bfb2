#pragma once

#include "app/identification/IdArtistName.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class IdSection;

// The sections of the files of a run that name one artist (one index name), gathered so that they
// can be rewritten to one form.
class IdConsistentArtistEntry : public QObject
{
    Q_OBJECT

public:
    explicit IdConsistentArtistEntry(QObject *parent = nullptr);
    ~IdConsistentArtistEntry() override;

    // Takes the section with its parsed name while every name offered has the entry's index name;
    // a name with another index name makes the entry inconsistent, and it takes nothing more.
    void addSection(IdSection *section, const IdArtistName &name);
    // Rewrites every section to the sortable form of its name with the floating part most of them
    // have; an article that only half of them or fewer carry is dropped.
    void updateSections() const;

    bool isConsistent() const { return _consistent; }
    const QList<IdSection *> &sections() const { return _sections; }
    const QList<IdArtistName> &names() const { return _names; }
    const QString &indexName() const { return _indexName; }
    const QStringList &floatingParts() const { return _floatingParts; }

private:
    bool _consistent = true;
    QList<IdSection *> _sections;
    QList<IdArtistName> _names;
    QString _indexName;
    QStringList _floatingParts;
};
