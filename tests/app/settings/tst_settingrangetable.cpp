// The ranges of the whole-number settings: every value of a hand-edited settings file outside the
// range its page offers (below, above, no number) reads as the default with one warning, the file
// keeps the value until a new one is set, a save of each kind of audio file then writes the layout
// of the defaults, also after start-up and the settings dialog's Cancel read the file, and the
// pages offer exactly the table's values.
#include "support/Fixtures.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/SettingsPagesTest.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/dialogs/LibraryDuplicateActionSettingsPage.h"
#include "app/library/FsMusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/settings/SettingRangeTable.h"
#include "app/settings/SettingValueCheck.h"
#include "app/settings/SettingsDialog.h"
#include "app/settings/TaggingAiffSettingsPage.h"
#include "app/settings/TaggingAsfSettingsPage.h"
#include "app/settings/TaggingFlacSettingsPage.h"
#include "app/settings/TaggingId3v1SettingsPage.h"
#include "app/settings/TaggingId3v2SettingsPage.h"
#include "app/settings/TaggingMp4SettingsPage.h"
#include "app/settings/TaggingRiffSettingsPage.h"
#include "app/settings/TaggingSpeexSettingsPage.h"
#include "app/settings/TaggingVorbisSettingsPage.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/ByteSizeEditor.h"
#include "guiutil/ByteSizeSettingEditorWidget.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"

#include <QAbstractButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace SettingRangeTableTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

const QString taggingGroup = QStringLiteral("tagging");

// The warnings of a number set aside: of a page's setting, of one the program keeps without a
// page, of a library's.
constexpr quint32 pageNumberId = 0x3d2eb3be_msg;
constexpr quint32 keptNumberId = 0xa75c9f79_msg;
constexpr quint32 libraryNumberId = 0xdeb91f09_msg;

int warnings(const BufferedLogger &logger)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == pageNumberId || event.id() == keptNumberId || event.id() == libraryNumberId ? 1 : 0;
    return count;
}

// The user's document, compact.
QByteArray userDocument()
{
    QMutexLocker locker(&Settings::_mutex);
    return XmlUtil::writeDocumentToByteArray(Settings::settings(), true);
}

// Saves the copy of a fixture with the options, with a changed title so that the tags are written.
QByteArray savedWith(const QString &fixture, const QString &folder, const AudioTaggingOptions &options)
{
    QDir().mkpath(folder);
    const QString path = Fixtures::copy(fixture, folder);
    if (path.isEmpty())
        return QByteArray();
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    AudioTaggingOptions fixed = options;
    fixed.updateTaggingDate = false;
    file->setTaggingOptions(fixed);
    file->readTag_E(AudioTagType::All, true);
    AudioTag *combined = file->tag(AudioTagType::All);
    if (!combined) {
        combined = new AudioTag(nullptr);
        file->setTag(combined, AudioTagType::All);
    }
    combined->setTagValues(TagItemType::Title, {QStringLiteral("Checked Title")}, false);
    file->saveTag_E(AudioTagType::All);
    file.reset();
    return TestSupport::readFile(path);
}

// The same with the options the settings give now; empty when the save failed.
QByteArray savedWithCurrentSettings(const QString &fixture, const QString &folder)
{
    try {
        return savedWith(fixture, folder, AudioTaggingOptions::readFromSettings(QuaveroApp::audioTaggingSetting));
    } catch (const Exception &) {
        return QByteArray();
    }
}

using PageFactory = TestSupport::SettingsPageFactory;

// Whether the key reads inside the row, an empty value as 0.
bool readsInside(const SettingRangeTable::Row &row, const QString &key)
{
    const QString text = Settings::stringValue(key);
    bool ok = text.isEmpty();
    const int value = ok ? 0 : text.toInt(&ok);
    return ok && value >= row.minimum && value <= row.maximum;
}

const QString storedLibrary = QStringLiteral("libraries/library[0]");

// The key of a library row below the entry; a condition's key is that of the second condition.
QString libraryKey(const QString &entry, const QString &rowKey)
{
    const QString conditions = MusicLibrary::duplicateResolutionConditionsSetting;
    QString key = rowKey;
    if (key.startsWith(conditions + QLatin1Char('/')))
        key.insert(conditions.size(), QLatin1String("[1]"));
    return entry + QLatin1Char('/') + key;
}

