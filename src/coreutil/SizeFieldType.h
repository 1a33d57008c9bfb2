#pragma once

#include <QtGlobal>

// The length field in front of a string in a stream: the number of bytes of the encoded string
// that follows (byte order mark, terminator and padding included). Even values are little-endian,
// odd values big-endian.
enum class SizeFieldType : qint32 {
    None = 0,
    UInt8 = 1,
    UInt16Le = 2,
    UInt16Be = 3,
    UInt32Le = 4,
    UInt32Be = 5,
    UInt64Le = 6,
    UInt64Be = 7,
};
