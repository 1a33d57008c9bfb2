#pragma once

// The display names of the tag format options, the one place they are kept. Each row: value,
// message id of its display name (the English text follows as a comment).

#include "coreutil/MessageId.h"
#include "tagutil/TagModelNameTables.h"

#include <QVector>

namespace TagFormatOptionNames {

inline const QVector<TagModelNameTables::NameRow> &id3v1TextEncodings()
{
    static const QVector<TagModelNameTables::NameRow> rows = {
        {0, 0x8bbca8b8_msg}, // "ISO 8859-1"
        {1, 0x5b6770d2_msg}, // "UTF-8"
        {2, 0x903a98b7_msg}, // "ISO 8859-1 if possible, UTF-8 otherwise"
    };
    return rows;
}

inline const QVector<TagModelNameTables::NameRow> &id3v2Versions()
{
    static const QVector<TagModelNameTables::NameRow> rows = {
        {2, 0xf5e58737_msg}, // "ID3 version 2.2"
        {3, 0x6021c68a_msg}, // "ID3 version 2.3"
        {4, 0x97b83343_msg}, // "ID3 version 2.4"
    };
    return rows;
}

inline const QVector<TagModelNameTables::NameRow> &id3v2TextEncodings()
{
    static const QVector<TagModelNameTables::NameRow> rows = {
        {0, 0x8bbca8b8_msg}, // "ISO 8859-1"
        {1, 0x5b6770d2_msg}, // "UTF-8"
        {2, 0x5e8dd183_msg}, // "UTF-16 little-endian"
        {3, 0xb6e879f0_msg}, // "UTF-16 big-endian"
        {4, 0x903a98b7_msg}, // "ISO 8859-1 if possible, UTF-8 otherwise"
        {5, 0x167c1981_msg}, // "ISO 8859-1 if possible, UTF-16 little-endian otherwise"
        {6, 0x268ebf93_msg}, // "ISO 8859-1 if possible, UTF-16 big-endian otherwise"
    };
    return rows;
}

inline const QVector<TagModelNameTables::NameRow> &vorbisCommentCoverArtTypes()
{
    static const QVector<TagModelNameTables::NameRow> rows = {
        {0, 0xa62016b5_msg}, // "none"
        {1, 0xef600815_msg}, // "Store album cover by using the \"METADATA_BLOCK_PICTURE\" format (recommended)."
        {2, 0xe13f8673_msg}, // "Store album cover by using the \"COVERART\" format (deprecated, only use this for compatibility with legacy programs)."
    };
    return rows;
}

} // namespace TagFormatOptionNames
