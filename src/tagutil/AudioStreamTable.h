#pragma once

// The stream type table of the tag model, the one place it is kept.

#include "coreutil/MessageId.h"
#include "tagutil/TagModelNameTables.h"

#include <QVector>

namespace AudioStreamTable {

// One entry: stream type, lower-case suffixes, container reader-writers in the order they are
// tried, the codec probe (empty for none), and the written tag types as tag type and update
// type pairs (0 save, 1 keep, 2 remove), all as comma-separated texts.
struct Row
{
    int streamType;
    const char *suffixes;
    const char *streamIos;
    const char *codecIo;
    const char *writtenTagTypes;
};

constexpr Row rows[] = {
    {1, "mp1,mp2,mp3", "FreeStreamIo", "MpegCodecIo", "2:0,3:0,4:2,5:2"},
    {2, "ogg,oga,opus", "OggStreamIo", "", "6:0"},
    {3, "flac,fla", "FlacStreamIo,OggStreamIo", "", "6:0"},
    {4, "spx", "OggStreamIo,SpeexStreamIo", "", "6:0"},
    {5, "wma,asf", "AsfStreamIo", "", "7:0"},
    {6, "mp4,m4a,m4b,m4p,f4a,f4b", "Mp4StreamIo", "", "8:0"},
    {7, "ape", "FreeStreamIo", "MonkeysAudioCodecIo", "2:2,5:0"},
    {8, "mpc,mpp,mp+", "FreeStreamIo", "MusePackCodecIo", "2:2,5:0"},
    {9, "wv", "FreeStreamIo", "WavPackCodecIo", "2:2,5:0"},
    {10, "ofr,ofs", "FreeStreamIo", "OptimFrogCodecIo", "2:2,5:0"},
    {11, "tak", "FreeStreamIo", "TakCodecIo", "5:0"},
    {12, "tta", "FreeStreamIo", "TrueAudioCodecIo", "2:0,3:0,5:2"},
    {13, "wav,wave,rmi", "RiffStreamIo", "", "9:0,3:0"},
    {14, "aiff,aif,aifc", "AiffStreamIo", "", "10:0,3:0"},
    {16, "aac,aacp", "FreeStreamIo", "", "2:0,3:0"},
    {0, "raw,pcm,mid,kar,shn,ra,amr,ac3,dts,au,snd,vqf", "FreeStreamIo", "", ""},
};

constexpr int rowCount = 16;

// The display names of the stream types, by value.
inline const QVector<TagModelNameTables::NameRow> &displayNames()
{
    static const QVector<TagModelNameTables::NameRow> rows = {
        {0, 0x1edd836c_msg}, // "other"
        {1, 0xbb689aa2_msg}, // "MPEG-1 / MP3"
        {2, 0xe6590b96_msg}, // "Ogg"
        {3, 0xa7601f95_msg}, // "FLAC"
        {4, 0xf408b6c4_msg}, // "Speex"
        {5, 0xeea51913_msg}, // "ASF / WMA"
        {6, 0xc398f65c_msg}, // "MP4 / M4A"
        {7, 0x2317e0c4_msg}, // "Monkey's Audio"
        {8, 0xfeaaa7b5_msg}, // "MusePack"
        {9, 0x4f3cd0f4_msg}, // "WavPack"
        {10, 0x9bad2e5c_msg}, // "OptimFROG"
        {11, 0xb4dbe8b8_msg}, // "Tom's lossless Audio Kompressor"
        {12, 0x51bda38b_msg}, // "True Audio"
        {13, 0x6bc058f8_msg}, // "RIFF / Wave / Midi"
        {14, 0xad8dfa0b_msg}, // "AIFF"
        {15, 0x80d8b5a0_msg}, // "Matroska"
        {16, 0xa63a8ef2_msg}, // "Raw AAC"
    };
    return rows;
}

} // namespace AudioStreamTable
