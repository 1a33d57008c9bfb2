// A load and a save without change leave every field as it was, for every tagged fixture of every
// writer the fixture script uses: our reader finds the same items before and after, mutagen the
// same fields in the tags the save keeps, the audio stays as it was, and saving again, from the
// same load or a fresh one, leaves the file byte-identical. MP3 files go through each tag plan:
// ID3v2 alone, with ID3v1, and with ID3v1 and APE. Several artists that we write into MP4 and ASF
// files reach mutagen and TagLib whole.
#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagIoCalls.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"

#include "coreutil/FileStream.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItemType.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace UnchangedSaveTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

using Fields = QMap<QString, QStringList>;

// Loads as the application does (cleaning up), with the plan and ID3v2 version for MPEG files; other
// files keep their default options.
std::unique_ptr<AudioFile> load(const QString &path, const QString &plan, int id3v2Version)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    AudioTaggingOptions options = file->taggingOptions();
    options.updateTaggingDate = false;
    if (!plan.isEmpty()) {
        options.id3v2.version = id3v2Version;
        options.writtenTagTypes[AudioStreamType::Mpeg] = TestSupport::freeStreamWrittenTypes(plan);
    }
    file->setTaggingOptions(options);
    file->readTag_E(AudioTagType::All, true);
    return file;
}

// Our reader's view of a tag, one line per item, for messages.
QStringList describe(const AudioTag *tag)
{
    QStringList lines;
    if (!tag)
        return lines;
    for (const TagItem *item : tag->tagItems()) {
        QString text = item->toString(QString());
        if (const auto *cover = dynamic_cast<const ArtworkTagItem *>(item))
            text = QStringLiteral("cover type %1 \"%2\" %3 bytes")
                       .arg(int(cover->artworkType()))
                       .arg(cover->description())
                       .arg(cover->image().data().size());
        else if (const auto *comment = dynamic_cast<const CommentTagItem *>(item))
            text = QStringLiteral("\"%1\": %2").arg(comment->description(), text.left(60));
        lines << QStringLiteral("%1 %2").arg(int(item->type())).arg(text);
    }
    return lines;
}

// "03/12" and "3/12" are the same track.
QString withoutLeadingZeros(const QString &pair)
{
    QStringList parts = pair.split(QLatin1Char('/'));
    for (QString &part : parts) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            part = QString::number(n);
    }
    return parts.join(QLatin1Char('/'));
}

QStringList valueTexts(const QJsonValue &value)
{
    QStringList texts;
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            texts += valueTexts(v);
    } else if (value.isDouble()) {
        // MP4 number pairs and ASF numbers.
        texts << QString::number(value.toDouble());
    } else if (value.isBool()) {
        texts << QString::fromLatin1(value.toBool() ? "true" : "false");
    } else if (value.isString()) {
        // APE values: several joined by NUL.
        texts = value.toString().split(QChar(0));
    } else if (value.isObject() && value.toObject().contains(QStringLiteral("text"))) {
        // Comments and user texts: description and language are in the key.
        texts = valueTexts(value.toObject()[QStringLiteral("text")]);
    } else {
        // Pictures. The file name before an APE cover's picture is not kept: our reader skips it.
        QJsonObject object = value.toObject();
        object.remove(QStringLiteral("name"));
        texts << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    return texts;
}

// One section of mutagen's view (ID3v2 frames, APE items, the ID3v1 record or a container's tags)
// as key -> texts, in the forms in which writers may differ only: genre numbers as mutagen reads
// them, track and disc numbers without leading zeros, Vorbis comment names in upper case.
Fields fieldsOf(const QJsonObject &section, const QJsonArray &genres = QJsonArray(), bool upperCaseKeys = false)
{
    Fields fields;
    for (auto it = section.constBegin(); it != section.constEnd(); ++it) {
        QStringList texts = valueTexts(it.value());
        const QString key = upperCaseKeys ? it.key().toUpper() : it.key();
        if (key == QLatin1String("TCON") && !genres.isEmpty())
            texts = valueTexts(genres);
        if (QStringList{"TRCK", "TPOS", "Track", "DISCNUMBER"}.contains(key))
            std::transform(texts.begin(), texts.end(), texts.begin(), withoutLeadingZeros);
        if (key == QLatin1String("WM/TRACKNUMBER")) {
            // A count joined to the WMA track number is written as "WM/TrackTotal".
            for (QString &text : texts) {
                const int slash = text.indexOf(QLatin1Char('/'));
                if (slash > 0) {
                    fields[QStringLiteral("WM/TRACKTOTAL")] << text.mid(slash + 1).trimmed();
                    text = text.left(slash).trimmed();
                }
            }
        }
        fields[key] += texts;
    }
    // A value repeated within a field (ffmpeg's WMA files hold the author in both of their text
    // objects) is one value.
    for (QStringList &texts : fields)
        texts.removeDuplicates();
    return fields;
}

