/*
 * Checks how Id3v2TagIo turns ID3v2 bytes into tag items. Most tests build a tag in memory with
 * the byte helpers, pass it through read(), which locates the tag, seeks to its body and reads it,
 * and then compare the items or look for a message id in a BufferedLogger. Data-driven tests
 * flatten the items to "type=value" strings with describe(), so the order of items counts as well.
 * The last test has other programs write real MP3 files and compares the result with what mutagen
 * and ffprobe see in them.
 */
#include "support/TestMain.h"
#include "support/Id3v2TestBytes.h"
#include "support/ExternalTool.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownId3v2DataTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

#include <memory>

namespace Id3v2ReadingTests {

using namespace TestSupport;

namespace {

// A Latin-1 text frame of the 2.3 layout holding the strings, terminated by zero bytes.
QByteArray text(const QByteArray &id, const QByteArray &strings)
{
    // The zero byte in front is the encoding byte of the frame, so callers pass the strings alone.
    // Further zeros inside the strings separate several values.
    return id3Frame(3, id, '\0' + strings);
}

// Runs the full reading sequence on bytes held in memory. Gives null when no tag is located, while
// errors of the reader are passed on as exceptions. writtenVersion and iTunesTags go into the
// options and say nothing about the bytes, whose version is in their own header.
AudioTag *read(const QByteArray &bytes, QObject *parent, int writtenVersion = 3, bool iTunesTags = false,
               const QString &name = QString(), bool dropRepeatedValues = false)
{
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    // The name stands in for the audio file's path: linked covers are looked up relative to it,
    // and logged read errors carry it.
    if (!name.isEmpty())
        stream.setName(name);
    // Located without a parent, so this function has to look after the TagInfo until a tag has
    // been made from it.
    TagInfo *info = Id3v2TagIo::instance()->locateTag_E(&stream, true, nullptr);
    if (!info)
        return nullptr;
    // readTag_E is called with the stream at the body, behind the tag header, so the seek has to
    // come between locating and reading.
    stream.seek_E(info->bodyOffset());
    AudioTaggingOptions options = AudioTaggingOptions::defaultOptions();
    options.id3v2.version = writtenVersion;
    options.id3v2.iTunesTags = iTunesTags;
    options.id3v2.dropRepeatedValues = dropRepeatedValues;
    try {
        return Id3v2TagIo::instance()->readTag_E(&stream, info, &options, parent);
    } catch (...) {
        // A failed read leaves the TagInfo with the caller, and it has no parent that would delete
        // it. After a successful read it is reached through the tag's info(), so it must not be
        // deleted on that path.
        delete info;
        throw;
    }
}

// Writes the type as its enum number, so an expected value and a described item match only if both
// type and text agree.
QString item(TagItemType type, const QString &value)
{
    return QString::number(int(type)) + QLatin1Char('=') + value;
}

// Lists the items in tag order. String items give their raw text and other kinds their data
// format, which is why a rating appears as "1.000000" in the expected lists.
QStringList describe(const AudioTag *tag)
{
    QStringList items;
    for (const TagItem *i : tag->tagItems()) {
        const auto *text = dynamic_cast<const StringTagItem *>(i);
        items << item(i->type(), text ? text->text() : i->toString(TagItem::dataFormat));
    }
    return items;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus "_data". Tests hand a local QObject to the reader as parent, so the tags they read are
// deleted when the test function ends.
class TestId3v2Reading : public QObject
{
    Q_OBJECT

private slots:
    void mapping_data();
    void mapping();
    void parseGenre_data();
    void parseGenre();
    void relativeVolume();
    void replayGainOrder();
    void unknownFrames();
    void repeatedValues_data();
    void repeatedValues();
    void version22();
    void linkedCoverStaysInItsFolder();
    void structuredFrames();
    void malformedFramesKeepTheRest();
    void tagLevelUnsynchronisation();
    void largeCovers_data();
    void largeCovers();
    void readErrors();
    void independentWriters_data();
    void independentWriters();
};

// One row per mapping rule: option version, iTunes switch, raw frames and the items expected of
// them. The frames are laid out as 2.3 in each row, including those with 4 in the first column,
// because that column only sets options.id3v2.version and mapping() always builds a 2.3 tag.
void TestId3v2Reading::mapping_data()
{
    QTest::addColumn<int>("writtenVersion");
    QTest::addColumn<bool>("iTunesTags");
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("expected");
    using T = TagItemType;

    // With option version 3 the slash separates values, so one string gives two items.
    QTest::newRow("TBPM split in 2.3") << 3 << false << text("TBPM", "120/125") << QStringList{item(T::Bpm, "120"), item(T::Bpm, "125")};
    // With option version 4 the slash is ordinary text. "120/125" as a whole is no number, so the
    // tempo comes out as 0.
    QTest::newRow("TBPM whole in 2.4") << 4 << false << text("TBPM", "120/125") << QStringList{item(T::Bpm, "0")};
    // Artist names may contain a slash, so TPE1 is left whole even where TBPM would be split.
    QTest::newRow("TPE1 not split") << 3 << false << text("TPE1", "AC/DC") << QStringList{item(T::Artist, "AC/DC")};
    // The two zeros in a row enclose an empty string, which makes no item between A and B.
    QTest::newRow("several strings") << 3 << false << text("TPE1", bytesOf("A\0\0B")) << QStringList{item(T::Artist, "A"), item(T::Artist, "B")};
    QTest::newRow("values trimmed") << 3 << false << text("TIT2", "  Title  ") << QStringList{item(T::Title, "Title")};
    // 01 is the encoding, ff fe the little-endian mark, 41 00 and e9 00 the two letters, 00 00 the
    // end of the string. The second string brings its own mark.
    QTest::newRow("UTF-16 with BOM") << 3 << false << id3Frame(3, "TIT2", hexBytes("01fffe4100e9000000fffe4200")) << QStringList{item(T::Title, "A\u00e9"), item(T::Title, "B")};
    // Encoding 02 is big-endian without a mark, so 00 41 00 42 reads as AB.
    QTest::newRow("UTF-16BE") << 3 << false << id3Frame(3, "TIT2", hexBytes("020041004200")) << QStringList{item(T::Title, "AB")};
    QTest::newRow("UTF-8") << 3 << false << id3Frame(3, "TIT2", hexBytes("03c3a9")) << QStringList{item(T::Title, "\u00e9")};
    // 09 is no defined encoding. The text is still read, one byte per character, so e9 becomes
    // U+00E9.
    QTest::newRow("unknown encoding as Latin-1") << 3 << false << id3Frame(3, "TIT2", hexBytes("09e9")) << QStringList{item(T::Title, "\u00e9")};
    // Both the pair CR LF and a lone CR become one LF.
    QTest::newRow("line breaks") << 3 << false << text("TIT2", "a\r\nb\rc") << QStringList{item(T::Title, "a\nb\nc")};
    // Behind the encoding byte come the language "eng" and the description "iTunNORM". That
    // description turns the comment into user-defined text, and the leading space of its value is
    // kept, unlike the spaces around a title.
    QTest::newRow("iTun comment") << 3 << false << id3Frame(3, "COMM", bytesOf("\0engiTunNORM\0 0000") ) << QStringList{item(T::UserDefinedText, " 0000")};
    // A comment of nothing but spaces makes no item, even though it has a description.
    QTest::newRow("blank comment") << 3 << false << id3Frame(3, "COMM", bytesOf("\0engdesc\0   ")) << QStringList{};
    QTest::newRow("comment") << 3 << false << id3Frame(3, "COMM", bytesOf("\0engdesc\0Hello")) << QStringList{item(T::Comment, "Hello")};
    // Genre 17 is Rock in the ID3 list, and the name behind the brackets is a second value, so
    // Rock appears twice. Merging the two is left to a later clean-up.
    QTest::newRow("TCON (17)Rock") << 3 << false << text("TCON", "(17)Rock") << QStringList{item(T::Genre, "Rock"), item(T::Genre, "Rock")};
    QTest::newRow("TCON (RX)") << 3 << false << text("TCON", "(RX)") << QStringList{item(T::Genre, "Remix")};
    // The code is matched without regard to case, since (CR) gives the same genre in the
    // parseGenre rows.
    QTest::newRow("TCON (cr)") << 3 << false << text("TCON", "(cr)") << QStringList{item(T::Genre, "Cover")};
    QTest::newRow("TCON (200)") << 3 << false << text("TCON", "(200)") << QStringList{};
    // TDAT holds day and month as DDMM: 3102 is 31 February. The impossible day is dropped and the
    // month kept, which gives 2004-02.
    QTest::newRow("TYER and TDAT") << 3 << false << text("TYER", "2004") + text("TDAT", "3102") << QStringList{item(T::ReleaseDate, "2004-02")};
    // The parts of a date may come in any order of frames: 2902, read before the year, still
    // supplies month 02 and day 29.
    QTest::newRow("TDAT before TYER") << 3 << false << text("TDAT", "2902") + text("TYER", "2003") << QStringList{item(T::ReleaseDate, "2003-02-29")};
    // TIME holds hour and minute as HHMM. 25 and 75 are both out of range, so the year stands
    // alone.
    QTest::newRow("TIME out of range") << 3 << false << text("TYER", "2004") + text("TIME", "2575") << QStringList{item(T::ReleaseDate, "2004")};
    // TDAT 0605 is day 06 of month 05, so the date becomes 05-06 and not 06-05. TIME 0930 adds
    // 09:30.
    QTest::newRow("TIME") << 3 << false << text("TYER", "2004") + text("TDAT", "0605") + text("TIME", "0930") << QStringList{item(T::ReleaseDate, "2004-05-06T09:30")};
    QTest::newRow("TDRC") << 4 << false << text("TDRC", "2004-05-06T07:08") << QStringList{item(T::ReleaseDate, "2004-05-06T07:08")};
    QTest::newRow("TORY") << 3 << false << text("TORY", "1998") << QStringList{item(T::OriginalReleaseDate, "1998")};
    QTest::newRow("TIT1 grouping") << 3 << false << text("TIT1", "G") << QStringList{item(T::Grouping, "G")};
    // The iTunes switch changes the meaning of TIT1 from grouping to work. Grouping then has a
    // frame of its own, GRP1, as the next row shows.
    QTest::newRow("TIT1 work") << 3 << true << text("TIT1", "W") << QStringList{item(T::Work, "W")};
    QTest::newRow("GRP1") << 3 << true << text("GRP1", "G") << QStringList{item(T::Grouping, "G")};
    // The owner "a@b" ends at the first zero and the second zero is the rating. A rating of 0
    // stands for none, so no item is made.
    QTest::newRow("POPM 0") << 3 << false << id3Frame(3, "POPM", bytesOf("a@b\0\0")) << QStringList{};
    // Ratings 1 to 255 are spread over 0 to 1 as (n - 1) / 254, so 1 is the lowest real rating and
    // gives 0.
    QTest::newRow("POPM 1") << 3 << false << id3Frame(3, "POPM", bytesOf("\0\1")) << QStringList{item(T::Rating, "0.000000")};
    // The bytes 00 00 01 00 behind the rating are a big-endian play counter: 256. One frame
    // therefore yields two items.
    QTest::newRow("POPM 255 and counter") << 3 << false << id3Frame(3, "POPM", bytesOf("\0\xff\0\0\1\0")) << QStringList{item(T::Rating, "1.000000"), item(T::PlayCount, "256")};
    // 0x00011170 is 65536 + 4464 = 70000, so the value needs more than 16 bits to come out right.
    QTest::newRow("PCNT") << 3 << false << id3Frame(3, "PCNT", hexBytes("00011170")) << QStringList{item(T::PlayCount, "70000")};
    // The podcast flag makes no item unless a feed address comes with it; the following row shows
    // that a blank address counts as missing.
    QTest::newRow("PCST without WFED") << 3 << false << id3Frame(3, "PCST", hexBytes("00000000")) << QStringList{};
    QTest::newRow("PCST with empty WFED") << 3 << false << id3Frame(3, "PCST", hexBytes("00000000")) + id3Frame(3, "WFED", bytesOf("\0 ")) << QStringList{};
    // The zero byte in front of the address is not part of the URL and must not show up in the
    // item.
    QTest::newRow("PCST with WFED") << 3 << false << id3Frame(3, "PCST", hexBytes("00000000")) + id3Frame(3, "WFED", bytesOf("\0http://x")) << QStringList{item(T::IsPodcast, "1"), item(T::PodcastUrl, "http://x")};
    QTest::newRow("TRCK pair") << 3 << false << text("TRCK", "3/12") << QStringList{item(T::TrackNumber, "3"), item(T::TrackCount, "12")};
    // Number and total are separated in 2.4 as well, so this split does not depend on the option
    // version as that of TBPM does.
    QTest::newRow("TPOS pair") << 4 << false << text("TPOS", "1/2") << QStringList{item(T::DiscNumber, "1"), item(T::DiscCount, "2")};
    QTest::newRow("TCMP") << 3 << false << text("TCMP", "1") << QStringList{item(T::PartOfCompilation, "1")};
    // The slash belongs to the code here and does not split it, although the option version is 3.
    // The whole string is looked up and replaced by a readable name.
    QTest::newRow("TFLT table") << 3 << false << text("TFLT", "MPG/3") << QStringList{item(T::FileType, "MP3")};
    // TT/33 is found in the table. DIGX is not and keeps its text, so unknown media types are not
    // lost.
    QTest::newRow("TMED table") << 3 << false << text("TMED", "TT/33") + text("TMED", "DIGX") << QStringList{item(T::MediaType, "Vinyl"), item(T::MediaType, "DIGX")};
    QTest::newRow("TLAN") << 3 << false << text("TLAN", "deu") << QStringList{item(T::Language, "deu")};
    QTest::newRow("TLAN split in 2.3") << 3 << false << text("TLAN", "deu/eng") << QStringList{item(T::Language, "deu"), item(T::Language, "eng")};
    // A text frame that has no item type of its own becomes an unknown string item and keeps its
    // value.
    QTest::newRow("TRDA unknown text") << 3 << false << text("TRDA", "x") << QStringList{item(T::UnknownId3v2String, "x")};
    QTest::newRow("TXXX MusicBrainz") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0MusicBrainz Album Id\0abc")) << QStringList{item(T::AlbumMbid, "abc")};
    QTest::newRow("TXXX artists split in 2.3") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0ARTISTS\0A/B")) << QStringList{item(T::Artist, "A"), item(T::Artist, "B")};
    // Both the semicolon and the slash separate artists here, and the three items stand where the
    // user text stood, ahead of the one from TPE1, which stays whole.
    QTest::newRow("TXXX artists split in place") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0ARTISTS\0A; B/C")) + text("TPE1", "A & B & C")
                                                 << QStringList{item(T::Artist, "A"), item(T::Artist, "B"), item(T::Artist, "C"), item(T::Artist, "A & B & C")};
    // One artist with a slash, as TPE1 holds it, stays one artist; so does every string of a
    // frame of several, which needs no join character.
    QTest::newRow("TXXX artists equal to TPE1") << 3 << false << text("TPE1", "AC/DC") + id3Frame(3, "TXXX", bytesOf("\0Artists\0AC/DC"))
                                                << QStringList{item(T::Artist, "AC/DC"), item(T::Artist, "AC/DC")};
    // The matching TPE1 follows the user text here, so the order of the two frames must not decide
    // whether the slash splits.
    QTest::newRow("TXXX artists equal to a later TPE1") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0Artists\0AC/DC\0")) + text("TPE1", "AC/DC")
                                                       << QStringList{item(T::Artist, "AC/DC"), item(T::Artist, "AC/DC")};
    QTest::newRow("TXXX artists of several strings") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0Artists\0AC/DC\0B; C"))
                                                     << QStringList{item(T::Artist, "AC/DC"), item(T::Artist, "B; C")};
    QTest::newRow("TXXX artists whole in 2.4") << 4 << false << id3Frame(3, "TXXX", bytesOf("\0Artists\0A/B"))
                                               << QStringList{item(T::Artist, "A/B")};
    // UTF-16 strings that follow a marked one without a mark of their own keep its byte order;
    // a new mark sets it again.
    QTest::newRow("UTF-16 follow-up strings, little-endian") << 3 << false << id3Frame(3, "TPE1", hexBytes("01" "fffe4200" "0000" "42572c67" "0000" "feff" "9f8d4e00"))
                                                             << QStringList{item(T::Artist, "B"), item(T::Artist, QString::fromUtf8("坂本")), item(T::Artist, QString::fromUtf8("龍一"))};
    // The byte order mark sits in the description "A". The two values behind it have none and take
    // over its big-endian order: 00 42 is B, 9f 8d 4e 00 the second value.
    QTest::newRow("UTF-16 follow-up strings, big-endian") << 3 << false << id3Frame(3, "TXXX", hexBytes("01" "feff00410000" "00420000" "9f8d4e00"))
                                                          << QStringList{item(T::UserDefinedText, "B"), item(T::UserDefinedText, QString::fromUtf8("龍一"))};
    QTest::newRow("TXXX country") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0MusicBrainz Album Release Country\0GB")) << QStringList{item(T::ReleaseCountry, "GB")};
    // The literal is divided because \0 directly followed by 12 would be read as the single octal
    // escape \012. The rows below with digits after a zero byte do the same.
    QTest::newRow("TXXX totals") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0TOTALTRACKS\0""12")) << QStringList{item(T::TrackCount, "12")};
    QTest::newRow("TXXX classical") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0SHOWMOVEMENT\0""1")) << QStringList{item(T::IsClassicalMusic, "1")};
    QTest::newRow("TXXX other") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0My Key\0value")) << QStringList{item(T::UserDefinedText, "value")};
    QTest::newRow("TXXX originalyear") << 3 << false << id3Frame(3, "TXXX", bytesOf("\0originalyear\0""1977")) << QStringList{item(T::OriginalReleaseDate, "1977")};
    // URL frames have no encoding byte; the address starts with the first byte of the data.
    QTest::newRow("WOAR likely codec") << 3 << false << id3Frame(3, "WOAR", "http://a.example/") << QStringList{item(T::ArtistWebsiteUrl, "http://a.example/")};
    QTest::newRow("WCOP") << 3 << false << id3Frame(3, "WCOP", "http://c.example/") << QStringList{item(T::Copyright, "http://c.example/")};
    // An unknown frame whose identifier starts with W is kept as a string, like an unknown text
    // frame, and not as raw data.
    QTest::newRow("unknown URL frame") << 3 << false << id3Frame(3, "WXYZ", "http://x/") << QStringList{item(T::UnknownId3v2String, "http://x/")};
    // The description decides the type: this one marks the album's page, while "Shop" in the next
    // row has no special meaning and gives a user-defined link.
    QTest::newRow("WXXX officialrelease") << 3 << false << id3Frame(3, "WXXX", bytesOf("\0OFFICIAL_RELEASE\0http://r/")) << QStringList{item(T::AlbumWebsiteUrl, "http://r/")};
    QTest::newRow("WXXX other") << 3 << false << id3Frame(3, "WXXX", bytesOf("\0Shop\0http://s/")) << QStringList{item(T::UserDefinedLink, "http://s/")};
    // An owner other than MusicBrainz gives a general file identifier, whose data format is an
    // empty string, so this row checks just the type. The next two rows show that the owner is
    // recognised with http and with https.
    QTest::newRow("UFID other owner") << 3 << false << id3Frame(3, "UFID", bytesOf("owner\0id")) << QStringList{item(T::FileIdentifier, "")};
    QTest::newRow("UFID MusicBrainz") << 3 << false << id3Frame(3, "UFID", bytesOf("http://musicbrainz.org\0abc-def")) << QStringList{item(T::RecordingMbid, "abc-def")};
    QTest::newRow("UFID MusicBrainz secure") << 3 << false << id3Frame(3, "UFID", bytesOf("https://musicbrainz.org\0abc")) << QStringList{item(T::RecordingMbid, "abc")};
    QTest::newRow("USLT") << 3 << false << id3Frame(3, "USLT", bytesOf("\0engd\0la la")) << QStringList{item(T::Lyrics, "la la")};
    // USER has a language but no description, so the text starts right behind "eng".
    QTest::newRow("USER") << 3 << false << id3Frame(3, "USER", bytesOf("\0engfree")) << QStringList{item(T::License, "free")};
    QTest::newRow("MVIN and MVNM") << 3 << false << text("MVIN", "2/4") + text("MVNM", "Allegro") << QStringList{item(T::MovementNumber, "2"), item(T::MovementCount, "4"), item(T::Movement, "Allegro")};
    // SEEK makes no item at all, not even an unknown one.
    QTest::newRow("SEEK dropped") << 4 << false << id3Frame(3, "SEEK", hexBytes("00000010")) << QStringList{};
    // The strings are pairs of role and name. Producer has an item type of its own and leaves the
    // list, guitar stays in it, and mix is dropped because its name is empty.
    QTest::newRow("IPLS roles") << 3 << false << text("IPLS", bytesOf("producer\0P\0guitar\0G\0mix\0\0")) << QStringList{item(T::Producer, "P"), item(T::InvolvedPeopleList, "guitar: G")};
}

// Reads the frames of a row as a 2.3 tag and compares the complete list of items, so a surplus
// item fails the test just as a missing one does.
void TestId3v2Reading::mapping()
{
    QFETCH(int, writtenVersion);
    QFETCH(bool, iTunesTags);
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, expected);
    BufferedLogger logger;
    QObject parent;
    // The sixteen zeros are padding behind the frames. They must end the walk over the frames
    // without adding an item.
    AudioTag *result = read(id3Tag(3, frames + QByteArray(16, '\0')), &parent, writtenVersion, iTunesTags);
    QVERIFY(result);
    QCOMPARE(result->parent(), &parent);
    QCOMPARE(describe(result), expected);
    QCOMPARE(int(result->tagType()), int(AudioTagType::Id3v2));
}

// Rows for the genre text alone, without a frame around it.
void TestId3v2Reading::parseGenre_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("genres");
    QTest::newRow("number") << "(17)" << QStringList{"Rock"};
    QTest::newRow("number and name") << "(17)Rock" << QStringList{"Rock", "Rock"};
    // A number needs no brackets to be looked up, and the same goes for the code RX below.
    QTest::newRow("bare number") << "17" << QStringList{"Rock"};
    QTest::newRow("unknown number") << "(200)" << QStringList{};
    // 99999999999 does not fit into 32 bits. The expected result is Blues, entry 0 of the genre
    // list, whereas 200 in the row above fits but lies outside the list and gives nothing.
    QTest::newRow("huge number") << "(99999999999)" << QStringList{"Blues"};
    QTest::newRow("remix and cover") << "(RX)(CR)" << QStringList{"Remix", "Cover"};
    QTest::newRow("plain name") << " Synthpop " << QStringList{"Synthpop"};
    QTest::newRow("bare remix") << "RX" << QStringList{"Remix"};
    QTest::newRow("empty") << "()" << QStringList{};
    QTest::newRow("no text") << "" << QStringList{};
}

// Calls parseGenre directly, the step behind the TCON rows of mapping(), so a failure here points
// at the parser and not at the frame reading.
void TestId3v2Reading::parseGenre()
{
    QFETCH(QString, text);
    QFETCH(QStringList, genres);
    QCOMPARE(Id3v2TagIo::instance()->parseGenre(text), genres);
}

// Covers the two volume frames, RVA2 and RVAD, each with readable data and with data that cannot
// be used. Unusable frames must give a warning and stay in the tag as unknown data.
void TestId3v2Reading::relativeVolume()
{
    QObject parent;
    // Track record: channel 01, adjustment FA 00 (-3 dB), 16 bits of peak, peak 80 00.
    AudioTag *t = read(id3Tag(4, id3Frame(4, "RVA2", bytesOf("track\0") + hexBytes("01fa00108000"))), &parent, 4);
    // The static cast relies on the type asked for: an item of type VolumeAdjustment is of this
    // class. The null check has to come before the first access.
    auto *volume = static_cast<VolumeAdjustmentTagItem *>(t->tagItem(TagItemType::VolumeAdjustment, 0));
    QVERIFY(volume);
    // The adjustment is a signed 16-bit number in steps of 1/512 dB: FA 00 is -1536, and -1536 /
    // 512 = -3.
    QCOMPARE(volume->trackGain(), -3.0);
    // The peak is divided by the largest value of its width, 65535 for 16 bits, so 80 00 gives
    // slightly more than one half.
    QCOMPARE(volume->trackPeak(), 32768.0 / 65535.0);
    QCOMPARE(volume->albumGain(), 0.0);

    // Album, 32 bits of peak.
    t = read(id3Tag(4, id3Frame(4, "RVA2", bytesOf("Album \0") + hexBytes("010200207fffffff"))), &parent, 4);
    volume = static_cast<VolumeAdjustmentTagItem *>(t->tagItem(TagItemType::VolumeAdjustment, 0));
    // 02 00 is 512 steps, so exactly 1 dB. The identification "Album " is recognised in spite of
    // its capital letter and the space at its end, and the track values stay at 0.
    QCOMPARE(volume->albumGain(), 1.0);
    QCOMPARE(volume->albumPeak(), double(0x7fffffff) / 4294967295.0);
    QCOMPARE(volume->trackGain(), 0.0);

    // No complete record: a warning, and the frame survives unknown.
    BufferedLogger logger;
    // Channel 01 is followed by one byte of the two the adjustment needs, so there is no record to
    // take a gain from.
    t = read(id3Tag(4, id3Frame(4, "RVA2", bytesOf("track\0") + hexBytes("01fa"))), &parent, 4);
    QVERIFY(logger.containsId(0x618c8a83_msg));
    QVERIFY(!t->contains(TagItemType::VolumeAdjustment));
    QCOMPARE(t->tagItemCount(TagItemType::UnknownId3v2Data), 1);

    // RVAD: increment of x = y = half scale on 16 bits gives 10*log10(1.5^2) dB.
    t = read(id3Tag(3, id3Frame(3, "RVAD", hexBytes("031080008000"))), &parent);
    volume = static_cast<VolumeAdjustmentTagItem *>(t->tagItem(TagItemType::VolumeAdjustment, 0));
    QVERIFY(volume);
    // 80 00 of at most FF FF is about 0.5, so f is about 1.5 and the expected gain about 3.52 dB.
    const double f = 1.0 + 32768.0 / 65535.0;
    QVERIFY(qAbs(volume->trackGain() - 10.0 * std::log10(f * f)) < 1e-9);
    // An unusable bit width.
    logger.reset();
    // 0x48 asks for 72 bits per value. The logger is reset first because the short RVA2 frame
    // above logged the same message id, which would satisfy the check on its own.
    t = read(id3Tag(3, id3Frame(3, "RVAD", hexBytes("03480000"))), &parent);
    QVERIFY(logger.containsId(0x618c8a83_msg));
    QCOMPARE(t->tagItemCount(TagItemType::UnknownId3v2Data), 1);
}

// Reads the two sources of a track gain in both orders. The result has to be the same, whichever
// frame comes first.
void TestId3v2Reading::replayGainOrder()
{
    QObject parent;
    // FA 00 means -3 dB, so a result of -6.5 can only have come from the user text.
    const QByteArray rva2 = id3Frame(3, "RVA2", bytesOf("track\0") + hexBytes("01fa00"));
    const QByteArray txxx = id3Frame(3, "TXXX", bytesOf("\0REPLAYGAIN_TRACK_GAIN\0-6.50 dB"));
    // The user text replaces what RVA2 set; RVA2 after it leaves it alone.
    for (const QByteArray &frames : {rva2 + txxx, txxx + rva2}) {
        AudioTag *t = read(id3Tag(3, frames), &parent);
        auto *volume = static_cast<VolumeAdjustmentTagItem *>(t->tagItem(TagItemType::VolumeAdjustment, 0));
        QCOMPARE(volume->trackGain(), -6.5);
    }
    // The names are matched without regard to case, and the unit "dB" may be missing. "loud" is no
    // number, so the peak keeps its 0.
    AudioTag *t = read(id3Tag(3, id3Frame(3, "TXXX", bytesOf("\0replaygain_album_gain\0+2.5"))
                              + id3Frame(3, "TXXX", bytesOf("\0REPLAYGAIN_TRACK_PEAK\0loud"))), &parent);
    auto *volume = static_cast<VolumeAdjustmentTagItem *>(t->tagItem(TagItemType::VolumeAdjustment, 0));
    QCOMPARE(volume->albumGain(), 2.5);
    QCOMPARE(volume->trackPeak(), 0.0);
}

// Frames that cannot be mapped keep their data and what the format flags said about them, with the
// extra byte that a flag adds split off from the data.
void TestId3v2Reading::unknownFrames()
{
    QObject parent;
    // In a 2.4 frame the format flag 0x40 means grouping, and the first data byte is the group:
    // "data" becomes group 'd' and the data "ata". SEEK adds nothing, hence a single item.
    AudioTag *t = read(id3Tag(4, id3Frame(4, "XYZW", "data", 0, 0x40) + id3Frame(4, "SEEK", "1234")), &parent, 4);
    QCOMPARE(t->tagItems().size(), 1);
    auto *unknown = static_cast<UnknownId3v2DataTagItem *>(t->tagItem(TagItemType::UnknownId3v2Data, 0));
    QVERIFY(unknown);
    QCOMPARE(unknown->key(), QString("XYZW"));
    QCOMPARE(unknown->data(), QByteArray("ata"));
    QVERIFY(unknown->flags().grouping);
    QCOMPARE(unknown->flags().groupId, int('d'));

    // Encrypted frames keep the identifier as read and the method.
    t = read(id3Tag(3, id3Frame(3, "TIT2", QByteArray(1, char(0x80)) + "xx", 0, 0x40)), &parent);
    // The same 0x40 means encryption in a 2.3 frame. The content cannot be read as a title, so
    // TIT2 has to end up among the unknown items.
    unknown = static_cast<UnknownId3v2DataTagItem *>(t->tagItem(TagItemType::UnknownId3v2Data, 0));
    QVERIFY(unknown);
    QCOMPARE(unknown->key(), QString("TIT2"));
    QVERIFY(unknown->flags().encryption);
    // The method byte has to be read as unsigned: 0x80 is 128 and not -128. Like the group byte
    // above, it is no longer part of the data.
    QCOMPARE(unknown->flags().encryptionMethod, 0x80);
    QCOMPARE(unknown->data(), QByteArray("xx"));
}

// kept and made count the items right after reading; expected is what both readers must show after
// the clean-up.
void TestId3v2Reading::repeatedValues_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<int>("kept"); // items of the reader that keeps repeats
    QTest::addColumn<int>("made"); // items of the reader that drops repeats
    QTest::addColumn<QStringList>("expected");
    using T = TagItemType;

