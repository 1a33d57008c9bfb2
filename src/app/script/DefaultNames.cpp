/*
 * Translates English default texts by exact lookup in a small table, or, for a script part, by
 * swapping the disc folder words inside it.
 */
#include "app/script/DefaultNames.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

namespace {

struct EnglishDefaultName
{
    const char *english; // as the defaults file holds it
    quint32 id;
};

const EnglishDefaultName englishDefaultNames[] = {
    {"My Sorted Music Folder", 0xbc78298e_msg},
    {"Artists", 0x48cded77_msg},
    {"Compilations", 0xdb5f32a8_msg},
    {"Duplicates", 0x4f1b4f82_msg},
};

// The disc folder of the default patterns, in English.
const char *const defaultDiscFolderText = "Disc %discNumber%";

} // namespace

QString DefaultNames::localized(const QString &text)
{
    for (const EnglishDefaultName &name : englishDefaultNames) {
        // The match is exact and case-sensitive, so "artists" stays untranslated.
        if (text == QLatin1String(name.english))
            return UiString(name.id).toString(false);
    }
    return text;
}

QString DefaultNames::localizedPart(const QString &part)
{
    QString localizedText = part;
    // The variable itself is passed as the number, so the translated words still carry
    // %discNumber% for later evaluation.
    return localizedText.replace(QLatin1String(defaultDiscFolderText), discFolder(QStringLiteral("%discNumber%")));
}

QString DefaultNames::discFolder(const QString &discNumber)
{
    return UiString(0xc99d31ed_msg).toString(false).arg(discNumber);
}
