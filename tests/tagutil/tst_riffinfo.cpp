// The RIFF INFO text chunks: the table, how each chunk reads as tag items (texts cut at
// a zero byte, the likely codec, number pairs, dates, languages, disc TOCs, the ids the table does
// not know) and how items are written as chunks that read back as the same items.
#include "support/TestMain.h"

#include "support/RiffTestBytes.h"
#include "support/TestCatalogue.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "tagutil/AudioTag.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/LanguageTagItem.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownStringTagItem.h"
#include "tagutil/streamio/RiffChunk.h"
#include "tagutil/streamio/RiffInfoChunkTable.h"
#include "tagutil/streamio/RiffStreamIo.h"

namespace RiffInfoTests {

using namespace TestSupport;

using ItemValues = QList<QPair<int, QVariant>>;

namespace {

// Each item as "type:text"; unknown items as "type:key=text" or "type:key=hex".
QString describe(const AudioTag *tag)
{
    // The unknown items are tried first, by class, because their key has to be shown along with
    // the value. Disc TOC and language need an explicit format, and the remaining types use
    // toString with an empty one. One string for the whole tag lets a single comparison check
    // types, values, order and number of items.
    QStringList parts;
    for (const TagItem *item : tag->tagItems()) {
        QString value;
        if (const auto *data = dynamic_cast<const UnknownDataTagItem *>(item))
            value = data->key() + QLatin1Char('=') + QString::fromLatin1(data->data().toHex());
        else if (const auto *text = dynamic_cast<const UnknownStringTagItem *>(item))
            value = text->key() + QLatin1Char('=') + text->text();
        else if (item->type() == TagItemType::DiscToc)
            value = static_cast<const DiscTocTagItem *>(item)->toTocString(DiscTocTagItem::HexAllTracks);
        else if (item->type() == TagItemType::Language)
            value = item->toString(LanguageTagItem::iso639Part2T);
        else
            value = item->toString(QString());
        // The leading number is the enum value of TagItemType, so the rows of read_data depend on
        // the numbering: 11 is Artist, 104 Title, 118 and 119 the unknown RIFF data and string
        // types. Renumbering the enum breaks those rows even when reading itself is unchanged.
        parts << QString::number(int(item->type())) + QLatin1Char(':') + value;
    }
    return parts.join(QLatin1Char(';'));
}

// With no texts the file still has a "LIST" chunk, holding just the four bytes "INFO".
// writtenInfoList starts from such a file.
QByteArray waveWithInfo(const QList<QByteArray> &texts)
{
    return riffWave({riffPcmFormatChunk(), riffContainer("LIST", "INFO", texts), riffChunk("data", riffAudio(4))});
}

// The RIFF tag of the bytes, null when there is none.
AudioTag *readRiffTag(const QByteArray &bytes, QObject *parent)
{
    // The stream lives only for this call while the tags belong to the parent, so the caller's
    // owner object must outlive its use of the returned pointer.
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    const QList<AudioTag *> tags = RiffStreamIo::instance()->readTags_E(&stream, {AudioTagType::Riff}, nullptr, parent);
    return tags.isEmpty() ? nullptr : tags.first();
}

// The INFO list the writer makes of the tag, as bytes.
QByteArray writtenInfoList(const AudioTag *tag)
{
    MemoryStream stream(waveWithInfo({}), QIODevice::ReadWrite);
    RiffStreamIo::instance()->writeTags_E(&stream, tag, {AudioTagType::Riff}, nullptr);
    const QByteArray bytes = stream.data_E();
    // The search starts at 12, past "RIFF", the size and "WAVE". The writer puts its list behind
    // the chunks it keeps, so the bytes from "LIST" to the end of the file are the new list, and a
    // stray chunk after it would show in the comparison.
    const int list = bytes.indexOf("LIST", 12);
    return list < 0 ? QByteArray() : bytes.mid(list);
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the rows for the
// slot of the same name, which then runs once per row and takes its columns with QFETCH.
class TestRiffInfo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once, before the first test function, so the catalogue
    // is loaded for all of them.
    void initTestCase() { loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }

    void table()
    {
        // The entries are checked by position, so inserting or moving a field shifts the indexes 5
        // and 17 used below as well as the count.
        const auto &fields = riffInfoFields();
        QCOMPARE(int(fields.size()), 22);
        QCOMPARE(QString::fromLatin1(fields.front().ids), QStringLiteral("IART"));
        QCOMPARE(fields.front().type, TagItemType::Artist);
        // One field can be read from several ids, separated by spaces, yet is written under a
        // single one. The lookup ignores case: read_data finds the number under "IPRT" although
        // the table spells it "iprt".
        QCOMPARE(QString::fromLatin1(fields.at(17).ids), QStringLiteral("ITRK iprt trck"));
        QCOMPARE(fields.at(17).type, TagItemType::TrackNumber);
        QCOMPARE(fields.at(17).secondType, TagItemType::TrackCount);
        QCOMPARE(fields.at(17).conversion, RiffInfoConversion::NumberPair);
        QCOMPARE(QString::fromLatin1(fields.at(17).writtenId), QStringLiteral("ITRK"));
        QCOMPARE(fields.at(5).type, TagItemType::TrackCount);
        QCOMPARE(QString::fromLatin1(fields.at(5).writtenId), QStringLiteral("IFRM"));
        QCOMPARE(fields.back().type, TagItemType::UnknownRiffData);
        // The last field catches what the others do not match and has no id to write. Its
        // writtenId must be an empty string and not null, because everyIdAndBack dereferences it
        // to recognise this entry.
        QCOMPARE(QString::fromLatin1(fields.back().writtenId), QString());
    }

    void supportedTags()
    {
        const QList<TagItemType> types = RiffStreamIo::instance()->supportedTags();
        QVERIFY(types.contains(TagItemType::Title));
        QVERIFY(types.contains(TagItemType::Artwork));
        // Only the last two types are compared, so types can be added in front of them without
        // touching this test.
        QCOMPARE(types.mid(types.size() - 2), (QList<TagItemType>{TagItemType::UnknownRiffData,
                                                                   TagItemType::UnknownRiffString}));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("chunks");
        QTest::addColumn<QString>("items");

        // The lambda ends the text with a zero byte that the chunk's size counts. Rows that test a
        // missing or inner zero byte call riffChunk directly.
        auto text = [](const char *id, const QByteArray &data) { return riffChunk(id, data + QByteArray(1, '\0')); };
        QTest::newRow("IART") << text("IART", "Artist") << "11:Artist";
        QTest::newRow("lower-case id") << text("inam", "Title") << "104:Title";
        QTest::newRow("ICMT with CR LF") << text("ICMT", "one\r\ntwo") << "21:one\ntwo";
        QTest::newRow("ICRD full date") << text("ICRD", "2001-05-03") << "94:2001-05-03";
        QTest::newRow("ICRD year") << text("ICRD", "2001") << "94:2001";
        // Text that is no date is kept as an unknown string under its chunk id, so it is not lost.
        // A number field behaves differently: "twelve" in the IFRM row below becomes 0.
        QTest::newRow("ICRD without a date") << text("ICRD", "spring") << "119:ICRD=spring";
        QTest::newRow("IFRM") << text("IFRM", "12") << "106:12";
        QTest::newRow("IFRM not a number") << text("IFRM", "twelve") << "106:0";
        // The code read is "ger", but describe prints the ISO 639-2/T form, hence "deu".
        QTest::newRow("ILNG") << text("ILNG", "ger") << "55:deu";
        QTest::newRow("ITOC") << text("ITOC", "2+96+5000+9000") << "32:2+96+5000+9000";
        // The number pair is split at the slash into two items, the track number (108) first and
        // the track count (106) after it. Without a slash, as in the next row, only the number
        // appears.
        QTest::newRow("ITRK number and count") << text("ITRK", "3/12") << "108:3;106:12";
        QTest::newRow("IPRT as ffmpeg writes it") << text("IPRT", "5") << "108:5";
        QTest::newRow("trck") << text("trck", "4") << "108:4";
        // The length 9 is given because a plain literal would end at the zero byte: four letters,
        // the zero and four more. Only the part in front of the zero is the text.
        QTest::newRow("zero byte inside") << riffChunk("IART", QByteArray("Name\0rest", 9)) << "11:Name";
        QTest::newRow("no zero byte") << riffChunk("IART", "Name") << "11:Name";
        // A lone byte e9 is not valid UTF-8, so the text is taken as CP-1252, while the valid
        // UTF-8 sequences of the next row are decoded as such.
        QTest::newRow("CP-1252") << text("INAM", "Caf\xe9") << "104:Café";
        QTest::newRow("CJK in UTF-8") << text("INAM", "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88") << "104:テスト";
        QTest::newRow("untrimmed text") << text("INAM", " padded ") << "104: padded ";
        // Surrounding blanks are kept, as the row above shows, but a text of nothing but blanks
        // makes no item, and neither does an empty chunk.
        QTest::newRow("blank text") << text("INAM", "  ") << "";
        QTest::newRow("empty chunk") << riffChunk("INAM", "") << "";
        QTest::newRow("unknown id with I") << text("IKEY", "Cm") << "119:IKEY=Cm";
        QTest::newRow("unknown id with i") << text("ikey", "Cm") << "119:ikey=Cm";
        QTest::newRow("unknown id without I") << riffChunk("abcd", "\x01\x02") << "118:abcd=0102";
        QTest::newRow("several in order")
            << text("INAM", "T") + text("IART", "A") + text("IART", "B") << "104:T;11:A;11:B";
    }

    void read()
    {
        QFETCH(QByteArray, chunks);
        QFETCH(QString, items);
        QObject owner;
        QByteArray file = riffWave({riffPcmFormatChunk(), riffChunk("LIST", "INFO" + chunks),
                                    riffChunk("data", riffAudio(4))});
        const AudioTag *tag = readRiffTag(file, &owner);
        // A missing tag and a tag without items both compare equal to the empty string, so the
        // rows for blank and empty texts accept either result.
        QCOMPARE(tag ? describe(tag) : QString(), items);
    }

    void commentFields()
    {
        QObject owner;
        const AudioTag *tag = readRiffTag(waveWithInfo({riffChunk("ICMT", "Note")}), &owner);
        QVERIFY(tag);
        const auto *comment = static_cast<const CommentTagItem *>(tag->tagItem(TagItemType::Comment, 0));
        QCOMPARE(comment->description(), QString());
        QCOMPARE(comment->language(), QLocale::English);
    }

    // A TOC that does not parse is kept as the chunk's bytes, with a warning naming the file.
    void invalidDiscToc()
    {
        // The logger is not passed to the reader, so it has to exist before the read in order to
        // hold the warning.
        BufferedLogger logger;
        QObject owner;
        const AudioTag *tag = readRiffTag(waveWithInfo({riffChunk("ITOC", "nonsense"), riffChunk("INAM", "T")}),
                                          &owner);
        QVERIFY(tag);
        // The chunk after the bad one is still read, and the kept bytes stay in the place the TOC
        // item would have had.
        QCOMPARE(describe(tag), QStringLiteral("118:ITOC=") + QString::fromLatin1(QByteArray("nonsense").toHex())
                                    + QStringLiteral(";104:T"));
        QVERIFY(logger.containsId(0x0372ba07_msg));
    }

    void write_data()
    {
        QTest::addColumn<ItemValues>("values");
        QTest::addColumn<QByteArray>("chunks");

        using V = ItemValues;
        auto text = [](const char *id, const QByteArray &data) { return riffChunk(id, data + QByteArray(1, '\0')); };
        QTest::newRow("title") << V{{int(TagItemType::Title), "T"}} << text("INAM", "T");
        // The second artist is dropped: the written list has a single IART chunk.
        QTest::newRow("first artist only")
            << V{{int(TagItemType::Artist), "A"}, {int(TagItemType::Artist), "B"}} << text("IART", "A");
        // The time of day is cut off, so a date that has one does not read back as the same value.
        QTest::newRow("date as day")
            << V{{int(TagItemType::ReleaseDate), QVariant::fromValue(PartialDateTime(QStringLiteral("2001-05-03 12:30"), QStringLiteral("yyyy-MM-dd hh:mm")))}}
            << text("ICRD", "2001-05-03");
        // The count gets a chunk of its own instead of being joined to the number as "3/12". IFRM
        // comes first because TrackCount (106) is a lower type than TrackNumber (108).
        QTest::newRow("number and count")
            << V{{int(TagItemType::TrackNumber), 3}, {int(TagItemType::TrackCount), 12}}
            << text("IFRM", "12") + text("ITRK", "3");
        QTest::newRow("language code")
            << V{{int(TagItemType::Language), QVariant::fromValue(QLocale::German)}} << text("ILNG", "deu");
        QTest::newRow("line breaks as CR LF") << V{{int(TagItemType::Comment), "a\nb"}} << text("ICMT", "a\r\nb");
        QTest::newRow("CJK in UTF-8") << V{{int(TagItemType::Title), QStringLiteral("テスト")}}
                                      << text("INAM", "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88");
        // No chunk is written, but the list itself is: the expected bytes are then a "LIST" chunk
        // with only "INFO" in it.
        QTest::newRow("blank text") << V{{int(TagItemType::Title), "  "}} << QByteArray();
        QTest::newRow("not in the table") << V{{int(TagItemType::Bpm), 120}} << QByteArray();
        // Ascending type order: Artist (11) before Title (104).
        QTest::newRow("type order") << V{{int(TagItemType::Title), "T"}, {int(TagItemType::Artist), "A"}}
                                    << text("IART", "A") + text("INAM", "T");
    }

    void write()
    {
        QFETCH(ItemValues, values);
        QFETCH(QByteArray, chunks);
        AudioTag tag;
        for (const auto &value : values) {
            TagItem *item = TagItem::create(TagItemType(value.first), nullptr);
            QVERIFY(item->setValue(value.second));
            tag.appendTagItem(item);
        }
        // The comparison covers the size fields, the zero bytes and the order of the chunks as
        // well as the texts.
        QCOMPARE(writtenInfoList(&tag).toHex(), riffChunk("LIST", "INFO" + chunks).toHex());
    }

    // Unknown items go back under their keys, the data as it was, the text as a text chunk.
    void writeUnknown()
    {
        // The string item is appended first but expected last, as its type 119 follows 118. The
        // two data items share a type and keep the order they were added in. The key "ab" is
        // filled up with zero bytes to the four an id needs.
        AudioTag tag;
        tag.appendTagItem(new UnknownRiffStringTagItem(QStringLiteral("IKEY"), QStringLiteral("Cm")));
        tag.appendTagItem(new UnknownRiffDataTagItem(QStringLiteral("abcd"), QByteArray("\x01\x02\x03", 3)));
        tag.appendTagItem(new UnknownRiffDataTagItem(QStringLiteral("ab"), QByteArray("z")));
        // Another format's leftovers are not RIFF's to write.
        tag.appendTagItem(new UnknownApeDataTagItem(QStringLiteral("Key"), QByteArray("x")));
        const QByteArray expected = riffChunk("LIST", "INFO" + riffChunk("abcd", QByteArray("\x01\x02\x03", 3))
                                                          + riffChunk(QByteArray("ab\0\0", 4), "z")
                                                          + riffChunk("IKEY", QByteArray("Cm\0", 3)));
        QCOMPARE(writtenInfoList(&tag).toHex(), expected.toHex());
    }

    // Every id of the table that is written from an item reads back as that item.
    void everyIdAndBack()
    {
        for (const RiffInfoField &field : riffInfoFields()) {
            // The closing entry of the table has no id of its own and is skipped.
            if (!*field.writtenId)
                continue;
            const QString id = QString::fromLatin1(field.writtenId);
            AudioTag tag;
            TagItem *item = nullptr;
            switch (field.conversion) {
            case RiffInfoConversion::DiscToc:
                item = DiscTocTagItem::fromTocString_E(QStringLiteral("2+96+5000+9000"), nullptr);
                break;
            case RiffInfoConversion::Language:
                item = new LanguageTagItem(QLocale::French);
                break;
            case RiffInfoConversion::Date:
                item = TagItem::create(field.type, nullptr);
                // The date has no time, since the writer keeps only the day and the comparison at
                // the end would fail otherwise.
                QVERIFY(item->setValue(QVariant::fromValue(PartialDateTime(QStringLiteral("1999-12-31"), QStringLiteral("yyyy-MM-dd")))));
                break;
            case RiffInfoConversion::Integer:
            case RiffInfoConversion::NumberPair:
                item = TagItem::create(field.type, nullptr);
                // For a pair only the first item is set, so one chunk with "7" is written and one
                // item comes back.
                QVERIFY(item->setValue(7));
                break;
            default:
                item = TagItem::create(field.type, nullptr);
                QVERIFY(item->setValue(QStringLiteral("Value of ") + id));
                // INFO holds no language: its comments read back as English ones.
                if (auto *localized = dynamic_cast<LocalizedTextTagItem *>(item))
                    localized->setLanguage(QLocale::English);
                break;
            }
            tag.appendTagItem(item);
            const QByteArray list = writtenInfoList(&tag);
            // "LIST", its size and "INFO" take 12 bytes, so the id of the first chunk is at offset
            // 12.
            QVERIFY2(list.mid(12, 4) == field.writtenId, qPrintable(id));
            QObject owner;
            const AudioTag *read = readRiffTag(riffWave({riffPcmFormatChunk(), list, riffChunk("data", "")}), &owner);
            // The size is checked before first() is used, and it also shows that the chunk did not
            // split into several items.
            QVERIFY2(read && read->tagItems().size() == 1, qPrintable(id));
            QVERIFY2(read->tagItems().first()->isEqual(item), qPrintable(id + QLatin1Char(' ') + describe(read)));
        }
    }
};

} // namespace RiffInfoTests

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QUAVERO_TEST_GUILESS_MAIN(RiffInfoTests::TestRiffInfo)
#include "tst_riffinfo.moc"