    // Six strings, with A in first, third and, once trimmed, fourth place and B twice: six items
    // when repeats are kept, three when they are dropped.
    QTest::newRow("Latin-1, equal once trimmed") << text("TPE1", bytesOf("A\0B\0A\0 A \0C\0B")) << 6 << 3 << QStringList{item(T::Artist, "A"), item(T::Artist, "B"), item(T::Artist, "C")};
    QTest::newRow("unknown frame") << text("TXYZ", bytesOf("x\0y\0x\0x")) << 4 << 2 << QStringList{item(T::UnknownId3v2String, "x"), item(T::UnknownId3v2String, "y")};
    // The first two strings are the same letter, once as 41 00 and once as 00 41. Comparing raw
    // bytes would miss the repeat, so it has to be found in the decoded text.
    QTest::newRow("UTF-16 in both byte orders") << id3Frame(3, "TIT2", hexBytes("01fffe41000000feff00410000fffe4200")) << 3 << 2 << QStringList{item(T::Title, "A"), item(T::Title, "B")};
    // Only the first string has a mark. The later ones are read in its order as A, B and A, which
    // leaves two different values of four.
    QTest::newRow("UTF-16 in the first string's order") << id3Frame(3, "TIT2", hexBytes("01feff00410000004100000042000000410000")) << 4 << 2 << QStringList{item(T::Title, "A"), item(T::Title, "B")};
    // The repeat shows up only once the slash has split the string, so values are compared after
    // splitting.
    QTest::newRow("split values") << text("TBPM", "120/120/125") << 3 << 2 << QStringList{item(T::Bpm, "120"), item(T::Bpm, "125")};
    QByteArray many;
    QStringList manyItems;
    // The second round appends the same forty values again, and the list of expected items is
    // filled in the first round alone. The frame then holds 80 strings of which 40 differ.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            many += "v" + QByteArray::number(i) + '\0';
            if (round == 0)
                manyItems << item(T::Artist, QStringLiteral("v%1").arg(i));
        }
    }
    // Removes the separator behind the last value.
    many.chop(1);
    QTest::newRow("many values, each twice") << text("TPE1", many) << 80 << 40 << manyItems;
    // Repeats are looked for within one frame, so the A of the second frame still makes an item in
    // both readers. The clean-up removes it afterwards.
    QTest::newRow("a value of another frame") << text("TPE1", "A") + text("TPE1", bytesOf("B\0A")) << 3 << 3 << QStringList{item(T::Artist, "A"), item(T::Artist, "B")};
}

