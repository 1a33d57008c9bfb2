#pragma once

#include <QString>

// The Vorbis comment write options, a plain value held in AudioTaggingOptions. The Vorbis comment
// reader-writer names it VorbisCommentTagIo::Options. Only the cover art type is kept in the settings.
struct VorbisCommentTagIoOptions
{
    int coverArtType = 1; // a VorbisCommentCoverArtType
    // Written at the start of the block; the containers put the old block's vendor string here.
    QString vendorString;
    // A framing byte 1 follows the comments (Opus switches it off).
    bool framingBit = true;

    static const QString coverArtTypeSetting;

    static VorbisCommentTagIoOptions readFromSettings(const QString &group);
    static void writeToSettings(const VorbisCommentTagIoOptions &options, const QString &group);

    friend bool operator==(const VorbisCommentTagIoOptions &a, const VorbisCommentTagIoOptions &b)
    {
        return a.coverArtType == b.coverArtType && a.vendorString == b.vendorString && a.framingBit == b.framingBit;
    }
    friend bool operator!=(const VorbisCommentTagIoOptions &a, const VorbisCommentTagIoOptions &b) { return !(a == b); }
};
