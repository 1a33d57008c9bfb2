// The settings pages of internet access, audio files, tagging and the user interface, hosted by a
// tree dialog over the real settings store and defaults: what each page shows, what it writes (the
// settings file saved and read back), and what a real save of a fixture does with the written
// tagging settings.
#include "support/Fixtures.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/SettingsPagesTest.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileHandler.h"
#include "app/settings/AudioFileSettingsPage.h"
#include "app/settings/InternetAccessSettingsPage.h"
#include "app/settings/TaggingAiffSettingsPage.h"
#include "app/settings/TaggingAsfSettingsPage.h"
#include "app/settings/TaggingFlacSettingsPage.h"
#include "app/settings/TaggingFormatsSettingsPage.h"
#include "app/settings/TaggingGeneralSettingsPage.h"
#include "app/settings/TaggingId3v1SettingsPage.h"
#include "app/settings/TaggingId3v2SettingsPage.h"
#include "app/settings/TaggingMp4SettingsPage.h"
#include "app/settings/TaggingRiffSettingsPage.h"
#include "app/settings/TaggingSpeexSettingsPage.h"
#include "app/settings/TaggingVorbisSettingsPage.h"
#include "app/settings/UserInterfaceColorsSettingsPage.h"
#include "app/settings/UserInterfaceColumnsSettingsPage.h"
#include "app/settings/UserInterfaceLanguageSettingsPage.h"
#include "app/model/ModelAttributeTable.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/ColumnsSettingEditorWidget.h"
#include "app/widgets/FileSuffixSettingEditorWidget.h"
#include "app/widgets/ModelDataTypeListWidget.h"
#include "app/widgets/TaggingFormatsSettingEditorWidget.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/ByteSizeEditor.h"
#include "guiutil/ByteSizeSettingEditorWidget.h"
#include "guiutil/ColorSettingEditorWidget.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/ExtCheckBox.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/TreeViewDialog.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"

#include <QAbstractButton>
#include <QDomDocument>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

namespace SettingsPagesTests {

using TestSupport::Fixtures;
using TestSupport::ModalAnswerer;
using TestSupport::Oracle;
using PageFactory = TestSupport::SettingsPageFactory;

namespace {

// The texts of the page's labels.
QStringList labelTexts(const QWidget *page)
{
    // The search goes through all levels below the page, so titles, descriptions and any other
    // label come back in one list.
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// Keys come in the order of the rows. Editors exist only after the page has loaded, so a page that
// has not loaded gives an empty list.
QStringList settingKeys(const CommonDialogSettingsPage *page)
{
    QStringList keys;
    for (const SettingEditorWidget *editor : page->settingWidgets())
        keys.append(editor->settingKey());
    return keys;
}

// The texts of the checked radio buttons or check boxes of an enumeration editor.
QString checkedChoice(const EnumSettingEditorWidget *editor)
{
    // The first checked button decides. With none checked, as for a stored value that no button
    // offers, the result is a null string, which compares equal to an empty one.
    for (const QAbstractButton *button : editor->radioButtons()) {
        if (button->isChecked())
            return button->text();
    }
    return QString();
}

// Gives the texts in button order, so a comparison covers both the offered choices and their
// sequence.
QStringList choiceTexts(const EnumSettingEditorWidget *editor)
{
    QStringList texts;
    for (const QAbstractButton *button : editor->radioButtons())
        texts.append(button->text());
    return texts;
}

// "8 KiB" as the byte size editor shows it.
QString shownSize(const ByteSizeSettingEditorWidget *editor)
{
    // The number is the one in the spin box, so it counts in the unit shown beside it: a stored
    // 8192 reads as 8 with KiB selected.
    return QStringLiteral("%1 %2").arg(editor->editor()->spinBox()->value()).arg(editor->editor()->unitComboBox()->currentText());
}

// Finds the row by its key and casts it with qobject_cast. Null means either that no row has the
// key, for instance because the page is not loaded, or that its editor is of another type.
template<typename Editor>
Editor *editorOf(const CommonDialogSettingsPage *page, const QString &key)
{
    for (SettingEditorWidget *editor : page->settingWidgets()) {
        if (editor->settingKey() == key)
            return qobject_cast<Editor *>(editor);
    }
    return nullptr;
}

// The element paths of the settings file with their texts, "a/b/c=text", in document order.
QStringList savedElements(const QString &path)
{
    QFile file(path);
    // A failure comes back as a list with one word, so a failing comparison prints the reason in
    // place of the expected elements.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    QDomDocument document;
    if (!document.setContent(&file))
        return {QStringLiteral("unparsable")};
    QStringList result;
    // The lambda calls itself, so it is held in a std::function and captures that variable by
    // reference; a lambda declared with auto could not name itself. Each level extends the path by
    // the tag of the child.
    std::function<void(const QDomElement &, const QString &)> walk = [&](const QDomElement &element,
                                                                         const QString &path) {
        bool hasChild = false;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            hasChild = true;
            walk(child, path.isEmpty() ? child.tagName() : path + QLatin1Char('/') + child.tagName());
        }
        // Just elements without child elements are listed, with the root's name left out: flac
        // inside tagging with maximumPaddingSize 8192 gives
        // "tagging/flac/maximumPaddingSize=8192". Repeated elements give one entry each, and a
        // root without children gives none.
        if (!hasChild && !path.isEmpty())
            result.append(path + QLatin1Char('=') + element.text());
    };
    // Starts with an empty path, which keeps the document element out of the result, so the paths
    // match the setting keys directly.
    walk(document.documentElement(), QString());
    return result;
}

} // namespace

// Cases either load a page on its own or host it in a dialog, then write it and look at the store
// or at a saved copy. The static settings store is shared by all cases and reset by init, while
// the temporary folder stays for the whole run.
class TestSettingsPages : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    int _copyCounter = 0;