// A reader told that equal items go afterwards makes no item for a value its frame held before;
// the clean-up leaves of that what it leaves of everything the frame holds.
void TestId3v2Reading::repeatedValues()
{
    QFETCH(QByteArray, frames);
    QFETCH(int, kept);
    QFETCH(int, made);
    QFETCH(QStringList, expected);
    BufferedLogger logger;
    QObject parent;
    // Both readers get the same bytes, so a difference in their results can only come from the
    // option dropRepeatedValues.
    const QByteArray bytes = id3Tag(3, frames + QByteArray(16, '\0'));
    AudioTag *all = read(bytes, &parent);
    AudioTag *dropped = read(bytes, &parent, 3, false, QString(), true);
    QVERIFY(all && dropped);
    QCOMPARE(all->tagItems().size(), kept);
    QCOMPARE(dropped->tagItems().size(), made);
    for (AudioTag *tag : {all, dropped}) {
        // Trimming has to come before the removal of duplicates, as " A " equals "A" only
        // afterwards.
        tag->trimStringTagItems();
        tag->removeEmptyTagItems();
        tag->removeDuplicateTagItems();
        QCOMPARE(describe(tag), expected);
    }
}

// Covers the 2.2 layout with its three-letter identifiers: a linked picture, an embedded one, and
// then a 2.3 picture frame that holds no image.
void TestId3v2Reading::version22()
{
    QTemporaryDir dir;
    QFile image(dir.filePath("cover.png"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(&image, "PNG"));
    QObject parent;
    // The picture frame holds the encoding, the three-character format "-->" that marks a link,
    // picture type 3, the description and finally the link in place of image bytes.
    const QByteArray body = id3Frame(2, "TT2", bytesOf("\0Title")) + id3Frame(2, "PIC", bytesOf("\0-->\3front\0cover.png"))
                            + id3Frame(2, "TCO", bytesOf("\0(17)"));
    // The name puts the song into the folder of cover.png, so the relative link can be resolved.
    // The audio file itself need not exist.
    AudioTag *t = read(id3Tag(2, body), &parent, 3, false, dir.filePath("song.mp3"));
    QCOMPARE(t->tagString(TagItemType::Title, 0), QString("Title"));
    QCOMPARE(t->tagString(TagItemType::Genre, 0), QString("Rock"));
    auto *cover = static_cast<ArtworkTagItem *>(t->tagItem(TagItemType::Artwork, 0));
    QVERIFY(cover);
    QVERIFY(cover->isLinked());
    QCOMPARE(cover->link(), QString("cover.png"));
    QCOMPARE(int(cover->artworkType()), 3);
    QCOMPARE(cover->description(), QString("front"));
    // The link was followed while reading: the item has both the link text and the bytes of the
    // file.
    QVERIFY(!cover->image().isEmpty());

    // An embedded 2.2 picture: the 3-byte format is not used, the bytes tell.
    QByteArray png;
    {
        // The buffer lives in a block of its own, so it is closed and gone before png is used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The format field says JPG although the bytes are PNG, and the image must still come out byte
    // for byte.
    t = read(id3Tag(2, id3Frame(2, "PIC", bytesOf("\0JPG\4\0") + png)), &parent);
    cover = static_cast<ArtworkTagItem *>(t->tagItem(TagItemType::Artwork, 0));
    QVERIFY(cover && !cover->isLinked());
    QCOMPARE(cover->image().data(), png);
    QCOMPARE(int(cover->artworkType()), 4);

    // A picture without image bytes: warning, kept unknown.
    BufferedLogger logger;
    // The data ends with the zero behind "desc", so nothing is left for an image.
    t = read(id3Tag(3, id3Frame(3, "APIC", bytesOf("\0image/png\0\3desc\0"))), &parent);
    QVERIFY(logger.containsId(0x62bfdd2f_msg));
    QCOMPARE(t->tagItemCount(TagItemType::UnknownId3v2Data), 1);
}

// Places one picture beside the folder of the song and one inside it, then reads covers that link
// to them in different ways.
void TestId3v2Reading::linkedCoverStaysInItsFolder()
{
    // Links out of the audio file's folder keep their text, but nothing outside is read: not
    // through "..", not by an absolute path, not through a symbolic link inside the folder.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("music"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(dir.filePath("secret.png"), "PNG"));
    QVERIFY(picture.save(dir.filePath("music/inside.png"), "PNG"));
    // link.png lies inside the folder and has a harmless relative name; only resolving the
    // symbolic link shows that its target is outside.
    QVERIFY(QFile::link(dir.filePath("secret.png"), dir.filePath("music/link.png")));
    QObject parent;
    // Reading /dev/zero would never come to an end, so that link also shows that the target is
    // refused before it is read.
    const QList<QByteArray> outside = {"../secret.png", dir.filePath("secret.png").toUtf8(), "link.png", "/dev/zero"};
    for (const QByteArray &link : outside) {
        // A new logger for each link, so the warning found below belongs to this link and not to
        // an earlier one.
        BufferedLogger logger;
        AudioTag *t = read(id3Tag(3, id3Frame(3, "APIC", bytesOf("\0-->\0\3\0") + link)), &parent, 3, false,
                           dir.filePath("music/song.mp3"));
        auto *cover = static_cast<ArtworkTagItem *>(t->tagItem(TagItemType::Artwork, 0));
        QVERIFY(cover);
        QCOMPARE(cover->link(), QString::fromUtf8(link));
        QVERIFY2(cover->image().isEmpty(), link.constData());
        QVERIFY(logger.containsId(0xc45edbf7_msg));
    }
    // The counterpart: the same kind of frame with a file inside the folder does load. Without it,
    // the empty images above could also mean that links are never followed.
    AudioTag *t = read(id3Tag(3, id3Frame(3, "APIC", bytesOf("\0-->\0\3\0inside.png"))), &parent, 3, false,
                       dir.filePath("music/song.mp3"));
    auto *cover = static_cast<ArtworkTagItem *>(t->tagItem(TagItemType::Artwork, 0));
    QVERIFY(cover && !cover->image().isEmpty());
}

// Frames with an inner structure: synchronised lyrics, a list of credits, a counter and a CD table
// of contents. The last two are given data that cannot be used and must survive as unknown items.
void TestId3v2Reading::structuredFrames()
{
    QObject parent;
    // SYLT: phrases sorted by time; a text without a full time stamp ends the list.
    QByteArray sylt = bytesOf("\0eng\2\1desc\0") + "second" + '\0' + bigEndianBytes(2000, 4) + "first" + '\0'
                      + bigEndianBytes(1000, 4) + "cut" + '\0' + "\1\2";
    AudioTag *t = read(id3Tag(3, id3Frame(3, "SYLT", sylt)), &parent);
    auto *lyrics = static_cast<SynchronizedLyricsTagItem *>(t->tagItem(TagItemType::SynchronizedLyrics, 0));
    QVERIFY(lyrics);
    // "cut" is followed by two bytes instead of the four of a time stamp, so two of the three
    // texts remain.
    QCOMPARE(lyrics->phrases().size(), 2);
    // "first" is stored second but has the smaller time, 1000 against 2000, so it moves to the
    // front.
    QCOMPARE(lyrics->phrases()[0].text, QString("first"));
    QCOMPARE(lyrics->phrases()[0].time, 1000);
    QCOMPARE(lyrics->description(), QString("desc"));
    QCOMPARE(int(lyrics->contentType()), 1);
    QCOMPARE(lyrics->language(), QLocale::English);

    // TMCL musician credits; roles with items of their own become those items.
    t = read(id3Tag(4, id3Frame(4, "TMCL", bytesOf("\0violin\0Jane\0composer\0Joe"))), &parent, 4);
    // Joe's pair leaves the list and becomes the composer, which is why the list below holds Jane
    // alone.
    QCOMPARE(t->tagString(TagItemType::Composer, 0), QString("Joe"));
    auto *people = static_cast<InvolvedPeopleListTagItem *>(t->tagItem(TagItemType::InvolvedPeopleList, 0));
    QVERIFY(people);
    QCOMPARE(people->people(), (QList<InvolvedPeopleListTagItem::InvolvedPerson>{{true, "Jane", "violin"}}));

    // PCNT longer than 8 bytes: warning, kept unknown.
    BufferedLogger logger;
    // Nine bytes are one more than a 64-bit number can take. The count must not be cut short, so
    // no PlayCount item is made.
    t = read(id3Tag(3, id3Frame(3, "PCNT", QByteArray(9, '\1'))), &parent);
    QVERIFY(logger.containsId(0x4ae0079a_msg));
    QCOMPARE(t->tagItemCount(TagItemType::PlayCount), 0);
    QCOMPARE(t->tagItemCount(TagItemType::UnknownId3v2Data), 1);

    // MCDI that does not parse.
    logger.reset();
    t = read(id3Tag(3, id3Frame(3, "MCDI", "xy")), &parent);
    QVERIFY(logger.containsId(0x28aa16bb_msg));
    QCOMPARE(t->tagItemCount(TagItemType::UnknownId3v2Data), 1);
}

// Puts damaged frames among good ones and checks what is kept, what is logged, and where the
// reading of frames stops.
void TestId3v2Reading::malformedFramesKeepTheRest()
{
    // A frame that fails while it is mapped survives unknown; the frames around it are read.
    QObject parent;
    BufferedLogger logger;
    // The comment frame has two letters where the language needs three, so mapping it fails in the
    // middle of the tag, between title and album.
    AudioTag *t = read(id3Tag(3, text("TIT2", "Before") + id3Frame(3, "COMM", bytesOf("\0en")) + text("TALB", "After")), &parent);
    QCOMPARE(t->tagString(TagItemType::Title, 0), QString("Before"));
    QCOMPARE(t->tagString(TagItemType::Album, 0), QString("After"));
    auto *unknown = static_cast<UnknownId3v2DataTagItem *>(t->tagItem(TagItemType::UnknownId3v2Data, 0));
    QVERIFY(unknown);
    QCOMPARE(unknown->key(), QString("COMM"));
    // The data is kept from its first byte on, encoding byte included, although mapping had
    // already started when it failed.
    QCOMPARE(unknown->data(), bytesOf("\0en"));

    // Reads past the end of a frame's data fail as reads of a stream over it, named after the file.
    const struct
    {
        QByteArray frame;
        unsigned int id;
        QVariantList arguments; // without the device's error text
    } pastTheEnd[] = {
        {id3Frame(3, "COMM", bytesOf("\0en")), 0xed254e67_msg, {3, 1, "/music/song.mp3"}},
        {id3Frame(3, "POPM", bytesOf("me\0")), 0x5ca4915e_msg, {3, "/music/song.mp3"}},
    };
    for (const auto &row : pastTheEnd) {
        logger.reset();
        t = read(id3Tag(3, row.frame), &parent, 3, false, "/music/song.mp3");
        QCOMPARE(t->tagItemCount(TagItemType::UnknownId3v2Data), 1);
        const QList<LogEvent> events = logger.events();
        // Other events may be logged as well, so the one wanted is looked up by its id instead of
        // by its position.
        const auto event = std::find_if(events.begin(), events.end(), [&row](const LogEvent &e) { return e.id() == row.id; });
        QVERIFY(event != events.end());
        // Compares just the leading arguments, because the text that follows comes from the device
        // and its wording is not fixed here.
        QCOMPARE(event->arguments().mid(0, row.arguments.size()), row.arguments);
    }

    // A frame header that cannot be right ends the frames: the ones before it stay.
    QByteArray broken = text("TALB", "y");
    // Bytes 4 to 7 of a 2.3 frame header are the size. ff 00 00 01 claims more than four thousand
    // million bytes, far beyond the end of the tag.
    broken.replace(4, 4, hexBytes("ff000001"));
    t = read(id3Tag(3, text("TIT2", "Kept") + broken + text("TPE1", "Lost")), &parent);
    QVERIFY(logger.containsId(0x5987215e_msg));
    // TPE1 itself is intact, but with a wrong size in front of it there is no telling where it
    // starts.
    QCOMPARE(describe(t), QStringList{item(TagItemType::Title, "Kept")});
}

// Unsynchronisation inserts a zero byte after ff where the next byte could be taken for an MPEG
// sync. Versions 2.3 and 2.4 apply it at different levels, so both are read here.
void TestId3v2Reading::tagLevelUnsynchronisation()
{
    QObject parent;
    // 2.3 with the tag flag: the whole body is unsynchronised, frame sizes included.
    QByteArray body = id3Frame(3, "PRIV", bytesOf("o\0") + hexBytes("ffe0ff00"));
    // Changes the body in place and makes it longer, since ff e0 and ff 00 each get a zero
    // inserted. It runs on the finished frame, so the size in the frame header is the one from
    // before.
    Id3v2TagIo::applyUnsynchronization(body);
    AudioTag *t = read(id3Tag(3, body, 0x80), &parent);
    QCOMPARE(t->tagItemCount(TagItemType::Private), 1);
    // The 2.4 tag flag is not acted on: frames carry their own flag.
    QByteArray data = bytesOf("o\0") + hexBytes("ffe0");
    // Here the data is changed before the frame is built around it, so the frame size already
    // counts the inserted bytes. The format flag 0x02 marks the frame as unsynchronised.
    Id3v2TagIo::applyUnsynchronization(data);
    t = read(id3Tag(4, id3Frame(4, "PRIV", data, 0, 0x02), 0x80), &parent, 4);
    QCOMPARE(t->tagItemCount(TagItemType::Private), 1);
}

void TestId3v2Reading::largeCovers_data()
{
    // A large cover's image bytes are read apart from the rest of the tag when the tag lies in a
    // longer stream; a stream that is the tag alone is read whole. Both readings must agree.
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("fields");    // the picture frame's fields before its image bytes
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<uchar>("format");         // the picture frame's format flags
    QTest::addColumn<QByteArray>("trailer");   // bytes behind the frames, inside the tag
    QTest::addColumn<bool>("picture");         // whether a cover item comes of it

    // The fields are the encoding, the MIME type, picture type 3 and the description, each text
    // closed by a zero. The image bytes follow directly.
    const QByteArray latin = bytesOf("\0image/jpeg\0\3front\0");
    // The literal is divided behind \xfe because the letter d is a hex digit and would be taken
    // into the escape. The description ends with two zeros, as UTF-16 requires.
    const QByteArray utf16 = bytesOf("\1image/png\0\3\xff\xfe" "d\0e\0s\0c\0\0\0");
    const QByteArray utf16Be = bytesOf("\2image/png\0\4\0d\0e\0\0");
    const QByteArray padding(300, '\0');
    QTest::newRow("2.3 Latin-1") << 3 << latin << 100000 << uchar(0) << padding << true;
    QTest::newRow("2.4 UTF-16") << 4 << utf16 << 70000 << uchar(0) << padding << true;
    QTest::newRow("2.4 UTF-16BE, no padding") << 4 << utf16Be << 200000 << uchar(0) << QByteArray() << true;
    // The description of 5000 characters pushes the start of the image far back, so its position
    // cannot be found from a short first portion of the frame.
    QTest::newRow("description past the first bytes") << 3 << bytesOf("\0image/jpeg\0\3") + QByteArray(5000, 'd') + '\0'
                                                       << 90000 << uchar(0) << padding << true;
    // The padding makes the tag large while the cover stays small, which separates the size of the
    // tag from that of the image.
    QTest::newRow("small image") << 3 << latin << 1000 << uchar(0) << QByteArray(70000, '\0') << true;
    // The group byte stands before the encoding and shifts the fields and the image by one.
    QTest::newRow("grouped frame") << 4 << latin << 90000 << uchar(0x40) << padding << true;
    // Garbage behind the frames makes 2.4 sizes count as plain numbers: the walk that found the
    // image bytes does not hold, and the tag is read whole.
    QTest::newRow("2.4 with garbage behind") << 4 << latin << 90000 << uchar(0) << QByteArray("\x01\x02garbage", 9)
                                             << true;
    // The description is never closed by a zero, so the 80000 bytes are description and no image
    // is left. No cover item may come of it.
    QTest::newRow("fields only") << 3 << bytesOf("\0image/png\0\3") + QByteArray(80000, 'x') << 0 << uchar(0)
                                 << padding << false;
}

// Builds one tag, reads it once as a stream of its own and once with other bytes behind it, and
// requires the same items, texts and image from both.
void TestId3v2Reading::largeCovers()
{
    QFETCH(int, version);
    QFETCH(QByteArray, fields);
    QFETCH(int, imageSize);
    QFETCH(uchar, format);
    QFETCH(QByteArray, trailer);
    QFETCH(bool, picture);
    QByteArray image(imageSize, Qt::Uninitialized);
    // A fixed pattern in which neighbouring bytes differ, so an image that starts one byte off
    // does not compare equal. The largest product, 199999 * 7919, is 1583792081 and still fits an
    // int.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7919) >> 3);
    const QByteArray title = id3Frame(version, "TIT2", bytesOf("\0Title"));
    const QByteArray artist = id3Frame(version, "TPE1", bytesOf("\0Artist"));
    // A grouped frame starts with its group byte.
    const QByteArray pictureFrame =
        id3Frame(version, "APIC", (format ? QByteArray(1, '\1') : QByteArray()) + fields + image, 0, format);
    // The picture stands between two text frames, so a wrong frame length also shows in the artist
    // behind it.
    const QByteArray tag = id3Tag(version, title + pictureFrame + artist + trailer);

    QObject parent;
    AudioTag *whole = read(tag, &parent);
    // The 4000 bytes take the place of the audio data and make the stream longer than the tag.
    AudioTag *apart = read(tag + QByteArray(4000, '\xff'), &parent);
    QVERIFY(whole && apart);
    QCOMPARE(describe(apart), describe(whole));
    // The stored tag data must be complete and end with the tag, even though the image was read
    // separately and more bytes follow in the stream.
    QCOMPARE(apart->info()->data(), tag);
    const auto *cover = static_cast<ArtworkTagItem *>(apart->tagItem(TagItemType::Artwork, 0));
    QCOMPARE(cover != nullptr, picture);
    if (cover) {
        const auto *wholeCover = static_cast<ArtworkTagItem *>(whole->tagItem(TagItemType::Artwork, 0));
        // The two readings are compared with each other for each row that has a cover. The image
        // as built is compared only where the trailer is zeros or empty, since an empty trailer
        // has 0 zeros out of 0 bytes.
        QCOMPARE(cover->image().data(), wholeCover->image().data());
        // Plain 2.4 sizes make the picture frame reach over the frames behind it.
        if (trailer.count('\0') == trailer.size())
            QCOMPARE(cover->image().data(), image);
        QCOMPARE(cover->description(), wholeCover->description());
        QCOMPARE(int(cover->artworkType()), int(wholeCover->artworkType()));
    }
}

// Calls the reader with an unusable TagInfo or a damaged body and checks the message id of the
// exception, and that the TagInfo still belongs to the caller.
void TestId3v2Reading::readErrors()
{
    BufferedLogger logger;
    MemoryStream stream(id3Tag(3, text("TIT2", "x")));
    QObject parent;
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::instance()->readTag_E(&stream, nullptr, nullptr, &parent), 0x3aabc0d1_msg);
    TagInfo other;
    other.setTagType(2);
    // A TagInfo of another tag type is refused with the same message as a missing one. Type 3
    // below gets past this check and fails at the version instead.
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::instance()->readTag_E(&stream, &other, nullptr, &parent), 0x3aabc0d1_msg);
    TagInfo noVersion;
    noVersion.setTagType(3);
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::instance()->readTag_E(&stream, &noVersion, nullptr, &parent), 0x01b72746_msg);
    // A failed read leaves the TagInfo with the caller.
    TagInfo *info = Id3v2TagIo::instance()->locateTag_E(&stream, true, &parent);
    // Claims far more body bytes than the short stream holds, so the read has to fail after the
    // checks on the TagInfo have passed.
    info->setBodySize(1000);
    // The body starts at 10, behind the ten bytes of the tag header.
    stream.seek_E(10);
    QVERIFY(TestSupport::thrownBy([&] { Id3v2TagIo::instance()->readTag_E(&stream, info, nullptr, &parent); }));
    QCOMPARE(info->parent(), &parent);
    // An extended header below 4 bytes.
    MemoryStream ext(id3Tag(4, syncSafeBytes(3) + QByteArray(20, '\0'), 0x40));
    // The header flag 0x40 announces an extended header, whose first four bytes say that it is 3
    // bytes long. That is less than the size field itself.
    TagInfo *extInfo = Id3v2TagIo::instance()->locateTag_E(&ext, true, &parent);
    ext.seek_E(10);
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::instance()->readTag_E(&ext, extInfo, nullptr, &parent), 0x5f1c3982_msg);
}

