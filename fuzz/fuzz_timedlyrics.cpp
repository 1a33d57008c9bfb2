// Lyrics text with [mm:ss] time stamps, as Lyrics3 tags and pasted lyrics bring it, read into a
// lyrics item. Timed lyrics that read are formatted again, and that text must give the same phrases.
#include "support/FuzzSupport.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/tagio/Lyrics3TimedLyrics.h"

#include <QObject>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    QObject owner;
    const auto *timed = dynamic_cast<const SynchronizedLyricsTagItem *>(Lyrics3TimedLyrics::parse(text, &owner));
    if (!timed)
        return 0;
    const QString formatted = Lyrics3TimedLyrics::format(timed->phrases());
    const auto *again = dynamic_cast<const SynchronizedLyricsTagItem *>(Lyrics3TimedLyrics::parse(formatted, &owner));
    if (!again || Lyrics3TimedLyrics::format(again->phrases()) != formatted) {
        fprintf(stderr, "formatted timed lyrics do not read back the same\n");
        std::abort();
    }
    return 0;
}
