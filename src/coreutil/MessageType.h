#pragma once

// The level of a log message or of a dialog notification. None marks the empty event that queries
// return when they find nothing; it is never logged.
enum class MessageType : int {
    Info = 0,
    Warning = 1,
    Error = 2,
    Question = 3,
    None = 4,
};
