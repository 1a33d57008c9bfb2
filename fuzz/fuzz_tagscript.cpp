// Tag-script patterns as users type them: any text is parsed, and a tree that parses is evaluated
// on an audio file as plain text and as a file-system path, then cleaned up as names are. Nothing
// may crash, hang or exhaust memory; a failed parse leaves no node behind.
#include "app/script/TsExpression.h"
#include "app/script/TsParser.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

// The tagged MP3 fixture (scripts/fuzz makes the fixtures in build-fuzz/fixtures, or
// QUAVERO_FUZZ_FIXTURES names the folder); without it an empty file with such tags set.
AudioFile *tagScriptFile()
{
    static AudioFile *file = [] {
        PartialDateTime::registerMetaType();
        QString folder = QString::fromLocal8Bit(qgetenv("QUAVERO_FUZZ_FIXTURES"));
        if (folder.isEmpty())
            folder = QStringLiteral("build-fuzz/fixtures");
        const QString fixture = QDir(folder).filePath(QStringLiteral("mpeg/id3v24.mp3"));
        const QString copy = QDir(FuzzSupport::workDir()).filePath(QStringLiteral("tagscript.mp3"));
        const bool haveFixture = QFile::exists(fixture) && QFile::copy(fixture, copy);
        if (!haveFixture) {
            QFile empty(copy);
            if (!empty.open(QIODevice::WriteOnly))
                std::abort();
        }
        auto *made = new AudioFile(new FileStream(copy));
        try {
            made->readTag_E(AudioTagType::All, true);
            if (haveFixture)
                return made;
        } catch (const Exception &) {
        }
        auto *tag = new AudioTag;
        tag->setTagValue(TagItemType::Title, QStringLiteral("Fixture Title"), 0);
        tag->setTagValue(TagItemType::Artist, QStringLiteral("AC/DC"), 0);
        tag->setTagValue(TagItemType::Album, QStringLiteral("Fixture Album"), 0);
        tag->setTagValue(TagItemType::TrackNumber, 7, 0);
        tag->setTagValue(TagItemType::DiscCount, 2, 0);
        tag->setTagValue(TagItemType::ReleaseDate,
                         QVariant::fromValue(PartialDateTime(QStringLiteral("2001-05"), QStringLiteral("yyyy-MM"))), 0);
        made->setTag(tag, AudioTagType::All);
        return made;
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Patterns are a line or two; longer inputs only multiply the 64 Ki-unit results that every
    // function is allowed, which says nothing new about the parser or the library.
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const AudioFile *file = tagScriptFile();
    QObject owner;
    const TsExpression *tree = nullptr;
    try {
        tree = TsParser::parseFormatString_E(text, &owner);
    } catch (const Exception &e) {
        if (e.id() != 0xf54c9386_msg || !owner.children().isEmpty())
            std::abort();
        return 0;
    }
    if (!tree || tree->parent() != &owner || owner.children().size() != 1)
        std::abort();
    const QString plain = tree->evaluateAsString(file);
    const QString path = tree->evaluateAsFileSystemPath(file);
    TsExpression::trimmed(plain, false);
    TsExpression::trimmed(path, true);
    return 0;
}
