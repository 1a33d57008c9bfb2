// The main window in the interface language of the settings, as start-up picks it: menu titles,
// menu entries, column headers, the tag editor's tabs and labels, tool tips, the tag-script popup,
// the status bar, the log and Qt's standard buttons show that language's catalogue texts, and the
// accelerators of one menu do not clash, the command descriptions share one grammar, cut column
// headers end in an ellipsis, and numbers, sizes and the table's sorting follow the language on a
// C system locale. The window is made once per process, so CTest runs the
// program once in German (the default) and once with QUAVERO_TEST_GUI_LANGUAGE=en.
#include "support/AppTestMain.h"
#include "support/Fixtures.h"
#include "support/LibraryFiles.h"
#include "support/ModalAnswerer.h"
#include "support/PermissionsObeyed.h"
#include "support/TestFiles.h"
#include "support/MainWindowTest.h"
#include "support/Screenshot.h"
#include "support/TestMetaTypes.h"

#include "app/dialogs/FindReplaceDialog.h"
#include "app/library/FsMusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/LogDockWidget.h"
#include "app/mainwindow/MultiTagEditorDockWidget.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/DataTypeModel.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/model/SearchHandler.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchResultEntry.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "app/widgets/TagScriptPopup.h"
#include "app/wizards/AddToLibraryWizard.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/IoStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/LogTableWidget.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDialogButtonBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeySequence>
#include <QDir>
#include <QFileInfo>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace WindowLanguageTests {

namespace {

// "de" or "en", the value of the interface language setting of this run.
QString language()
{
    return qEnvironmentVariable("QUAVERO_TEST_GUI_LANGUAGE", QStringLiteral("de"));
}

bool german()
{
    return language() == QLatin1String("de");
}

// The texts of one language of all catalogue files, read from the files themselves (not through
// the loader under test), with the English text where an entry has none in the language.
QHash<quint32, QString> catalogueTexts(const QString &code)
{
    QHash<quint32, QString> texts;
    const QDir folder(QStringLiteral(":/translations"));
    for (const QString &name : folder.entryList({QStringLiteral("*.xml")})) {
        QFile file(folder.filePath(name));
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            continue;
        const QDomNodeList entries = document.documentElement().elementsByTagName(QStringLiteral("t"));
        for (int i = 0; i < entries.size(); ++i) {
            QString english, text;
            const QDomNodeList trs = entries.at(i).toElement().elementsByTagName(QStringLiteral("tr"));
            for (int k = 0; k < trs.size(); ++k) {
                const QDomElement tr = trs.at(k).toElement();
                if (tr.attribute(QStringLiteral("l")) == QLatin1String("eng-US"))
                    english = tr.text();
                if (tr.attribute(QStringLiteral("l")) == code)
                    text = tr.text();
            }
            const QDomNodeList ids = entries.at(i).toElement().elementsByTagName(QStringLiteral("id"));
            for (int k = 0; k < ids.size(); ++k)
                texts.insert(ids.at(k).toElement().text().toUInt(nullptr, 16), text.isEmpty() ? english : text);
        }
    }
    return texts;
}

QString capitalized(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// A caption without its accelerator marks.
QString plainText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString plainText(const QAction *action)
{
    return plainText(action->text());
}

// The accelerator letter of a menu entry, or a null character.
QChar accelerator(const QAction *action)
{
    const QString text = action->text();
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return QChar();
}

// The menus below a menu bar or a menu, depth first, with their own titles.
void collectMenus(const QList<QAction *> &actions, QList<QMenu *> &menus)
{
    for (QAction *action : actions) {
        if (QMenu *menu = action->menu()) {
            menus.append(menu);
            collectMenus(menu->actions(), menus);
        }
    }
}

// Whether a row below the parent, at any depth, shows the text.
bool treeHolds(const QAbstractItemModel *model, const QModelIndex &parent, const QString &text)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(Qt::DisplayRole).toString() == text || treeHolds(model, index, text))
            return true;
    }
    return false;
}

} // namespace

