#pragma once

#include <QString>

// The write option of the Ogg codecs that keep a cover-art choice of their own (Vorbis and Speex),
// which they put into the Vorbis comment options they pass on. A plain value held in
// AudioTaggingOptions; the codecs name it VorbisStreamIo::Options and SpeexStreamIo::Options.
struct CoverArtOptions
{
    int coverArtType = 1; // a VorbisCommentCoverArtType

    static const QString coverArtTypeSetting;

    static CoverArtOptions readFromSettings(const QString &group);
    static void writeToSettings(const CoverArtOptions &options, const QString &group);

    friend bool operator==(const CoverArtOptions &a, const CoverArtOptions &b) { return a.coverArtType == b.coverArtType; }
    friend bool operator!=(const CoverArtOptions &a, const CoverArtOptions &b) { return !(a == b); }
};
