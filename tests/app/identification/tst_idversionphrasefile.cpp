// A version phrase list that cannot be read: one logged error, no phrases for the rest of the
// process, and version analysis that finds nothing but still removes emptied brackets.
#include "support/TestMain.h"

#include "app/identification/IdVersionItem.h"
#include "app/identification/IdVersionSignalPhrase.h"
#include "app/identification/IdWord.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"

namespace IdVersionPhraseFileTests {

class TestIdVersionPhraseFile : public QObject
{
    Q_OBJECT

private slots:
    void missingListLogsOnceAndFindsNothing();
};

void TestIdVersionPhraseFile::missingListLogsOnceAndFindsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IdVersionSignalPhrase::versionPhrasesFile = dir.filePath(QStringLiteral("versionPhrases.csv"));
    BufferedLogger logger;

    QVERIFY(IdVersionSignalPhrase::phrases().isEmpty());
    QVERIFY(IdVersionSignalPhrase::phrases().isEmpty());
    int logged = 0;
    for (const LogEvent &event : logger.events())
        logged += event.id() == 0xccd45f60_msg ? 1 : 0;
    QCOMPARE(logged, 1);

    QObject owner;
    const QList<IdWord *> words = IdWord::createWords(QStringLiteral("Song (Live) ( )"), nullptr);
    for (IdWord *word : words)
        word->setParent(&owner);
    const IdVersionItem item(words, IdSegmentInterpretation::Title, false, nullptr);
    QVERIFY(item.versionTypes().isEmpty());
    QCOMPARE(item.versionFreeString(), QStringLiteral("Song (Live) "));
    QVERIFY(item.isRegular());
    QVERIFY(!item.hasSegmentInterpretation());
}

} // namespace IdVersionPhraseFileTests

QUAVERO_TEST_GUILESS_MAIN(IdVersionPhraseFileTests::TestIdVersionPhraseFile)
#include "tst_idversionphrasefile.moc"
