/*
 * Compares the strings of one type across the files position by position, and within each position
 * section by section. Sections in the same column are sorted by index name into entries; once the
 * column has been read in full, each entry rewrites its sections. The tables hold pointers, so the
 * change reaches the strings of the files themselves.
 */
#include "app/identification/IdConsistentArtistHandler.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdConsistentArtistEntry.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "app/identification/IdTable.h"

#include <QMap>

void IdConsistentArtistHandler::ensureArtistNameConsistency(const QList<IdAudioFile *> &files, IdStringType type)
{
    // Tables and entries live only for this call.
    QObject scratch;
    auto *strings = new IdTable<IdString *>(&scratch);
    for (const IdAudioFile *file : files) {
        if (const IdStringList *list = file->stringList(type))
            strings->appendRow(list->strings());
    }

    const IdSectionSplitModeFlags artistSplit(3);
    for (int position = 0; position < strings->columnCount(); ++position) {
        auto *sections = new IdTable<IdSection *>(&scratch);
        for (const QList<IdString *> &row : strings->rows()) {
            // Rows differ in length, so a file with fewer strings simply takes no part at this
            // position.
            if (position >= row.size())
                continue;
            IdString *string = row.at(position);
            string->setSectionFlags(artistSplit);
            sections->appendRow(string->regularSections());
        }

        for (int column = 0; column < sections->columnCount(); ++column) {
            QMap<QString, IdConsistentArtistEntry *> entries;
            for (const QList<IdSection *> &row : sections->rows()) {
                if (column >= row.size())
                    continue;
                IdSection *section = row.at(column);
                if (section->stringData().isEmpty())
                    continue;
                IdArtistName name;
                name.setName(section->stringData());
                // The reference reaches into the map, so the new entry is stored there as well. As
                // the index name is the key, an entry is offered only names that fit it.
                IdConsistentArtistEntry *&entry = entries[name.indexName()];
                if (!entry)
                    entry = new IdConsistentArtistEntry(&scratch);
                entry->addSection(section, name);
            }
            // Rewriting waits for the whole column, because the most frequent floating part is
            // known only then.
            for (const IdConsistentArtistEntry *entry : qAsConst(entries))
                entry->updateSections();
        }
    }
}

void IdConsistentArtistHandler::ensureArtistNameConsistency(const QList<IdAudioFile *> &files)
{
    ensureArtistNameConsistency(files, IdStringType::FileName);
    ensureArtistNameConsistency(files, IdStringType::Artist);
}
