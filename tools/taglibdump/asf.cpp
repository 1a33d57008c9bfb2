// Dumps the tag of an ASF (WMA) file as TagLib reads it, as one JSON object:
//   {"title": ..., "artist": ..., "comment": ..., "copyright": ..., "album": ...,
//    "attributes": {"WM/Genre": [{"type": 0, "value": "Rock", "language": 0, "stream": 0}], ...}}
// TagLib takes title, artist, copyright and comment from the Content Description Object only;
// every other attribute appears under "attributes".

#include "DumpValues.h"
#include "dumps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>

#include <cstdio>

using DumpValues::str;

namespace {

// Identifies binary data by digest and length, so the JSON can be compared without carrying the
// bytes themselves. describe() uses it both for a picture's image and for an attribute's whole
// value.
QJsonObject blob(const TagLib::ByteVector &bytes)
{
    return QJsonObject{{"md5", DumpValues::md5(bytes)}, {"size", int(bytes.size())}};
}

// Type, language and stream are written whatever the type; the switch then adds "value" for text
// and numbers, or "bytes" and perhaps "picture" for binary types.
QJsonObject describe(const TagLib::ASF::Attribute &attribute)
{
    using TagLib::ASF::Attribute;
    QJsonObject o{{"type", int(attribute.type())}, {"language", attribute.language()}, {"stream", attribute.stream()}};
    switch (attribute.type()) {
    case Attribute::UnicodeType:
        o["value"] = str(attribute.toString());
        break;
    case Attribute::BoolType:
        o["value"] = attribute.toBool();
        break;
    case Attribute::WordType:
        o["value"] = int(attribute.toUShort());
        break;
    case Attribute::DWordType:
        // Goes through double because a 32-bit unsigned value can exceed int: 3000000000 stays
        // 3000000000 here.
        o["value"] = double(attribute.toUInt());
        break;
    case Attribute::QWordType:
        // A double is exact only up to 2^53, so 9007199254740993 comes out as 9007199254740992.
        o["value"] = double(attribute.toULongLong());
        break;
    case Attribute::BytesType:
    case Attribute::GuidType: {
        // A binary value may hold a picture. If it parses as one, its details are added, but
        // "bytes" is written either way and covers the whole value, not just the image.
        const TagLib::ASF::Picture picture = attribute.toPicture();
        if (picture.isValid()) {
            QJsonObject p = blob(picture.picture());
            p["mime"] = str(picture.mimeType());
            p["description"] = str(picture.description());
            p["pictureType"] = int(picture.type());
            o["picture"] = p;
        }
        o["bytes"] = blob(attribute.toByteVector());
        break;
    }
    }
    return o;
}

} // namespace

int dumpAsf(const char *path)
{
    // The false skips the audio properties, which the dump doesn't use.
    TagLib::ASF::File file(path, false);
    if (!file.isValid() || !file.tag()) {
        std::fprintf(stderr, "not a valid ASF file\n");
        return 1;
    }
    const TagLib::ASF::Tag *tag = file.tag();
    QJsonObject out{{"title", str(tag->title())},
                    {"artist", str(tag->artist())},
                    {"comment", str(tag->comment())},
                    {"copyright", str(tag->copyright())},
                    {"album", str(tag->album())}};
    QJsonObject attributes;
    const TagLib::ASF::AttributeListMap &map = tag->attributeListMap();
    // A name can carry several attributes, so each name maps to an array, even when it holds a
    // single one.
    for (auto it = map.begin(); it != map.end(); ++it) {
        QJsonArray list;
        for (const auto &attribute : it->second)
            list.append(describe(attribute));
        attributes[str(it->first)] = list;
    }
    out["attributes"] = attributes;
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