// Every field of before is in after with the same texts, or under another name with them (a field
// name the writer spells its own way). A field only after may only repeat texts the file held:
// an alias that the writer adds, the artists list beside the artist field, the vendor string of a
// Vorbis comment as ENCODER. When the file's tags disagreed and were merged, the texts of before
// need only be among those of after, and fields from the other tags may join.
QString compareFields(const QString &what, const Fields &before, const Fields &after, bool merged,
                      const QStringList &alsoHeld = {})
{
    // mutagen shows an MP4 freeform value as the MD5 and size of its bytes.
    const auto asBlobs = [](const QStringList &texts) {
        QStringList blobs;
        for (const QString &text : texts) {
            const QByteArray bytes = text.toUtf8();
            const QJsonObject blob{
                {"md5", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())},
                {"size", bytes.size()}};
            blobs << QString::fromUtf8(QJsonDocument(blob).toJson(QJsonDocument::Compact));
        }
        return blobs;
    };
    const auto repeats = [&](const QStringList &texts) {
        if (texts == alsoHeld)
            return true;
        for (const QStringList &held : before) {
            if (held == texts || asBlobs(held) == texts)
                return true;
        }
        return false;
    };
    QStringList problems;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const QStringList now = after.value(it.key());
        bool kept = merged ? std::all_of(it.value().begin(), it.value().end(),
                                         [&now](const QString &text) { return now.contains(text); })
                           : now == it.value();
        for (auto other = after.constBegin(); !kept && !after.contains(it.key()) && other != after.constEnd(); ++other)
            kept = !before.contains(other.key()) && other.value() == it.value();
        if (!kept)
            problems << QStringLiteral("%1: %2 became %3").arg(it.key(), it.value().join(" | "), now.join(" | "));
    }
    for (auto it = after.constBegin(); it != after.constEnd() && !merged; ++it) {
        if (!before.contains(it.key()) && !repeats(it.value()))
            problems << QStringLiteral("%1 added: %2").arg(it.key(), it.value().join(" | "));
    }
    return problems.isEmpty() ? QString() : what + QStringLiteral(":\n  ") + problems.join("\n  ");
}

// Writes several values of two fields with mutagen, as another program tags a file: FILE FORMAT
// ARTISTS COMPOSERS, the values of each joined by line feeds.
const char *const multipleValuesScript = R"(
import sys
path, kind, artists, composers = sys.argv[1], sys.argv[2], sys.argv[3].split("\n"), sys.argv[4].split("\n")
if kind == "flac":
    from mutagen.flac import FLAC
    f = FLAC(path)
    f["ARTIST"], f["COMPOSER"] = artists, composers
    f.save()
elif kind == "id3":
    from mutagen.id3 import ID3, TIT2, TPE1, TCOM
    t = ID3()
    t.add(TIT2(encoding=3, text=["Title"]))
    t.add(TPE1(encoding=3, text=artists))
    t.add(TCOM(encoding=3, text=composers))
    t.save(path, v1=0, v2_version=4)
elif kind == "ape":
    from mutagen.apev2 import APEv2
    t = APEv2()
    t["Title"], t["Artist"], t["Composer"] = "Title", artists, composers
    t.save(path)
elif kind == "mp4":
    from mutagen.mp4 import MP4
    f = MP4(path)
    f["\xa9ART"], f["\xa9wrt"] = artists, composers
    f.save()
elif kind == "asf":
    from mutagen.asf import ASF
    f = ASF(path)
    f["Author"], f["WM/Composer"] = artists, composers
    f.save()
)";

