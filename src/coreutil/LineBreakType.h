#pragma once

// The line-break kinds of texts and streams. Native is a line feed on every platform we build for.
enum class LineBreakType : int {
    Lf = 0,
    CrLf = 1,
    Cr = 2,
    Native = 3,
};
