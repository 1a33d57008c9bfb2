// Lyrics3 tags: the timed-lyrics parse and its stamps.
#include "support/TestMain.h"

#include "tagutil/LyricsTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/tagio/Lyrics3TimedLyrics.h"

#include <memory>

namespace {

// What a parse gave: "none", "lyrics: text" or "timed: time text | time text ...".
QString describe(const TagItem *item)
{
    if (!item)
        return QStringLiteral("none");
    if (const auto *lyrics = dynamic_cast<const LyricsTagItem *>(item)) {
        if (lyrics->language() != QLocale::English || !lyrics->description().isEmpty())
            return QStringLiteral("lyrics with wrong language or description");
        return QStringLiteral("lyrics: ") + lyrics->text();
    }
    const auto *timed = dynamic_cast<const SynchronizedLyricsTagItem *>(item);
    if (!timed)
        return QStringLiteral("unexpected item");
    if (timed->language() != QLocale::English || !timed->description().isEmpty()
        || timed->contentType() != SynchronizedLyricsType::Lyrics)
        return QStringLiteral("timed lyrics with wrong language, description or content type");
    QStringList phrases;
    for (const SynchronizedLyricsTextPhrase &phrase : timed->phrases())
        phrases.append(QString::number(phrase.time) + u' ' + phrase.text);
    return QStringLiteral("timed: ") + phrases.join(QStringLiteral(" | "));
}

} // namespace

class TestLyrics3 : public QObject
{
    Q_OBJECT

private slots:
    void parseTimedLyrics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two lines") << "[00:10]Hello\n[00:20]World" << "timed: 10000 Hello | 20000 World";
        QTest::newRow("sorted by time") << "[00:20]B\n[00:10]A" << "timed: 10000 A | 20000 B";
        QTest::newRow("stamps in a row") << "[00:05][00:30]Chorus" << "timed: 5000 Chorus | 30000 Chorus";
        QTest::newRow("text before the first stamp") << "Intro\n[00:10]Verse" << "timed: 0 Intro | 10000 Verse";
        QTest::newRow("no valid stamp") << "[0a:10]x" << "lyrics: [0a:10]x";
        QTest::newRow("plain lines trimmed") << "  Line one\nLine two \n" << "lyrics: Line one\nLine two";
        QTest::newRow("line break inside a phrase") << "[00:10]a\nb[00:20]c" << "timed: 10000 a\nb | 20000 c";
        QTest::newRow("62 minutes") << "[62:03]late" << "timed: 3723000 late";
        QTest::newRow("99:59") << "[99:59]last" << "timed: 5999000 last";
        QTest::newRow("blank and sign in the digits") << "[ 1:+5]x" << "timed: 65000 x";
        QTest::newRow("stamp cut at the end") << "text [00:10" << "lyrics: text [00:10";
        QTest::newRow("stamp followed by blanks only") << "[00:10]a [00:20]  \n" << "timed: 10000 a";
        QTest::newRow("only stamps") << "[00:10][00:20]" << "none";
        QTest::newRow("blank") << " \n\t" << "none";
        QTest::newRow("empty") << "" << "none";
    }

    void parseTimedLyrics()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::unique_ptr<TagItem> item(Lyrics3TimedLyrics::parse(text, nullptr));
        QCOMPARE(describe(item.get()), expected);
    }

    void formatTimedLyrics_data()
    {
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("zero") << 0 << "[00:00]";
        QTest::newRow("seconds cut, not rounded") << 5999 << "[00:05]";
        QTest::newRow("62 minutes 3 seconds") << 3723000 << "[62:03]";
        QTest::newRow("largest") << 5999999 << "[99:59]";
        QTest::newRow("two hours") << 7200000 << "[99:59]";
    }

    void formatTimedLyrics()
    {
        QFETCH(int, time);
        QFETCH(QString, stamp);
        QCOMPARE(Lyrics3TimedLyrics::format({{QStringLiteral("text"), time}, {QStringLiteral("next"), 0}}),
                 stamp + QStringLiteral("text\n[00:00]next\n"));
    }
};

QUAVERO_TEST_GUILESS_MAIN(TestLyrics3)
#include "tst_lyrics3.moc"
