#pragma once

class IdSegment;

// A folder-name segment found similar to segments of the file name or the tags, with the sums of
// their artist and album scores.
class IdFolderSegmentMapEntry
{
public:
    IdFolderSegmentMapEntry() = default;
    explicit IdFolderSegmentMapEntry(IdSegment *folderSegment);

    IdSegment *folderSegment = nullptr; // not owned
    int artistValueSum = 0;
    int albumValueSum = 0;
};