namespace {

// Writes a tag into a copy of a plain MPEG file with mutagen (through Debian's python3).
const char mutagenScript[] = R"py(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TPOS, TCON, TBPM, TCOM, TDRC, TDOR, COMM, USLT, TXXX, APIC, POPM, UFID, WOAR, WXXX, TSOP, TCMP, TIPL, PRIV
path, version = sys.argv[1], int(sys.argv[2])
t = ID3()
t.add(TIT2(encoding=1, text="Gr\u00fc\u00dfe \u2013 \u30c6\u30b9\u30c8"))
t.add(TPE1(encoding=3, text=["One", "Two"]))
t.add(TALB(encoding=0, text="Album"))
t.add(TRCK(encoding=0, text="3/12"))
t.add(TPOS(encoding=0, text="1/2"))
t.add(TCON(encoding=0, text="(17)"))
t.add(TBPM(encoding=0, text="128"))
t.add(TCOM(encoding=1, text="Composer"))
t.add(TDRC(encoding=0, text="2004-05-06"))
t.add(TDOR(encoding=0, text="1999"))
t.add(COMM(encoding=1, lang="eng", desc="", text="A comment"))
t.add(USLT(encoding=3, lang="deu", desc="", text="Zeile eins\nZeile zwei"))
t.add(TXXX(encoding=3, desc="MusicBrainz Album Id", text="0f1e2d3c"))
t.add(TXXX(encoding=3, desc="replaygain_track_gain", text="-7.25 dB"))
t.add(TXXX(encoding=3, desc="Fixture Key", text="Fixture Value"))
t.add(APIC(encoding=0, mime="image/png", type=3, desc="front", data=open(sys.argv[3], "rb").read()))
t.add(POPM(email="a@b", rating=196, count=5))
t.add(UFID(owner="http://musicbrainz.org", data=b"rec-id"))
t.add(WOAR(url="http://artist.example/"))
t.add(WXXX(encoding=0, desc="Shop", url="http://shop.example/"))
t.add(TSOP(encoding=0, text="Sort"))
t.add(TCMP(encoding=0, text="1"))
t.add(TIPL(encoding=3, people=[["producer", "Prod"], ["engineer", "Eng"]]))
t.add(PRIV(owner="owner", data=b"\x00\x01"))
t.save(path, v2_version=version, v23_sep="/")
)py";

} // namespace

