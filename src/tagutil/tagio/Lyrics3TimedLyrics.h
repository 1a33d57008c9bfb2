#pragma once

#include "tagutil/SynchronizedLyricsTextPhrase.h"

#include <QList>
#include <QString>

class QObject;
class TagItem;

// Lyrics whose lines begin with time stamps of the form [mm:ss], as Lyrics3 tags store them, and
// their conversion to and from timed lyrics items.
class Lyrics3TimedLyrics
{
public:
    // The longest time a stamp can show, 99:59.
    static constexpr int maximumTime = 5999999;

    // The item the text gives, with the given parent: timed lyrics in English when the text holds a
    // time stamp and some text, plain English lyrics when it holds text but no time stamp, else null.
    // Text before the first stamp belongs to time 0; stamps in a row share the text that follows them.
    static TagItem *parse(const QString &text, QObject *parent);
    // One "[mm:ss]text" line per phrase, each ended by a line feed, times cut to 00:00 ... 99:59.
    static QString format(const QList<SynchronizedLyricsTextPhrase> &phrases);
    // The stamp of a time in milliseconds, "[mm:ss]".
    static QString timeStamp(int milliseconds);
};
