#pragma once

// The three independent background highlights of the table's cells.
enum class AudioFileHighlightType : int {
    SearchResult = 0, // cells matching the current search
    SelectedRow = 1,  // whole rows that hold a selected cell
    Modified = 2,     // cells changed since they were last saved
};

constexpr int audioFileHighlightTypeCount = 3;
