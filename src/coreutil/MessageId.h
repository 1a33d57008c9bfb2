#pragma once

#include <QtGlobal>

// Message ids of the catalogue are written with the suffix _msg (0x0123abcd plus _msg): it marks a number as a
// catalogue id, so the catalogue test can find every id the sources use.
constexpr quint32 operator""_msg(unsigned long long id)
{
    return static_cast<quint32>(id);
}
