#pragma once

#include "tagutil/AudioTagType.h"

#include <QList>

class AudioTag;
class AudioTaggingOptions;
class IoStream;
class Mp4Box;
class QObject;

// The tags of an MP4 file from the stream position: the item boxes below "moov.udta.meta.ilst" as
// one MP4 tag of typed items (what no item type takes stays as an unknown MP4 item, so that a
// write puts it back), then the ID3v2 tags of "ID32" boxes. Only tags with items are returned,
// owned by parent. Throws when the stream is no MP4 file or its boxes cannot be read.
QList<AudioTag *> readMp4Tags_E(IoStream *stream, const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                QObject *parent);
// The same from a tree that readMp4File_E read from the stream's position with the read scope
// for tags and attributes, so that one tree read serves both.
QList<AudioTag *> readMp4Tags_E(IoStream *stream, const Mp4Box *root, const QList<AudioTagType> &types,
                                const AudioTaggingOptions *options, QObject *parent);

// Appends to tag what one "data" box of one item box yields. The stream names the file in messages.
// Throws, after a warning, for a cover whose image holds no bytes.
void readMp4TagItems_E(IoStream *stream, const Mp4Box *itemBox, const Mp4Box *dataBox, AudioTag *tag);