// Prints every text value mutagen finds in the file's tags of the format as a JSON list: FILE
// FORMAT. Binary values count as their UTF-8 text (MP4 freeform items).
const char *const allValuesScript = R"(
import json, sys
import mutagen
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3
path, kind = sys.argv[1], sys.argv[2]
values = []
def add(value):
    if isinstance(value, (list, tuple)):
        for v in value:
            add(v)
    elif isinstance(value, (bytes, bytearray)):
        values.append(bytes(value).decode("utf-8", "replace"))
    elif hasattr(value, "text"):
        add(list(value.text))
    else:
        values.append(str(value))
if kind == "ape":
    for key, value in APEv2(path).items():
        add(list(value))
elif kind == "id3":
    for frame in ID3(path).values():
        add(frame)
else:
    for key, value in mutagen.File(path).tags.items():
        add(value)
print(json.dumps(values))
)";

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

struct Fixture
{
    const char *writer;
    const char *values;
    const char *file;
    int id3v2Version;   // the version of its ID3v2 tag, kept by the save; 3 for none
    bool merged;        // its tags disagree, so a save merges them
    const char *source = nullptr; // MPEG: the untagged file it was made from, when mutagen cannot strip its tags
};

} // namespace

class TestUnchangedSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void saveWithoutChange_data();
    void saveWithoutChange();
    void otherReadersSeeEveryArtist_data();
    void otherReadersSeeEveryArtist();
    void valuesThatBeginAlikeSurviveASave_data();
    void valuesThatBeginAlikeSurviveASave();
    void cutId3v1TitleReadsOnce();
};