    // One file that each save overwrites. It lies in the temporary folder, apart from the settings
    // file of the app.
    QString savedPath() const { return _dir.filePath(QStringLiteral("saved.xml")); }

    // Saves the store and reads the file back.
    QStringList saveAndRead()
    {
        // The detour over the disk shows which keys the user's document really holds.
        // Settings::stringValue would not tell, since it falls back to the default for an absent
        // key.
        Settings::save_E(savedPath());
        return savedElements(savedPath());
    }

    // The pages in a tree dialog, the first shown (and so loaded).
    TreeViewDialog *host(const QList<CommonDialogPage *> &pages)
    {
        // Created without a parent, so the caller owns the dialog; the cases hold it in a
        // unique_ptr and do not delete the pages themselves.
        auto *dialog = new TreeViewDialog();
        // Setting the pages makes the first one current, which loads it. The others stay unloaded
        // until they are selected, and several cases depend on that difference.
        dialog->setTopLevelPages(pages);
        dialog->resize(1200, 800);
        return dialog;
    }

private slots:
    void initTestCase()
    {
        // Checked first, because the home folder in the next line is placed inside this one.
        QVERIFY(_dir.isValid());
        TestSupport::prepareSettingsPages(_dir.filePath(QStringLiteral("home")));
    }

    // Every case starts from an empty user settings document over the defaults.
    void init()
    {
        const QString path = _dir.filePath(QStringLiteral("empty.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<settings version=\"1\"/>");
        // Closed before loading, because QFile buffers what is written and the load opens the path
        // by itself; without this it might read an empty file.
        file.close();
        // Replaces the user's values of the last case, while the defaults stay beneath and show
        // through for each key that is absent.
        Settings::load_E(path);
    }

    // ---- the per-format pages

    void formatPages_data()
    {
        // Each row holds a function that makes the page and not the page itself. The data function
        // runs once for all rows, whereas the page should be created after init has reset the
        // store for its own row.
        QTest::addColumn<PageFactory>("make");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("fill"); // in the description with "%1"; empty for none
        // One number per enumeration row of the page, so 3 and 7 mean a row with three choices
        // followed by one with seven. Pages without such a row expect an empty list.
        QTest::addColumn<QList<int>>("choiceCounts"); // of the enumeration rows, in order
        const QString encoding = QStringLiteral("ID3 text encoding");
        const QString version = QStringLiteral("ID3 version");
        const QString preferred = QStringLiteral("Preferred padding size");
        const QString maximum = QStringLiteral("Maximum padding size");
        const QString cover = QStringLiteral("Album cover storage format");
        // The lambda is wrapped in PageFactory explicitly: the stream operator of a test row takes
        // the type of its argument, and that type has to be the one declared for the column.
        QTest::newRow("ID3v1") << PageFactory([] { return new TaggingId3v1SettingsPage("tagging/id3v1"); })
                               << "ID3 version 1" << QStringList{"tagging/id3v1/textEncoding"}
                               << QStringList{encoding} << "ID3 version 1" << QList<int>{3};
        // The longest page, with all three kinds of rows: two enumerations, two boolean boxes and
        // two byte sizes. Keys and titles are listed in the order of the rows.
        QTest::newRow("ID3v2") << PageFactory([] { return new TaggingId3v2SettingsPage("tagging/id3v2"); })
                               << "ID3 version 2"
                               << QStringList{"tagging/id3v2/version", "tagging/id3v2/textEncoding",
                                              "tagging/id3v2/useUnsync", "tagging/id3v2/iTunesTags",
                                              "tagging/id3v2/preferredPaddingSize", "tagging/id3v2/maximumPaddingSize"}
                               << QStringList{version, encoding, "Use ID3 tag unsynchronization",
                                              "Use iTunes tagging format", preferred, maximum}
                               << "ID3 version 2" << QList<int>{3, 7};
        QTest::newRow("Vorbis") << PageFactory([] { return new TaggingVorbisSettingsPage("tagging/vorbis"); })
                                << "Vorbis" << QStringList{"tagging/vorbis/coverArtType"} << QStringList{cover}
                                << "Vorbis" << QList<int>{3};
        // The FLAC page has byte sizes only, so it expects no enumeration counts and no filled
        // name in a description.
        QTest::newRow("FLAC") << PageFactory([] { return new TaggingFlacSettingsPage("tagging/flac"); })
                              << "FLAC"
                              << QStringList{"tagging/flac/preferredPaddingSize", "tagging/flac/maximumPaddingSize"}
                              << QStringList{preferred, maximum} << QString() << QList<int>{};
        QTest::newRow("Speex") << PageFactory([] { return new TaggingSpeexSettingsPage("tagging/speex"); })
                               << "Speex" << QStringList{"tagging/speex/coverArtType"} << QStringList{cover}
                               << "Speex" << QList<int>{3};
        QTest::newRow("ASF") << PageFactory([] { return new TaggingAsfSettingsPage("tagging/asf"); })
                             << "ASF / WMA"
                             << QStringList{"tagging/asf/preferredPaddingSize", "tagging/asf/maximumPaddingSize",
                                            "tagging/asf/writeCountSeparately"}
                             << QStringList{preferred, maximum, "Write track count and disc count separately"}
                             << QString() << QList<int>{};
        QTest::newRow("MP4") << PageFactory([] { return new TaggingMp4SettingsPage("tagging/mp4"); })
                             << "MP4 / M4A"
                             << QStringList{"tagging/mp4/preferredPaddingSize", "tagging/mp4/maximumPaddingSize"}
                             << QStringList{preferred, maximum} << QString() << QList<int>{};
        // The ID3 rows on this page carry the same titles and numbers of choices as on the ID3v2
        // page, but have keys below tagging/riff, so the two formats are set independently. The
        // AIFF page follows the same pattern.
        QTest::newRow("RIFF") << PageFactory([] { return new TaggingRiffSettingsPage("tagging/riff"); })
                              << "RIFF / Wave / Midi"
                              << QStringList{"tagging/riff/maximumPaddingSize", "tagging/riff/id3Version",
                                             "tagging/riff/id3TextEncoding"}
                              << QStringList{maximum, version, encoding} << "RIFF-embedded ID3" << QList<int>{3, 7};
        QTest::newRow("AIFF") << PageFactory([] { return new TaggingAiffSettingsPage("tagging/aiff"); })
                              << "AIFF"
                              << QStringList{"tagging/aiff/maximumPaddingSize", "tagging/aiff/id3Version",
                                             "tagging/aiff/id3TextEncoding"}
                              << QStringList{maximum, version, encoding} << "AIFF-embedded ID3" << QList<int>{3, 7};
    }

    void formatPages()
    {
        QFETCH(PageFactory, make);
        QFETCH(QString, title);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, titles);
        QFETCH(QString, fill);
        QFETCH(QList<int>, choiceCounts);
        // The factory returns a page without a parent, so the test owns it for the length of this
        // row.
        std::unique_ptr<CommonDialogSettingsPage> page(make());
        // The title has to be available before the page is loaded, since a tree lists pages that
        // were not shown yet.
        QCOMPARE(page->title(), title);
        QVERIFY(page->identifier().isEmpty());
        QVERIFY(page->settingWidgets().isEmpty()); // no editor before the page is shown
        page->load();
        // Compared as whole lists, so a missing, an additional or a moved row fails.
        QCOMPARE(settingKeys(page.get()), keys);
        const QStringList labels = labelTexts(page.get());
        for (const QString &rowTitle : titles)
            QVERIFY2(labels.contains(rowTitle), qPrintable(rowTitle));
        QList<int> counts;
        // Each editor is tried as an enumeration and as a byte size. Boolean editors match neither
        // cast and are passed over, since their keys and titles were checked above.
        for (SettingEditorWidget *editor : page->settingWidgets()) {
            if (auto *choices = qobject_cast<EnumSettingEditorWidget *>(editor))
                counts.append(choices->radioButtons().size());
            if (auto *size = qobject_cast<ByteSizeSettingEditorWidget *>(editor)) {
                QCOMPARE(size->editor()->unitComboBox()->count(), 3); // byte, KiB and MiB, no GiB
                QCOMPARE(size->editor()->unitComboBox()->itemText(0), QStringLiteral("Byte"));
            }
        }
        QCOMPARE(counts, choiceCounts);
        // The descriptions with "%1" have it filled by the page.
        bool filled = false;
        for (const QString &label : labels) {
            // A placeholder left in any label means that the page forgot to put in its format
            // name.
            QVERIFY2(!label.contains(QLatin1String("%1")), qPrintable(label));
            // The descriptions use one of two wordings, so both are tried: with "ID3 version 2"
            // the first one looks for "used for ID3 version 2 tags".
            if (!fill.isEmpty() && (label.contains(QStringLiteral("used for %1 tags").arg(fill))
                                    || label.contains(QStringLiteral("used within %1 files").arg(fill))))
                filled = true;
        }
        // Works in both directions: a row that names a format must find it in a description, and a
        // row without one must not.
        QCOMPARE(filled, !fill.isEmpty());

        // Restoring the defaults removes every key of the page from the user's settings.
        for (SettingEditorWidget *editor : page->settingWidgets())
            editor->writeSetting();
        for (const QString &key : keys)
            QVERIFY(Settings::count(key) > 0);
        page->restoreDefaults();
        const QStringList saved = saveAndRead();
        // The equals sign closes the key, so one key cannot match as the beginning of a longer one
        // in the joined text.
        for (const QString &key : keys)
            QVERIFY2(!saved.join(QLatin1Char('\n')).contains(key + QLatin1Char('=')), qPrintable(key));
    }

