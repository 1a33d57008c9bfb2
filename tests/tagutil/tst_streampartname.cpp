// The names by which messages call the parts of audio files: ids made printable, the names in
// English and German, and a refused save that names a chunk with a NUL byte in a German sentence.
#include "support/TestMain.h"

#include "support/RiffTestBytes.h"
#include "support/TestFiles.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"
#include "tagutil/streamio/StreamPartName.h"

#include <QTemporaryDir>

namespace StreamPartNameTests {

namespace {

// The catalogue in a language for the life of the object; English afterwards.
class CatalogueLanguage
{
public:
    explicit CatalogueLanguage(QLocale::Language language)
    {
        UiString::createTranslations_E(QLocale(language), QLocale(QLocale::English));
    }
    // The destructor also runs when QCOMPARE or QVERIFY returns early from a test function, so a
    // failed German check does not leave German texts to the slots after it.
    ~CatalogueLanguage()
    {
        UiString::createTranslations_E(QLocale(QLocale::English), QLocale(QLocale::English));
    }
    // A copy would bring a second destructor, which would switch to English while the first object
    // is still in use.
    CatalogueLanguage(const CatalogueLanguage &) = delete;
    CatalogueLanguage &operator=(const CatalogueLanguage &) = delete;
};

} // namespace

class TestStreamPartName : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, so they start from the same English catalogue
    // that CatalogueLanguage leaves behind.
    void initTestCase()
    {
        UiString::createTranslations_E(QLocale(QLocale::English), QLocale(QLocale::English));
    }

    void printableId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("printable") << "LIST" << "LIST";
        QTest::newRow("blank kept") << "id3 " << "id3 ";
        // The length of 4 is needed: without it the conversion would stop at the leading NUL and
        // give an empty id.
        QTest::newRow("NUL") << QString::fromLatin1("\0SSN", 4) << "\\x00SSN";
        QTest::newRow("control characters") << QString::fromLatin1("\x01\x1f\x7f!", 4) << "\\x01\\x1f\\x7f!";
        // The backslash itself is escaped, so an id that really holds the four characters \x00
        // cannot look like one that holds a NUL.
        QTest::newRow("backslash") << "a\\bc" << "a\\x5cbc";
        // The literal is split because a and b are hex digits, which the escape \xff would
        // otherwise take in.
        QTest::newRow("Latin-1 beyond ASCII") << QString::fromLatin1("\xa9\xff" "ab", 4) << "\\xa9\\xffab";
        // Two digits reach only to 0xff, so a larger code stands in braces that mark where its
        // digits end.
        QTest::newRow("beyond Latin-1") << QStringLiteral("\u20ac") << "\\x{20ac}";
        QTest::newRow("empty") << "" << "";
    }

    void printableId()
    {
        QFETCH(QString, id);
        QFETCH(QString, shown);
        QCOMPARE(StreamPartName::printableId(id), shown);
    }

    void names_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << int(QLocale::English)
                                 << QStringList{"ID3v2 tag", "APE tag", "FLAC metadata block", "ASF Header Object",
                                                "MP4 file", "RIFF chunk \"\\x00SSN\"", "AIFF chunk \"COMM\"",
                                                "MP4 box \"mo\\x0av\""};
        // The entries must stand in the order in which names() builds its list, since the lists
        // are compared position by position.
        QTest::newRow("German") << int(QLocale::German)
                                << QStringList{"ID3v2-Tag", "APE-Tag", "FLAC-Metadatenblock", "ASF-Kopfobjekt",
                                               "MP4-Datei", "RIFF-Chunk „\\x00SSN“", "AIFF-Chunk „COMM“",
                                               "MP4-Box „mo\\x0av“"};
    }

    void names()
    {
        QFETCH(int, language);
        QFETCH(QStringList, names);
        const CatalogueLanguage catalogue{QLocale::Language(language)};
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE((QStringList{StreamPartName::id3v2Tag(), StreamPartName::apeTag(), StreamPartName::flacMetadataBlock(),
                              StreamPartName::asfHeaderObject(), StreamPartName::mp4File(),
                              StreamPartName::riffChunk(QString::fromLatin1("\0SSN", 4)),
                              StreamPartName::aiffChunk(QStringLiteral("COMM")),
                              StreamPartName::mp4Box(QStringLiteral("mo\nv"))}),
                 names);
    }

    // A WAVE file whose last chunk, named with a NUL byte, claims more bytes than the file holds:
    // the save is refused, and the German message names the chunk in German with the NUL escaped.
    void refusedSaveNamesChunkInGerman()
    {
        using namespace TestSupport;
        QByteArray lying = riffChunk(QByteArray("\0SSN", 4), QByteArray(8, 'x'));
        // Bytes 4 to 7 of a RIFF chunk are its size field, after the four bytes of the id. The
        // chunk now claims 4000 bytes and brings 8.
        lying.replace(4, 4, riffSize(4000));
        const QByteArray bytes = riffWave({riffPcmFormatChunk(), riffChunk("data", riffAudio(64)), lying});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lying.wav"));
        writeFile(path, bytes);

        const CatalogueLanguage catalogue{QLocale::German};
        AudioFile file(new FileStream(path));
        file.readTag_E(AudioTagType::All, true);
        auto *tag = new AudioTag;
        QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("Neu")}, false));
        file.setTag(tag, AudioTagType::All);
        BufferedLogger logger;
        // The logger is switched on after reading and off before the checks, so the window covers
        // the save and not the read.
        logger.setEnabled(true);
        bool saved = true;
        {
            // A save that believed the lie could not grow the file without bound.
            const FileSizeLimit limit(1 << 20);
            // The save must not start unless the limit of 1 MiB is in force. The limit's scope
            // ends with this block, before the file is read back.
            QVERIFY(limit.isSet());
            try {
                file.saveTag_E(AudioTagType::All);
            } catch (const Exception &) {
                saved = false;
            }
        }
        logger.setEnabled(false);
        QVERIFY(!saved);
        // A refused save must leave the file as it was, byte for byte.
        QCOMPARE(readFile(path), bytes);
        QString text;
        for (const LogEvent &event : logger.events()) {
            // Without a matching event the text stays empty and the next check fails; with
            // several, the last one counts.
            if (event.id() == 0x4caf34e2_msg)
                text = event.message();
        }
        QVERIFY2(text.contains(QStringLiteral("(RIFF-Chunk „\\x00SSN“ an Offset ")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1Char('\0')), qPrintable(text));
        // The English names put ids in straight quotes, so one of these would give away an English
        // name inside the German sentence.
        QVERIFY2(!text.contains(QLatin1Char('"')), qPrintable(text));
        // The search is case-sensitive: the German "RIFF-Chunk" passes, the English "RIFF chunk"
        // would not.
        QVERIFY2(!text.contains(QLatin1String("chunk")), qPrintable(text));
    }
};

} // namespace StreamPartNameTests

QUAVERO_TEST_GUILESS_MAIN(StreamPartNameTests::TestStreamPartName)
#include "tst_streampartname.moc"
