// The Vorbis comment field tables: their size, a few rows, key lookup, and that every name the
// writer uses is read back as the type it was written from.
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "coreutil/StringUtil.h"
#include "tagutil/tagio/VorbisCommentFields.h"

#include <QSet>

// QTest columns carry their values through QMetaType, so the enum has to be declared before
// addColumn and QFETCH use it. The macro specialises a Qt template and therefore stands at global
// scope, outside the namespace.
Q_DECLARE_METATYPE(VorbisCommentConversion)

namespace VorbisCommentFieldsTests {

// Checks the tables in two ways: picked rows against expected values, and loops over whole tables
// for rules that their rows must keep. Lookups pass the name through StringUtil::indexString
// first, because readField takes the folded key and not the name as spelled in a file.
class TestVorbisCommentFields : public QObject
{
    Q_OBJECT

private slots:
    void tableSizes()
    {
        // QCOMPARE wants the same type on both sides, hence the casts to int. A row added to or
        // removed from either table has to change these numbers too.
        QCOMPARE(int(vorbisCommentReadFields().size()), 83);
        QCOMPARE(int(vorbisCommentWriteFields().size()), 79);
        // One supported tag per write row is expected, 79 of each; interfaceConstants in
        // tst_vorbiscommentreading.cpp holds the same number.
        QCOMPARE(VorbisCommentFields::supportedTags().size(), 79);
    }

    void supportedTagsAscending()
    {
        const QList<TagItemType> types = VorbisCommentFields::supportedTags();
        // Strictly less, so a type listed twice fails just as a wrong order does.
        for (int i = 1; i < types.size(); ++i)
            QVERIFY(int(types.at(i - 1)) < int(types.at(i)));
        QCOMPARE(types.first(), TagItemType::AcoustId);
        QVERIFY(types.contains(TagItemType::Artwork));
        QVERIFY(types.contains(TagItemType::UserDefinedLink));
        QVERIFY(!types.contains(TagItemType::AudioSourceWebsiteUrl));
        QVERIFY(!types.contains(TagItemType::UnknownApeData));
        QCOMPARE(types.last(), TagItemType::Writer);
    }

    void readKeys_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<TagItemType>("type");
        // The second half of a number pair, such as TrackCount for TRACKNUMBER=3/12. Rows without
        // a pair repeat the first type here.
        QTest::addColumn<TagItemType>("secondType");
        QTest::addColumn<VorbisCommentConversion>("conversion");

        using C = VorbisCommentConversion;
        using T = TagItemType;
        // Four spellings of one field: letter case, blank, underscore and hyphen must make no
        // difference once the name is folded.
        QTest::newRow("ALBUMARTIST") << "ALBUMARTIST" << T::AlbumArtist << T::AlbumArtist << C::Text;
        QTest::newRow("Album Artist") << "Album Artist" << T::AlbumArtist << T::AlbumArtist << C::Text;
        QTest::newRow("album_artist") << "album_artist" << T::AlbumArtist << T::AlbumArtist << C::Text;
        QTest::newRow("ALBUM-ARTIST") << "ALBUM-ARTIST" << T::AlbumArtist << T::AlbumArtist << C::Text;
        QTest::newRow("GUESTARTIST") << "GUESTARTIST" << T::Artist << T::Artist << C::Text;
        QTest::newRow("LABELNO") << "LABELNO" << T::CatalogNumber << T::CatalogNumber << C::Text;
        QTest::newRow("TRACKNUMBER") << "TRACKNUMBER" << T::TrackNumber << T::TrackCount << C::NumberPair;
        QTest::newRow("DISC") << "DISC" << T::DiscNumber << T::DiscCount << C::NumberPair;
        QTest::newRow("TOTALDISCS") << "TOTALDISCS" << T::DiscCount << T::DiscCount << C::Integer;
        QTest::newRow("RATING") << "RATING" << T::Rating << T::Rating << C::Rating;
        QTest::newRow("RATING:WMP") << "RATING:WMP" << T::Rating << T::Rating << C::Rating;
        // A user after the name still leaves it a rating, whereas MYRATING below, with the known
        // key at its end, falls back to free text.
        QTest::newRow("rating by user") << "RATING_user@host" << T::Rating << T::Rating << C::Rating;
        QTest::newRow("COMPILATION") << "COMPILATION" << T::PartOfCompilation << T::PartOfCompilation << C::Flag;
        QTest::newRow("METADATA_BLOCK_PICTURE")
            << "METADATA_BLOCK_PICTURE" << T::Artwork << T::Artwork << C::PictureBlock;
        QTest::newRow("COVERART") << "COVERART" << T::Artwork << T::Artwork << C::EmbeddedCover;
        QTest::newRow("COVERARTFILE") << "COVERARTFILE" << T::Artwork << T::Artwork << C::LinkedCover;
        // Begins with COVERART but holds a MIME type. Matching by prefix would send a value such
        // as image/png to the cover decoder.
        QTest::newRow("COVERARTMIME") << "COVERARTMIME" << T::UserDefinedText << T::UserDefinedText << C::FreeText;
        QTest::newRow("replaygain_track_peak")
            << "replaygain_track_peak" << T::VolumeAdjustment << T::VolumeAdjustment << C::TrackPeak;
        QTest::newRow("DESCRIPTION") << "DESCRIPTION" << T::Comment << T::Comment << C::DescribedText;
        QTest::newRow("ORIGINALYEAR") << "ORIGINALYEAR" << T::OriginalReleaseDate << T::OriginalReleaseDate << C::Date;
        QTest::newRow("WEBSITE") << "WEBSITE" << T::ArtistWebsiteUrl << T::ArtistWebsiteUrl << C::Text;
        QTest::newRow("CDTOC") << "CDTOC" << T::DiscToc << T::DiscToc << C::DiscToc;
        QTest::newRow("unknown") << "MYFIELD" << T::UserDefinedText << T::UserDefinedText << C::FreeText;
        // readField returns a reference, so even a name without a row needs an answer: the
        // free-text row.
        QTest::newRow("empty name") << "" << T::UserDefinedText << T::UserDefinedText << C::FreeText;
        // A key that merely contains a known key is not that key.
        QTest::newRow("MYRATING") << "MYRATING" << T::UserDefinedText << T::UserDefinedText << C::FreeText;
    }