void TestUnchangedSave::saveWithoutChange_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("plan"); // ID3v2, APE, ID3v1: S save, R remove; empty for other files
    QTest::addColumn<int>("id3v2Version");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("source");

    const Fixture mpeg[] = {
        {"lame", "none", "mpeg/cbr128.mp3", 3, false},
        {"lame", "none, VBR", "mpeg/vbr.mp3", 3, false},
        {"lame", "none, no Xing header", "mpeg/noxing.mp3", 3, false},
        {"lame", "none, 12 s without Xing header", "mpeg/noxing-12s.mp3", 3, false},
        {"lame", "none, MPEG-2", "mpeg/mpeg2-mono-22k.mp3", 3, false},
        {"lame", "none, MPEG-2.5", "mpeg/mpeg25-8k.mp3", 3, false},
        {"ffmpeg", "none, layer 2", "mpeg/layer2.mp2", 3, false},
        {"ffmpeg", "none, MPEG-2 layer 2", "mpeg/mpeg2-layer2-24k.mp2", 3, false},
        {"ffmpeg", "none", "mpeg/ffmpeg-cbr128.mp3", 3, false},
        {"ffmpeg", "none, VBR", "mpeg/ffmpeg-vbr.mp3", 3, false},
        {"id3v2", "common, ID3v1.1", "mpeg/id3v1.mp3", 3, false},
        {"id3v2", "30 characters, ID3v1.0", "mpeg/id3v10.mp3", 3, false},
        {"mutagen", "common, ID3v1.1", "mpeg/id3v1-mutagen.mp3", 3, false},
        {"id3v2", "common, ID3v2.3", "mpeg/id3v23.mp3", 3, false},
        {"mid3v2", "common with cover, ID3v2.4", "mpeg/id3v24.mp3", 4, false},
        {"mid3v2", "Unicode, ID3v2.4", "mpeg/id3v24-unicode.mp3", 4, false},
        {"mutagen", "UTF-16, two artists, ID3v2.3", "mpeg/id3v23-mutagen.mp3", 3, false},
        {"mutagen", "common, APE", "mpeg/ape.mp3", 3, false},
        {"mid3v2, mutagen, id3v2", "different per tag, ID3v2.4, APE, ID3v1", "mpeg/id3v2-ape-id3v1.mp3", 4, true},
        {"by hand", "ID3v2.4 on both sides", "mpeg/id3v2-both-sides.mp3", 4, true, "mpeg/cbr128.mp3"},
        {"by hand", "APE on both sides", "mpeg/ape-both-sides.mp3", 3, true, "mpeg/cbr128.mp3"},
        {"mutagen", "rich, ID3v2.3, ID3v1", "mpeg/rich-mutagen-v23.mp3", 3, false},
        {"mutagen", "rich, ID3v2.4, ID3v1", "mpeg/rich-mutagen-v24.mp3", 4, false},
        {"eyeD3", "rich, ID3v2.3, ID3v1.1", "mpeg/rich-eyed3-v23.mp3", 3, false},
        {"eyeD3", "rich, ID3v2.4, ID3v1.1", "mpeg/rich-eyed3-v24.mp3", 4, false},
        {"kid3-cli", "rich, ID3v2.3, ID3v1.1", "mpeg/rich-kid3-v23.mp3", 3, false},
        {"kid3-cli", "rich, ID3v2.4, ID3v1.1", "mpeg/rich-kid3-v24.mp3", 4, false},
        {"ffmpeg", "rich, ID3v2.3", "mpeg/rich-ffmpeg-v23.mp3", 3, false},
        {"ffmpeg", "rich, ID3v2.4", "mpeg/rich-ffmpeg-v24.mp3", 4, false},
        {"lame", "rich, ID3v2.3, ID3v1.1", "mpeg/rich-lame.mp3", 3, false},
    };
    const struct
    {
        const char *name;
        const char *plan;
    } plans[] = {{"ID3v2 only", "SRR"}, {"ID3v2+ID3v1", "SRS"}, {"ID3v2+ID3v1+APE", "SSS"}};
    for (const Fixture &f : mpeg) {
        for (const auto &plan : plans) {
            QTest::addRow("%s, %s, %s: %s", f.writer, f.values, f.file, plan.name)
                << QString::fromUtf8(f.file) << QString::fromLatin1(plan.plan) << f.id3v2Version << f.merged
                << QString::fromUtf8(f.source);
        }
    }

    const Fixture others[] = {
        {"flac", "none", "flac/plain.flac", 3, false},
        {"metaflac", "common with picture, two artists", "flac/tagged.flac", 3, false},
        {"metaflac, mutagen", "ID3v2 in front of the FLAC stream", "flac/id3v2-front.flac", 3, true},
        {"flac --ogg", "title, artist", "flac/ogg-flac.oga", 3, false},
        {"flac --ogg", "title, artist, named .flac", "flac/ogg-flac-named.flac", 3, false},
        {"oggenc", "common", "ogg/vorbis.ogg", 3, false},
        {"oggenc", "none", "ogg/plain.ogg", 3, false},
        {"vorbiscomment", "Unicode, two artists", "ogg/vorbiscomment.oga", 3, false},
        {"oggenc, mutagen", "common with picture", "ogg/vorbis-cover.ogg", 3, false},
        {"opusenc", "common with picture", "opus/tagged.opus", 3, false},
        {"opusenc", "none", "opus/plain.opus", 3, false},
        {"speexenc", "title, author, album", "speex/tagged.spx", 3, false},
        {"wavpack", "common, APE", "wavpack/tagged.wv", 3, false},
        {"mpcenc", "common, APE", "musepack/tagged.mpc", 3, false},
        {"metaflac", "rich", "flac/rich.flac", 3, false},
        {"vorbiscomment, mutagen", "rich", "ogg/rich.oga", 3, false},
        {"opusenc", "rich", "opus/rich.opus", 3, false},
        {"speexenc", "rich", "speex/rich.spx", 3, false},
        {"wavpack", "rich, APE", "wavpack/rich.wv", 3, false},
        {"ffmpeg", "common with cover, AAC", "mp4/aac.m4a", 3, false},
        {"ffmpeg", "rich, 10,000 characters of comment, AAC", "mp4/rich-ffmpeg-aac.m4a", 3, false},
        {"ffmpeg", "rich, 10,000 characters of comment, ALAC", "mp4/rich-ffmpeg-alac.m4a", 3, false},
        {"mutagen", "rich, two artists, 10,000 characters of comment, AAC", "mp4/rich-mutagen-aac.m4a", 3, false},
        {"mutagen", "rich, two artists, 10,000 characters of comment, ALAC", "mp4/rich-mutagen-alac.m4a", 3, false},
        {"ffmpeg", "common", "asf/wma2.wma", 3, false},
        {"mutagen", "combined and single artists, Metadata Library", "asf/mutagen.wma", 3, false},
        {"ffmpeg", "rich, 10,000 characters of comment", "asf/rich-ffmpeg.wma", 3, false},
        {"mutagen", "rich, two artists, 10,000 characters of comment", "asf/rich-mutagen.wma", 3, false},
        {"mutagen", "id3 chunk", "riff/id3.wav", 3, false},
        {"ffmpeg, mutagen", "rich, LIST INFO with the first artist, ID3v2.3 with both", "riff/info-id3.wav", 3,
         false},
    };
    for (const Fixture &f : others) {
        QTest::addRow("%s, %s, %s", f.writer, f.values, f.file)
            << QString::fromUtf8(f.file) << QString() << f.id3v2Version << f.merged << QString();
    }
}

