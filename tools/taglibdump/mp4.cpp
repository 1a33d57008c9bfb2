// Dumps the tag of an MP4 file as TagLib reads it, as one JSON object:
//   {"items": {"©ART": ["A", "B"], "trkn": [3, 12], "covr": [{"md5": ..., "size": ...}], ...},
//    "properties": {"ARTIST": ["A", "B"], ...}}
// TagLib keeps the first item box of a name and every "data" box inside it.

#include "DumpValues.h"
#include "dumps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/tpropertymap.h>

#include <cstdio>

using DumpValues::str;

namespace {

// TagLib 1.13 items do not tell their kind: the item name does, as in TagLib's own parser.
QJsonArray describe(const TagLib::String &name, const TagLib::MP4::Item &item)
{
    if (name == "covr") {
        QJsonArray covers;
        for (const auto &cover : item.toCoverArtList()) {
            const TagLib::ByteVector bytes = cover.data();
            covers.append(QJsonObject{
                {"md5", DumpValues::md5(bytes)}, {"size", int(bytes.size())}, {"format", int(cover.format())}});
        }
        return covers;
    }
    if (name == "trkn" || name == "disk")
        return QJsonArray{item.toIntPair().first, item.toIntPair().second};
    if (name == "cpil" || name == "pgap" || name == "pcst" || name == "hdvd" || name == "shwm")
        return QJsonArray{item.toBool()};
    if (name == "tmpo")
        return QJsonArray{item.toInt()};
    if (name == "rtng" || name == "stik" || name == "akID")
        return QJsonArray{int(item.toByte())};
    return DumpValues::list(item.toStringList());
}

} // namespace

int dumpMp4(const char *path)
{
    TagLib::MP4::File file(path, false);
    if (!file.isValid() || !file.tag()) {
        std::fprintf(stderr, "not a valid MP4 file\n");
        return 1;
    }
    QJsonObject items;
    const TagLib::MP4::ItemMap map = file.tag()->itemMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        items[str(it->first)] = describe(it->first, it->second);
    QJsonObject properties;
    const TagLib::PropertyMap props = file.properties();
    for (auto it = props.begin(); it != props.end(); ++it)
        properties[str(it->first)] = DumpValues::list(it->second);
    const QJsonObject out{{"items", items}, {"properties", properties}};
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
