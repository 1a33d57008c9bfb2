/*
 * Collects the sections that spell one text and notes for each whether it counts towards the
 * text's frequency. The lists of sections and relevance grow in step, so one index serves both.
 */
#include "app/identification/IdCapsAndTypoEntry.h"

#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"

IdCapsAndTypoEntry::IdCapsAndTypoEntry(QObject *parent) : QObject(parent) {}

IdCapsAndTypoEntry::~IdCapsAndTypoEntry() = default;

void IdCapsAndTypoEntry::addSection(IdSection *section)
{
    sections.append(section);
    bool relevant = true;
    const IdString *string = section ? section->parentString() : nullptr;
    const IdStringList *list = string ? string->parentStringList() : nullptr;
    if (list && list->stringType() == IdStringType::FolderNames) {
        // The position in the list is the folder level, 0 being the file's own folder. The cast
        // only satisfies indexOf(), which compares pointers.
        const int level = list->strings().indexOf(const_cast<IdString *>(string));
        if (level < 0) {
            // A string that its own list does not hold is logged and still counts.
            Logger::error(0x5364d302_msg, {string->stringData()});
        } else if (stringIndexes.contains(level)) {
            relevant = false;
        } else {
            stringIndexes.append(level);
        }
    }
    relevance.append(relevant);
}

int IdCapsAndTypoEntry::relevanceCount() const
{
    return int(relevance.count(true));
}