    void readKeys()
    {
        QFETCH(QString, fieldName);
        QFETCH(TagItemType, type);
        QFETCH(TagItemType, secondType);
        QFETCH(VorbisCommentConversion, conversion);
        const VorbisCommentReadField &field = VorbisCommentFields::readField(StringUtil::indexString(fieldName));
        QCOMPARE(field.type, type);
        QCOMPARE(field.secondType, secondType);
        QCOMPARE(field.conversion, conversion);
    }

    void keysAreUnique()
    {
        // Shared by the rows of the whole table, so a key fails whether it is repeated within one
        // row or claimed by two.
        QSet<QString> seen;
        for (const VorbisCommentReadField &field : vorbisCommentReadFields()) {
            // One row holds its keys in a single string, separated by blanks; doubled blanks are
            // tolerated.
            for (const QString &key : QString::fromLatin1(field.keys).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                QVERIFY2(!seen.contains(key), qPrintable(key));
                // A key must already be in folded form. Lookup compares against folded names, so a
                // key that indexString would change could not be found.
                QCOMPARE(StringUtil::indexString(key), key);
                seen.insert(key);
            }
        }
    }

    void writeRows()
    {
        const auto names = [](TagItemType type) {
            const VorbisCommentWriteField *field = VorbisCommentFields::writeField(type);
            return field ? VorbisCommentFields::fieldNames(*field) : QStringList{QStringLiteral("<none>")};
        };
        QCOMPARE(names(TagItemType::EncodedBy), QStringList{"ENCODED_BY"});
        // The order of the names is compared as well, not just the set.
        QCOMPARE(names(TagItemType::Artist), (QStringList{"ARTIST", "ARTISTS"}));
        QCOMPARE(names(TagItemType::TrackCount), (QStringList{"TRACKTOTAL", "TOTALTRACKS"}));
        QCOMPARE(names(TagItemType::ReleaseCountry), (QStringList{"RELEASECOUNTRY", "COUNTRY"}));
        // The two ids are easily swapped: MUSICBRAINZ_TRACKID belongs to the recording, and the
        // track has MUSICBRAINZ_RELEASETRACKID.
        QCOMPARE(names(TagItemType::RecordingMbid), QStringList{"MUSICBRAINZ_TRACKID"});
        QCOMPARE(names(TagItemType::TrackMbid), QStringList{"MUSICBRAINZ_RELEASETRACKID"});
        QCOMPARE(names(TagItemType::Artwork), QStringList{});
        QCOMPARE(names(TagItemType::UserDefinedText), QStringList{});
        QCOMPARE(names(TagItemType::Description), QStringList{"<none>"});
        QCOMPARE(VorbisCommentFields::writeField(TagItemType::VolumeAdjustment)->form,
                 VorbisCommentValueForm::ReplayGain);
        QCOMPARE(VorbisCommentFields::writeField(TagItemType::InvolvedPeopleList)->form,
                 VorbisCommentValueForm::Performers);
    }

    // What the writer writes under a fixed name, the reader takes back as the same type.
    void everyWrittenNameReadsBack()
    {
        for (const VorbisCommentWriteField &field : vorbisCommentWriteFields()) {
            // Rows without fixed names, such as Artwork and UserDefinedText, give an empty list
            // and are passed over.
            for (const QString &name : VorbisCommentFields::fieldNames(field)) {
                const VorbisCommentReadField &read = VorbisCommentFields::readField(StringUtil::indexString(name));
                // Either half of a pair will do: a name read through the TRACKNUMBER row counts
                // for TrackNumber by its type and for TrackCount by its secondType.
                QVERIFY2(read.type == field.type || read.secondType == field.type, qPrintable(name));
            }
        }
    }
};

} // namespace VorbisCommentFieldsTests

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included at the end,
// after the class.
QUAVERO_TEST_GUILESS_MAIN(VorbisCommentFieldsTests::TestVorbisCommentFields)
#include "tst_vorbiscommentfields.moc"