    void id3v2Defaults()
    {
        // Pins down the defaults as the user sees them, through the texts of the editors and not
        // through the stored numbers; a changed default or a changed text both fail here.
        TaggingId3v2SettingsPage page(QStringLiteral("tagging/id3v2"));
        page.load();
        auto *version = editorOf<EnumSettingEditorWidget>(&page, QStringLiteral("tagging/id3v2/version"));
        auto *encoding = editorOf<EnumSettingEditorWidget>(&page, QStringLiteral("tagging/id3v2/textEncoding"));
        // Checked together before use, because editorOf gives null for a missing key as well as
        // for an editor of another type.
        QVERIFY(version && encoding);
        QCOMPARE(checkedChoice(version), QStringLiteral("ID3 version 2.3"));
        // This default is what id3v2PageSave has to override in order to get UTF-8 into a file.
        QCOMPARE(checkedChoice(encoding), QStringLiteral("ISO 8859-1 if possible, UTF-16 big-endian otherwise"));
        QCOMPARE(choiceTexts(version), (QStringList{"ID3 version 2.2", "ID3 version 2.3", "ID3 version 2.4"}));
        QVERIFY(!editorOf<BooleanSettingEditorWidget>(&page, QStringLiteral("tagging/id3v2/useUnsync"))->value());
        QVERIFY(!editorOf<BooleanSettingEditorWidget>(&page, QStringLiteral("tagging/id3v2/iTunesTags"))->value());
        // A description that starts with a name written with an inner capital keeps it.
        QVERIFY(labelTexts(&page).filter(QStringLiteral("tag items in a different format")).value(0).startsWith(
            QLatin1String("iTunes stores")));
        QCOMPARE(shownSize(editorOf<ByteSizeSettingEditorWidget>(&page, QStringLiteral("tagging/id3v2/preferredPaddingSize"))),
                 QStringLiteral("2 KiB"));
        QCOMPARE(shownSize(editorOf<ByteSizeSettingEditorWidget>(&page, QStringLiteral("tagging/id3v2/maximumPaddingSize"))),
                 QStringLiteral("8 KiB"));

        // The encoding fallback differs from the one for ID3v2: UTF-8 here, UTF-16 big-endian
        // there.
        TaggingId3v1SettingsPage id3v1(QStringLiteral("tagging/id3v1"));
        id3v1.load();
        QCOMPARE(checkedChoice(editorOf<EnumSettingEditorWidget>(&id3v1, QStringLiteral("tagging/id3v1/textEncoding"))),
                 QStringLiteral("ISO 8859-1 if possible, UTF-8 otherwise"));
        TaggingVorbisSettingsPage vorbis(QStringLiteral("tagging/vorbis"));
        vorbis.load();
        // Looks for the field name within the text, so the rest of the wording may change without
        // touching this case.
        QVERIFY(checkedChoice(editorOf<EnumSettingEditorWidget>(&vorbis, QStringLiteral("tagging/vorbis/coverArtType")))
                    .contains(QLatin1String("METADATA_BLOCK_PICTURE")));

        // A new page in a dialog, made just for the picture; the page loaded by hand above remains
        // a separate object on the stack.
        std::unique_ptr<TreeViewDialog> dialog(host({new TaggingId3v2SettingsPage(QStringLiteral("tagging/id3v2"))}));
        dialog->show();
        TestSupport::saveScreenshot(dialog.get(), QStringLiteral("settings-id3v2-defaults"));
    }

