#pragma once

#include "tagutil/tagio/VorbisCommentFieldTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// Lookups in the Vorbis comment field tables. Readers key a field by the letters and digits of its
// name, lower-cased, so that ALBUMARTIST, Album Artist and album_artist all find one row; writers
// use one fixed upper-case name per type. The lookup maps are built once and only read afterwards.
class VorbisCommentFields
{
public:
    // The reading row of a normalised key (StringUtil::indexString of the field name): the row that
    // lists the key, else the first prefix row whose key begins it, else the free-text row.
    static const VorbisCommentReadField &readField(const QString &key);
    // The writing row of a type; null for a type the format does not write.
    static const VorbisCommentWriteField *writeField(TagItemType type);
    // The fixed field names of a writing row, in the order they are written.
    static QStringList fieldNames(const VorbisCommentWriteField &field);
    // The types of the writing table, in ascending type order.
    static QList<TagItemType> supportedTags();
};
