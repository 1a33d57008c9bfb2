#pragma once

// The strength of one vote of the tagging pool, from the voting group's score for the value.
enum class IdTaggingPoolItemType : int {
    Strong = 0, // 30 or more
    Medium = 1, // 0 to 29
    Weak = 2,   // below 0
};
