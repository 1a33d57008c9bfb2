/*
 * Converts between lyrics text with "[mm:ss]" stamps and timed phrases. Reading walks the text
 * once, gathers characters and the stamps before them, and turns each such group into phrases when
 * the next stamp or the end comes. Writing puts one stamp before each phrase.
 */
#include "tagutil/tagio/Lyrics3TimedLyrics.h"

#include "tagutil/LyricsTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"

#include <algorithm>

namespace {

constexpr int stampLength = 7;

// The time of a stamp "[mm:ss]" at index, or false. The digits are read as QString::toInt reads
// them, so a blank or a sign in their place passes.
bool stampAt(const QString &text, int index, int *time)
{
    if (index + stampLength - 1 >= text.size() || text.at(index) != u'[' || text.at(index + 3) != u':'
        || text.at(index + 6) != u']')
        return false;
    bool minutesOk = false;
    bool secondsOk = false;
    const int minutes = text.mid(index + 1, 2).toInt(&minutesOk, 10);
    // Seconds are not limited to 59: "[00:75]" gives 75000 ms, which timeStamp writes back as
    // "[01:15]".
    const int seconds = text.mid(index + 4, 2).toInt(&secondsOk, 10);
    if (!minutesOk || !secondsOk)
        return false;
    *time = minutes * 60000 + seconds * 1000;
    return true;
}

} // namespace

TagItem *Lyrics3TimedLyrics::parse(const QString &text, QObject *parent)
{
    QList<SynchronizedLyricsTextPhrase> phrases;
    QString pending;
    QList<int> pendingTimes;
    const auto addPending = [&phrases, &pending, &pendingTimes] {
        const QString trimmed = pending.trimmed();
        for (int time : qAsConst(pendingTimes))
            phrases.append({trimmed, time});
    };

    for (int index = 0; index < text.size();) {
        int time = 0;
        if (!stampAt(text, index, &time)) {
            pending.append(text.at(index));
            ++index;
            continue;
        }
        // A stamp that directly follows another finds no text here, so the times pile up:
        // "[00:10][00:50]Chorus" becomes two phrases at 10000 and 50000 ms.
        if (!pending.trimmed().isEmpty()) {
            if (pendingTimes.isEmpty())
                pendingTimes.append(0);
            addPending();
            pendingTimes.clear();
        }
        pending.clear();
        pendingTimes.append(time);
        index += stampLength;
    }

    if (!pending.trimmed().isEmpty()) {
        // Once a stamp was seen, pendingTimes is never empty here, so an empty list means that the
        // text held no stamp at all.
        if (pendingTimes.isEmpty())
            return new LyricsTagItem(pending.trimmed(), QString(), QLocale::English, parent);
        addPending();
    }
    if (phrases.isEmpty())
        return nullptr;
    // Shared stamps can put times out of order; the stable sort keeps phrases of equal time in
    // text order.
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](const SynchronizedLyricsTextPhrase &a, const SynchronizedLyricsTextPhrase &b) {
                         return a.time < b.time;
                     });
    return new SynchronizedLyricsTagItem(QLocale::English, QString(), SynchronizedLyricsType::Lyrics, phrases,
                                         parent);
}

QString Lyrics3TimedLyrics::format(const QList<SynchronizedLyricsTextPhrase> &phrases)
{
    QString text;
    for (const SynchronizedLyricsTextPhrase &phrase : phrases)
        text += timeStamp(phrase.time) + phrase.text + u'\n';
    return text;
}

QString Lyrics3TimedLyrics::timeStamp(int milliseconds)
{
    // A sign in the digits of a stamp that was read gives a time before the start.
    const int time = std::clamp(milliseconds, 0, maximumTime);
    // 83456 ms gives "[01:23]"; the part below a second is dropped.
    return QStringLiteral("[%1:%2]").arg(time / 60000, 2, 10, QChar(u'0')).arg(time / 1000 % 60, 2, 10, QChar(u'0'));
}
