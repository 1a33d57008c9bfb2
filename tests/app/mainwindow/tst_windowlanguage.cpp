// The main window in the interface language of the settings, as start-up picks it: menu titles,
// menu entries, column headers, the tag editor's tabs and labels, the tag-script popup, the status
// bar and Qt's standard buttons show that language's catalogue texts, and the accelerators of one
// menu do not clash. The window is made once per process, so CTest runs the program once in German
// (the default) and once with QUAVERO_TEST_GUI_LANGUAGE=en.
#include "support/AppTestMain.h"
#include "support/MainWindowTest.h"
#include "support/Screenshot.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/MultiTagEditorDockWidget.h"
#include "app/model/DataTypeModel.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "app/widgets/TagScriptPopup.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioFile.h"
#include "tagutil/TagItemType.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(TagItemType)

namespace {

QuaveroApp *app()
{
    return qobject_cast<QuaveroApp *>(QCoreApplication::instance());
}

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

// The menu entry's text without its accelerator marks.
QString plainText(const QAction *action)
{
    QString text = action->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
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
    int _loaded = 0;

    QString text(quint32 id) const { return capitalized(_texts.value(id)); }

    QList<QMenu *> menus() const
    {
        QList<QMenu *> menus;
        collectMenus(_window->menuBar()->actions(), menus);
        return menus;
    }

    // Whether the text is a capitalised catalogue text of the language, its place marks filled with
    // anything.
    bool isCatalogueText(const QString &shown) const
    {
        static const QRegularExpression mark(QStringLiteral("%L?\\d{1,2}"));
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        if (_patterns.isEmpty()) {
            for (auto it = _texts.cbegin(); it != _texts.cend(); ++it) {
                QString pattern;
                int from = 0;
                const QString text = capitalized(it.value());
                for (auto match = mark.globalMatch(text); match.hasNext();) {
                    const QRegularExpressionMatch m = match.next();
                    pattern += QRegularExpression::escape(text.mid(from, m.capturedStart() - from)) + QStringLiteral(".+");
                    from = m.capturedEnd();
                }
                pattern += QRegularExpression::escape(text.mid(from));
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

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        // As start-up does it: the settings, then the catalogue and Qt's translation of the
        // language they name, then the window.
        qputenv("HOME", QFile::encodeName(_home.path()));
        QApplication::setQuitOnLastWindowClosed(false);
        QuaveroApp::loadSettings_E();
        Settings::setValue(QuaveroApp::guiLocaleSetting, language());
        app()->installTranslations_E();
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
        TagEditorWidgetEventFilter::instance()->setEnabled(true);
        _texts = catalogueTexts(german() ? QStringLiteral("ger-DE") : QStringLiteral("eng-US"));
        _otherTexts = catalogueTexts(german() ? QStringLiteral("eng-US") : QStringLiteral("ger-DE"));
        QVERIFY(!_texts.isEmpty());
        _window = AppMainWindow::instance();
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }

    void menuTitles()
    {
        const QList<QAction *> titles = _window->menuBar()->actions();
        const QList<quint32> ids = {0x2e108a13, 0x0559d66d, 0x73e899df, 0xe2645a9b}; // file, edit, tools, view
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
        QTest::newRow("track number") << TagItemType::TrackNumber << quint32(0x3ba6a241) << "Tracknummer";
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
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded,
            {QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("flac/tagged.flac"), QStringLiteral("mpeg/id3v24.mp3")});
        QCOMPARE(files.size(), 3);
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        QCOMPARE(_window->statusBar()->currentMessage(),
                 capitalized(_texts.value(0x0854a4be)).arg(3).arg(3)); // "%1 out of %2 audio files selected"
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
};

QUAVERO_TEST_APP_MAIN(TestWindowLanguage)
#include "tst_windowlanguage.moc"