void TestUnchangedSave::saveWithoutChange()
{
    QFETCH(QString, fixture);
    QFETCH(QString, plan);
    QFETCH(int, id3v2Version);
    QFETCH(bool, merged);
    QFETCH(QString, source);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // The audio stays as it was: an MPEG file keeps the bytes between its tags (ffmpeg would decode
    // an APE tag before an ID3v1 record as frames), another file decodes the same.
    const bool mpeg = !plan.isEmpty();
    const QString payloadPath = dir.filePath(QStringLiteral("payload"));
    const QJsonObject seenBefore = Oracle::mutagen(path, mpeg && source.isEmpty() ? payloadPath : QString());
    QVERIFY2(!seenBefore.isEmpty(), qPrintable(Oracle::lastError()));
    const QByteArray payload = TestSupport::readFile(source.isEmpty() ? payloadPath : Fixtures::path(source));
    QVERIFY(!mpeg || !payload.isEmpty());
    const QString md5 = mpeg ? QString() : Oracle::audioMd5(path);
    QVERIFY2(mpeg || !md5.isEmpty(), qPrintable(Oracle::lastError()));

    std::unique_ptr<AudioFile> file = load(path, plan, id3v2Version);
    // A loaded file keeps its tags' items, not the bytes they came from: the saves below find
    // the tags in the file again.
    for (int type = 0; type <= int(AudioTagType::Matroska); ++type) {
        const AudioTag *tag = file->tag(AudioTagType(type));
        QVERIFY2(!tag || !tag->info() || tag->info()->data().isEmpty(),
                 qPrintable(QStringLiteral("tag type %1 keeps its bytes").arg(type)));
    }
    const std::unique_ptr<AudioTag> before(file->tag(AudioTagType::All) ? file->tag(AudioTagType::All)->clone(nullptr)
                                                                       : nullptr);
    file->saveTag_E(AudioTagType::All);
    const QByteArray saved = TestSupport::readFile(path);
    if (mpeg)
        QVERIFY2(saved.contains(payload), "the audio payload changed");
    else
        QCOMPARE(Oracle::audioMd5(path), md5);

    // Saving again, from the same load or a fresh one, changes nothing.
    file->saveTag_E(AudioTagType::All);
    QVERIFY2(TestSupport::readFile(path) == saved, "a second save changed the file");
    std::unique_ptr<AudioFile> again = load(path, plan, id3v2Version);
    const AudioTag *after = again->tag(AudioTagType::All);
    const QSet<TagItemType> changed = AudioTag::differentTagItemTypes(before.get(), after);
    QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("our reader found other items; before:\n  %1\nafter:\n  %2")
                                               .arg(describe(before.get()).join("\n  "), describe(after).join("\n  "))));
    again->saveTag_E(AudioTagType::All);
    QVERIFY2(TestSupport::readFile(path) == saved, "a save after a fresh load changed the file");

    // mutagen finds the same fields in every tag that the save keeps; the ID3v1 record, a lossy copy
    // written anew, only when it is the one tag of its kind.
    const QJsonObject seenAfter = Oracle::mutagen(path);
    QVERIFY2(!seenAfter.isEmpty(), qPrintable(Oracle::lastError()));
    QStringList problems;
    const auto compareSection = [&](const QString &name, bool kept, const QJsonObject &a, const QJsonObject &b,
                                    const QJsonArray &genresA = {}, const QJsonArray &genresB = {}) {
        if (!kept || a.isEmpty())
            return;
        const QString problem = compareFields(name, fieldsOf(a, genresA), fieldsOf(b, genresB), merged);
        if (!problem.isEmpty())
            problems << problem;
    };
    const auto section = [](const QJsonObject &seen, const QString &name) { return seen[name].toObject(); };
    if (!mpeg) {
        const QJsonObject fileBefore = section(seenBefore, "file");
        const QString problem = compareFields(QStringLiteral("tags"), fieldsOf(section(fileBefore, "tags"), {}, true),
                                              fieldsOf(section(section(seenAfter, "file"), "tags"), {}, true), merged,
                                              {fileBefore["vendor"].toString()});
        if (!problem.isEmpty())
            problems << problem;
    } else {
        const QJsonObject id3Before = section(seenBefore, "id3");
        const QJsonObject id3After = section(seenAfter, "id3");
        compareSection(QStringLiteral("ID3v2"), true, section(id3Before, "frames"), section(id3After, "frames"),
                       id3Before["genres"].toArray(), id3After["genres"].toArray());
        compareSection(QStringLiteral("APE"), plan.at(1) == QLatin1Char('S'), section(seenBefore, "apev2"),
                       section(seenAfter, "apev2"));
        compareSection(QStringLiteral("ID3v1"), plan.at(2) == QLatin1Char('S') && id3Before.isEmpty(),
                       section(seenBefore, "id3v1"), section(seenAfter, "id3v1"));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void TestUnchangedSave::otherReadersSeeEveryArtist_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("artists");
    QTest::addColumn<bool>("extraFieldOnly"); // the option that leaves single artists to the extra field
    QTest::addColumn<QStringList>("mainField");
    QTest::addColumn<QStringList>("artistsField");

    const QStringList two{QStringLiteral("Bj\u00f6rk"), QStringLiteral("\u5742\u672c\u9f8d\u4e00")};
    const QStringList combined{QStringLiteral("A & B"), QStringLiteral("A"), QStringLiteral("B")};
    const QStringList singles{QStringLiteral("A"), QStringLiteral("B")};
    const QStringList combinedOnly{combined.first()};
    const QStringList one{singles.first()};
    for (const char *fixture : {"mp4/alac.m4a", "asf/wma2.wma"}) {
        const QString file = QString::fromLatin1(fixture);
        QTest::addRow("%s: two artists", fixture) << file << two << true << two << two;
        QTest::addRow("%s: two artists, option off", fixture) << file << two << false << two << two;
        QTest::addRow("%s: combined artist", fixture) << file << combined << true << combinedOnly << singles;
        QTest::addRow("%s: combined artist, option off", fixture) << file << combined << false << combined << singles;
        QTest::addRow("%s: one artist", fixture) << file << one << true << one << one;
    }
}

