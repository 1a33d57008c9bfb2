// Dumps the frames of an MPEG file's ID3v2 tag as TagLib reads them, as one JSON object:
//   {"version": 3, "frames": [{"id": "TIT2", "fields": [...]}, ...]}

#include "DumpValues.h"
#include "dumps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/generalencapsulatedobjectframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/privateframe.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

#include <cstdio>

using DumpValues::list;
using DumpValues::md5;
using DumpValues::str;

namespace {

// Finds the frame's class by trying one dynamic_cast after another; the first match decides which
// keys follow "id". A derived class must be tried before its base, or the base's branch would take
// its frames.
QJsonObject describe(const TagLib::ID3v2::Frame *frame)
{
    using namespace TagLib::ID3v2;
    QJsonObject o;
    o["id"] = QString::fromLatin1(QByteArray(frame->frameID().data(), int(frame->frameID().size())));
    // Must precede the TextIdentificationFrame test: this class derives from it, and its
    // description would otherwise be printed as an ordinary field.
    if (const auto *f = dynamic_cast<const UserTextIdentificationFrame *>(frame)) {
        o["description"] = str(f->description());
        QJsonArray values = list(f->fieldList());
        // TagLib puts the description first in the field list, so ["MOOD", "calm"] gives
        // "description": "MOOD" and "fields": ["calm"]. The check keeps removeFirst() off an empty
        // array.
        if (!values.isEmpty())
            values.removeFirst(); // the description
        o["fields"] = values;
    } else if (const auto *f = dynamic_cast<const TextIdentificationFrame *>(frame)) {
        o["fields"] = list(f->fieldList());
    } else if (const auto *f = dynamic_cast<const CommentsFrame *>(frame)) {
        o["language"] = QString::fromLatin1(QByteArray(f->language().data(), int(f->language().size())));
        o["description"] = str(f->description());
        o["text"] = str(f->text());
    } else if (const auto *f = dynamic_cast<const UnsynchronizedLyricsFrame *>(frame)) {
        o["language"] = QString::fromLatin1(QByteArray(f->language().data(), int(f->language().size())));
        o["description"] = str(f->description());
        o["text"] = str(f->text());
    } else if (const auto *f = dynamic_cast<const AttachedPictureFrame *>(frame)) {
        o["mime"] = str(f->mimeType());
        o["type"] = int(f->type());
        o["description"] = str(f->description());
        o["md5"] = md5(f->picture());
        o["size"] = int(f->picture().size());
    } else if (const auto *f = dynamic_cast<const UserUrlLinkFrame *>(frame)) {
        // Tested before UrlLinkFrame, its base class, whose branch writes no description.
        o["description"] = str(f->description());
        o["url"] = str(f->url());
    } else if (const auto *f = dynamic_cast<const UrlLinkFrame *>(frame)) {
        o["url"] = str(f->url());
    } else if (const auto *f = dynamic_cast<const UniqueFileIdentifierFrame *>(frame)) {
        o["owner"] = str(f->owner());
        // Latin-1 maps each byte to one character, so an identifier that isn't text still keeps
        // every byte distinct: 0xE9 becomes U+00E9.
        o["identifier"] = QString::fromLatin1(QByteArray(f->identifier().data(), int(f->identifier().size())));
    } else if (const auto *f = dynamic_cast<const PopularimeterFrame *>(frame)) {
        o["email"] = str(f->email());
        o["rating"] = f->rating();
        // The counter is unsigned; double holds values above 2147483647 that int could not.
        o["counter"] = double(f->counter());
    } else if (const auto *f = dynamic_cast<const PrivateFrame *>(frame)) {
        o["owner"] = str(f->owner());
        o["md5"] = md5(f->data());
    } else if (const auto *f = dynamic_cast<const GeneralEncapsulatedObjectFrame *>(frame)) {
        o["mime"] = str(f->mimeType());
        o["fileName"] = str(f->fileName());
        o["description"] = str(f->description());
        o["md5"] = md5(f->object());
    } else if (const auto *f = dynamic_cast<const SynchronizedLyricsFrame *>(frame)) {
        o["description"] = str(f->description());
        QJsonArray lines;
        // Each line becomes a [time, text] pair, such as [1500, "La"], in the order TagLib lists
        // them.
        for (const auto &line : f->synchedText())
            lines.append(QJsonArray{int(line.time), str(line.text)});
        o["lines"] = lines;
    } else {
        // Frames of any other class fall back to TagLib's own text form, so they still appear in
        // the dump with their id.
        o["text"] = str(frame->toString());
    }
    return o;
}

} // namespace

int dumpId3(const char *path)
{
    // The false skips reading audio properties, as only the tag is dumped.
    TagLib::MPEG::File file(path, false);
    if (!file.isValid()) {
        std::fprintf(stderr, "not a valid MPEG file\n");
        return 1;
    }
    QJsonObject out;
    // The false asks TagLib not to create a tag just for this call. On a null pointer both keys
    // are left out, and the output is {} with exit code 0. The tag belongs to file, so it must not
    // be deleted here or used after file is gone.
    if (TagLib::ID3v2::Tag *tag = file.ID3v2Tag(false)) {
        out["version"] = int(tag->header()->majorVersion());
        // An array rather than an object keyed by id, because ids can repeat: two COMM frames give
        // two entries, in the tag's order.
        QJsonArray frames;
        for (const auto *frame : tag->frameList())
            frames.append(describe(frame));
        out["frames"] = frames;
    }
    // The byte array from toJson() is a temporary that lives until the end of this statement, long
    // enough for fputs() to read it.
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
