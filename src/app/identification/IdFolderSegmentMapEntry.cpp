/*
 * Wraps a borrowed segment pointer; both score sums start at zero.
 */
#include "app/identification/IdFolderSegmentMapEntry.h"

IdFolderSegmentMapEntry::IdFolderSegmentMapEntry(IdSegment *folderSegment) : folderSegment(folderSegment)
{
}
