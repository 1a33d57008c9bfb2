#pragma once

// Where a version phrase stands in relation to the text of its version.
enum class IdVersionSignalPhraseType : int {
    Standalone = 1,       // carries no version text
    EndsVersionText = 2,  // the words before it are the text ("Radio Edit")
    StartsVersionText = 3, // the words after it are the text ("live at Paris")
};
