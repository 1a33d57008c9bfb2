// Letter case changes of texts from tags, file names and lookups: the first byte picks the style
// and the options, the second how many of the following characters (as UTF-8 code points) raise
// what follows them, and the rest is the text. Nothing may crash or hang; without leave to lower
// or raise, a well-formed text comes back as it was.
#include "app/script/CapitalizationStyle.h"
#include "app/script/TextCapitalizer.h"
#include "coreutil/UnicodeChar.h"
#include "support/FuzzSupport.h"

#include <QList>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = FuzzSupport::bytes(data, size);
    const int choice = FuzzSupport::choose(input, 6 * 4);
    const auto style = CapitalizationStyle(choice % 6);
    const TextCapitalizer::OptionFlags flags(choice / 6);
    const int characterCount = FuzzSupport::choose(input, 4);
    const QVector<uint> codePoints = QString::fromUtf8(input).toUcs4();
    QList<UnicodeChar> characters;
    for (int i = 0; i < characterCount && i < codePoints.size(); ++i)
        characters.append(UnicodeChar(codePoints.at(i)));
    const QString text = QString::fromUtf8(input);

    const QString changed = TextCapitalizer::capitalize(text, style, flags);
    TextCapitalizer::capitalize(text, style, characters, flags);
    TextCapitalizer::capitalizeAfter(text, characters);
    if (!flags && text.isValidUtf16() && changed != text) {
        fprintf(stderr, "style %d changed a text without leave to\n", int(style));
        std::abort();
    }
    return 0;
}
