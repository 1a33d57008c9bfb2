#pragma once

// The header flags and extra header values of one ID3v2 frame, kept with a frame that is stored
// undecoded so that the writer can write its header back. Everything is false or 0 by default.
struct Id3v2FrameHeaderFlagData
{
    bool tagAlterPreservation = false;
    bool fileAlterPreservation = false;
    bool readOnly = false;
    bool grouping = false;
    bool compression = false;
    bool encryption = false;
    // Always false in records made by the reader, which keeps the frame data with unsynchronisation
    // removed; the writer decides it anew.
    bool unsynchronisation = false;
    bool dataLengthIndicator = false;
    // The group identifier byte, 0 when absent.
    int groupId = 0;
    // The encryption method byte, 0 when absent.
    int encryptionMethod = 0;
    // The decompressed size (ID3v2.3) or the data length indicator (ID3v2.4), 0 when absent.
    int dataLength = 0;

    bool operator==(const Id3v2FrameHeaderFlagData &other) const
    {
        return tagAlterPreservation == other.tagAlterPreservation
               && fileAlterPreservation == other.fileAlterPreservation && readOnly == other.readOnly
               && grouping == other.grouping && compression == other.compression
               && encryption == other.encryption && unsynchronisation == other.unsynchronisation
               && dataLengthIndicator == other.dataLengthIndicator && groupId == other.groupId
               && encryptionMethod == other.encryptionMethod && dataLength == other.dataLength;
    }
    bool operator!=(const Id3v2FrameHeaderFlagData &other) const { return !(*this == other); }
};
