/*
 * Gathers the sections that name one artist and brings them to one spelling in two steps:
 * addSection takes the sections one by one, then updateSections rewrites them in place. A single
 * foreign index name closes the entry for good, and updateSections then changes nothing.
 */
#include "app/identification/IdConsistentArtistEntry.h"

#include "app/identification/IdSection.h"
#include "app/identification/IdStringHandler.h"
#include "coreutil/StringUtil.h"

IdConsistentArtistEntry::IdConsistentArtistEntry(QObject *parent) : QObject(parent) {}

IdConsistentArtistEntry::~IdConsistentArtistEntry() = default;

void IdConsistentArtistEntry::addSection(IdSection *section, const IdArtistName &name)
{
    if (!_consistent)
        return;
    const QString index = name.indexName();
    if (_indexName.isEmpty()) {
        // An empty index name does not fix the entry's artist: the next name that has one sets it,
        // and empty ones are still accepted afterwards.
        _indexName = index;
    } else if (!index.isEmpty() && index != _indexName) {
        _consistent = false;
        return;
    }
    _sections.append(section);
    _names.append(name);
    if (!name.floatingPart().isEmpty())
        _floatingParts.append(name.floatingPart());
}

void IdConsistentArtistEntry::updateSections() const
{
    if (!_consistent || _sections.size() < 2)
        return;
    const QString &first = _sections.first()->stringData();
    bool allEqual = true;
    for (const IdSection *section : _sections) {
        if (section->stringData() != first) {
            allEqual = false;
            break;
        }
    }
    if (allEqual)
        return;

    int count = 0;
    QString floating = StringUtil::frequentString(_floatingParts, &count);
    // With five sections 5 / 2 is 2, so an article needs three of them to stay; with four it also
    // needs three.
    if (IdStringHandler::isArticle(floating) && count <= _sections.size() / 2)
        floating.clear();
    for (int i = 0; i < _sections.size(); ++i) {
        IdArtistName name = _names.at(i);
        name.setFloatingPart(floating);
        _sections.at(i)->setStringData(name.name(true));
    }
}
