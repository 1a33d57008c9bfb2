// Action trees turned into menu bars and tool bars, the actions made for them with their rich tool
// tips, and the task list that shows a widget's actions as links.
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "guiutil/ActionTree.h"
#include "guiutil/ActionUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/TaskWidget.h"

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ActionTreeTests {

// A subclass, so the tool bar is named after it.
class FileCommands : public ActionTree
{
    Q_OBJECT

public:
    using ActionTree::ActionTree;
};

// A group that keeps its one action enabled while the flag says so.
class SwitchedGroup : public ActionTree
{
    Q_OBJECT

public:
    using ActionTree::ActionTree;
    // Read only inside updateActions(), so a new value has no effect on the actions until that
    // runs.
    bool allowed = true;

    // Copies the flag to this group's own actions and does not call the base version, so it does
    // not descend into subTrees; the group that uses it has none.
    void updateActions() override
    {
        for (QAction *action : qAsConst(actions))
            action->setEnabled(allowed);
    }
};

namespace {

// One table serves both directions: buildTree() looks a role up by name and roleName() a name by
// role. The roles must therefore stay unique as well as the names, or the reverse lookup becomes
// ambiguous.
const QHash<QString, QAction::MenuRole> &rolesByName()
{
    static const QHash<QString, QAction::MenuRole> roles = {
        {QStringLiteral("none"), QAction::NoRole},
        {QStringLiteral("text"), QAction::TextHeuristicRole},
        {QStringLiteral("app"), QAction::ApplicationSpecificRole},
        {QStringLiteral("about"), QAction::AboutRole},
        {QStringLiteral("prefs"), QAction::PreferencesRole},
        {QStringLiteral("quit"), QAction::QuitRole},
    };
    return roles;
}

// Searches the table by value. A role that is not in the table gives an empty string, which
// matches none of the expected names and so shows up as a failed comparison.
QString roleName(QAction::MenuRole role)
{
    return rolesByName().key(role);
}

// Builds a tree from a short description: menus separated by ";", a menu "Title=groups" with the
// groups separated by "|" and their actions by ","; "*" before a menu title marks the application
// menu, "+" before a menu title or a group sets its tool-bar flag, and "@role" after an action
// gives it a menu role; "!" after an action asks for an instant-popup tool button.
ActionTree *buildTree(const QString &description, QObject *owner, QHash<QString, QAction *> &actions)
{
    // The tree always has three levels: this untitled top, the titled menus, and untitled groups
    // holding the actions. "File=A,B|C" becomes top, then File, then the groups [A, B] and [C].
    // Trees are children of the tree above them, while the actions belong to the owner directly.
    auto *top = new ActionTree(QString(), owner);
    for (const QString &menuText : description.split(QLatin1Char(';'))) {
        QString title = menuText.section(QLatin1Char('='), 0, 0);
        const QString groupsText = menuText.section(QLatin1Char('='), 1);
        bool applicationMenu = false;
        bool toolBar = false;
        // The marks are taken off one at a time, so "*+Title" and "+*Title" mean the same, and the
        // title compared and shown below no longer contains them.
        while (title.startsWith(QLatin1Char('*')) || title.startsWith(QLatin1Char('+'))) {
            (title.startsWith(QLatin1Char('*')) ? applicationMenu : toolBar) = true;
            title.remove(0, 1);
        }
        // Only "File" gets the subclass, which lets the tests tell a tool bar named after a
        // derived class from one named after ActionTree itself.
        ActionTree *menu = title == QLatin1String("File") ? new FileCommands(title, top) : new ActionTree(title, top);
        menu->applicationMenu = applicationMenu;
        menu->toolBar = toolBar;
        top->subTrees.append(menu);
        // The loop copies each text because the "+" is cut off it below. Empty parts are kept
        // here, so a menu without any groups text still gets one group, with no actions in it.
        for (QString groupText : groupsText.split(QLatin1Char('|'))) {
            auto *group = new ActionTree(QString(), menu);
            if (groupText.startsWith(QLatin1Char('+'))) {
                group->toolBar = true;
                groupText.remove(0, 1);
            }
            menu->subTrees.append(group);
            // Skipping empty parts keeps an empty group empty; otherwise it would get one action
            // without a name.
            for (QString name : groupText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // The "!" comes last and has to go before the role is read: "Quit@quit!" is first
                // cut to "Quit@quit", as a lookup of "quit!" would find nothing and give NoRole.
                const bool instantPopup = name.endsWith(QLatin1Char('!'));
                if (instantPopup)
                    name.chop(1);
                // Without "@" the whole name is the text, and the action keeps the role QAction
                // starts with, TextHeuristicRole.
                auto *action = new QAction(name.section(QLatin1Char('@'), 0, 0), owner);
                if (name.contains(QLatin1Char('@')))
                    action->setMenuRole(rolesByName().value(name.section(QLatin1Char('@'), 1)));
                // The wish travels as a dynamic property on the action, because the tool button
                // does not exist yet; toolButtons() checks that it arrives there.
                if (instantPopup)
                    action->setProperty("popupMode", int(QToolButton::InstantPopup));
                // The text is the key, so names must be unique within one description; a repeated
                // name would leave only the later action reachable here, though both would be in
                // the tree.
                actions.insert(action->text(), action);
                group->actions.append(action);
            }
        }
    }
    return top;
}

// "Title: A B | C" for each menu or tool bar.
QString describeActions(const QString &title, const QList<QAction *> &actions)
{
    // With no actions the result is just the title and colon, as in "Edit:". Separators become
    // "|", so one string comparison covers the order of the actions and the place of every
    // separator.
    QStringList parts{title + QLatin1Char(':')};
    for (const QAction *action : actions)
        parts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return parts.join(QLatin1Char(' '));
}

// Expects every entry of the menu bar to carry a menu; an entry that is a bare action would give a
// null menu() here.
QStringList describeMenus(const QMenuBar *menuBar)
{
    QStringList menus;
    for (const QAction *menuAction : menuBar->actions())
        menus << describeActions(menuAction->menu()->title(), menuAction->menu()->actions());
    return menus;
}

// The rows of a task widget from its layouts: "icon " when the row has an icon, then the label's
// text, with " [link]" when it is a link.
QStringList describeTasks(const TaskWidget &widget)
{
    QStringList rows;
    // The first item of the widget's layout is itself a layout, which holds the heading and the
    // rows.
    const QLayout *taskLayout = widget.layout()->itemAt(0)->layout();
    for (int i = 0; i < taskLayout->count(); ++i) {
        // layout() is null for an item that is a widget or a spacer, so the heading label is
        // passed over and only rows are described.
        const QLayout *row = taskLayout->itemAt(i)->layout();
        if (!row)
            continue;
        QString text;
        for (int j = 0; j < row->count(); ++j) {
            // The cast is used unchecked, so a row may contain nothing but labels.
            const auto *label = qobject_cast<const QLabel *>(row->itemAt(j)->widget());
            // A label that shows text has a null pixmap, which tells the icon label from the text
            // label. A greyed icon is not marked in the result; only the text label adds
            // "[disabled]".
            if (!label->pixmap(Qt::ReturnByValue).isNull()) {
                text += QStringLiteral("icon ");
            } else {
                text += label->text();
                // The format set on the label decides, not its text: a row counts as a link only
                // when the widget asked for rich text explicitly.
                if (label->textFormat() == Qt::RichText)
                    text += QStringLiteral(" [link]");
                if (!label->isEnabled())
                    text += QStringLiteral(" [disabled]");
            }
        }
        rows << text;
    }
    return rows;
}

// Returns the text label of a row, counted from 0 in the same way as describeTasks(), or null when
// there is no such row. The text is the last item of its row, whether or not an icon stands before
// it.
QLabel *taskLabel(const TaskWidget &widget, int row)
{
    const QLayout *taskLayout = widget.layout()->itemAt(0)->layout();
    // Starts at -1 because the counter is raised before it is compared, and only for items that
    // are rows; the first row thus gets number 0.
    int found = -1;
    for (int i = 0; i < taskLayout->count(); ++i) {
        const QLayout *rowLayout = taskLayout->itemAt(i)->layout();
        if (rowLayout && ++found == row)
            return qobject_cast<QLabel *>(rowLayout->itemAt(rowLayout->count() - 1)->widget());
    }
    return nullptr;
}

} // namespace

// Each test makes its own window or owner object on the stack, and what it creates hangs below
// that, so nothing is carried from one test to the next except the icon path set in
// initTestCase().
class TestActionTree : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The path list is static and outlives this object, so the path is
    // added only when it is not there already.
    void initTestCase()
    {
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    void menuBar_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QString>("roles"); // action=role, in the order of the tree
        QTest::newRow("separator between groups, none before the first")
            << "File=A,B|C" << QStringList{"File: A B | C"} << "A=none B=none C=none";
        // Help has QAction's default role and Guess is given the same TextHeuristicRole by name;
        // both must end as ApplicationSpecificRole. About, Prefs and Quit keep their explicit
        // roles. The "|" between the groups must leave no separator.
        QTest::newRow("application menu: no separators, special roles kept")
            << "*Quavero=About@about,Prefs@prefs,Help|Guess@text,Quit@quit"
            << QStringList{"Quavero: About Prefs Help Guess Quit"}
            << "About=about Prefs=prefs Help=app Guess=app Quit=quit";
        // Even explicit roles are reset to NoRole outside the application menu. On macOS, Qt moves
        // actions with such roles out of their menu, so a role left here would take the entry away
        // from Tools.
        QTest::newRow("other menus clear every role")
            << "Tools=Prefs@prefs,Guess@text|Quit@quit" << QStringList{"Tools: Prefs Guess | Quit"}
            << "Prefs=none Guess=none Quit=none";
        QTest::newRow("menus in order") << "*Quavero=About@about;File=A,B|C;Edit=D"
                                        << QStringList{"Quavero: About", "File: A B | C", "Edit: D"}
                                        << "About=about A=none B=none C=none D=none";
    }

    // The roles are read after toMenuBar(), since building the menu bar is what changes them on
    // the actions.
    void menuBar()
    {
        QFETCH(QString, tree);
        QFETCH(QStringList, menus);
        QFETCH(QString, roles);
        QWidget window;
        QHash<QString, QAction *> actions;
        ActionTree *top = buildTree(tree, &window, actions);
        QMenuBar *menuBar = top->toMenuBar(&window);
        QCOMPARE(menuBar->parent(), &window);
        QCOMPARE(describeMenus(menuBar), menus);
        for (const QString &pair : roles.split(QLatin1Char(' '))) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            // Checked first because value() gives a null pointer for an unknown name, which the
            // next line would dereference.
            QVERIFY2(actions.contains(name), qPrintable(name));
            QCOMPARE(roleName(actions.value(name)->menuRole()), pair.section(QLatin1Char('='), 1));
        }
    }

    void toolBars_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("toolBars"); // "objectName Title: actions"
        // The object name is the full class name, namespace included, plus "Toolbar". Group C
        // drops out from between two kept groups, and exactly one separator must remain, giving "A
        // B | D".
        QTest::newRow("groups without the flag are left out with their separators")
            << "+File=+A,B|C|+D" << QStringList{"ActionTreeTests::FileCommandsToolbar File: A B | D"};
        QTest::newRow("a left-out first group leaves no separator in front")
            << "+File=A|+B,C" << QStringList{"ActionTreeTests::FileCommandsToolbar File: B C"};
        // Both flags are needed. Quavero and Edit have flagged groups but no flag of their own and
        // give nothing, while File and View have both and keep their order.
        QTest::newRow("menus without the flag give no tool bar")
            << "*Quavero=+About;+File=+A;Edit=+B;+View=+C|+D"
            << QStringList{"ActionTreeTests::FileCommandsToolbar File: A", "ActionTreeToolbar View: C | D"};
        // The menu's own flag decides whether a tool bar is made; the groups' flags only decide
        // what is in it.
        QTest::newRow("a flagged menu without flagged groups gives an empty tool bar")
            << "+Edit=A" << QStringList{"ActionTreeToolbar Edit:"};
    }

    void toolBars()
    {
        QFETCH(QString, tree);
        QFETCH(QStringList, toolBars);
        QWidget window;
        QHash<QString, QAction *> actions;
        ActionTree *top = buildTree(tree, &window, actions);
        QStringList described;
        for (const QToolBar *toolBar : top->toToolBars(24, &window)) {
            QCOMPARE(toolBar->parent(), &window);
            QVERIFY(!toolBar->isFloatable());
            QCOMPARE(toolBar->iconSize(), QSize(24, 24));
            described << toolBar->objectName() + QLatin1Char(' ')
                             + describeActions(toolBar->windowTitle(), toolBar->actions());
        }
        // Comparing the whole list also checks the number of tool bars and their order.
        QCOMPARE(described, toolBars);
    }

    void toolButtons()
    {
        QWidget window;
        QHash<QString, QAction *> actions;
        // Save and Open are in a flagged group and Close is not, so Close stays out of the tool
        // bar and serves as the contrast for the tool tips.
        ActionTree *top = buildTree(QStringLiteral("+File=+Save,Open!|Close"), &window, actions);
        QAction *save = actions.value(QStringLiteral("Save"));
        // Shortcut and details are set before the tool bar is made, so that the tool tip composed
        // for it can contain them.
        save->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_S));
        save->setWhatsThis(QStringLiteral("Saves the files"));
        QToolBar *toolBar = top->subTrees.first()->toToolBar(16, &window);

        QCOMPARE(save->toolTip(), QStringLiteral("<b>Save (Ctrl+S)</b><p style='margin-left:10px;'>Saves the files</p>"));
        QCOMPARE(actions.value(QStringLiteral("Open"))->toolTip(), QStringLiteral("<b>Open</b>"));
        // Not in the tool bar: its tool tip stays the plain one.
        QCOMPARE(actions.value(QStringLiteral("Close"))->toolTip(), QStringLiteral("Close"));

        // The tool bar makes the buttons itself, and widgetForAction() is the way to reach them;
        // both pointers are checked before their popup modes are read.
        auto *saveButton = qobject_cast<QToolButton *>(toolBar->widgetForAction(save));
        auto *openButton = qobject_cast<QToolButton *>(toolBar->widgetForAction(actions.value(QStringLiteral("Open"))));
        QVERIFY(saveButton && openButton);
        // DelayedPopup is what a QToolButton starts with, so Save, which lacks the property, must
        // be left at that.
        QCOMPARE(saveButton->popupMode(), QToolButton::DelayedPopup);
        QCOMPARE(openButton->popupMode(), QToolButton::InstantPopup);
    }

    void updateActionsReachesEveryLevel()
    {
        // One action in a menu and a tool bar: the state set through the tree shows in both.
        QWidget window;
        // Built by hand because buildTree() makes plain groups, and this test needs one that
        // overrides updateActions() two levels below the top.
        auto *top = new ActionTree(QString(), &window);
        auto *menu = new ActionTree(QStringLiteral("File"), top);
        menu->toolBar = true;
        auto *group = new SwitchedGroup(QString(), menu);
        group->toolBar = true;
        group->actions << new QAction(QStringLiteral("Save"), &window);
        menu->subTrees << group;
        top->subTrees << menu;
        QMenuBar *menuBar = top->toMenuBar(&window);
        // value(0) gives a null pointer for an empty list, so a missing tool bar ends in the check
        // below instead of an invalid index.
        QToolBar *toolBar = top->toToolBars(16, &window).value(0);
        QVERIFY(toolBar);

        // Changing the flag does nothing by itself; the call on the top tree has to travel through
        // the File menu down to this group.
        group->allowed = false;
        top->updateActions();
        QVERIFY(!menuBar->actions().first()->menu()->actions().first()->isEnabled());
        QVERIFY(!toolBar->widgetForAction(group->actions.first())->isEnabled());
        group->allowed = true;
        top->updateActions();
        QVERIFY(toolBar->widgetForAction(group->actions.first())->isEnabled());
    }

    void richToolTipText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("whatsThis");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text, shortcut and details")
            << "Save" << QKeySequence(Qt::CTRL + Qt::Key_S) << "Saves the files"
            << "<b>Save (Ctrl+S)</b><p style='margin-left:10px;'>Saves the files</p>";
        // Without shortcut and details neither empty brackets nor an empty paragraph may be left
        // behind.
        QTest::newRow("text only") << "Save" << QKeySequence() << "" << "<b>Save</b>";
        QTest::newRow("details without shortcut")
            << "Save" << QKeySequence() << "Saves" << "<b>Save</b><p style='margin-left:10px;'>Saves</p>";
        // Place marks inside the texts are the user's own and are shown as they are.
        QTest::newRow("place marks in the text")
            << "Library %1 %2 %3" << QKeySequence(Qt::CTRL + Qt::Key_L) << "Opens it"
            << "<b>Library %1 %2 %3 (Ctrl+L)</b><p style='margin-left:10px;'>Opens it</p>";
        // With chained QString::arg() calls, a "%1" brought in by one argument would be filled by
        // the next. The expected text shows that the details keep theirs.
        QTest::newRow("place mark in the details")
            << "Open" << QKeySequence(Qt::Key_F3) << "Opens %1" << "<b>Open (F3)</b><p style='margin-left:10px;'>Opens %1</p>";
    }

    void richToolTipText()
    {
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, whatsThis);
        QFETCH(QString, expected);
        QObject owner;
        // The details come before the shortcut in the parameter list, the reverse of the order of
        // the data columns.
        QAction *action = ActionUtil::createAction(QIcon(), text, whatsThis, shortcut, &owner);
        QCOMPARE(ActionUtil::richToolTipText(action), expected);
    }

    void createActions()
    {
        QObject owner;
        const QIcon icon = IconProvider::icon("add");
        const QKeySequence shortcut(Qt::CTRL + Qt::Key_N);
        QAction *plain = ActionUtil::createAction(icon, QStringLiteral("New"), QStringLiteral("Makes one"), shortcut, &owner);
        QCOMPARE(plain->parent(), &owner);
        QCOMPARE(plain->text(), QStringLiteral("New"));
        QCOMPARE(plain->whatsThis(), QStringLiteral("Makes one"));
        QCOMPARE(plain->shortcut(), shortcut);
        // Copies of a QIcon share their cache key, so equal keys show that the action holds this
        // very icon and not merely a similar one.
        QCOMPARE(plain->icon().cacheKey(), icon.cacheKey());
        QVERIFY(!plain->isCheckable());
        QVERIFY(ActionUtil::createToggleAction(icon, QStringLiteral("Show"), QString(), QKeySequence(), &owner)
                    ->isCheckable());
        QAction *quit = ActionUtil::createSpecialRoleAction(QAction::QuitRole, QIcon(), QStringLiteral("Quit"),
                                                            QString(), QKeySequence::Quit, &owner);
        QCOMPARE(quit->menuRole(), QAction::QuitRole);
        // The standard key depends on the platform and can be empty where none is defined, so the
        // expected value is also built from the standard key and not written out.
        QCOMPARE(quit->shortcut(), QKeySequence(QKeySequence::Quit));
    }

    void taskRows_data()
    {
        QTest::addColumn<QString>("whatsThis");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("state"); // visible, hidden, disabled, blocked, disabledParent
        QTest::addColumn<QString>("expected"); // empty: no row
        QTest::newRow("plain what's-this as link") << "Add files" << "Add" << "" << "visible" << "<a href='.'>Add files</a> [link]";
        // The rows up to here and the next one give the order of choice: the what's-this text if
        // it is plain, then the action's text, then its tool tip.
        QTest::newRow("rich what's-this: the text instead")
            << "<b>Adds</b> files" << "Add" << "" << "visible" << "<a href='.'>Add</a> [link]";
        QTest::newRow("no texts but the tool tip") << "" << "" << "Adds" << "visible" << "<a href='.'>Adds</a> [link]";
        // The label is rich text because of the link, so a plain "&" must be written as "&amp;" to
        // be shown as it is.
        QTest::newRow("markup in a plain text is escaped")
            << "Rock & Roll" << "" << "" << "visible" << "<a href='.'>Rock &amp; Roll</a> [link]";
        QTest::newRow("disabled: plain text") << "Add files" << "Add" << "" << "disabled" << "Add files [disabled]";
        QTest::newRow("disabled parent widget: plain text")
            << "Add files" << "Add" << "" << "disabledParent" << "Add files [disabled]";
        // An action with blocked signals cannot announce that it was triggered, so it gets no
        // link, yet its label is not greyed: the expected text lacks "[disabled]".
        QTest::newRow("blocked signals: plain text") << "Add files" << "Add" << "" << "blocked" << "Add files";
        QTest::newRow("invisible: no row") << "Add files" << "Add" << "" << "hidden" << "";
        QTest::newRow("no text at all: no row") << "" << "" << "" << "visible" << "";
    }

    void taskRows()
    {
        QFETCH(QString, whatsThis);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, state);
        QFETCH(QString, expected);
        QWidget window;
        // The action's parent is a sibling of the task widget. Disabling it therefore leaves the
        // task widget enabled, and a greyed label can only come from the widget looking at the
        // action's parent.
        auto *owner = new QWidget(&window);
        auto *tasks = new TaskWidget(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(owner);
        layout->addWidget(tasks);
        auto *action = new QAction(text, owner);
        action->setWhatsThis(whatsThis);
        action->setToolTip(toolTip);
        // The whole state is set before the action is added, so the row must come out right from
        // the first build and not through later change signals, which the blocked action could not
        // send.
        action->setVisible(state != QLatin1String("hidden"));
        action->setEnabled(state != QLatin1String("disabled"));
        action->blockSignals(state == QLatin1String("blocked"));
        owner->setEnabled(state != QLatin1String("disabledParent"));
        tasks->addAction(action);
        // An invisible or textless action must give no row at all, so the empty string stands for
        // an empty list and not for a list with one empty row.
        QCOMPARE(describeTasks(*tasks), expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void taskIcon()
    {
        QWidget window;
        auto *tasks = new TaskWidget(&window);
        (new QVBoxLayout(&window))->addWidget(tasks);
        auto *action = new QAction(IconProvider::icon("add"), QStringLiteral("Add"), &window);
        action->setEnabled(false);
        tasks->addAction(action);
        QCOMPARE(describeTasks(*tasks), QStringList{"icon Add [disabled]"});
        // The index is fixed: item 0 of this layout is the heading label, and the first row is
        // item 2. It has to change if the widget's layout does.
        const QLayout *row = tasks->layout()->itemAt(0)->layout()->itemAt(2)->layout();
        const auto *iconLabel = qobject_cast<const QLabel *>(row->itemAt(0)->widget());
        // Label and icon are separate widgets, and describeTasks() reports only the text as
        // disabled, so the icon's state is checked on its own.
        QVERIFY(!iconLabel->isEnabled());
        QCOMPARE(iconLabel->pixmap(Qt::ReturnByValue).size(),
                 QSize(IconProvider::defaultIconExtent(), IconProvider::defaultIconExtent()));
    }

    void taskRebuilds()
    {
        QWidget window;
        auto *tasks = new TaskWidget(&window);
        (new QVBoxLayout(&window))->addWidget(tasks);
        tasks->setHeading(QStringLiteral("Tasks"));
        auto *add = new QAction(QStringLiteral("Add"), &window);
        auto *remove = new QAction(QStringLiteral("Remove"), &window);

        // With auto-update every added, changed or removed action shows at once.
        tasks->addAction(add);
        QCOMPARE(describeTasks(*tasks), QStringList{"<a href='.'>Add</a> [link]"});
        tasks->addAction(remove);
        QCOMPARE(describeTasks(*tasks).size(), 2);
        add->setText(QStringLiteral("Add files"));
        QCOMPARE(describeTasks(*tasks).first(), QStringLiteral("<a href='.'>Add files</a> [link]"));
        // Hiding takes the row away but leaves the action in the widget, which is why showing it
        // again further down needs no second addAction().
        remove->setVisible(false);
        QCOMPARE(describeTasks(*tasks).size(), 1);
        tasks->removeAction(add);
        QCOMPARE(describeTasks(*tasks), QStringList());
        remove->setVisible(true);

        // Without it the list is a snapshot until updateTasks().
        tasks->setAutoUpdate(false);
        // The action was removed above and is appended again, so it comes after Remove in the next
        // update. Until then neither the addition nor the disabling may show.
        tasks->addAction(add);
        add->setEnabled(false);
        QCOMPARE(describeTasks(*tasks), QStringList{"<a href='.'>Remove</a> [link]"});
        tasks->updateTasks();
        QCOMPARE(describeTasks(*tasks), (QStringList{"<a href='.'>Remove</a> [link]", "Add files [disabled]"}));
        // The heading is the first item of the task layout and must still be there after all the
        // rebuilds.
        QCOMPARE(qobject_cast<QLabel *>(tasks->layout()->itemAt(0)->layout()->itemAt(0)->widget())->text(),
                 QStringLiteral("Tasks"));
    }

    void taskNeedsLaidOutParents()
    {
        // A task widget not yet placed in a layout is filled without rebuilding each time.
        QWidget window;
        auto *tasks = new TaskWidget(&window);
        tasks->addAction(new QAction(QStringLiteral("Add"), &window));
        // Being a child of the window is not enough: the window has no layout yet, so the added
        // action gives no row.
        QCOMPARE(describeTasks(*tasks), QStringList());
        (new QVBoxLayout(&window))->addWidget(tasks);
        tasks->addAction(new QAction(QStringLiteral("Remove"), &window));
        // The second addition builds the list from all the widget's actions, so the one added
        // before the layout existed appears too: two rows, not one.
        QCOMPARE(describeTasks(*tasks).size(), 2);
    }

    void taskLinkClicks()
    {
        QWidget window;
        auto *tasks = new TaskWidget(&window);
        (new QVBoxLayout(&window))->addWidget(tasks);
        tasks->setHeading(QStringLiteral("Tasks"));
        auto *add = new QAction(QStringLiteral("Add"), &window);
        tasks->addAction(add);
        // The window has to be on screen, since clickLink() insists on a visible label and aims at
        // its laid-out size.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy triggered(add, &QAction::triggered);
        clickLink(taskLabel(*tasks, 0));
        QCOMPARE(triggered.count(), 1);

        // An action that disables itself when triggered rebuilds the list from inside the click on
        // its own link.
        connect(add, &QAction::triggered, add, [add]() { add->setEnabled(false); });
        // A QPointer becomes null when the label is deleted, so the end of the label can be
        // observed without touching a dangling pointer.
        QPointer<QLabel> label = taskLabel(*tasks, 0);
        clickLink(label);
        // The action is still enabled when the click arrives, so this one counts too and raises
        // the total from 1 to 2; it is disabled only by the handler that follows.
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(describeTasks(*tasks), QStringList{"Add [disabled]"});
        // The old label is still handling the mouse release while the list is rebuilt, so it may
        // not be deleted on the spot. The macro keeps processing events until it is gone.
        QTRY_VERIFY(label.isNull());
    }

    void taskLinkOfDeletedAction()
    {
        QWidget window;
        auto *tasks = new TaskWidget(&window);
        (new QVBoxLayout(&window))->addWidget(tasks);
        // With auto-update on, the row would go together with the action, and there would be no
        // stale link left to click.
        tasks->setAutoUpdate(false);
        auto *add = new QAction(QStringLiteral("Add"), &window);
        tasks->addAction(add);
        tasks->updateTasks();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel *label = taskLabel(*tasks, 0);
        QVERIFY(label);
        delete add;
        // The row stays until the next update; its link now does nothing.
        QCOMPARE(taskLabel(*tasks, 0), label);
        clickLink(label);
        // Sends the signal directly as well, so the widget's handling of a stale link is tested
        // even if the click did not hit the link.
        emit label->linkActivated(QStringLiteral("."));
        tasks->updateTasks();
        QCOMPARE(describeTasks(*tasks), QStringList());
    }

    void taskScreenshot()
    {
        QWidget window;
        auto *tasks = new TaskWidget(&window);
        (new QVBoxLayout(&window))->addWidget(tasks);
        tasks->setAutoUpdate(false);
        tasks->setHeading(QStringLiteral("<b>Files</b>"));
        tasks->addAction(ActionUtil::createAction(IconProvider::icon("add"), QStringLiteral("Add"),
                                                  QStringLiteral("Add files to the list"), QKeySequence(), tasks));
        // The three actions cover the three looks of a row: a link made from plain details, a
        // disabled row, and a link that falls back to the action's text because its details are
        // rich text.
        QAction *disabled = ActionUtil::createAction(IconProvider::icon("remove"), QStringLiteral("Remove"),
                                                     QStringLiteral("Remove the selected files"), QKeySequence(), tasks);
        disabled->setEnabled(false);
        tasks->addAction(disabled);
        tasks->addAction(ActionUtil::createAction(IconProvider::icon("open"), QStringLiteral("Open folder"),
                                                  QStringLiteral("<i>Opens</i> a folder"), QKeySequence(), tasks));
        // Auto-update is off, so the rows are built once here, after the disabled state has been
        // set.
        tasks->updateTasks();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(describeTasks(*tasks), (QStringList{"icon <a href='.'>Add files to the list</a> [link]",
                                                     "icon Remove the selected files [disabled]",
                                                     "icon <a href='.'>Open folder</a> [link]"}));
        TestSupport::saveScreenshot(&window, QStringLiteral("taskwidget"));
    }

private:
    // A failed check here marks the test as failed but returns only from this helper; the calling
    // test goes on with its next line.
    static void clickLink(QLabel *label)
    {
        QVERIFY(label);
        QVERIFY(label->isVisible());
        // The label is as wide as its link; its middle is on the link.
        const QPoint middle = label->rect().center();
        // QLabel follows a link when the button is pressed and released on it, so both events go
        // to the same point.
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, middle);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, middle);
    }
};

} // namespace ActionTreeTests

QUAVERO_TEST_MAIN(ActionTreeTests::TestActionTree)
#include "tst_actiontree.moc"
