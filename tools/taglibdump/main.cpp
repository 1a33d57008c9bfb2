// Prints what TagLib reads from an audio file, as JSON: an independent reader with which the tests
// check what we write. Usage: quavero-taglib-dump id3|asf|mp4|riff FILE
//   id3   the frames of an MPEG file's ID3v2 tag
//   asf   the tag of an ASF (WMA) file
//   mp4   the item boxes of an MP4 file and TagLib's properties of them
//   riff  the LIST INFO fields of a WAVE file

#include "dumps.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3) {
        if (std::strcmp(argv[1], "id3") == 0)
            return dumpId3(argv[2]);
        if (std::strcmp(argv[1], "asf") == 0)
            return dumpAsf(argv[2]);
        if (std::strcmp(argv[1], "mp4") == 0)
            return dumpMp4(argv[2]);
        if (std::strcmp(argv[1], "riff") == 0)
            return dumpRiffInfo(argv[2]);
    }
    std::fprintf(stderr, "usage: quavero-taglib-dump id3|asf|mp4|riff FILE\n");
    return 2;
}