    void paddingSizes_data()
    {
        // Each row follows one number through the editor: the stored text, the size shown and the
        // text written back without an edit.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("8 KiB") << "8192" << "8 KiB" << "8192";
        QTest::newRow("2 KiB") << "2048" << "2 KiB" << "2048";
        // The biggest unit that divides the number evenly is shown: 16777216 is 16 times 1024
        // times 1024, so it reads as 16 MiB, and 8192 as 8 KiB. 1000 is no multiple of 1024 and
        // stays in bytes.
        QTest::newRow("16 MiB") << "16777216" << "16 MiB" << "16777216";
        QTest::newRow("1000 bytes") << "1000" << "1000 Byte" << "1000";
        QTest::newRow("0") << "0" << "0 Byte" << "0";
        // The editor ranges from 0 to 16 MiB. 20000000 lies above 16777216 and is cut down to it,
        // and -5 is raised to 0.
        QTest::newRow("above 16 MiB") << "20000000" << "16 MiB" << "16777216";
        QTest::newRow("negative") << "-5" << "0 Byte" << "0";
    }

    void paddingSizes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        const QString key = QStringLiteral("tagging/flac/maximumPaddingSize");
        // Stored before the page loads, because the editor takes its value from the store at that
        // time.
        Settings::setValue(key, stored);
        TaggingFlacSettingsPage page(QStringLiteral("tagging/flac"));
        page.load();
        auto *editor = editorOf<ByteSizeSettingEditorWidget>(&page, key);
        QCOMPARE(shownSize(editor), shown);
        // Nothing was edited in between, so this shows that writing a page replaces a number out
        // of range by the one shown: a stored 20000000 becomes 16777216.
        page.writeSettings();
        QCOMPARE(Settings::stringValue(key), written);
    }

    // Only loaded pages write, and they write every key they show, changed or not.
    void loadedPagesWrite()
    {
        // The state before anything is written, to be subtracted from the later one so that just
        // the additions remain.
        const QStringList before = saveAndRead();
        std::unique_ptr<TreeViewDialog> dialog(host(
            {new TaggingFlacSettingsPage(QStringLiteral("tagging/flac")), new TaggingAsfSettingsPage(QStringLiteral("tagging/asf")),
             new TaggingId3v2SettingsPage(QStringLiteral("tagging/id3v2")), new InternetAccessSettingsPage()}));
        // The loaded check is made here in the test. All four pages are settings pages, which the
        // static cast relies on.
        for (CommonDialogPage *page : dialog->registeredPages()) {
            if (page->isLoaded())
                static_cast<CommonDialogSettingsPage *>(page)->writeSettings();
        }
        QStringList added = saveAndRead();
        // Removes one match per element, so an element that appears twice afterwards but once
        // before would remain and be noticed.
        for (const QString &element : before)
            added.removeOne(element);
        // The FLAC page is the first and was loaded by being shown. Its two values equal the
        // defaults and are written all the same, while the three other pages leave nothing,
        // because they were not loaded.
        QCOMPARE(added, (QStringList{"tagging/flac/preferredPaddingSize=2048", "tagging/flac/maximumPaddingSize=8192"}));
    }

    // ---- internet access and audio files

    void internetAccessPage()
    {
        // Before loading there is no editor to ask, so the page answers false for internet access,
        // although the default in the store is true. Code that asks the page has to make sure that
        // it is loaded.
        InternetAccessSettingsPage unloaded;
        QCOMPARE(unloaded.identifier(), QStringLiteral("internetAccess"));
        QVERIFY(!unloaded.internetAccessSetting());

        // The first page is the current one and thereby loaded, which the cast and the checks
        // below depend on.
        std::unique_ptr<TreeViewDialog> dialog(host({new InternetAccessSettingsPage(), new AudioFileSettingsPage()}));
        auto *page = static_cast<InternetAccessSettingsPage *>(dialog->registeredPages().first());
        QVERIFY(page->isLoaded());
        QVERIFY(page->internetAccessSetting());
        QVERIFY(page->versionCheckEditor()->value());
        QVERIFY(page->versionCheckEditor()->isEnabled());
        const QStringList rowTexts{"Check for updates",
                                   "Automatically check whether there is a new update available from time to time."};
        // Finds the title and the description of the row by their exact texts, as the page offers
        // no access to them. It searches anew on each call.
        auto versionRowLabels = [&] {
            QList<QLabel *> labels;
            for (QLabel *label : page->findChildren<QLabel *>()) {
                if (rowTexts.contains(label->text()))
                    labels.append(label);
            }
            return labels;
        };
        // Makes sure that both labels are found. With an empty list the loops below would pass
        // without checking anything.
        QCOMPARE(versionRowLabels().size(), 2);

        // Clearing the box greys the whole version check row at once, its value untouched.
        page->internetAccessEditor()->checkBox()->click();
        QVERIFY(!page->internetAccessSetting());
        QVERIFY(!page->versionCheckEditor()->isEnabled());
        for (QLabel *label : versionRowLabels())
            QVERIFY(!label->isEnabled());
        // Greying must not clear the box, so that the choice is still there when access is
        // switched on again.
        QVERIFY(page->versionCheckEditor()->value());
        QCOMPARE(Settings::boolValue(QuaveroApp::internetAccessSetting), true); // nothing stored yet
        page->internetAccessEditor()->checkBox()->click();
        QVERIFY(page->versionCheckEditor()->isEnabled());
        for (QLabel *label : versionRowLabels())
            QVERIFY(label->isEnabled());

        // Stored off: the row is greyed as soon as the page is shown.
        Settings::setBoolValue(QuaveroApp::internetAccessSetting, false);
        // A page loaded without any dialog, to show that the page itself brings its rows in line
        // with the stored value and needs no click for it.
        InternetAccessSettingsPage stored;
        stored.load();
        QVERIFY(!stored.internetAccessSetting());
        QVERIFY(!stored.versionCheckEditor()->isEnabled());
    }

    void audioFilePage()
    {
        AudioFileSettingsPage page;
        QVERIFY(page.identifier().isEmpty());
        page.load();
        // The second key is a list: one element per suffix in the file, and one line per suffix in
        // the editor.
        QCOMPARE(settingKeys(&page), (QStringList{"fileNaming/trimSeparators", "relatedFiles/suffix"}));
        QVERIFY(editorOf<BooleanSettingEditorWidget>(&page, QStringLiteral("fileNaming/trimSeparators"))->value());
        auto *suffixes = editorOf<FileSuffixSettingEditorWidget>(&page, QStringLiteral("relatedFiles/suffix"));
        QCOMPARE(suffixes->suffixes(), (QStringList{"jpg", "jpeg", "png", "txt", "m3u"}));
        {
            ModalAnswerer answerer;
            // The answer is prepared before the click, which blocks in the input dialog. The
            // callback enters the text while the dialog is open and then returns the result that
            // closes it.
            answerer.answerExec("QInputDialog", 0x9885406b_msg, [](QDialog *dialog) {
                // The blanks are deliberate: the file is expected to hold "cue" without them.
                qobject_cast<QInputDialog *>(dialog)->setTextValue(QStringLiteral(" cue "));
                return int(QDialog::Accepted);
            });
            suffixes->addButton()->click();
            QVERIFY(answerer.isDone());
        }
        // Removes the top line until one is left. The new suffix was added at the end, so five
        // removals take the defaults away and leave "cue".
        while (suffixes->listWidget()->count() > 1) {
            suffixes->listWidget()->setCurrentRow(0);
            suffixes->removeButton()->click();
        }
        page.writeSettings();
        // Read back from the saved file, so this covers the trimming and the removal of the five
        // defaults from the list in one go.
        QVERIFY(saveAndRead().contains(QStringLiteral("relatedFiles/suffix=cue")));

        // With every suffix removed nothing is stored, and the defaults show through.
        suffixes->listWidget()->setCurrentRow(0);
        suffixes->removeButton()->click();
        page.writeSettings();
        QVERIFY(!saveAndRead().join(QLatin1Char('\n')).contains(QLatin1String("relatedFiles/suffix")));
        // Asks the app and not the page, since this is where an empty list matters: the user's
        // document holds no suffix, so the five defaults apply again.
        QCOMPARE(QuaveroApp::relatedFileSuffixes(), (QStringList{"jpg", "jpeg", "png", "txt", "m3u"}));
    }

    // ---- tagging

    void taggingGeneralPage()
    {
        // The page gets the prefix of its keys from the caller; with this one the keys begin with
        // "tagging/", as the next check shows.
        TaggingGeneralSettingsPage page(QuaveroApp::audioTaggingSetting);
        page.load();
        QCOMPARE(page.title(), QStringLiteral("General settings"));
        QCOMPARE(settingKeys(&page), (QStringList{"tagging/multiArtistsInExtraField", "tagging/updateTaggingDate",
                                                 "tagging/updateWriteProtectedFiles"}));
        // The values are gathered in row order and so line up with the keys above: the first two
        // options are on, and updating write-protected files is off by default.
        QList<bool> values;
        for (SettingEditorWidget *editor : page.settingWidgets())
            values.append(qobject_cast<BooleanSettingEditorWidget *>(editor)->value());
        // All three rows have to be boolean editors, as the cast above is used without a test for
        // null.
        QCOMPARE(values, (QList<bool>{true, true, false}));
    }

    // MPEG's ID3v1 cell set to "Remove tag" on the page: a save removes the ID3v1 tag, the audio
    // unchanged; every cell back at its built-in value leaves no element in the settings file.
    void taggingFormatsPage()
    {
        std::unique_ptr<TreeViewDialog> dialog(host({new TaggingFormatsSettingsPage(QuaveroApp::audioTaggingSetting)}));
        auto *page = static_cast<TaggingFormatsSettingsPage *>(dialog->registeredPages().first());
        const CommonDialogPage::InputStatus status = dialog->inputStatus();
        // The warning is there from the start and does not depend on any input, so the status
        // stays valid and OK stays enabled.
        QVERIFY(status.valid);
        QCOMPARE(status.notifications.size(), 1);
        QCOMPARE(status.notifications.first().type, MessageType::Warning);
        QCOMPARE(status.notifications.first().text,
                 QStringLiteral("Please only change the tagging formats if there are compatibility problems with other programs!"));
        QVERIFY(dialog->okButton()->isEnabled());
        dialog->show();
        TestSupport::saveScreenshot(dialog.get(), QStringLiteral("settings-tagging-formats"));

        auto *editor = editorOf<TaggingFormatsSettingEditorWidget>(page, QStringLiteral("tagging/writtenTagTypes"));
        QVERIFY(editor);
        // The cell is found through the lists of stream types and tag types that label the table,
        // so the case keeps working if rows or columns are reordered.
        QTableWidgetItem *id3v1 = editor->table()->item(editor->rows().indexOf(AudioStreamType::Mpeg),
                                                        editor->columns().indexOf(AudioTagType::Id3v1));
        // The cell keeps its update type as a number in the user role. The built-in one is
        // remembered, so that the case can return to it at the end.
        const int builtIn = id3v1->data(Qt::UserRole).toInt();
        // Each emitted click moves the cell on to another update type, so the loop goes on until
        // Remove comes up. It emits the table's signal directly in place of mouse events.
        while (id3v1->data(Qt::UserRole).toInt() != int(WrittenTagUpdateType::Remove))
            emit editor->table()->itemClicked(id3v1);
        // Writing to the store is enough for the save below; the settings file is not involved
        // yet.
        page->writeSettings();

        AppMainWindow::instance();
        // Works on a copy in its own subfolder, so the fixture stays as it is for other tests.
        const QList<AudioFile *> files =
            Fixtures::loadCopies({QStringLiteral("mpeg/id3v1.mp3")}, _dir.filePath(QStringLiteral("formats")), _copyCounter);
        QVERIFY2(files.size() == 1, qPrintable(Fixtures::lastError()));
        const QString path = files.first()->stream()->name();
        // The checksum covers the audio data and not the tags, so it can be compared across a save
        // that rewrites the tags.
        const QString md5 = Oracle::audioMd5(path);
        // The copy has to carry an ID3v1 tag to begin with, or its absence after the save would
        // prove nothing.
        QVERIFY(!Oracle::exiftool(path).keys().filter(QStringLiteral("ID3v1:")).isEmpty());
        // No tag was edited, so the removal comes from the chosen update type alone.
        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        const QJsonObject seen = Oracle::exiftool(path);
        // An empty answer means that the tool failed. It has no ID3v1 keys either, so it must be
        // ruled out before the next check.
        QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
        QVERIFY(seen.keys().filter(QStringLiteral("ID3v1:")).isEmpty());
        QCOMPARE(Oracle::audioMd5(path), md5);
        qDeleteAll(files);

        // Clicking on leads round to the built-in type again, since the update types of a cell
        // form a cycle.
        while (id3v1->data(Qt::UserRole).toInt() != builtIn)
            emit editor->table()->itemClicked(id3v1);
        page->writeSettings();
        // A value equal to the built-in one is left out of the file, unlike the rows of other
        // pages, which write their defaults too.
        QVERIFY(!saveAndRead().join(QLatin1Char('\n')).contains(QLatin1String("writtenTagTypes")));
    }

    // Version 2.4 and UTF-8 chosen on the ID3v2 page: an MP3 edited and saved afterwards carries
    // ID3v2.4 with UTF-8 text frames.
    void id3v2PageSave()
    {
        TaggingId3v2SettingsPage page(QStringLiteral("tagging/id3v2"));
        page.load();
        // Picks a choice by its exact text and clicks the button, as a user would. Both texts have
        // to match the labels of the page word for word.
        auto choose = [&](const QString &key, const QString &text) {
            for (QAbstractButton *button : editorOf<EnumSettingEditorWidget>(&page, key)->radioButtons()) {
                if (button->text() == text)
                    button->click();
            }
        };
        choose(QStringLiteral("tagging/id3v2/version"), QStringLiteral("ID3 version 2.4"));
        choose(QStringLiteral("tagging/id3v2/textEncoding"), QStringLiteral("UTF-8"));
        page.writeSettings();
        // The store holds numbers of its own: 4 for version 2.4, and 1 for UTF-8. The latter is
        // not the encoding byte of ID3v2, where UTF-8 is 3, as the check of the frames below
        // shows.
        QCOMPARE(Settings::intValue(QStringLiteral("tagging/id3v2/version")), 4);
        QCOMPARE(Settings::intValue(QStringLiteral("tagging/id3v2/textEncoding")), 1);

        AppMainWindow::instance();
        const QList<AudioFile *> files =
            Fixtures::loadCopies({QStringLiteral("mpeg/id3v23.mp3")}, _dir.filePath(QStringLiteral("id3v2")), _copyCounter);
        QVERIFY2(files.size() == 1, qPrintable(Fixtures::lastError()));
        AudioFile *file = files.first();
        const QString path = file->stream()->name();
        // Taken before the edit, to show at the end that saving changed the tag and left the audio
        // as it was.
        const QString md5 = Oracle::audioMd5(path);
        AudioTag *tag = file->tag(AudioTagType::All);
        QVERIFY(tag);
        // The old titles go first, so that the new one at index 0 is the single title of the file.
        tag->removeTagItems(TagItemType::Title);
        // The umlaut and the sharp s both exist in ISO 8859-1, so the default encoding would have
        // used that. Finding UTF-8 afterwards is therefore due to the setting and not to the text.
        tag->setTagValue(TagItemType::Title, QStringLiteral("Grüße"), 0);
        QVERIFY(AudioFileHandler::saveAudioFiles({file}, false));

        // A separate library reads the file, so an error shared by the app's own reading and
        // writing cannot hide. The script prints the version first, then one line with id and
        // encoding per text frame, and the title last.
        const QString script = QStringLiteral(
            "import sys, mutagen.id3\n"
            "t = mutagen.id3.ID3(sys.argv[1])\n"
            "print('.'.join(map(str, t.version)))\n"
            "for f in t.values():\n"
            "    if f.FrameID.startswith('T') and hasattr(f, 'encoding'):\n"
            "        print(f.FrameID, int(f.encoding))\n"
            "print('TIT2', t['TIT2'].text[0])\n");
        // The -I switch runs Python isolated from environment variables and the user's own
        // packages. With -c, the path that follows the script arrives as sys.argv[1].
        const Oracle::Result result = Oracle::run(QStringLiteral("/usr/bin/python3"), {"-I", "-c", script, path});
        QVERIFY2(result.ok(), result.err.constData());
        // Decoded as UTF-8 so that the title can be compared; empty parts, such as the one after
        // the last line break, are dropped.
        const QStringList lines = QString::fromUtf8(result.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("2.4.0"));
        QVERIFY(lines.contains(QStringLiteral("TIT2 Grüße")));
        int textFrames = 0;
        // Skips the version line. The title frame appears twice, as "TIT2 3" with its encoding and
        // as "TIT2 Grüße" with its text, and the prefix "TIT2 G" leaves out just the second.
        for (const QString &line : lines.mid(1)) {
            if (line.startsWith(QLatin1String("TIT2 G")))
                continue;
            // Takes all that follows the first blank, which is the encoding number. Each text
            // frame must have it, so frames that were not edited have to be converted as well.
            QCOMPARE(line.section(QLatin1Char(' '), 1), QStringLiteral("3")); // UTF-8
            ++textFrames;
        }
        // Without this, a file with no text frames at all would pass the loop.
        QVERIFY(textFrames > 0);
        QCOMPARE(Oracle::audioMd5(path), md5);
        qDeleteAll(files);
    }

    // ---- user interface

    void languagePage_data()
    {
        // Each row gives the stored locale, the button that should be checked on opening, the
        // button to click and the locale expected after writing.
        QTest::addColumn<QString>("stored"); // "-" for no key
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("choose"); // clicked before writing; empty for none
        QTest::addColumn<QString>("written");
        QTest::newRow("absent") << "-" << "System default language" << "" << "";
        QTest::newRow("German chosen") << "-" << "System default language" << "Deutsch" << "de";
        QTest::newRow("English stored") << "en" << "English" << "" << "en";
        // A stored language has to be replaceable by the system default, not merely by another
        // language.
        QTest::newRow("German stored, system chosen") << "de" << "Deutsch" << "System default language" << "";
        // None of the three buttons offers this locale, so the page has to cope with a stored
        // value it cannot show.
        QTest::newRow("unknown") << "fr" << "" << "" << "";
    }

    void languagePage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        QFETCH(QString, choose);
        QFETCH(QString, written);
        // The dash keeps the key out of the store altogether, so the page starts from the default.
        if (stored != QLatin1String("-"))
            Settings::setValue(QuaveroApp::guiLocaleSetting, stored);
        std::unique_ptr<TreeViewDialog> dialog(host({new UserInterfaceLanguageSettingsPage()}));
        auto *page = static_cast<CommonDialogSettingsPage *>(dialog->registeredPages().first());
        QCOMPARE(page->identifier(), QStringLiteral("userInterfaceLanguage"));
        auto *editor = editorOf<EnumSettingEditorWidget>(page, QStringLiteral("locale"));
        // The order is part of the check: the system default comes first, followed by the
        // languages under their own names.
        QCOMPARE(choiceTexts(editor), (QStringList{"System default language", "English", "Deutsch"}));
        QCOMPARE(checkedChoice(editor), selected);
        // The restart notice shows always, and never blocks OK.
        const CommonDialogPage::InputStatus status = dialog->inputStatus();
        QVERIFY(status.valid);
        QCOMPARE(status.notifications.size(), 1);
        QCOMPARE(status.notifications.first().type, MessageType::Info);
        QCOMPARE(status.notifications.first().text,
                 QStringLiteral("The app must be restarted for a user interface language change to take effect."));
        // Clicks on an exact match only; rows that choose nothing match no button, and the page is
        // then written as it opened.
        for (QAbstractButton *button : editor->radioButtons()) {
            if (button->text() == choose)
                button->click();
        }
        page->writeSettings();
        // One entry in each row, untouched or not: the page replaces the value and does not add a
        // second one next to it.
        QCOMPARE(Settings::count(QuaveroApp::guiLocaleSetting), 1);
        QCOMPARE(Settings::stringValue(QuaveroApp::guiLocaleSetting), written);
    }

    // Without the file name column the host dialog's OK is disabled at once; with it anywhere in
    // the list it is enabled again. A page never shown reports nothing.
    void columnsPage()
    {
        UserInterfaceColumnsSettingsPage unloaded;
        QCOMPARE(unloaded.identifier(), QStringLiteral("userInterfaceColumns"));
        QVERIFY(unloaded.inputStatus().valid);
        // The store now holds a column list without the file name. The page still reports valid
        // input, because it judges its own editor, which does not exist before loading, and not
        // the store.
        Settings::setValue(AppMainWindow::userInterfaceColumnsSetting, QStringLiteral("title"), 0);
        QVERIFY(unloaded.inputStatus().valid);
        // Takes the list away again, so that the page opened below starts from the default
        // columns.
        Settings::remove(AppMainWindow::userInterfaceColumnsSetting);

        // The second page is there to switch to later, when the error has to be shown from
        // somewhere else.
        std::unique_ptr<TreeViewDialog> dialog(
            host({new UserInterfaceColumnsSettingsPage(), new UserInterfaceColorsSettingsPage()}));
        auto *page = static_cast<UserInterfaceColumnsSettingsPage *>(dialog->registeredPages().first());
        QVERIFY(page->columnsEditor());
        QVERIFY(dialog->okButton()->isEnabled());
        ModelDataTypeListWidget *list = page->columnsEditor()->listWidget();
        const ModelDataType fileName(FileAttributeType::FileName);
        // The row is looked up by type; the check after it also fixes that the file name comes
        // first by default.
        const int row = page->columnsEditor()->selectedColumns().indexOf(fileName);
        QCOMPARE(row, 0);
        // Selects through the selection model and clears any earlier selection, so that the remove
        // button takes out exactly this row.
        list->listWidget()->selectionModel()->select(list->listWidget()->model()->index(row, 0),
                                                     QItemSelectionModel::ClearAndSelect);
        list->removeButton()->click();
        // OK has to react to the change in the list itself; nothing was written and no page was
        // switched.
        QVERIFY(!dialog->okButton()->isEnabled());
        const QString error = QStringLiteral("The file name column must always be visible.");
        // Makes sure there is exactly one notification before the lines below take the first of
        // the list.
        QVERIFY(dialog->inputStatus().notifications.size() == 1);
        QCOMPARE(dialog->inputStatus().notifications.first().type, MessageType::Error);
        QCOMPARE(dialog->inputStatus().notifications.first().text, error);
        dialog->show();
        TestSupport::saveScreenshot(dialog.get(), QStringLiteral("settings-columns-error"));

        // Shown on another page, the error names its page.
        dialog->setCurrentPage(dialog->registeredPages().at(1));
        // The error of the columns page keeps blocking OK while another page is current, so an
        // invalid list cannot be saved by leaving the page.
        QVERIFY(!dialog->okButton()->isEnabled());
        // While its own page is current the message stands alone; seen from the colors page it
        // begins with "Columns: ", so the user knows where to look.
        QCOMPARE(dialog->inputStatus().notifications.first().text, QStringLiteral("Columns: ") + error);

        QList<ModelDataType> columns = page->columnsEditor()->selectedColumns();
        // Put at the end on purpose: the rule asks for the column to be present and not for it to
        // be first.
        columns.append(fileName);
        list->setSelectedDataTypes(columns);
        QVERIFY(dialog->okButton()->isEnabled());
        page->writeSettings();
        // The setting is a list read by index, so the last index, the size less one, must give the
        // file name. This shows that the order of the editor is kept in the store.
        QCOMPARE(Settings::stringValue(AppMainWindow::userInterfaceColumnsSetting, columns.size() - 1),
                 QStringLiteral("fileName"));
    }

    void colorsPage()
    {
        std::unique_ptr<TreeViewDialog> dialog(host({new UserInterfaceColorsSettingsPage()}));
        auto *page = static_cast<CommonDialogSettingsPage *>(dialog->registeredPages().first());
        QCOMPARE(page->identifier(), QStringLiteral("userInterfaceColors"));
        // The order of the keys matters further down, where the editor for deleted entries is
        // taken by its position.
        QCOMPARE(settingKeys(page), (QStringList{"colors/modified", "colors/deleted", "colors/searchResult"}));
        QStringList colors;
        for (SettingEditorWidget *editor : page->settingWidgets())
            colors.append(qobject_cast<ColorSettingEditorWidget *>(editor)->color().name());
        // QColor::name gives the form "#rrggbb" in lower case, so the defaults are compared as
        // texts.
        QCOMPARE(colors, (QStringList{"#c8ffc8", "#ffc8c8", "#ffee80"}));

        // Position 1 is "colors/deleted", as the list of keys above shows.
        auto *deleted = qobject_cast<ColorSettingEditorWidget *>(page->settingWidgets().at(1));
        {
            ModalAnswerer answerer;
            // Prepared before the click, which opens the modal color dialog; the id tells the
            // expected dialog from any other.
            answerer.answerColor(0x9c773612_msg, QColor(QStringLiteral("#123456")));
            deleted->changeButton()->click();
            QVERIFY(answerer.isDone());
        }
        page->writeSettings();
        // The color is saved in the same "#rrggbb" form. It is read back from the file, so both
        // the editor and the saving are covered.
        QVERIFY(saveAndRead().contains(QStringLiteral("colors/deleted=#123456")));
        dialog->show();
        TestSupport::saveScreenshot(dialog.get(), QStringLiteral("settings-colors"));
    }
};

} // namespace SettingsPagesTests

// The class with Q_OBJECT is defined in this source file, so the generated meta-object code is
// included after it and not compiled separately.
QUAVERO_TEST_MAIN(SettingsPagesTests::TestSettingsPages)
#include "tst_settingspages.moc"
