// The attribute tables of the model data types, the one place they are kept; tst_modeldatatype
// checks their sizes and the names the tag script reads.
#pragma once

#include "coreutil/MessageId.h"

enum class FileAttributeType : int {
    FilePath = 0,
    FileName = 1,
    FileNameWithoutSuffix = 2,
    FileSuffix = 3,
    FolderPath = 4,
    FolderName = 5,
    ParentFolderPath = 6,
    ParentFolderName = 7,
    FileSize = 8,
    FileDateCreated = 9,
    FileDateModified = 10,
};

constexpr int fileAttributeTypeCount = 11;

// X(value, enumerator, canonical name, display name id): the canonical name is the
// attribute's tag-script variable name; the English display text follows as a comment.
#define QUAVERO_FILE_ATTRIBUTE_TYPES(X) \
    X(0, FilePath, filePath, 0xc0c6f4ec_msg) /* "file path" */ \
    X(1, FileName, fileName, 0x349a3bb8_msg) /* "file name" */ \
    X(2, FileNameWithoutSuffix, fileNameWithoutSuffix, 0x6e1c02f4_msg) /* "file name without extension" */ \
    X(3, FileSuffix, fileSuffix, 0x67f73f48_msg) /* "file extension" */ \
    X(4, FolderPath, folderPath, 0x3f0f5703_msg) /* "folder path" */ \
    X(5, FolderName, folderName, 0x383f0658_msg) /* "folder name" */ \
    X(6, ParentFolderPath, parentFolderPath, 0xed12c3ee_msg) /* "parent folder path" */ \
    X(7, ParentFolderName, parentFolderName, 0x49f2262b_msg) /* "parent folder name" */ \
    X(8, FileSize, fileSize, 0xbea9460c_msg) /* "file size" */ \
    X(9, FileDateCreated, fileDateCreated, 0xa44b7272_msg) /* "creation date" */ \
    X(10, FileDateModified, fileDateModified, 0xb1d4ab99_msg) /* "modification date" */

enum class AudioAttributeType : int {
    AudioChannels = 0,
    AudioBitrate = 1,
    AudioBitrateType = 2,
    AudioSampleRate = 3,
    AudioSampleSize = 4,
    PlayDuration = 5,
    AudioSize = 6,
    AudioMetaDataSize = 7,
    AudioContainer = 8,
    AudioCodec = 9,
    AudioCodecFullName = 10,
    AudioIsLossy = 11,
};

constexpr int audioAttributeTypeCount = 12;

// X(value, enumerator, canonical name, display name id): the canonical name is the
// attribute's tag-script variable name; the English display text follows as a comment.
#define QUAVERO_AUDIO_ATTRIBUTE_TYPES(X) \
    X(0, AudioChannels, audioChannels, 0x5bb57bc4_msg) /* "channels" */ \
    X(1, AudioBitrate, audioBitrate, 0xd27ab81a_msg) /* "bitrate" */ \
    X(2, AudioBitrateType, audioBitrateType, 0x405bab9f_msg) /* "bitrate type" */ \
    X(3, AudioSampleRate, audioSampleRate, 0x4f0e7263_msg) /* "sample rate" */ \
    X(4, AudioSampleSize, audioSampleSize, 0xede0a3fa_msg) /* "bits per sample" */ \
    X(5, PlayDuration, playDuration, 0xf7258b92_msg) /* "duration" */ \
    X(6, AudioSize, audioSize, 0x2c2b95ec_msg) /* "audio size" */ \
    X(7, AudioMetaDataSize, audioMetaDataSize, 0x5c55258f_msg) /* "metadata size" */ \
    X(8, AudioContainer, audioContainer, 0x7ee6c836_msg) /* "audio container format" */ \
    X(9, AudioCodec, audioCodec, 0x0cfccd8c_msg) /* "audio codec" */ \
    X(10, AudioCodecFullName, audioCodecFullName, 0x980017b7_msg) /* "audio codec full name" */ \
    X(11, AudioIsLossy, audioIsLossy, 0x587b7e88_msg) /* "compression" */