// The writer string selects the branch in independentWriters(). For mutagen and ffmpeg its last
// character is the 2.x version to write, and behind "fixture:" it holds the path of a ready-made
// file.
void TestId3v2Reading::independentWriters_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("mutagen 2.3") << "mutagen3";
    QTest::newRow("mutagen 2.4") << "mutagen4";
    QTest::newRow("id3lib") << "id3v2";
    QTest::newRow("ffmpeg 2.3") << "ffmpeg3";
    QTest::newRow("ffmpeg 2.4") << "ffmpeg4";
    QTest::newRow("lame") << "lame";
    QTest::newRow("mid3v2 fixture") << "fixture:mpeg/id3v24.mp3";
    QTest::newRow("mutagen UTF-16 fixture") << "fixture:mpeg/id3v23-mutagen.mp3";
}

// Lets another program write the tag, reads the file with the sequence that read() uses, and
// compares the result with mutagen's and ffprobe's reading of the same file. Values known from the
// command lines or the script are checked last.
void TestId3v2Reading::independentWriters()
{
    using namespace TestSupport;
    QFETCH(QString, writer);
    QTemporaryDir dir;
    const QString base = Fixtures::copy("mpeg/cbr128.mp3", dir.path());
    QVERIFY2(!base.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString file = dir.filePath("tagged.mp3");
    // Prints the error output of a program that failed, so a failing row tells more than that the
    // result was false.
    const auto run = [](const QString &program, const QStringList &arguments) {
        const Oracle::Result result = Oracle::run(program, arguments);
        if (!result.ok())
            qWarning("%s: %s", qPrintable(program), result.err.constData());
        return result.ok();
    };
    const QStringList metadata = {"-metadata", "title=Title", "-metadata", "artist=Artist", "-metadata",
                                  "album=Album", "-metadata", "track=3/12", "-metadata", "date=2004",
                                  "-metadata", "genre=Rock", "-metadata", "album_artist=Album Artist",
                                  "-metadata", "composer=Composer", "-metadata", "disc=1/2"};
    if (writer.startsWith("mutagen")) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(dir.filePath("cover.png"), "PNG"));
        // The script writes its tag into an existing file, so it needs a copy of the untagged one.
        // The id3v2 branch does the same.
        QVERIFY(QFile::copy(base, file));
        QFile script(dir.filePath("write.py"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(mutagenScript);
        // Closing writes out what is still buffered; the interpreter started next would otherwise
        // find an incomplete script.
        script.close();
        QVERIFY(run(systemPython(), {"-I", script.fileName(), file, writer.right(1), dir.filePath("cover.png")}));
    } else if (writer == "id3v2") {
        QVERIFY(QFile::copy(base, file));
        QVERIFY(run("id3v2", {"-2", "-t", "Title", "-a", "Artist", "-A", "Album", "-y", "2004", "-T", "3/12",
                              "-g", "17", "-c", "A comment", "--TCOM", "Composer", "--TPOS", "1/2", file}));
    } else if (writer.startsWith("ffmpeg")) {
        // Copies the audio without encoding it again and turns the ID3v1 tag off, so the ID3v2 tag
        // is the one that carries the fields.
        QVERIFY(run("ffmpeg", QStringList{"-v", "error", "-i", base, "-c", "copy"} + metadata
                                  + QStringList{"-id3v2_version", writer.right(1), "-write_id3v1", "0", file}));
    } else if (writer == "lame") {
        // lame is given a WAV file to encode, so the MP3 file is decoded first.
        QVERIFY(run("ffmpeg", {"-v", "error", "-i", base, dir.filePath("audio.wav")}));
        QVERIFY(run("lame", {"--quiet", "--id3v2-only", "--tt", "Title", "--ta", "Artist", "--tl", "Album",
                             "--ty", "2004", "--tn", "3/12", "--tg", "Rock", "--tc", "A comment",
                             dir.filePath("audio.wav"), file}));
    } else {
        // Cuts off the eight characters of "fixture:". The rename gives the file the name that the
        // rest of the test expects.
        const QString copy = Fixtures::copy(writer.mid(8), dir.path());
        QVERIFY2(!copy.isEmpty(), qPrintable(Fixtures::lastError()));
        QVERIFY(QFile::rename(copy, file));
    }

    FileStream stream(file);
    stream.open_E(QIODevice::ReadOnly);
    TagInfo *info = Id3v2TagIo::instance()->locateTag_E(&stream, true, nullptr);
    QVERIFY(info);
    stream.seek_E(info->bodyOffset());
    AudioTaggingOptions options = AudioTaggingOptions::defaultOptions();
    // Takes the version from the tag that was found, so that a slash is treated by the rules of
    // the version the file was written in.
    options.id3v2.version = info->version();
    QObject parent;
    AudioTag *t = Id3v2TagIo::instance()->readTag_E(&stream, info, &options, &parent);

    // mutagen's view of the same frames.
    const QJsonObject seen = Oracle::mutagen(file);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject frames = seen["id3"].toObject()["frames"].toObject();
    // Collects the strings mutagen reports for a frame, in their order. A frame that is missing
    // gives an empty list.
    const auto texts = [&frames](const QString &key) {
        QStringList list;
        for (const QJsonValue &v : frames[key].toArray())
            list << v.toString();
        return list;
    };
    const QList<QPair<QString, TagItemType>> plainFrames = {
        {"TIT2", TagItemType::Title}, {"TALB", TagItemType::Album}, {"TPE1", TagItemType::Artist},
        {"TPE2", TagItemType::AlbumArtist}, {"TCOM", TagItemType::Composer}, {"TSOP", TagItemType::ArtistSortName}};
    for (const auto &f : plainFrames) {
        // The writers do not all produce the same frames, so a frame that is absent from this file
        // is passed over.
        if (!frames.contains(f.first))
            continue;
        QStringList ours = t->tagStrings(f.second);
        // The extra "Artists" user text repeats the artists; the first ones come from TPE1.
        ours = ours.mid(0, texts(f.first).size());
        // Cutting the list cannot hide a missing value: a list that is too short still differs
        // from mutagen's.
        QCOMPARE(ours, texts(f.first));
    }
    // The loop above skips absent frames without a word, so this makes sure that at least a title
    // was read.
    QVERIFY(t->contains(TagItemType::Title));
    // Number and total are separate items after reading; obtainNumberStrings joins them again to
    // the form "3/12" in which mutagen reports the frame.
    if (frames.contains("TRCK"))
        QCOMPARE(t->obtainNumberStrings(TagItemType::TrackNumber, TagItemType::TrackCount), texts("TRCK"));
    if (frames.contains("TPOS"))
        QCOMPARE(t->obtainNumberStrings(TagItemType::DiscNumber, TagItemType::DiscCount), texts("TPOS"));
    // mutagen adds language or description to the keys of such frames, so they are found by the
    // start of the key.
    for (const QString &key : frames.keys()) {
        if (key.startsWith("COMM")) {
            const QJsonObject comment = frames[key].toObject();
            QVERIFY(t->tagStrings(TagItemType::Comment).contains(comment["text"].toArray().first().toString()));
        }
        if (key.startsWith("APIC")) {
            const QJsonObject picture = frames[key].toObject();
            // Each picture frame is compared with the first artwork item, so this works for files
            // with a single picture.
            auto *cover = static_cast<ArtworkTagItem *>(t->tagItem(TagItemType::Artwork, 0));
            QVERIFY(cover);
            QCOMPARE(cover->image().data().size(), picture["size"].toInt());
            QCOMPARE(int(cover->artworkType()), picture["type"].toInt());
            QCOMPARE(cover->description(), picture["desc"].toString());
        }
    }

    // ffprobe's view of the common fields.
    const QJsonObject probed = Oracle::ffprobe(file);
    QVERIFY2(!probed.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject tags = probed["format"].toObject()["tags"].toObject();
    if (tags.contains("title"))
        QCOMPARE(t->tagString(TagItemType::Title, 0), tags["title"].toString());
    if (tags.contains("album"))
        QCOMPARE(t->tagString(TagItemType::Album, 0), tags["album"].toString());
    // The mutagen script and the id3v2 call pass the genre as number 17 instead of a name. They
    // are left out here, and their genre is checked against "Rock" below.
    if (tags.contains("genre") && !writer.startsWith("mutagen") && writer != "id3v2")
        QCOMPARE(t->tagString(TagItemType::Genre, 0), tags["genre"].toString());

    // What the richer writers put in beyond the common fields.
    if (writer.startsWith("mutagen")) {
        QCOMPARE(t->tagString(TagItemType::Title, 0), QString("Gr\u00fc\u00dfe \u2013 \u30c6\u30b9\u30c8"));
        // The script wrote "(17)", so the name has to come from the genre list.
        QCOMPARE(t->tagStrings(TagItemType::Genre), QStringList{"Rock"});
        QCOMPARE(t->tagString(TagItemType::Bpm, 0), QString("128"));
        QCOMPARE(t->tagString(TagItemType::Lyrics, 0), QString("Zeile eins\nZeile zwei"));
        QCOMPARE(t->tagString(TagItemType::AlbumMbid, 0), QString("0f1e2d3c"));
        QCOMPARE(t->tagString(TagItemType::RecordingMbid, 0), QString("rec-id"));
        QCOMPARE(t->tagString(TagItemType::ArtistWebsiteUrl, 0), QString("http://artist.example/"));
        QCOMPARE(t->tagString(TagItemType::UserDefinedLink, 0), QString("http://shop.example/"));
        QCOMPARE(t->tagString(TagItemType::Producer, 0), QString("Prod"));
        QCOMPARE(t->tagString(TagItemType::Engineer, 0), QString("Eng"));
        QCOMPARE(t->tagString(TagItemType::PartOfCompilation, 0, TagItem::dataFormat), QString("1"));
        QCOMPARE(t->tagItemCount(TagItemType::Private), 1);
        QCOMPARE(t->tagString(TagItemType::PlayCount, 0), QString("5"));
        // The script wrote 196, and (196 - 1) / 254 is the scale that the POPM rows of
        // mapping_data() use. The counter 5 of the same frame is the play count above.
        QCOMPARE(t->tagValue(TagItemType::Rating, 0).toDouble(), 195 / 254.0);
        auto *volume = static_cast<VolumeAdjustmentTagItem *>(t->tagItem(TagItemType::VolumeAdjustment, 0));
        QVERIFY(volume);
        // The gain comes from a user text frame, as the script writes no volume frame.
        QCOMPARE(volume->trackGain(), -7.25);
        QCOMPARE(t->tagString(TagItemType::ReleaseDate, 0, TagItem::dataFormat),
                 writer == "mutagen4" ? QString("2004-05-06") : QString("2004-05-06"));
        QCOMPARE(t->tagString(TagItemType::OriginalReleaseDate, 0, TagItem::dataFormat), QString("1999"));
        // The script writes three user texts. The MusicBrainz id and the gain became items of
        // their own type, so just this one may remain.
        QCOMPARE(t->tagStrings(TagItemType::UserDefinedText), QStringList{"Fixture Value"});
    } else if (writer != "lame" && !writer.startsWith("fixture")) {
        // Reached by the id3v2 and ffmpeg rows, which were given the year 2004 and the genre as
        // "17" or "Rock". For lame and the fixtures the comparisons above have to do.
        QCOMPARE(t->tagString(TagItemType::ReleaseDate, 0, TagItem::dataFormat), QString("2004"));
        QCOMPARE(t->tagStrings(TagItemType::Genre).first(), QString("Rock"));
    }
}

} // namespace Id3v2ReadingTests

// Runs the tests without a GUI application, which suffices for painting and saving a QImage. The
// test class with Q_OBJECT is declared in a source file, so its moc output has to be included
// behind it; without that the meta-object would be undefined when linking.
QUAVERO_TEST_GUILESS_MAIN(Id3v2ReadingTests::TestId3v2Reading)
#include "tst_id3v2reading.moc"
