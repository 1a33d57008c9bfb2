// FLAC files made by flac and metaflac, native and in Ogg, one with another program's ID3v2 tag in
// front, loaded through AudioFile with their tags and audio attributes and saved with edited tags
// in place. After each save flac still decodes the same audio, mutagen reads what was written, the
// ID3v2 tag is gone, and saving the same tags again leaves the file byte-identical.
#include "support/TestMain.h"

#include "support/AudioFileLoading.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"

#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace FlacEndToEndTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;
using TestSupport::loadAudioFile_E;

namespace {

} // namespace

class TestFlacEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void loadEditSave_data();
    void loadEditSave();
};

void TestFlacEndToEnd::loadEditSave_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("titleBefore");
    QTest::addColumn<QString>("composerBefore"); // only the ID3v2 tag in front has one
    QTest::addColumn<int>("covers");
    QTest::addColumn<bool>("ogg");
    QTest::newRow("metaflac tags and cover") << "flac/tagged.flac" << "Fixture Title" << "" << 1 << false;
    QTest::newRow("ID3v2 tag in front") << "flac/id3v2-front.flac" << "Fixture Title" << "ID3 Composer" << 1
                                        << false;
    QTest::newRow("flac --ogg") << "flac/ogg-flac.oga" << "Fixture Title" << "" << 0 << true;
    QTest::newRow("flac --ogg named .flac") << "flac/ogg-flac-named.flac" << "Fixture Title" << "" << 0 << true;
}

void TestFlacEndToEnd::loadEditSave()
{
    QFETCH(QString, fixture);
    QFETCH(QString, titleBefore);
    QFETCH(QString, composerBefore);
    QFETCH(int, covers);
    QFETCH(bool, ogg);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

    std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
    AudioTag *combined = file->tag(AudioTagType::All);
    QVERIFY(combined);
    QVERIFY(combined->tagStrings(TagItemType::Title).contains(titleBefore));
    QCOMPARE(combined->tagString(TagItemType::Composer, 0), composerBefore);
    QCOMPARE(combined->tagItemCount(TagItemType::Artwork), covers);
    const AudioAttributes attributes = file->attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.codecName, QStringLiteral("FLAC"));
    QCOMPARE(attributes.containerType, ogg ? AudioContainerType::Ogg : AudioContainerType::None);
    QCOMPARE(attributes.sampleRate, 44100);
    QCOMPARE(attributes.channels, 2);
    QCOMPARE(attributes.bitsPerSample, 16);
    QCOMPARE(attributes.duration, 1000);

    QVERIFY(combined->setTagValues(TagItemType::Title, {QStringLiteral("Edited Title")}, false));
    QVERIFY(combined->setTagValues(TagItemType::Artist, {QStringLiteral("Edited Artist")}, false));
    file->saveTag_E(AudioTagType::All);
    // flac takes a .flac name for a native file unless told otherwise.
    const QStringList check = QStringList{QStringLiteral("-t"), QStringLiteral("-s"), path}
                              + (ogg ? QStringList{QStringLiteral("--ogg")} : QStringList());
    QVERIFY(Oracle::run(QStringLiteral("flac"), check).ok());
    QCOMPARE(Oracle::audioMd5(path), md5);

    // mutagen goes by the name first: an Ogg stream is shown to it as .oga.
    const QString oraclePath = ogg ? dir.filePath(QStringLiteral("oracle.oga")) : path;
    QVERIFY(oraclePath == path || QFile::copy(path, oraclePath));
    const QJsonObject seen = Oracle::mutagen(oraclePath);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    QVERIFY(!seen.contains(QStringLiteral("id3")));
    const QJsonObject fileSeen = seen[QStringLiteral("file")].toObject();
    QCOMPARE(fileSeen[QStringLiteral("type")].toString(), ogg ? QStringLiteral("OggFLAC") : QStringLiteral("FLAC"));
    const QJsonObject tags = fileSeen[QStringLiteral("tags")].toObject();
    QCOMPARE(tags[QStringLiteral("TITLE")].toArray(), QJsonArray{QStringLiteral("Edited Title")});
    QCOMPARE(tags[QStringLiteral("ARTIST")].toArray(), QJsonArray{QStringLiteral("Edited Artist")});
    if (!composerBefore.isEmpty()) // the ID3v2 tag's content lives on in the comment
        QCOMPARE(tags[QStringLiteral("COMPOSER")].toArray(), QJsonArray{composerBefore});
    if (!ogg)
        QCOMPARE(Oracle::metaflacTags(path).filter(QStringLiteral("TITLE=")), QStringList{"TITLE=Edited Title"});

    // Saving the same tags again changes nothing.
    const QByteArray once = TestSupport::readFile(path);
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);

    // A fresh load reads what was saved, cover included, and saving it unchanged keeps the file.
    std::unique_ptr<AudioFile> again = loadAudioFile_E(path, false);
    QCOMPARE(again->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Edited Title"));
    QCOMPARE(again->tag(AudioTagType::All)->tagItemCount(TagItemType::Artwork), covers);
    QCOMPARE(again->attributes_E().duration, attributes.duration);
    again->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);
}

} // namespace FlacEndToEndTests

QUAVERO_TEST_GUILESS_MAIN(FlacEndToEndTests::TestFlacEndToEnd)
#include "tst_flacendtoend.moc"
