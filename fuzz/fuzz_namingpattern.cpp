// The naming patterns of a music library as the user edits them and the settings file keeps them:
// the input's records (at RS bytes) are the subfolder path, the folder levels and the file levels,
// a level per line and a part per tab. The pattern is stored, saved, loaded and read again, and
// its texts are parsed as tag-script. Nothing may crash or hang; what was stored reads back.
#include "app/AppResources.h"
#include "app/script/NamingPattern.h"
#include "app/script/TsParser.h"
#include "coreutil/Exception.h"
#include "coreutil/Settings.h"
#include "support/FuzzSupport.h"

#include <QDir>
#include <QObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

BasicNamingPattern fuzzNamingPatternLevels(const QString &text)
{
    BasicNamingPattern pattern;
    if (text.isEmpty())
        return pattern;
    for (const QString &line : text.split(QLatin1Char('\n')))
        pattern.levels.append(line.split(QLatin1Char('\t')));
    return pattern;
}

// As read back: what the settings file cannot hold left out, and an empty part standing for a
// separator of one blank.
QList<QStringList> fuzzNamingPatternStored(const BasicNamingPattern &pattern)
{
    QList<QStringList> levels = pattern.levels;
    for (QStringList &level : levels) {
        for (QString &part : level) {
            part = BasicNamingPattern::storableText(part);
            if (part.isEmpty())
                part = QStringLiteral(" ");
        }
    }
    return levels;
}

void fuzzNamingPatternCompare(const NamingPattern &written, const NamingPattern &read, const char *where)
{
    if (read.subfolderPath != BasicNamingPattern::storableText(written.subfolderPath)
        || read.folderPattern.levels != fuzzNamingPatternStored(written.folderPattern)
        || read.filePattern.levels != fuzzNamingPatternStored(written.filePattern)) {
        fprintf(stderr, "the pattern does not read back %s\n", where);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool defaultsLoaded = [] {
        AppResources::registerResources();
        try {
            Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        } catch (const Exception &) {
            std::abort();
        }
        return true;
    }();
    Q_UNUSED(defaultsLoaded)
    const QString key = QStringLiteral("fuzz/pattern");
    const QStringList records = QString::fromUtf8(FuzzSupport::bytes(data, size)).split(QChar(0x1e));
    NamingPattern pattern;
    pattern.subfolderPath = records.value(0);
    pattern.folderPattern = fuzzNamingPatternLevels(records.value(1));
    pattern.filePattern = fuzzNamingPatternLevels(records.value(2));
    pattern.filePattern.isSimple = records.size() % 2;

    NamingPattern::writeToSettings(pattern, key);
    fuzzNamingPatternCompare(pattern, NamingPattern::readFromSettings(key), "from the store");
    const QString path = QDir(FuzzSupport::workDir()).filePath(QStringLiteral("settings.xml"));
    try {
        Settings::save_E(path);
        Settings::load_E(path);
    } catch (const Exception &) {
        fprintf(stderr, "settings holding the pattern do not save and load\n");
        std::abort();
    }
    const NamingPattern read = NamingPattern::readFromSettings(key);
    fuzzNamingPatternCompare(pattern, read, "from the file");

    for (const QString &text : {read.folderNamePatternString(), read.fileNamePatternString()}) {
        QObject owner;
        try {
            TsParser::parseFormatString_E(text, &owner);
        } catch (const Exception &) {
            if (!owner.children().isEmpty())
                std::abort();
        }
    }
    return 0;
}
