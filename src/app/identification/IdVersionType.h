#pragma once

#include <QtGlobal>

// The kind of version a text names besides its plain value.
enum class IdVersionType : int {
    Unplugged = 1,    // unplugged or acoustic; no version text
    Featuring = 2,    // featured or other artists; only a non-empty text counts
    Cover = 3,
    Live = 4,
    Remix = 5,
    Instrumental = 6, // no version text
    Edit = 7,         // version, edit, edition or mix
};

// The value itself, so that the types key sets and maps in their own order.
inline uint qHash(IdVersionType type, uint seed = 0) noexcept
{
    return static_cast<uint>(type) ^ seed;
}