void TestUnchangedSave::otherReadersSeeEveryArtist()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, artists);
    QFETCH(bool, extraFieldOnly);
    QFETCH(QStringList, mainField);
    QFETCH(QStringList, artistsField);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
    std::unique_ptr<AudioFile> file = load(path, QString(), 3);
    AudioTaggingOptions options = file->taggingOptions();
    options.multipleArtistsInExtraFieldOnly = extraFieldOnly;
    file->setTaggingOptions(options);
    auto *tag = new AudioTag();
    QVERIFY(tag->setTagValues(TagItemType::Artist, QVariantList(artists.cbegin(), artists.cend()), false));
    tag->setTagValue(TagItemType::TrackNumber, 3, 0);
    tag->setTagValue(TagItemType::TrackCount, 8, 0);
    file->setTag(tag, AudioTagType::All);
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), md5);

    const bool mp4 = fixture.endsWith(QLatin1String(".m4a"));
    const QJsonObject tags = Oracle::mutagen(path)["file"].toObject()["tags"].toObject();
    QVERIFY2(!tags.isEmpty(), qPrintable(Oracle::lastError()));
    const auto texts = [](const QJsonValue &value) {
        QStringList list;
        for (const QJsonValue &v : value.toArray())
            list << (v.isString() ? v.toString() : QString::number(v.toDouble()));
        return list;
    };
    // mutagen shows an MP4 freeform value as the MD5 of its bytes.
    const auto md5s = [](const QStringList &list) {
        QStringList hashes;
        for (const QString &text : list)
            hashes << QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
        return hashes;
    };
    const auto blobMd5s = [](const QJsonValue &value) {
        QStringList hashes;
        for (const QJsonValue &v : value.toArray())
            hashes << v.toObject()["md5"].toString();
        return hashes;
    };
    if (mp4) {
        QCOMPARE(texts(tags["\u00a9ART"]), mainField);
        QCOMPARE(blobMd5s(tags["----:com.apple.iTunes:ARTISTS"]), md5s(artistsField));
        QCOMPARE(texts(tags["trkn"].toArray().first()), (QStringList{"3", "8"}));
    } else {
        QCOMPARE(texts(tags["Author"]), mainField);
        QCOMPARE(texts(tags["WM/ARTISTS"]), artistsField);
        QCOMPARE(texts(tags["WM/TrackNumber"]), QStringList{"3"});
        QCOMPARE(texts(tags["WM/TrackTotal"]), QStringList{"8"});
    }

    if (!Oracle::hasTaglib())
        QSKIP("the TagLib reader was not built (no libtag1-dev)");
    if (mp4) {
        const QJsonObject taglib = Oracle::taglibMp4(path);
        QVERIFY2(!taglib.isEmpty(), qPrintable(Oracle::lastError()));
        const QJsonObject items = taglib["items"].toObject();
        QCOMPARE(texts(items["\u00a9ART"]), mainField);
        QCOMPARE(texts(items["----:com.apple.iTunes:ARTISTS"]), artistsField);
        QCOMPARE(texts(taglib["properties"].toObject()["ARTIST"]), mainField);
        QCOMPARE(texts(items["trkn"]), (QStringList{"3", "8"}));
    } else {
        // TagLib takes the first author from the Content Description Object and keeps the others
        // as attributes.
        const QJsonObject taglib = Oracle::taglibAsf(path);
        QVERIFY2(!taglib.isEmpty(), qPrintable(Oracle::lastError()));
        const QJsonObject attributes = taglib["attributes"].toObject();
        const auto values = [&attributes](const QString &name) {
            QStringList list;
            for (const QJsonValue &v : attributes[name].toArray())
                list << v.toObject()["value"].toString();
            return list;
        };
        QCOMPARE(QStringList{taglib["artist"].toString()} + values("Author"), mainField);
        QCOMPARE(values("WM/ARTISTS"), artistsField);
        QCOMPARE(values("WM/TrackNumber"), QStringList{"3"});
        QCOMPARE(values("WM/TrackTotal"), QStringList{"8"});
    }
}

