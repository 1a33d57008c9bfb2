// Identification texts from tags and file names: arbitrary UTF-16 (lone surrogates included) cut
// into words, marked and sectioned under every section flag set, analysed for versions and tidied
// as a value. Nothing may crash or hang, and the words and sections always add up to the text.
#include "app/AppResources.h"
#include "app/identification/IdSection.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdVersionItem.h"
#include "app/identification/IdVersionType.h"
#include "app/identification/IdWord.h"
#include "support/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

namespace {

void fuzzIdStringsCheck(const IdString &string)
{
    QString words;
    QString sections;
    for (const IdSection *section : string.sections()) {
        sections += section->stringData();
        for (const IdWord *word : section->words())
            words += word->stringData();
    }
    if (words != string.stringData() || sections != string.stringData())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = [] {
        AppResources::registerResources();
        return true;
    }();
    Q_UNUSED(registered);
    QByteArray input = FuzzSupport::bytes(data, size);
    const int flags = FuzzSupport::choose(input, 128);
    const int interpretation = FuzzSupport::choose(input, 9);
    // Raw code units: lone and reversed surrogates stay as they are.
    const QString text(reinterpret_cast<const QChar *>(input.constData()), input.size() / 2);

    IdString string(text);
    fuzzIdStringsCheck(string);
    string.setSectionFlags(IdSectionSplitModeFlags(QFlag(flags)));
    fuzzIdStringsCheck(string);
    if (string.stringData() != text.left(string.stringData().size()))
        std::abort();

    const QList<IdWord *> words = string.words();
    IdVersionItem item(words, nullptr);
    item.versionFreeString();
    IdVersionItem given(words, IdSegmentInterpretation(interpretation), false, nullptr);
    given.reProcess({IdVersionType(flags % 7 + 1)});
    IdStringHandler::validateString(words);

    const QString pretty = IdStringHandler::prettyString(string.stringData());
    IdStringHandler::trimWordDelimiters(pretty);
    IdStringHandler::replaceIncorrectYears(IdStringHandler::replaceUnderscores(string.stringData()));
    for (const IdWord *word : words)
        IdStringHandler::isTrackNumberWord(word->stringData());
    return 0;
}
