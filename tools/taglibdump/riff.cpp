// Dumps the LIST INFO fields of a WAVE file as TagLib reads them, as one JSON object of chunk id to
// text, plus "_valid" (whether TagLib accepted the file):
//   {"_valid": true, "INAM": "Title", "IART": "Artist"}

#include "dumps.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <taglib/infotag.h>
#include <taglib/wavfile.h>

#include <cstdio>

int dumpRiffInfo(const char *path)
{
    TagLib::RIFF::WAV::File file(path, false);
    QJsonObject out;
    out[QStringLiteral("_valid")] = file.isValid();
    if (file.isValid() && file.hasInfoTag()) {
        const TagLib::RIFF::Info::FieldListMap fields = file.InfoTag()->fieldListMap();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QString id = QString::fromLatin1(it->first.data(), int(it->first.size()));
            out[id] = QString::fromStdWString(it->second.toWString());
        }
    }
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return file.isValid() ? 0 : 1;
}
