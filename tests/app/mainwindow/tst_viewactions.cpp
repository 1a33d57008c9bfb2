// The view commands on the real main window: the menu, the settings commands, and the dock
// commands with docks found by object name: enabled once the dock exists, checked while it shows,
// toggling, and a dock behind another tab of its group coming to the front.
#include "support/ModalAnswerer.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/ViewActions.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/settings/SettingsDialog.h"
#include "app/widgets/ColumnsSettingEditorWidget.h"
#include "app/widgets/ModelDataTypeListWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/ActionTree.h"
#include "guiutil/ExtDockWidget.h"
#include "guiutil/IconProvider.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>

namespace ViewActionsTests {

namespace {

// Ties a command to the object name under which its dock is looked up.
struct DockCommand
{
    QAction *action;
    const char *objectName;
};

// A function and not a constant, so the getters run when a test asks for them, after
// initTestCase() has created the window. Mind the names: "TagEditorDockWidget" belongs to the
// artwork command, while the tag editor command goes with "MultiTagEditorDockWidget".
QList<DockCommand> dockCommands()
{
    return {{ViewActions::showTagEditorDockAction(), "MultiTagEditorDockWidget"},
            {ViewActions::showDisplayFilterDockAction(), "DisplayFilterDockWidget"},
            {ViewActions::showArtworkDockAction(), "TagEditorDockWidget"},
            {ViewActions::showFindReplaceDockAction(), "FindReplaceDockWidget"},
            {ViewActions::showLoggingDockAction(), "LogDockWidget"}};
}

} // namespace

// The tests share one window and follow one pattern: bring docks into a known state, call
// refresh(), compare the actions with the docks, trigger, and refresh again.
class TestViewActions : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    AppMainWindow *_window = nullptr;
    // Docks made here for the names the window does not have a dock for yet.
    QList<QDockWidget *> _madeDocks;

    // The window's dock of the name; a plain dock of that name in the area when it has none.
    QDockWidget *dock(const char *objectName, Qt::DockWidgetArea area)
    {
        // A dock the window already has is returned without being recorded, so cleanup() does not
        // delete it.
        if (QDockWidget *existing = ViewActions::dockWidget(QLatin1String(objectName)))
            return existing;
        auto *made = new ExtDockWidget(_window);
        // The lookup goes by this name, so it must be set before the command can find the dock. A
        // second call with the same name then returns this dock and does not add another.
        made->setObjectName(QLatin1String(objectName));
        made->setWindowTitle(QLatin1String(objectName));
        _window->addDockWidget(area, made);
        _madeDocks.append(made);
        return made;
    }