// Values of one field that begin alike, an orchestra beside the orchestra and its chorus, are the
// file's own values: a load and a title save keep each of them, as our reader and mutagen see it.
void TestUnchangedSave::valuesThatBeginAlikeSurviveASave_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("plan");
    QTest::addRow("FLAC") << "flac/plain.flac" << "flac" << QString();
    QTest::addRow("ID3v2.4") << "mpeg/cbr128.mp3" << "id3" << "SRR";
    QTest::addRow("APE") << "mpeg/cbr128.mp3" << "ape" << "RSR";
    QTest::addRow("MP4") << "mp4/alac.m4a" << "mp4" << QString();
    QTest::addRow("ASF") << "asf/wma2.wma" << "asf" << QString();
}

void TestUnchangedSave::valuesThatBeginAlikeSurviveASave()
{
    QFETCH(QString, fixture);
    QFETCH(QString, format);
    QFETCH(QString, plan);
    const QStringList artists{QStringLiteral("London Symphony Orchestra & London Symphony Chorus"),
                              QStringLiteral("London Symphony Orchestra"), QStringLiteral("London Symphony Chorus")};
    const QStringList composers{QStringLiteral("Wolfgang Amadeus Mozart, arr. Franz Liszt"),
                                QStringLiteral("Wolfgang Amadeus Mozart")};

    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const Oracle::Result tagged = Oracle::run(TestSupport::systemPython(),
                                              {QStringLiteral("-I"), QStringLiteral("-c"),
                                               QString::fromUtf8(multipleValuesScript), path, format,
                                               artists.join(QLatin1Char('\n')), composers.join(QLatin1Char('\n'))});
    QVERIFY2(tagged.ok(), tagged.err.constData());
    const bool mpeg = !plan.isEmpty();
    const QString md5 = mpeg ? QString() : Oracle::audioMd5(path);

    std::unique_ptr<AudioFile> file = load(path, plan, 4);
    QCOMPARE(sorted(file->tag(AudioTagType::All)->tagStrings(TagItemType::Artist)), sorted(artists));
    QCOMPARE(sorted(file->tag(AudioTagType::All)->tagStrings(TagItemType::Composer)), sorted(composers));
    auto *tag = file->tag(AudioTagType::All)->clone(nullptr);
    tag->setTagValue(TagItemType::Title, QStringLiteral("New Title"), 0);
    file->setTag(tag, AudioTagType::All);
    file->saveTag_E(AudioTagType::All);
    file.reset();

    file = load(path, plan, 4);
    const AudioTag *read = file->tag(AudioTagType::All);
    QCOMPARE(read->tagStrings(TagItemType::Title), QStringList{"New Title"});
    QCOMPARE(sorted(read->tagStrings(TagItemType::Artist)), sorted(artists));
    QCOMPARE(sorted(read->tagStrings(TagItemType::Composer)), sorted(composers));

    const Oracle::Result seen = Oracle::run(TestSupport::systemPython(), {QStringLiteral("-I"), QStringLiteral("-c"),
                                                                         QString::fromUtf8(allValuesScript), path, format});
    QVERIFY2(seen.ok(), seen.err.constData());
    QStringList values;
    for (const QJsonValue &value : QJsonDocument::fromJson(seen.out).array())
        values << value.toString();
    for (const QString &value : artists + composers + QStringList{"New Title"})
        QVERIFY2(values.contains(value), qPrintable(value + QStringLiteral(" is missing from ") + values.join(" | ")));

    if (mpeg) {
        const QString payloadPath = dir.filePath(QStringLiteral("payload"));
        QVERIFY2(!Oracle::mutagen(path, payloadPath).isEmpty(), qPrintable(Oracle::lastError()));
        QCOMPARE(TestSupport::readFile(payloadPath), TestSupport::readFile(Fixtures::path(fixture)));
    } else {
        QCOMPARE(Oracle::audioMd5(path), md5);
    }
}

