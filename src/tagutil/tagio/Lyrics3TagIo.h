#pragma once

#include "tagutil/tagio/ITagIo.h"

#include <QByteArray>
#include <QString>

// The reader-writer of Lyrics3 tags at the end of a free stream, just before an ID3v1 tag. Version 1
// holds lyrics only, version 2 named fields with decimal sizes; tags of both versions are read, and
// tags are always written as version 2. Lyrics with [mm:ss] time stamps become timed lyrics.
class Lyrics3TagIo : public ITagIo
{
public:
    // A version 1 tag is searched for only this far before its end.
    static constexpr int version1SearchSize = 5120;
    // The most value bytes a field can count with its five digits, and the most field bytes a tag
    // can count with its six.
    static constexpr int maximumFieldSize = 99999;
    static constexpr int maximumFieldsSize = 999999;

    static Lyrics3TagIo *instance();

    AudioTagType tagType() const override;
    bool isPrepended() const override;
    TagInfo *locateTag_E(IoStream *stream, bool atStart, QObject *parent) const override;
    AudioTag *readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *options,
                        QObject *parent) const override;
    void writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const override;
    QList<TagItemType> supportedTags() const override;

    // One field: the identifier as three Latin-1 bytes, the value's byte count as five digits, then
    // the value with CR LF line breaks, in Latin-1 when it fits, else UTF-8, cut to 99999 bytes.
    // Nothing for a value that is blank after trimming.
    static QByteArray encodeField_E(const QString &identifier, const QString &value);

private:
    Lyrics3TagIo() = default;
};