    // Has the actions work out their enabled and checked states anew. Tests call it after changing
    // a dock, before they look at an action.
    void refresh() { _window->actionTree()->updateActions(); }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        // Set before the settings are loaded and the window is created, so that paths derived from
        // HOME lead into the temporary folder and not to the settings of whoever runs the test.
        qputenv("HOME", QFile::encodeName(_home.path()));
        // Otherwise Qt may end the application when the last open window closes.
        QApplication::setQuitOnLastWindowClosed(false);
        // The catalogues come before the window, because the tests compare the visible texts of
        // its menus.
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QuaveroApp::loadSettings_E();
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
        _window = AppMainWindow::instance();
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }

    // Deletes just the docks that dock() made, and empties the list so that they are not deleted
    // twice. The refresh comes last, so the actions no longer reflect docks that are gone. The
    // visibility of the window's own docks is not restored, which is why the tests set it
    // themselves.
    void cleanup()
    {
        qDeleteAll(_madeDocks);
        _madeDocks.clear();
        refresh();
    }

    void menu()
    {
        const QList<QAction *> menus = _window->menuBar()->actions();
        QCOMPARE(menus.last()->text(), QStringLiteral("View"));
        QStringList items;
        for (const QAction *action : menus.last()->menu()->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items.join(QLatin1Char(',')), QStringLiteral("Tag editor,File browser,Album cover,Search results,"
                                                              "Program log,-,Language,Columns,Colors"));
        // Unlike the tools commands, these have no tool bar.
        QVERIFY(!_window->findChild<QToolBar *>(QStringLiteral("ViewActionsToolbar")));
        for (const DockCommand &command : dockCommands()) {
            QVERIFY(command.action->isCheckable());
            QVERIFY(command.action->whatsThis().isEmpty());
        }
        const QList<QAction *> settings = {ViewActions::changeLanguageAction(), ViewActions::changeColumnsAction(),
                                           ViewActions::changeColorsAction()};
        QCOMPARE(ViewActions::changeColumnsAction()->whatsThis(), QStringLiteral("Configure the displayed columns."));
        // The enabled states are brought up to date before they are checked below.
        refresh();
        for (QAction *action : settings) {
            QVERIFY(!action->isCheckable());
            QVERIFY(action->isEnabled());
        }
    }

    // Each settings command opens the dialog at its page.
    void settingsCommands_data()
    {
        // The action itself is the test data, so one test body serves the three commands. The
        // getters run after initTestCase(), as Qt Test calls data functions later than that.
        QTest::addColumn<QAction *>("action");
        QTest::addColumn<QString>("pageId");
        QTest::newRow("language") << ViewActions::changeLanguageAction() << "userInterfaceLanguage";
        QTest::newRow("columns") << ViewActions::changeColumnsAction() << "userInterfaceColumns";
        QTest::newRow("colors") << ViewActions::changeColorsAction() << "userInterfaceColors";
    }

    void settingsCommands()
    {
        QFETCH(QAction *, action);
        QFETCH(QString, pageId);
        QString shown;
        TestSupport::ModalAnswerer answerer;
        // The page is read while the dialog is open. Rejecting it then leaves without OK, so the
        // settings are not saved.
        answerer.answerExec("SettingsDialog", 0x70a00605_msg, [&shown](QDialog *dialog) {
            shown = static_cast<SettingsDialog *>(dialog)->currentPage()->identifier();
            return int(QDialog::Rejected);
        });
        action->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(shown, pageId);
    }

    // A column removed in the dialog leaves the table once OK saved it.
    void removeColumn()
    {
        IAudioFileModel *model = _window->audioFileModel();
        const QList<ModelDataType> before = model->columns();
        // Ensures that columns remain in the table after one is taken out.
        QVERIFY(before.size() > 2);
        TestSupport::ModalAnswerer answerer;
        answerer.answerExec("SettingsDialog", 0x70a00605_msg, [](QDialog *dialog) {
            auto *editor = dialog->findChild<ColumnsSettingEditorWidget *>();
            ModelDataTypeListWidget *list = editor ? editor->findChild<ModelDataTypeListWidget *>() : nullptr;
            // Without the list the dialog is rejected and nothing is removed, so the test fails at
            // the column comparison below and not on a null pointer.
            if (!list)
                return int(QDialog::Rejected);
            // The first list row stands for the first table column, which is why the table is
            // expected to equal before.mid(1): columns A, B, C become B, C.
            list->listWidget()->setCurrentRow(0);
            list->removeButton()->click();
            dialog->accept();
            return dialog->result();
        });
        ViewActions::changeColumnsAction()->trigger();
        QVERIFY(answerer.isDone());
        QCOMPARE(model->columns(), before.mid(1));
        QVERIFY(QFile::exists(QuaveroApp::configFile()));
        // Drops the stored columns and has the window read its settings again, so the tests that
        // follow get the full table back. The last comparison confirms it.
        Settings::remove(QStringLiteral("appMainWindow/columns"));
        _window->onSettingsChanged();
        QCOMPARE(model->columns(), before);
    }

    void enabledOnceTheDockExists()
    {
        for (const DockCommand &command : dockCommands()) {
            // Asked at run time, so the test holds whichever of these docks the window has by
            // itself.
            const bool exists = ViewActions::dockWidget(QLatin1String(command.objectName)) != nullptr;
            QCOMPARE(command.action->isEnabled(), exists);
            // Triggering a command without its dock changes nothing.
            if (!exists)
                command.action->trigger();
        }
        // Uses the window's own log dock or makes one. The command can tell that a new dock exists
        // only after the refresh that follows.
        QDockWidget *logDock = dock("LogDockWidget", Qt::BottomDockWidgetArea);
        refresh();
        QVERIFY(ViewActions::showLoggingDockAction()->isEnabled());
        QCOMPARE(ViewActions::showLoggingDockAction()->isChecked(), logDock->isVisible());
    }

    void hiddenDocksUnchecked()
    {
        QDockWidget *tagEditor = dock("MultiTagEditorDockWidget", Qt::LeftDockWidgetArea);
        QDockWidget *results = dock("FindReplaceDockWidget", Qt::BottomDockWidgetArea);
        QDockWidget *log = dock("LogDockWidget", Qt::BottomDockWidgetArea);
        // One dock is shown and two are hidden, so the test would notice if all commands simply
        // got the same state.
        tagEditor->setVisible(true);
        // As a first start leaves them.
        results->setVisible(false);
        log->setVisible(false);
        refresh();
        QVERIFY(ViewActions::showTagEditorDockAction()->isChecked());
        QVERIFY(!ViewActions::showFindReplaceDockAction()->isChecked());
        QVERIFY(!ViewActions::showLoggingDockAction()->isChecked());
    }

    void togglingTwice()
    {
        QDockWidget *tagEditor = dock("MultiTagEditorDockWidget", Qt::LeftDockWidgetArea);
        tagEditor->setVisible(true);
        refresh();
        QAction *action = ViewActions::showTagEditorDockAction();
        QVERIFY(action->isChecked());
        // Triggering a checkable QAction flips its check mark by itself. The refresh afterwards
        // derives the mark from the dock, so the checks below compare it with what is really
        // shown.
        action->trigger();
        refresh();
        QVERIFY(!tagEditor->isVisible());
        QVERIFY(!action->isChecked());
        action->trigger();
        refresh();
        QVERIFY(tagEditor->isVisible());
        QVERIFY(action->isChecked());
    }

    // The album cover dock is the window's own; its command shows and hides it.
    void artworkDockToggles()
    {
        // Looked up directly and not through dock(), which would make a plain substitute and hide
        // the fact that the window lacks its own.
        QDockWidget *artwork = ViewActions::dockWidget(QStringLiteral("TagEditorDockWidget"));
        QVERIFY(artwork);
        // The dock must have content: its widget has at least one child widget.
        QCOMPARE(artwork->widget()->findChildren<QWidget *>().isEmpty(), false);
        artwork->setVisible(true);
        refresh();
        QAction *action = ViewActions::showArtworkDockAction();
        QVERIFY(action->isEnabled());
        QVERIFY(action->isChecked());
        action->trigger();
        refresh();
        QVERIFY(!artwork->isVisible());
        QVERIFY(!action->isChecked());
        action->trigger();
        refresh();
        QVERIFY(artwork->isVisible());
        QVERIFY(action->isChecked());
    }

    void dockBehindTabComesToFront()
    {
        QDockWidget *results = dock("FindReplaceDockWidget", Qt::BottomDockWidgetArea);
        QDockWidget *log = dock("LogDockWidget", Qt::BottomDockWidgetArea);
        results->setVisible(true);
        log->setVisible(true);
        // Puts both docks into one tab group. raise() then brings the results to the front,
        // whichever tab was current before.
        _window->tabifyDockWidget(results, log);
        results->raise();
        // Behind the tab the log dock is still visible to Qt, only out of sight.
        QTRY_VERIFY(log->visibleRegion().isEmpty());
        // The visible region tells the two apart: it is empty for the covered dock and not for the
        // one in front. isVisible() would not do, as the checks on the log dock show.
        QVERIFY(!results->visibleRegion().isEmpty());
        refresh();
        QVERIFY(!ViewActions::showLoggingDockAction()->isChecked());
        QVERIFY(ViewActions::showFindReplaceDockAction()->isChecked());
        // The command is unchecked but its dock is not hidden, so triggering it must bring the
        // dock forward and not toggle it away. The new layout may need some event processing,
        // hence the QTRY check that follows.
        ViewActions::showLoggingDockAction()->trigger();
        QTRY_VERIFY(!log->visibleRegion().isEmpty());
        QVERIFY(log->isVisible());
        QVERIFY(results->visibleRegion().isEmpty());
        refresh();
        QVERIFY(ViewActions::showLoggingDockAction()->isChecked());
        // The results dock was not closed, just covered, and that alone unchecks its command.
        QVERIFY(!ViewActions::showFindReplaceDockAction()->isChecked());
        // Choosing the dock in front hides it.
        ViewActions::showLoggingDockAction()->trigger();
        // The same command has now done both: it raised the dock from behind the tab, and hid it
        // once it was in front.
        QVERIFY(!log->isVisible());
        refresh();
        QVERIFY(!ViewActions::showLoggingDockAction()->isChecked());
    }
};

} // namespace ViewActionsTests

// The moc output below belongs to the class above, which is declared in this .cpp file and not in
// a header.
QUAVERO_TEST_MAIN(ViewActionsTests::TestViewActions)
#include "tst_viewactions.moc"