// An ID3v1 title is the ID3v2 title cut to 30 bytes: the file has one title, also after a save.
void TestUnchangedSave::cutId3v1TitleReadsOnce()
{
    const QString title = QStringLiteral("Academy of St Martin in the Fields Chorus: Evening Hymn");
    const QString fixture = QStringLiteral("mpeg/cbr128.mp3");
    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const Oracle::Result tagged = Oracle::run(
        TestSupport::systemPython(),
        {QStringLiteral("-I"), QStringLiteral("-c"),
         QStringLiteral("import sys\nfrom mutagen.id3 import ID3, TIT2\nt = ID3()\n"
                        "t.add(TIT2(encoding=3, text=[sys.argv[2]]))\nt.save(sys.argv[1], v1=2, v2_version=4)\n"),
         path, title});
    QVERIFY2(tagged.ok(), tagged.err.constData());
    const QJsonObject before = Oracle::mutagen(path);
    QCOMPARE(before["id3v1"].toObject()["TIT2"].toArray(), QJsonArray{title.left(30)});

    std::unique_ptr<AudioFile> file = load(path, QStringLiteral("SRS"), 4);
    QCOMPARE(file->tag(AudioTagType::All)->tagStrings(TagItemType::Title), QStringList{title});
    auto *tag = file->tag(AudioTagType::All)->clone(nullptr);
    tag->setTagValue(TagItemType::Album, QStringLiteral("Album"), 0);
    file->setTag(tag, AudioTagType::All);
    file->saveTag_E(AudioTagType::All);
    file.reset();

    file = load(path, QStringLiteral("SRS"), 4);
    QCOMPARE(file->tag(AudioTagType::All)->tagStrings(TagItemType::Title), QStringList{title});
    const QJsonObject after = Oracle::mutagen(path);
    QCOMPARE(after["id3"].toObject()["frames"].toObject()["TIT2"].toArray(), QJsonArray{title});
    QCOMPARE(after["id3v1"].toObject()["TIT2"].toArray(), QJsonArray{title.left(30)});
}

} // namespace UnchangedSaveTests

QUAVERO_TEST_GUILESS_MAIN(UnchangedSaveTests::TestUnchangedSave)
#include "tst_unchangedsave.moc"
