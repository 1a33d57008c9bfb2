#pragma once

// The display names of the tag model's enumerations, the one place they are kept. Each row:
// enumeration value, message id of its display name (the English text follows as a comment).

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QString>
#include <QVector>

namespace TagModelNameTables {

struct NameRow
{
    int value;
    quint32 id;
};

// The display name of value in rows, an empty text when the table has no such value.
inline QString displayName(const QVector<NameRow> &rows, int value)
{
    for (const NameRow &row : rows)
        if (row.value == value)
            return UiString(row.id).toString(false);
    return QString();
}

inline const QVector<NameRow> &audioTagTypes()
{
    static const QVector<NameRow> rows = {
        {0, 0xc3872466_msg}, // "all"
        {1, 0x6ecb41c5_msg}, // "unknown"
        {2, 0x3beee9f0_msg}, // "ID3 version 1"
        {3, 0xfeab6fa0_msg}, // "ID3 version 2"
        {4, 0x93ed5919_msg}, // "Lyrics3"
        {5, 0x5349c1bd_msg}, // "APE"
        {6, 0xbd155f21_msg}, // "Vorbis Comment"
        {7, 0x3884a1df_msg}, // "ASF metadata"
        {8, 0x98731c30_msg}, // "MP4 metadata"
        {9, 0xe7021141_msg}, // "RIFF metadata"
        {10, 0xef6b9d8f_msg}, // "AIFF metadata"
        {11, 0xf9794f53_msg}, // "Matroska metadata"
    };
    return rows;
}

inline const QVector<NameRow> &audioContainerTypes()
{
    static const QVector<NameRow> rows = {
        {0, 0x1557ca20_msg}, // "none"
        {1, 0xd4056c52_msg}, // "Ogg"
        {2, 0x17dc2b1c_msg}, // "MP4"
        {3, 0x92bb4ba7_msg}, // "ASF"
        {4, 0xe8100dd4_msg}, // "RIFF"
        {5, 0xb077cba1_msg}, // "AIFF"
        {6, 0x91c67009_msg}, // "Matroska"
        {7, 0xb0408110_msg}, // "unknown"
    };
    return rows;
}

inline const QVector<NameRow> &bitrateTypes()
{
    static const QVector<NameRow> rows = {
        {0, 0x5db9b665_msg}, // "constant"
        {1, 0x0be83c76_msg}, // "variable"
        {2, 0x592df9d0_msg}, // "unknown"
    };
    return rows;
}

inline const QVector<NameRow> &compressionTypes()
{
    static const QVector<NameRow> rows = {
        {0, 0x583a0d7e_msg}, // "lossy"
        {1, 0xfd87e90c_msg}, // "lossless"
        {2, 0x9ed8d518_msg}, // "unknown"
    };
    return rows;
}

inline const QVector<NameRow> &artworkTagTypes()
{
    static const QVector<NameRow> rows = {
        {0, 0x8b02c67e_msg}, // "other"
        {1, 0xd35951d1_msg}, // "file icon"
        {2, 0x06200383_msg}, // "icon"
        {3, 0x1b3b0320_msg}, // "front cover"
        {4, 0xef75270f_msg}, // "back cover"
        {5, 0x9e1afb2e_msg}, // "page of CD leaflet"
        {6, 0x977f6ce6_msg}, // "media"
        {7, 0xb3586160_msg}, // "lead artist"
        {8, 0xb4719715_msg}, // "artist"
        {9, 0x5f443076_msg}, // "conductor"
        {10, 0x3643ab39_msg}, // "band"
        {11, 0x115c5ba1_msg}, // "composer"
        {12, 0xe198198b_msg}, // "lyricist"
        {13, 0x94e52b47_msg}, // "recording location"
        {14, 0xadac86ac_msg}, // "during recording"
        {15, 0xfedaa6c7_msg}, // "during performance"
        {16, 0x7de08250_msg}, // "video screen capture"
        {17, 0xbab5330b_msg}, // "unknown"
        {18, 0xed81e656_msg}, // "illustration"
        {19, 0x51800cda_msg}, // "artist logo"
        {20, 0xc0638673_msg}, // "publisher logo"
    };
    return rows;
}

} // namespace TagModelNameTables
