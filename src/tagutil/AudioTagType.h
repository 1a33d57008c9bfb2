#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

// The kind of a tag. All stands for the combined tag that merges every tag of a file.
enum class AudioTagType : int {
    All = 0,
    Unknown = 1,
    Id3v1 = 2,
    Id3v2 = 3,
    Lyrics3 = 4,
    Ape = 5,
    VorbisComment = 6,
    Asf = 7,
    Mp4 = 8,
    Riff = 9,
    Aiff = 10,
    Matroska = 11,
};
// Kept in place by QList, like an int, instead of one allocation per element.
Q_DECLARE_TYPEINFO(AudioTagType, Q_PRIMITIVE_TYPE);

inline uint qHash(AudioTagType type, uint seed = 0)
{
    return ::qHash(static_cast<int>(type), seed);
}

// The display name; an empty text for a value outside the enumeration.
QString toUiString(AudioTagType type);