class TestWindowLanguage : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    QHash<quint32, QString> _texts;       // the catalogue texts of this run's language
    QHash<quint32, QString> _otherTexts; // of the other language
    mutable QList<QRegularExpression> _patterns; // the texts as patterns, place marks matching anything

    QString text(quint32 id) const { return capitalized(_texts.value(id)); }

    // The push button or check box of the find window with the caption.
    static QAbstractButton *findWindowButton(const FindReplaceDialog *dialog, const QString &caption)
    {
        for (QAbstractButton *child : dialog->findChildren<QAbstractButton *>()) {
            if (plainText(child->text()) == caption && !qobject_cast<QToolButton *>(child))
                return child;
        }
        return nullptr;
    }

    // The find window as the action opens it, searching all files case-sensitively for a text
    // they contain; null where it lacks one of those options.
    FindReplaceDialog *openFindWindow(QAction *action) const
    {
        FindReplaceDialog *dialog = _window->findReplaceDialog();
        action->trigger();
        if (!QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        for (const quint32 option : {0x730d0cf5u, 0x0ee4915cu, 0xb403c823u, 0x49cdf43fu}) {
            QAbstractButton *box = findWindowButton(dialog, text(option));
            if (!box)
                return nullptr;
            box->setChecked(option == 0x730d0cf5u);
        }
        for (const quint32 choice : {0x72c1f083u, 0xd5046483u}) {
            QAbstractButton *radio = findWindowButton(dialog, text(choice));
            if (!radio)
                return nullptr;
            radio->click();
        }
        return dialog;
    }

    // The fixed text of a catalogue entry of the language between two of its place marks (from
    // the start or to the end where one is null).
    QString between(quint32 id, const char *before, const char *after) const
    {
        QString piece = _texts.value(id);
        if (before)
            piece = piece.section(QLatin1String(before), 1);
        return after ? piece.section(QLatin1String(after), 0, 0) : piece;
    }

    // The settings file read and checked as start-up does, where the window and its log do not
    // exist yet: read before the language is known and checked once it is. What that logged is
    // handed to the window's log, with the log dock hidden first; returns it.
    QList<LogEvent> startAgain()
    {
        _window->logger()->setEnabled(false);
        QList<LogEvent> events = QuaveroApp::loadSettings_E();
        UiString::createTranslations_E(QuaveroApp::guiLocale(), QLocale(QLocale::English, QLocale::UnitedStates));
        events += qobject_cast<QuaveroApp *>(QCoreApplication::instance())->checkSettings_E();
        _window->logger()->setEnabled(true);
        _window->logDockWidget()->hide();
        QuaveroApp::showInProgramLog(_window, events);
        return events;
    }

    // Whether the program log's dock shows the message in one of its cells.
    bool logDockShows(const QString &message) const
    {
        const QAbstractItemModel *table = _window->logDockWidget()->logTableWidget()->model();
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (table->index(row, column).data().toString() == message)
                    return true;
            }
        }
        return false;
    }

    QList<QMenu *> menus() const
    {
        QList<QMenu *> menus;
        collectMenus(_window->menuBar()->actions(), menus);
        return menus;
    }

    // Whether the text is a catalogue text of the language, capitalised or not, its place marks
    // filled with anything.
    bool isCatalogueText(const QString &shown) const
    {
        static const QRegularExpression mark(QStringLiteral("%L?\\d{1,2}"));
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        if (_patterns.isEmpty()) {
            for (auto it = _texts.cbegin(); it != _texts.cend(); ++it) {
                QString pattern;
                int from = 0;
                const QString text = it.value();
                for (auto match = mark.globalMatch(text); match.hasNext();) {
                    const QRegularExpressionMatch m = match.next();
                    pattern += QRegularExpression::escape(text.mid(from, m.capturedStart() - from)) + QStringLiteral(".+");
                    from = m.capturedEnd();
                }
                pattern += QRegularExpression::escape(text.mid(from));
                // Shown with or without a capital first letter.
                if (!text.isEmpty() && !text.at(0).isUpper() && !text.startsWith(QLatin1Char('%')))
                    pattern = QStringLiteral("[%1%2]").arg(QRegularExpression::escape(text.left(1).toUpper()),
                                                          QRegularExpression::escape(text.left(1)))
                              + pattern.mid(QRegularExpression::escape(text.left(1)).size());
                // A text of place marks alone would match anything.
                if (QString(text).remove(mark).contains(letter))
                    _patterns.append(QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
            }
        }
        for (const QRegularExpression &pattern : qAsConst(_patterns)) {
            if (pattern.match(shown).hasMatch())
                return true;
        }
        return false;
    }

    // A list of values joined by commas (the cover's format, size and bytes): each value is a
    // catalogue text, a format name such as "JPEG", or a number with a catalogue unit.
    bool isValueList(const QString &shown) const
    {
        static const QRegularExpression formatName(QStringLiteral("^[A-Z0-9]+$"));
        static const QRegularExpression quantity(QStringLiteral("^[\\d.,]+ (.+)$"));
        const QStringList values = shown.split(QStringLiteral(", "));
        if (values.size() < 2)
            return false;
        for (const QString &value : values) {
            const QRegularExpressionMatch unit = quantity.match(value);
            if (!value.contains(formatName) && !isCatalogueText(plainText(value))
                && !(unit.hasMatch() && isCatalogueText(unit.captured(1))))
                return false;
        }
        return true;
    }

    // The texts that the window's widgets and actions show (captions, labels, buttons, tabs, dock
    // titles, place holders and tool tips) that are no catalogue text of the language.
    QStringList strangeTexts() const
    {
        static const QRegularExpression wordless(QStringLiteral("^[^\\p{L}]*$"));
        QStringList strangers;
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        static const QRegularExpression shortcut(QStringLiteral("^(.*) \\(([^()]+)\\)$"));
        static const QRegularExpression arrows(QStringLiteral("^< | >$"));
        // Rich text is checked piece by piece; a shortcut after a caption is Qt's text of the key.
        auto check = [&](const QString &kind, const QString &shown) {
            for (QString piece : shown.split(tag, Qt::SkipEmptyParts)) {
                piece = piece.trimmed();
                const QRegularExpressionMatch key = shortcut.match(piece);
                if (key.hasMatch() && !QKeySequence::fromString(key.captured(2), QKeySequence::NativeText).isEmpty())
                    piece = key.captured(1);
                // The back and next buttons frame their catalogue text with arrows.
                piece.remove(arrows);
                if (!piece.contains(wordless) && piece != QCoreApplication::applicationName()
                    && !isCatalogueText(plainText(piece)) && !isValueList(piece))
                    strangers << QStringLiteral("%1: \"%2\"").arg(kind, piece);
            }
        };
        for (const QAction *action : _window->findChildren<QAction *>()) {
            check(QStringLiteral("action"), action->text());
            if (action->toolTip() != plainText(action))
                check(QStringLiteral("tool tip"), action->toolTip());
        }
        for (const QWidget *widget : _window->findChildren<QWidget *>()) {
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                check(QStringLiteral("label"), label->text());
            else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
                check(QStringLiteral("place holder"), edit->placeholderText());
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                check(QStringLiteral("button"), button->text());
            else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
                for (int i = 0; i < tabs->count(); ++i)
                    check(QStringLiteral("tab"), tabs->tabText(i));
            } else if (const auto *dock = qobject_cast<const QDockWidget *>(widget))
                check(QStringLiteral("dock"), dock->windowTitle());
            if (!widget->toolTip().isEmpty())
                check(QStringLiteral("tool tip"), widget->toolTip());
        }
        strangers.removeDuplicates();
        return strangers;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        // The test environment's English default locale would hide what the language sets: start
        // as the program starts, on the system locale of the run (LANG=C.UTF-8).
        QLocale::setDefault(QLocale::system());
        _texts = catalogueTexts(german() ? QStringLiteral("ger-DE") : QStringLiteral("eng-US"));
        _otherTexts = catalogueTexts(german() ? QStringLiteral("eng-US") : QStringLiteral("ger-DE"));
        QVERIFY(!_texts.isEmpty());
        _window = TestSupport::showMainWindowInLanguage(_home.path(), language());
        QVERIFY(_window);
    }

    void menuTitles()
    {
        const QList<QAction *> titles = _window->menuBar()->actions();
        // file, edit, album cover, tools, view
        const QList<quint32> ids = {0x2e108a13, 0x0559d66d, 0x644ec6fa, 0x73e899df, 0xe2645a9b};
        QCOMPARE(titles.size(), ids.size() + 1);
        QCOMPARE(titles.first()->text(), QCoreApplication::applicationName());
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(plainText(titles.at(i + 1)), text(ids.at(i)));
            QVERIFY(plainText(titles.at(i + 1)) != capitalized(_otherTexts.value(ids.at(i))));
        }
    }

    // Every entry of every menu is a catalogue text of the language; none is put together from
    // pieces in the code or left in the other language.
    void menuEntries()
    {
        QStringList strangers;
        for (QMenu *menu : menus()) {
            for (QAction *action : menu->actions()) {
                if (action->isSeparator() || action->text().isEmpty())
                    continue;
                if (!isCatalogueText(plainText(action)))
                    strangers << QStringLiteral("%1: \"%2\"").arg(menu->title(), action->text());
            }
        }
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1Char('\n'))));
    }

    void acceleratorsDoNotClash()
    {
        QStringList clashes;
        QList<QList<QAction *>> groups{_window->menuBar()->actions()};
        for (QMenu *menu : menus())
            groups.append(menu->actions());
        for (const QList<QAction *> &group : groups) {
            QHash<QChar, QString> taken;
            for (const QAction *action : group) {
                const QChar letter = accelerator(action);
                if (letter.isNull() || !action->isVisible())
                    continue;
                if (taken.contains(letter))
                    clashes << QStringLiteral("&%1: \"%2\" and \"%3\"").arg(letter).arg(taken.value(letter), action->text());
                taken.insert(letter, action->text());
            }
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // The same name for a field in the column header, the tag editor's label and the tag-script
    // popup.
    void fieldNames_data()
    {
        QTest::addColumn<TagItemType>("type");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("germanName");
        QTest::newRow("title") << TagItemType::Title << quint32(0xf7dd2a34) << "Titel";
        QTest::newRow("artist") << TagItemType::Artist << quint32(0x3636b2e0) << "Interpret";
        QTest::newRow("album") << TagItemType::Album << quint32(0x61f0043f) << "Album";
        QTest::newRow("album artist") << TagItemType::AlbumArtist << quint32(0xcb14ef64) << "Album-Interpret";
        QTest::newRow("track number") << TagItemType::TrackNumber << quint32(0x3ba6a241) << "Titelnummer";
        QTest::newRow("disc number") << TagItemType::DiscNumber << quint32(0x7353974a) << "CD-Nummer";
        QTest::newRow("genre") << TagItemType::Genre << quint32(0x3baebe2d) << "Genre";
        QTest::newRow("release date") << TagItemType::ReleaseDate << quint32(0xe8cf55cf) << "Erscheinungsdatum";
    }

    void fieldNames()
    {
        QFETCH(TagItemType, type);
        QFETCH(quint32, id);
        QFETCH(QString, germanName);
        const QString name = text(id);
        if (german())
            QCOMPARE(name, germanName);

        IAudioFileModel *model = _window->audioFileModel();
        const int column = model->columns().indexOf(ModelDataType(type));
        QVERIFY(column >= 0);
        QCOMPARE(model->itemModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), name);

        QStringList labels;
        for (const QLabel *label : _window->multiTagEditorDockWidget()->findChildren<QLabel *>())
            labels << label->text();
        QVERIFY2(labels.contains(name), qPrintable(labels.join(QStringLiteral(", "))));

        TagScriptPopup popup(TagScriptPopupType::TagFields);
        QVERIFY2(treeHolds(popup.sourceModel(), QModelIndex(), name), qPrintable(name));
    }

    void columnHeaders()
    {
        const QAbstractItemModel *model = _window->audioFileModel()->itemModel();
        QStringList strangers;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString header = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            if (!isCatalogueText(header))
                strangers << header;
        }
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QStringLiteral(", "))));
    }

    // A header wider than its column ends in an ellipsis instead of being cut mid-word.
    void cutHeadersAreElided()
    {
        const QHeaderView *header = _window->tableView()->horizontalHeader();
        const QAbstractItemModel *model = _window->audioFileModel()->itemModel();
        QStringList cut;
        for (int column = 0; column < header->count(); ++column) {
            if (header->sectionSizeHint(column) > header->sectionSize(column) && header->textElideMode() == Qt::ElideNone)
                cut << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QScrollBar *scrollBar = _window->tableView()->horizontalScrollBar();
        scrollBar->setValue(scrollBar->maximum());
        QCoreApplication::processEvents();
        TestSupport::saveScreenshot(_window->tableView(), QStringLiteral("windowlanguage-%1-headers").arg(language()));
        scrollBar->setValue(0);
    }

    // Every text that the window's widgets and actions show, before and after files are loaded.
    void shownTexts()
    {
        const QStringList strangers = strangeTexts();
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1Char('\n'))));
    }

    // The descriptions of the commands speak in one grammar, the infinitive of German status tips
    // ("Die Auswahl umkehren."): no "Sie" of the imperative, and the first sentence ends in its
    // verb rather than starting with one in the third person ("Kehrt die Auswahl um.").
    void commandDescriptionsInOneGrammar()
    {
        if (!german())
            QSKIP("German grammar");
        static const QRegularExpression sie(QStringLiteral("\\bSie\\b"));
        static const QRegularExpression infinitiveEnd(QStringLiteral("\\p{Ll}+n$"));
        QStringList strangers;
        for (const QAction *action : _window->findChildren<QAction *>()) {
            const QString description = action->whatsThis();
            if (description.isEmpty())
                continue;
            const QString first = description.section(QStringLiteral(". "), 0, 0).remove(QRegularExpression(QStringLiteral("\\.$")));
            if (first.contains(sie) || !first.contains(infinitiveEnd))
                strangers << QStringLiteral("%1: \"%2\"").arg(plainText(action), description);
        }
        strangers.removeDuplicates();
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1Char('\n'))));
    }

    void tagEditorTabs()
    {
        const QTabWidget *tabs = _window->multiTagEditorDockWidget()->multiTagEditorWidget()->tabWidget();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), text(0xf6aff1b6)); // basic tags
        QCOMPARE(tabs->tabText(1), text(0x86373878)); // supplementary tags
    }

    void qtStandardButtons_data()
    {
        QTest::addColumn<int>("button"); // QDialogButtonBox::StandardButton
        QTest::addColumn<QString>("germanText");
        QTest::addColumn<QString>("englishText");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << "&Abbrechen" << "&Cancel";
        QTest::newRow("close") << int(QDialogButtonBox::Close) << "Schl&ießen" << "&Close";
        QTest::newRow("save") << int(QDialogButtonBox::Save) << "S&peichern" << "&Save";
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << "&Ja" << "&Yes";
    }

    void qtStandardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, germanText);
        QFETCH(QString, englishText);
        const auto standardButton = static_cast<QDialogButtonBox::StandardButton>(button);
        QDialogButtonBox box(standardButton);
        const QString shown = box.button(standardButton)->text();
        QString plain = shown;
        plain.remove(QLatin1Char('&'));
        QString expected = german() ? germanText : englishText;
        expected.remove(QLatin1Char('&'));
        QCOMPARE(plain, expected);
    }

    // A folder of files in the table, the status bar, each menu opened, and the tag editor dock:
    // screenshots of what a user of the language sees.
    void loadedFolder()
    {
        // Added as the folder command adds them, so that the undo step has its description.
        const QString folder = _files.filePath(QStringLiteral("album"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString &fixture : {QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("flac/tagged.flac"),
                                       QStringLiteral("mpeg/id3v23.mp3")})
            QVERIFY2(!TestSupport::Fixtures::copy(fixture, folder).isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
        Settings::setBoolValue(QuaveroApp::showAutoTaggerHintSetting, false);
        AudioFileHandler::addAudioFilesInFolders({folder}, false);
        QCOMPARE(_window->audioFileModel()->rows().size(), 3);
        // The program's log, as its dock shows it, speaks the language too.
        const QList<LogEvent> events = _window->logger()->events();
        QVERIFY(!events.isEmpty());
        QCOMPARE(events.last().id(), 0x54db796du);
        QCOMPARE(events.last().message(), capitalized(_texts.value(0x54db796d)).arg(3).arg(QDir::toNativeSeparators(folder)));
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        QCOMPARE(_window->statusBar()->currentMessage(),
                 capitalized(_texts.value(0x0854a4be)).arg(3).arg(3)); // "%1 out of %2 audio files selected"
        const QStringList strangers = strangeTexts();
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1Char('\n'))));
        TestSupport::saveScreenshot(_window, QStringLiteral("windowlanguage-%1-window").arg(language()));
        TestSupport::saveScreenshot(_window->multiTagEditorDockWidget(),
                                    QStringLiteral("windowlanguage-%1-tageditordock").arg(language()));
        const QList<QAction *> titles = _window->menuBar()->actions();
        for (int i = 0; i < titles.size(); ++i) {
            QMenu *menu = titles.at(i)->menu();
            QVERIFY(menu);
            menu->popup(_window->mapToGlobal(_window->menuBar()->actionGeometry(titles.at(i)).bottomLeft()));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            TestSupport::saveScreenshot(menu, QStringLiteral("windowlanguage-%1-menu%2").arg(language()).arg(i));
            menu->hide();
        }
        TestSupport::removeAllFiles(_window);
    }

    // The language sets the default locale, so a German reader on a C system locale sees German
    // numbers and sizes and the table sorts umlauts with their letters, not after "Z".
    void numbersAndSorting()
    {
        QCOMPARE(QLocale().toString(73512), german() ? QStringLiteral("73.512") : QStringLiteral("73,512"));
        QVERIFY(UiString::fromDuration(73512, true).toString(true).endsWith(german() ? QStringLiteral("(73.512 ms)")
                                                                                      : QStringLiteral("(73,512 ms)")));
        QCOMPARE(UiString::fromSize(1457000, true).toString(true),
                 german() ? QStringLiteral("1,39 MiB") : QStringLiteral("1.39 MiB"));

        const QString folder = _files.filePath(QStringLiteral("sorting"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList names = {QStringLiteral("Zebra"), QStringLiteral("Ölkanne"), QStringLiteral("Bär"),
                                   QStringLiteral("Äpfel"), QStringLiteral("Apfel")};
        for (const QString &name : names) {
            const QString copy = TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), folder);
            QVERIFY2(!copy.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
            QVERIFY(QFile::rename(copy, QDir(folder).filePath(name + QStringLiteral(".mp3"))));
        }
        AudioFileHandler::addAudioFilesInFolders({folder}, false);
        IAudioFileModel *model = _window->audioFileModel();
        QCOMPARE(model->rows().size(), names.size());
        const QList<ModelDataType> columns = model->columns();
        model->setColumns(QList<ModelDataType>{ModelDataType(FileAttributeType::FileNameWithoutSuffix),
                                               ModelDataType(FileAttributeType::FileSize)}
                          + columns);
        QAbstractItemModel *table = model->itemModel();
        table->sort(0, Qt::AscendingOrder);
        QStringList sorted;
        for (int row = 0; row < table->rowCount(); ++row)
            sorted << table->index(row, 0).data().toString();
        QCOMPARE(sorted, QStringList({QStringLiteral("Apfel"), QStringLiteral("Äpfel"), QStringLiteral("Bär"),
                                      QStringLiteral("Ölkanne"), QStringLiteral("Zebra")}));
        const QString size = table->index(0, 1).data().toString();
        QVERIFY2(size.contains(QRegularExpression(german() ? QStringLiteral("^\\d+,\\d KiB$")
                                                           : QStringLiteral("^\\d+\\.\\d KiB$"))),
                 qPrintable(size));
        TestSupport::saveScreenshot(_window, QStringLiteral("windowlanguage-%1-numbersandsorting").arg(language()));
        model->setColumns(columns);
        TestSupport::removeAllFiles(_window);
    }

    // Language, country, script, release status and release type cells show the names the editors
    // show, in the language of the interface, and every language of a file with two; the column
    // sorts by those names. The find window finds a cell by the name it shows and by the code or
    // word the file stores, with Find and with Find all.
    void namedValues()
    {
        IAudioFileModel *model = _window->audioFileModel();
        const QList<ModelDataType> columns = model->columns();
        const QList<ModelDataType> named = {ModelDataType(TagItemType::ReleaseStatus), ModelDataType(TagItemType::ReleaseType),
                                            ModelDataType(TagItemType::ReleaseCountry), ModelDataType(TagItemType::Language),
                                            ModelDataType(TagItemType::Script)};
        model->setColumns(named + columns);
        int counter = 0;
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, _files.filePath(QStringLiteral("named")), counter,
            {QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v24.mp3")}, [](AudioFile *file, int i) {
                AudioTag *tag = file->tag(AudioTagType::All);
                const auto set = [tag](TagItemType type, const QStringList &values) {
                    QVERIFY(tag->setTagValues(type, QList<QVariant>(values.cbegin(), values.cend()), false));
                };
                set(TagItemType::ReleaseStatus, {i == 0 ? QStringLiteral("promotion") : QStringLiteral("bootleg")});
                set(TagItemType::ReleaseType, {i == 0 ? QStringLiteral("broadcast") : QStringLiteral("album")});
                set(TagItemType::ReleaseCountry, {i == 0 ? QStringLiteral("DE") : QStringLiteral("AT")});
                set(TagItemType::Language, i == 0 ? QStringList{QStringLiteral("deu"), QStringLiteral("eng")}
                                                  : QStringList{QStringLiteral("deu")});
                set(TagItemType::Script, {QStringLiteral("Latn")});
            });
        QCOMPARE(files.size(), 2);
        QAbstractItemModel *table = model->itemModel();
        const QString germany = german() ? QStringLiteral("Deutschland") : QStringLiteral("Germany");
        const QString austria = german() ? QStringLiteral("Österreich") : QStringLiteral("Austria");
        // By the names: Deutschland before Österreich, but Austria before Germany.
        table->sort(2, Qt::AscendingOrder);
        QCOMPARE(table->index(0, 2).data().toString(), german() ? germany : austria);
        const int row = model->rows().indexOf(files.at(0));
        const QStringList cells = {table->index(row, 0).data().toString(), table->index(row, 1).data().toString(),
                                   table->index(row, 2).data().toString(), table->index(row, 3).data().toString(),
                                   table->index(row, 4).data().toString()};
        // As the status and type lists of the editors show them.
        QCOMPARE(cells, QStringList({_texts.value(0xe3b7a31b), _texts.value(0x69f2fb84), germany,
                                     german() ? QStringLiteral("Deutsch; Englisch") : QStringLiteral("German; English"),
                                     german() ? QStringLiteral("Lateinisch") : QStringLiteral("Latin")}));
        if (german())
            QCOMPARE(cells.mid(0, 2), QStringList({QStringLiteral("Werbeveröffentlichung"), QStringLiteral("Sendung")}));
        TestSupport::saveScreenshot(_window, QStringLiteral("windowlanguage-%1-namedvalues").arg(language()));

        // The find window as Edit, Find opens it, searching all files for a text they contain.
        // Case sensitive: "DE" is the code alone, not the start of "deu".
        FindReplaceDialog *dialog = openFindWindow(EditActions::findAction());
        QVERIFY(dialog);
        const auto button = [dialog](const QString &caption) { return findWindowButton(dialog, caption); };
        QLineEdit *findEdit = dialog->findChildren<QLineEdit *>().value(0);
        QVERIFY(findEdit);
        const QModelIndex countryCell = table->index(row, 2);
        const QModelIndex statusCell = table->index(row, 0);
        const QModelIndex languageCell = table->index(row, 3);
        const struct
        {
            QString text;
            QModelIndex cell;
        } searches[] = {{germany, countryCell}, {QStringLiteral("DE"), countryCell},
                        {german() ? QStringLiteral("Englisch") : QStringLiteral("English"), languageCell},
                        {QStringLiteral("eng"), languageCell}, {QStringLiteral("promotion"), statusCell}};
        for (const auto &search : searches) {
            _window->tableView()->setCurrentIndex(table->index(0, table->columnCount() - 1));
            if (!dialog->isVisible())
                EditActions::findAction()->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            findEdit->setText(search.text);
            button(text(0xbdbcf250))->click(); // Find
            QCOMPARE(_window->tableView()->currentIndex(), search.cell);
            button(text(0x3145ba90))->click(); // Find all
            QCOMPARE(_window->searchHandler()->resultSize(), 1);
            const SearchResultEntry *entry = _window->searchHandler()->result()->entries().first();
            QCOMPARE(entry->audioFile(), files.at(0));
            QCOMPARE(entry->dataType(), model->dataType(search.cell));
        }
        _window->searchHandler()->clearQuery();
        model->setColumns(columns);
        TestSupport::removeAllFiles(_window);
    }

    void replaceInNamedCells_data()
    {
        QTest::addColumn<TagItemType>("type");
        QTest::addColumn<QString>("stored");      // what both files store before
        QTest::addColumn<quint32>("find");        // the name searched for: a catalogue text...
        QTest::addColumn<QString>("findName");    // ...or a name given
        QTest::addColumn<quint32>("replace");
        QTest::addColumn<QString>("replaceName");
        QTest::addColumn<QString>("storedAfter"); // empty: refused, the files keep what they store
        const QString germany = german() ? QStringLiteral("Deutschland") : QStringLiteral("Germany");
        const QString austria = german() ? QStringLiteral("Österreich") : QStringLiteral("Austria");
        QTest::newRow("a type by the name of a type")
            << TagItemType::ReleaseType << "single" << 0xad1a92b7u << "" << 0x69f2fb84u << "" << "broadcast";
        QTest::newRow("a type by the name of no type")
            << TagItemType::ReleaseType << "single" << 0xad1a92b7u << "" << 0x1ec50ca1u << "" << "";
        QTest::newRow("a country by the name of a country")
            << TagItemType::ReleaseCountry << "DE" << 0u << germany << 0u << austria << "AT";
        // A name is a name whatever its letter case, as typed or pasted.
        QTest::newRow("a country by its name in small letters")
            << TagItemType::ReleaseCountry << "DE" << 0u << germany << 0u << austria.toLower() << "AT";
        QTest::newRow("a country by a word that names none")
            << TagItemType::ReleaseCountry << "DE" << 0u << germany << 0u << QStringLiteral("Atlantis") << "";
    }

    // Replace all in cells that show names, as the find window does it: a name of the field's
    // list stores the code or word it stands for, not the name in the interface's language; any
    // other text is refused, and the box says why and which files kept their value instead of
    // counting no replacement.
    void replaceInNamedCells()
    {
        QFETCH(TagItemType, type);
        QFETCH(QString, stored);
        QFETCH(quint32, find);
        QFETCH(QString, findName);
        QFETCH(quint32, replace);
        QFETCH(QString, replaceName);
        QFETCH(QString, storedAfter);
        const QString findText = find ? _texts.value(find) : findName;
        const QString replaceText = replace ? _texts.value(replace) : replaceName;
        IAudioFileModel *model = _window->audioFileModel();
        const QList<ModelDataType> columns = model->columns();
        model->setColumns(QList<ModelDataType>{ModelDataType(type)} + columns);
        const auto restore = qScopeGuard([&] {
            _window->searchHandler()->clearQuery();
            model->setColumns(columns);
            TestSupport::removeAllFiles(_window);
        });
        int counter = 0;
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, _files.filePath(QStringLiteral("replace")), counter,
            {QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v24.mp3")}, [&](AudioFile *file, int) {
                QVERIFY(file->tag(AudioTagType::All)->setTagValues(type, {stored}, false));
            });
        QCOMPARE(files.size(), 2);

        FindReplaceDialog *dialog = openFindWindow(EditActions::replaceAction());
        QVERIFY(dialog);
        const auto button = [dialog](const QString &caption) { return findWindowButton(dialog, caption); };
        QList<QLineEdit *> edits;
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (edit->isVisible())
                edits.append(edit);
        }
        QCOMPARE(edits.size(), 2);
        edits.at(0)->setText(findText);
        edits.at(1)->setText(replaceText);
        QString shown;
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("QMessageBox", storedAfter.isEmpty() ? 0x18a3f505u : 0x6bc3058au, [&shown](QDialog *box) {
            shown = static_cast<QMessageBox *>(box)->text();
            TestSupport::saveScreenshot(box, QStringLiteral("windowlanguage-%1-replace-%2")
                                                 .arg(language(), QString(QTest::currentDataTag()).replace(' ', '-')));
            return int(QDialog::Accepted);
        });
        button(text(0x455f726a))->click();
        QVERIFY(answerer.isDone());
        dialog->hide();

        const QString quoted = german() ? QStringLiteral("„%1“") : QStringLiteral("\"%1\"");
        for (const AudioFile *file : files) {
            QCOMPARE(file->tag(AudioTagType::All)->tagValues(type),
                     QList<QVariant>{storedAfter.isEmpty() ? stored : storedAfter});
            if (storedAfter.isEmpty())
                QVERIFY2(shown.contains(QDir::toNativeSeparators(file->stream()->name())), qPrintable(shown));
        }
        if (storedAfter.isEmpty()) {
            QVERIFY2(shown.startsWith(quoted.arg(replaceText)), qPrintable(shown));
            QVERIFY2(shown.contains(quoted.arg(toUiString(ModelDataType(type)))), qPrintable(shown));
            QVERIFY2(shown.contains(between(0x18a3f505, "%2", "%3").mid(2)), qPrintable(shown));
        } else {
            QCOMPARE(shown, text(0x6bc3058a).arg(2).arg(findText, replaceText));
        }
    }

    void settingReplacedAtStartup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<uint>("told");
        QTest::addColumn<uint>("page");   // the title of the page, as the settings dialog shows it
        QTest::addColumn<uint>("label");  // the title of the setting's row on it
        QTest::addColumn<uint>("shownDefault"); // the default in words; 0: as a number
        QTest::newRow("a number outside its range") << "artwork/size/preferredSize" << "99999" << uint(0x3d2eb3be)
                                                    << uint(0xf5d40153) << uint(0xf5d40153) << uint(0);
        QTest::newRow("a word that is neither yes nor no") << "internetAccess" << "vielleicht" << uint(0x3dae30d0)
                                                           << uint(0x0afd77c7) << uint(0x40bb089e) << uint(0xa697ae07);
    }

    // A value of the settings file that start-up replaces by its default is told in the program
    // log, in the language of the interface, by the page and the label the user knows it by, not
    // by its key: reading and checking the file come before the window, so what they log is handed
    // to the window's log once it is there.
    void settingReplacedAtStartup()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(uint, told);
        QFETCH(uint, page);
        QFETCH(uint, label);
        QFETCH(uint, shownDefault);
        const QString defaultValue = Settings::stringValue(key);
        Settings::setValue(key, value);
        QVERIFY(QDir().mkpath(QFileInfo(QuaveroApp::configFile()).path()));
        Settings::save_E(QuaveroApp::configFile());
        startAgain();
        QCOMPARE(Settings::stringValue(key), defaultValue);

        QVERIFY(_window->logDockWidget()->isVisible());
        const LogEvent last = _window->logger()->lastErrorOrWarning();
        QCOMPARE(last.id(), quint32(told));
        const QString message = last.message();
        const QString quoted = german() ? QStringLiteral("„%1“") : QStringLiteral("\"%1\"");
        const QString pageTitle = capitalized(_texts.value(page));
        QVERIFY2(message.contains(quoted.arg(capitalized(_texts.value(label)))), qPrintable(message));
        QVERIFY2(message.contains(pageTitle + quoted.right(1)) || message.contains(pageTitle + QStringLiteral(" >")),
                 qPrintable(message));
        QVERIFY2(message.contains(quoted.arg(value)), qPrintable(message));
        QVERIFY2(message.contains(shownDefault ? _texts.value(shownDefault) : defaultValue), qPrintable(message));
        QVERIFY2(!message.contains(key), qPrintable(message));
        // In the catalogue's words of the language, not in English where the interface is German.
        const QString start = capitalized(_texts.value(told)).section(QLatin1Char('%'), 0, 0);
        QVERIFY2(message.startsWith(start), qPrintable(message));
        // The table takes the log's changes in on its own timer.
        QTRY_VERIFY2(logDockShows(message), qPrintable(message));
        TestSupport::saveScreenshot(_window, QStringLiteral("windowlanguage-%1-settingreplaced-%2")
                                                 .arg(language(), QString(QTest::currentDataTag()).replace(' ', '-')));
        QFile::remove(QuaveroApp::configFile());
        Settings::remove(key);
    }

    void loadFailureTellsItsReason_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("added by the file command") << false;
        QTest::newRow("dropped onto the window") << true;
    }

    // Files that fail to load, each for a reason of its own: an MP4 file of a kind its reader
    // refuses, a file the user may not read, and one that is gone by the time it is read. The
    // details of the failure and the program log give each file's reason in its first row, in the
    // interface's language; the general advice about valid files and access rights, which is for a
    // failure without a known reason, is in none of them.
    void loadFailureTellsItsReason()
    {
        QFETCH(bool, dropped);
        const QString folder = _files.filePath(QStringLiteral("load failure"));
        QVERIFY(QDir().mkpath(folder));
        const QString refused = TestSupport::Fixtures::copy(QStringLiteral("mp4/brand-3gp.m4a"), folder);
        const QString unreadable = TestSupport::Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), folder);
        QVERIFY2(!refused.isEmpty() && !unreadable.isEmpty(), qPrintable(TestSupport::Fixtures::lastError()));
        const QString gone = QDir(folder).filePath(QStringLiteral("gone.flac"));
        QVERIFY(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
        const QStringList paths{refused, unreadable, gone};
        // What each file's first row says after the failure's own words: why.
        const QStringList reasons{between(0xb97a0c5f, "%1", "%2"), _texts.value(0x229865dc), _texts.value(0xc95480c2)};

        const int loaded = _window->audioFileModel()->rows().size();
        QStringList rows;
        BufferedLogger logger;
        {
            TestSupport::PermissionsObeyed obeyed;
            if (!obeyed.isBound())
                QSKIP("the file permissions cannot be made to bind this test");
            TestSupport::ModalAnswerer answerer;
            // "3 out of 3 audio files could not be loaded", and its details shown.
            answerer.answerExec("LogMessageDialog", 0xaba815f2, [&rows](QDialog *shown) {
                auto *box = static_cast<LogMessageDialog *>(shown);
                if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                    emit label->linkActivated(QStringLiteral("."));
                QCoreApplication::processEvents();
                TestSupport::saveScreenshot(box, QStringLiteral("windowlanguage-%1-loadfailure").arg(language()));
                const LogTableWidget *table = box->logMessageWidget()->table();
                for (int row = 0; row < table->rowCount(); ++row)
                    rows << table->item(row, 3)->text();
                return int(QDialog::Accepted);
            });
            if (dropped)
                _window->onDragAndDrop(paths);
            else
                AudioFileHandler::addAudioFiles(paths, QString());
            QVERIFY(answerer.isDone());
        }
        QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(_window->audioFileModel()->rows().size(), loaded);

        const QString all = rows.join(QLatin1Char('\n'));
        const QString withReason = between(0x676f8732, "%1", "%2"); // ". Reason: "
        for (int i = 0; i < paths.size(); ++i) {
            const QString path = QDir::toNativeSeparators(paths.at(i));
            // The newest row of the file is the load's own, with the reason.
            const auto first = std::find_if(rows.cbegin(), rows.cend(), [&](const QString &row) { return row.contains(path); });
            QVERIFY2(first != rows.cend(), qPrintable(all));
            QVERIFY2(first->startsWith(text(0x676f8732).section(QStringLiteral("%1"), 0, 0) + path + withReason),
                     qPrintable(*first));
            QVERIFY2(first->contains(reasons.at(i)), qPrintable(*first + QStringLiteral(" / ") + reasons.at(i)));
            // The program log has it too.
            LogEvent told;
            for (const LogEvent &event : logger.events()) {
                if (event.type() == MessageType::Error && event.message().contains(path))
                    told = event;
            }
            QCOMPARE(told.id(), 0x676f8732u);
            QTRY_VERIFY2(logDockShows(told.message()), qPrintable(told.message()));
        }
        // The general advice of a load, of a read of the tags and of the attributes.
        for (const quint32 advice : {0x37d51645u, 0x169241dcu, 0xbf81483du}) {
            QVERIFY2(!all.contains(between(advice, "%1", nullptr)), qPrintable(all));
            QVERIFY(!logger.containsId(advice));
        }
        // The system's own English words do not reach a German interface.
        if (german())
            QVERIFY2(!all.contains(QLatin1String("Permission denied")) && !all.contains(QLatin1String("No such file")),
                     qPrintable(all));
        _window->operationQueue()->clear();
    }

    void nestedRootsAtStartup_data()
    {
        QTest::addColumn<QString>("second"); // the second library's root folder, below the files
        QTest::addColumn<uint>("told");
        QTest::newRow("inside the first's") << "library/Artists" << uint(0x7afe3fe3);
        QTest::newRow("the first's, written with a trailing slash") << "library/" << uint(0xdb088aa1);
    }

    // Libraries that the settings file holds with root folders one inside the other, or one
    // folder for both (as an older version or a hand let them be), are told at start-up in the
    // program log, in the interface's language: both names and folders, and where a root folder is
    // changed. The settings file stays as it was, both libraries stay, and the add-to-library
    // wizard refuses each of them with the same words.
    void nestedRootsAtStartup()
    {
        QFETCH(QString, second);
        QFETCH(uint, told);
        const QList<MusicLibrary *> libraries{
            TestSupport::storedLibrary(QStringLiteral("Sorted"), _files.filePath(QStringLiteral("library"))),
            TestSupport::storedLibrary(QStringLiteral("Artists"), _files.filePath(second))};
        const auto cleanup = qScopeGuard([&libraries] {
            TestSupport::removeStoredLibraries(libraries);
            MusicLibrary::setDefaultLibrary(nullptr);
            QFile::remove(QuaveroApp::configFile());
        });
        QVERIFY(QDir().mkpath(QFileInfo(QuaveroApp::configFile()).path()));
        Settings::save_E(QuaveroApp::configFile());
        const QByteArray stored = TestSupport::readFile(QuaveroApp::configFile());

        const QList<LogEvent> events = startAgain();
        QVERIFY(_window->logDockWidget()->isVisible());
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().id(), quint32(told));
        const QString message = events.first().message();
        const QString quoted = german() ? QStringLiteral("„%1“") : QStringLiteral("\"%1\"");
        const QString where = QStringLiteral("%1 > %2").arg(QCoreApplication::applicationName(), text(0x590caae0));
        QStringList named{quoted.arg(QStringLiteral("Sorted")), quoted.arg(QStringLiteral("Artists")), quoted.arg(where),
                          quoted.arg(QDir::toNativeSeparators(libraries.first()->rootPath()))};
        if (told == 0x7afe3fe3)
            named << quoted.arg(QDir::toNativeSeparators(libraries.last()->rootPath()));
        for (const QString &name : qAsConst(named))
            QVERIFY2(message.contains(name), qPrintable(message + QStringLiteral(" / ") + name));
        QVERIFY2(message.startsWith(text(told).section(QLatin1Char('%'), 0, 0)), qPrintable(message));
        QTRY_VERIFY2(logDockShows(message), qPrintable(message));
        TestSupport::saveScreenshot(_window, QStringLiteral("windowlanguage-%1-nestedroots-%2")
                                                 .arg(language(), QString(QTest::currentDataTag()).replace(' ', '-')));
        QCOMPARE(TestSupport::readFile(QuaveroApp::configFile()), stored);
        QCOMPARE(MusicLibrary::libraryMap().size(), 2);

        for (MusicLibrary *library : qAsConst(libraries)) {
            MusicLibrary::setDefaultLibrary(library);
            AddToLibraryWizard wizard(false, _window);
            wizard.show();
            QTRY_COMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.errorPage()));
            const LogEvent shown = wizard.errorPage()->logMessageWidget()->shownEvent();
            QCOMPARE(shown.id(), quint32(told));
            QCOMPARE(shown.message(), message);
            QVERIFY(!wizard.processingData());
        }
    }
};

} // namespace WindowLanguageTests

QUAVERO_TEST_APP_MAIN(WindowLanguageTests::TestWindowLanguage)
#include "tst_windowlanguage.moc"