// A stored library with two conditions and every library row inside its range.
QList<QPair<QString, QString>> storedLibraryValues()
{
    QList<QPair<QString, QString>> values = {{storedLibrary + QStringLiteral("/id"), QStringLiteral("1")},
                                             {storedLibrary + QStringLiteral("/type"), QStringLiteral("fs")}};
    for (const QString &entry : {storedLibrary, MusicLibrary::libraryDefaultSettingsSetting}) {
        for (int n = 0; n < 2; ++n) {
            const QString condition =
                QStringLiteral("%1/%2[%3]").arg(entry, MusicLibrary::duplicateResolutionConditionsSetting).arg(n);
            values.append({condition + QStringLiteral("/dataType"), QStringLiteral("fileSize")});
            values.append({condition + QStringLiteral("/type"), QStringLiteral("1")});
        }
        values.append({entry + QLatin1Char('/') + MusicLibrary::duplicateDetectionStrategySetting, QStringLiteral("1")});
        values.append({entry + QLatin1Char('/') + MusicLibrary::duplicateResolutionStrategySetting, QStringLiteral("2")});
    }
    return values;
}

} // namespace

class TestSettingRangeTable : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    // An empty user document over the defaults, with the values given.
    void loadUserSettings(const QList<QPair<QString, QString>> &values)
    {
        const QString path = _dir.filePath(QStringLiteral("settings.xml"));
        TestSupport::writeFile(path, "<settings version=\"1\"/>");
        Settings::load_E(path);
        for (const auto &value : values)
            QVERIFY(Settings::setValue(value.first, value.second));
    }

    static void addOutOfRangeRows(const SettingRangeTable::Row &row, const QString &key)
    {
        QTest::addRow("%s below", qPrintable(key)) << key << QString::number(qint64(row.minimum) - 1);
        QTest::addRow("%s above", qPrintable(key)) << key << QString::number(qint64(row.maximum) + 1);
        QTest::addRow("%s no number", qPrintable(key)) << key << QStringLiteral("large");
    }

    // The value of the key is the only one set aside, with one warning naming the value, and the
    // setting by its page and label where a page shows it, else by its key (below its library).
    static void checkSetsAside(const QString &key, const QString &value, const QString &defaultValue)
    {
        const QByteArray document = userDocument();
        BufferedLogger logger;
        QCOMPARE(SettingValueCheck::checkSettings(), 1);
        QCOMPARE(warnings(logger), 1);
        const LogEvent told = logger.lastErrorOrWarning();
        for (const LogEvent &event : logger.events())
            QVERIFY2(event.type() != MessageType::Warning || event.id() == told.id(), qPrintable(event.message()));
        const QList<QVariant> arguments = told.arguments();
        if (told.id() == pageNumberId) {
            QVERIFY(!arguments.value(0).toString().isEmpty() && !arguments.value(1).toString().isEmpty());
            QCOMPARE(arguments.value(2).toString(), value);
            QCOMPARE(arguments.value(6).toString(), key);
            QVERIFY2(!told.message().contains(key), qPrintable(told.message()));
        } else if (told.id() == keptNumberId) {
            QCOMPARE(arguments.value(0).toString(), key);
            QCOMPARE(arguments.value(1).toString(), value);
        } else {
            QVERIFY2(key.endsWith(QLatin1Char('/') + arguments.value(1).toString()), qPrintable(key));
            QCOMPARE(arguments.value(2).toString(), value);
        }
        QCOMPARE(Settings::stringValue(key), defaultValue);
        // The file is not rewritten behind the user's back: a save keeps what the user wrote.
        QCOMPARE(userDocument(), document);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        // The settings file of start-up and of the settings dialog lies below it.
        TestSupport::prepareSettingsPages(_dir.filePath(QStringLiteral("home")));
    }

    void init() { loadUserSettings({}); }

    // Every row's key has a default, inside the row; the tagging options of every format are there.
    void table()
    {
        const QList<SettingRangeTable::Row> &rows = SettingRangeTable::rows();
        QCOMPARE(rows.size(), 33);
        QSet<QString> keys;
        for (const SettingRangeTable::Row &row : rows) {
            QVERIFY2(!keys.contains(row.key), qPrintable(row.key));
            keys.insert(row.key);
            // A key without a default is read as the code reads a missing value.
            QVERIFY2(Settings::stringValue(row.key).isEmpty() || readsInside(row, row.key), qPrintable(row.key));
            QCOMPARE(SettingRangeTable::row(row.key).maximum, row.maximum);
        }
        // A library's template holds a default inside each row; a stored library missing a value
        // reads it as 0, which every row allows.
        QCOMPARE(SettingRangeTable::libraryRows().size(), 3);
        for (const SettingRangeTable::Row &row : SettingRangeTable::libraryRows()) {
            const QString key = row.key.startsWith(MusicLibrary::duplicateResolutionConditionsSetting)
                                    ? libraryKey(MusicLibrary::libraryDefaultSettingsSetting, row.key).replace(
                                        QLatin1String("[1]"), QLatin1String("[0]"))
                                    : libraryKey(MusicLibrary::libraryDefaultSettingsSetting, row.key);
            QVERIFY2(!Settings::stringValue(key).isEmpty() && readsInside(row, key), qPrintable(key));
            QVERIFY2(readsInside(row, libraryKey(storedLibrary, row.key)), qPrintable(row.key));
            QCOMPARE(SettingRangeTable::libraryRow(row.key).maximum, row.maximum);
        }
        for (const char *key : {"tagging/id3v2/version", "tagging/id3v2/preferredPaddingSize", "tagging/id3v1/textEncoding",
                                "tagging/flac/maximumPaddingSize", "tagging/opus/preferredPaddingSize",
                                "tagging/vorbisComment/coverArtType", "tagging/riff/id3Version",
                                "artwork/size/preferredSize", "artwork/format/forcedQuality",
                                "identification/capitalization/style", "identification/updateSet/type",
                                "identification/capitalization/updateSet/type", "lastVersionCheck",
                                "libraries/nextId", "updateSets/nextId"})
            QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
        QVERIFY(SettingRangeTable::row(QStringLiteral("tagging/id3v2/useUnsync")).isNull());
        QCOMPARE(SettingValueCheck::checkSettings(), 0); // the defaults alone
    }

    void valueOutsideItsRange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        for (const SettingRangeTable::Row &row : SettingRangeTable::rows())
            addOutOfRangeRows(row, row.key);
        // The values that broke saves.
        QTest::newRow("ID3v2 padding of 200 MB") << "tagging/id3v2/preferredPaddingSize" << "200000000";
        QTest::newRow("ID3v2 padding of 2 GB") << "tagging/id3v2/maximumPaddingSize" << "2000000000";
        QTest::newRow("ID3v2 version 99") << "tagging/id3v2/version" << "99";
        QTest::newRow("FLAC padding -2000") << "tagging/flac/preferredPaddingSize" << "-2000";
    }

    void valueOutsideItsRange()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString defaultValue = Settings::stringValue(key);
        loadUserSettings({{key, value}});
        checkSetsAside(key, value, defaultValue);
    }

    // The same for a library's settings, in the template of new libraries and in a stored library,
    // where a value without a default reads as 0 as when it is missing; a condition other than the
    // first is checked too.
    void libraryValueOutsideItsRange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        for (const QString &entry : {storedLibrary, MusicLibrary::libraryDefaultSettingsSetting}) {
            for (const SettingRangeTable::Row &row : SettingRangeTable::libraryRows())
                addOutOfRangeRows(row, libraryKey(entry, row.key));
        }
    }

    void libraryValueOutsideItsRange()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        loadUserSettings(storedLibraryValues());
        QCOMPARE(SettingValueCheck::checkSettings(), 0);
        QVERIFY(Settings::remove(key));
        const QString defaultValue = Settings::stringValue(key);
        QVERIFY(Settings::setValue(key, value));
        checkSetsAside(key, value, defaultValue);
        if (QTest::currentTestFailed())
            return;
        // A stored library reads the value as missing: 0.
        if (key.startsWith(storedLibrary)) {
            QCOMPARE(Settings::intValue(key), 0);
            FsMusicLibrary library;
            library.readData(storedLibrary);
            // In the order of the library rows.
            const QList<int> read = {library.duplicateDetectionStrategy(), library.duplicateResolutionStrategy(),
                                     library.duplicateResolutionConditions().value(1).type};
            const QList<SettingRangeTable::Row> &rows = SettingRangeTable::libraryRows();
            for (int i = 0; i < rows.size(); ++i)
                QCOMPARE(read.at(i), Settings::intValue(libraryKey(storedLibrary, rows.at(i).key)));
        }
    }

    // A save of each kind of file with every tagging option out of range writes what the defaults
    // write, and leaves the audio as it was.
    void saveWithValuesOutOfRange_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("MP3") << "mpeg/cbr128.mp3";
        QTest::newRow("FLAC") << "flac/tagged.flac";
        QTest::newRow("Ogg Vorbis") << "ogg/vorbis.ogg";
        QTest::newRow("MP4") << "mp4/items.m4a";
    }

    void saveWithValuesOutOfRange()
    {
        QFETCH(QString, fixture);
        const QString md5 = Oracle::audioMd5(Fixtures::path(fixture));
        QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
        const QByteArray byDefaults =
            savedWith(fixture, _dir.filePath(QStringLiteral("defaults")), AudioTaggingOptions::readFromSettings(taggingGroup));
        QVERIFY2(!byDefaults.isEmpty(), qPrintable(Fixtures::lastError()));

        QList<QPair<QString, QString>> values;
        for (const SettingRangeTable::Row &row : SettingRangeTable::rows()) {
            if (row.key.startsWith(taggingGroup + QLatin1Char('/')))
                values.append({row.key, row.key.contains(QLatin1String("Padding")) ? QStringLiteral("200000000")
                                                                                  : QStringLiteral("99")});
        }
        loadUserSettings(values);
        BufferedLogger logger;
        QCOMPARE(SettingValueCheck::checkSettings(), values.size());
        const QString folder = _dir.filePath(QStringLiteral("checked"));
        const QByteArray checked =
            savedWith(fixture, folder, AudioTaggingOptions::readFromSettings(taggingGroup));
        QCOMPARE(checked.size(), byDefaults.size());
        QVERIFY(checked == byDefaults);
        QCOMPARE(Oracle::audioMd5(QDir(folder).filePath(QFileInfo(fixture).fileName())), md5);
        QDir(_dir.filePath(QStringLiteral("defaults"))).removeRecursively();
        QDir(folder).removeRecursively();
    }

    // Every reading of the settings file is checked: start-up's and the one of the settings
    // dialog's Cancel, which brings back the file as it was. After each, a save writes what the
    // defaults write, where an unchecked value made an MP3 200 MB large or made every save fail.
    void readingsOfTheFileAreChecked_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString mp3 = QStringLiteral("mpeg/cbr128.mp3");
        const QString flac = QStringLiteral("flac/tagged.flac");
        QTest::newRow("ID3v2 padding of 200 MB") << mp3 << "tagging/id3v2/preferredPaddingSize" << "200000000";
        QTest::newRow("ID3v2 padding of 2 GB") << mp3 << "tagging/id3v2/preferredPaddingSize" << "2000000000";
        QTest::newRow("ID3v2 maximum padding of 2 GB") << mp3 << "tagging/id3v2/maximumPaddingSize" << "2000000000";
        QTest::newRow("ID3v2 version 99") << mp3 << "tagging/id3v2/version" << "99";
        QTest::newRow("FLAC padding -2000") << flac << "tagging/flac/preferredPaddingSize" << "-2000";
        QTest::newRow("FLAC padding of 2 GB") << flac << "tagging/flac/preferredPaddingSize" << "2000000000";
    }

    void readingsOfTheFileAreChecked()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(!SettingRangeTable::row(key).isNull());
        const QString defaultValue = Settings::stringValue(key);
        const QByteArray byDefaults = savedWithCurrentSettings(fixture, _dir.filePath(QStringLiteral("defaults")));
        QVERIFY2(!byDefaults.isEmpty(), qPrintable(Fixtures::lastError()));
        loadUserSettings({{key, value}});
        QVERIFY(QDir().mkpath(QFileInfo(QuaveroApp::configFile()).path()));
        Settings::save_E(QuaveroApp::configFile());

        BufferedLogger logger;
        // As start-up reads it, and checks it once the interface language is known.
        QuaveroApp::loadSettings_E();
        SettingValueCheck::checkSettings();
        QCOMPARE(warnings(logger), 1);
        QCOMPARE(savedWithCurrentSettings(fixture, _dir.filePath(QStringLiteral("started"))), byDefaults);
        {
            SettingsDialog dialog(nullptr);
            // Cancel tells the value it replaced.
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", pageNumberId, QDialog::Accepted);
            dialog.reject();
            QVERIFY(answerer.isDone());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(warnings(logger), 2);
        QCOMPARE(Settings::stringValue(key), defaultValue);
        QCOMPARE(savedWithCurrentSettings(fixture, _dir.filePath(QStringLiteral("canceled"))), byDefaults);
        // The file keeps what the user wrote.
        QVERIFY(TestSupport::readFile(QuaveroApp::configFile()).contains(value.toUtf8()));
        for (const char *folder : {"defaults", "started", "canceled"})
            QDir(_dir.filePath(QString::fromLatin1(folder))).removeRecursively();
    }

    // The pages take their limits from the table.
    void pagesOfferTheTable_data()
    {
        QTest::addColumn<PageFactory>("make");
        QTest::newRow("ID3v1") << PageFactory([] { return new TaggingId3v1SettingsPage("tagging/id3v1"); });
        QTest::newRow("ID3v2") << PageFactory([] { return new TaggingId3v2SettingsPage("tagging/id3v2"); });
        QTest::newRow("Vorbis") << PageFactory([] { return new TaggingVorbisSettingsPage("tagging/vorbis"); });
        QTest::newRow("FLAC") << PageFactory([] { return new TaggingFlacSettingsPage("tagging/flac"); });
        QTest::newRow("Speex") << PageFactory([] { return new TaggingSpeexSettingsPage("tagging/speex"); });
        QTest::newRow("ASF") << PageFactory([] { return new TaggingAsfSettingsPage("tagging/asf"); });
        QTest::newRow("MP4") << PageFactory([] { return new TaggingMp4SettingsPage("tagging/mp4"); });
        QTest::newRow("RIFF") << PageFactory([] { return new TaggingRiffSettingsPage("tagging/riff"); });
        QTest::newRow("AIFF") << PageFactory([] { return new TaggingAiffSettingsPage("tagging/aiff"); });
    }

    void pagesOfferTheTable()
    {
        QFETCH(PageFactory, make);
        std::unique_ptr<CommonDialogSettingsPage> page(make());
        page->load();
        int checked = 0;
        for (SettingEditorWidget *editor : page->settingWidgets()) {
            const SettingRangeTable::Row row = SettingRangeTable::row(editor->settingKey());
            if (auto *choices = qobject_cast<EnumSettingEditorWidget *>(editor)) {
                QVERIFY2(!row.isNull(), qPrintable(editor->settingKey()));
                QCOMPARE(choices->radioButtons().size(), row.maximum - row.minimum + 1);
                ++checked;
            } else if (auto *size = qobject_cast<ByteSizeSettingEditorWidget *>(editor)) {
                QVERIFY2(!row.isNull(), qPrintable(editor->settingKey()));
                size->editor()->setValue(row.maximum + 1);
                QCOMPARE(size->editor()->value(), row.maximum);
                size->editor()->setValue(row.minimum - 1);
                QCOMPARE(size->editor()->value(), row.minimum);
                ++checked;
            }
        }
        QVERIFY(checked > 0);
    }

    // The duplicate action page offers one choice for each strategy of the table.
    void libraryPageOffersTheTable()
    {
        FsMusicLibrary library;
        library.restoreDefaultSettings();
        LibraryDuplicateActionSettingsPage page(&library, nullptr);
        page.load();
        const SettingRangeTable::Row row =
            SettingRangeTable::libraryRow(MusicLibrary::duplicateResolutionStrategySetting);
        QList<int> offered;
        for (const QAbstractButton *button : page.strategyButtons())
            offered.append(button->property("value").toInt());
        QList<int> expected;
        for (int strategy = row.minimum; strategy <= row.maximum; ++strategy)
            expected.append(strategy);
        QCOMPARE(offered, expected);
    }
};

} // namespace SettingRangeTableTests

QUAVERO_TEST_MAIN(SettingRangeTableTests::TestSettingRangeTable)
#include "tst_settingrangetable.moc"
