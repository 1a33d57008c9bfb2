#pragma once

#include "tagutil/AudioTagType.h"

#include <QList>
#include <QtGlobal>

class AsfObject;
class AudioTag;
class AudioTaggingOptions;
class IoStream;
class QUuid;

// Writes and removes the tag of an ASF file in place. The Header Object at the start of the file
// is read into its object tree, every object that carries tag data (and the old padding) is taken
// out, new Content Description, Extended Content Description and Metadata Library objects are
// built from the tag, one Padding Object is sized by the padding rule, and the rebuilt header
// replaces the old one with a single replace. Everything before that replace only reads, so a
// failure leaves the file as it was. The Data Object moves only when the header's size changes.
class AsfTagWriter
{
public:
    // Writes tag as the file's ASF tag; a null tag removes it. Does nothing when types is neither
    // empty nor holds the ASF type.
    static void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                            const AudioTaggingOptions *options);

    // Deletes, from the last entry to the first, every object of the list that has the GUID and
    // every such object below them.
    static void deleteAsfObjects(QList<AsfObject *> &objects, const QUuid &uuid);

    // The size of the Padding Object (header included) for a header of oldSize bytes that becomes
    // newSize bytes without padding: a leftover of at least one object header stays when it is at
    // most maximum, nothing is added when the size matches, otherwise preferred (0: no padding).
    static qint64 paddingSize(qint64 oldSize, qint64 newSize, int maximum, int preferred);
};
