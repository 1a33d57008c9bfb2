#pragma once

// What a tag-script popup offers.
enum class TagScriptPopupType : int {
    // Every data type with the tag-script entries: the variants of each data type, the dynamic
    // attributes and the functions.
    AllDataTypes = 0,
    // The tag fields only.
    TagFields = 1,
};
