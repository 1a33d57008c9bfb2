/*
 * Builds the view menu from two subtrees, one of dock commands and one of settings commands, and
 * carries the commands out. The constructor connects the shared action behind each command to a
 * slot of this object. A dock slot hands its dock's object name to toggleDock, which hides the
 * dock or brings it up; a settings slot hands a page id to showSettingsPage. updateActions finds
 * and judges the docks with the same two functions as toggleDock, so check marks and clicks follow
 * one rule. No dock pointer is kept between calls; each use looks the dock up again by name.
 */
#include "app/mainwindow/ViewActions.h"

#include "app/mainwindow/AppMainWindow.h"
#include "app/settings/SettingsDialog.h"
#include "app/settings/UserInterfaceColorsSettingsPage.h"
#include "app/settings/UserInterfaceColumnsSettingsPage.h"
#include "app/settings/UserInterfaceLanguageSettingsPage.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QDockWidget>
#include <QKeySequence>

namespace {

// The docks by object name, in the order of the dock commands.
constexpr char viewActionsTagEditorDock[] = "MultiTagEditorDockWidget";
constexpr char viewActionsDisplayFilterDock[] = "DisplayFilterDockWidget";
// Belongs to the artwork command, in spite of its name; the tag editor command uses the
// "MultiTagEditorDockWidget" above. The strings are lookup keys and must equal the docks' object
// names.
constexpr char viewActionsArtworkDock[] = "TagEditorDockWidget";
constexpr char viewActionsFindReplaceDock[] = "FindReplaceDockWidget";
constexpr char viewActionsLoggingDock[] = "LogDockWidget";

// The action is created without a parent, so no menu or ViewActions object deletes it along with
// itself.
QAction *viewAction(const char *iconName, const QString &text, const QString &whatsThis, bool checkable)
{
    auto *action = new QAction(IconProvider::icon(iconName), text);
    action->setWhatsThis(whatsThis);
    action->setShortcut(QKeySequence());
    action->setCheckable(checkable);
    return action;
}

QAction *viewDockAction(const char *iconName, const QString &text)
{
    QAction *action = viewAction(iconName, text, QString(), true);
    // Until the window has the dock.
    action->setEnabled(false);
    return action;
}

// Settings commands open a dialog and have no state to show, hence not checkable.
QAction *viewSettingsAction(const char *iconName, unsigned int textId, unsigned int whatsThisId)
{
    return viewAction(iconName, UiString(textId).toString(true), UiString(whatsThisId).toString(true), false);
}

ActionTree *viewActionGroup(unsigned int titleId, const QList<QAction *> &actions, QObject *parent)
{
    auto *group = new ActionTree(UiString(titleId).toString(true), parent);
    group->actions = actions;
    return group;
}

// Whether the user sees the dock. A dock behind another tab of its group stays visible to Qt, only
// moved out of sight, so it counts as hidden here: its command is unchecked, and choosing it
// brings the dock to the front rather than hiding it.
bool viewActionsDockShown(const QDockWidget *dock)
{
    // The null test comes first so that callers can pass the result of a lookup directly. A docked
    // dock also counts as not shown while the main window itself is hidden.
    return dock && dock->isVisible() && !dock->visibleRegion().isEmpty();
}

} // namespace

// Both subtrees get the constructor's parent, not this object. Calling the accessors here creates
// those actions that nothing has asked for yet.
ViewActions::ViewActions(QObject *parent) : ActionTree(UiString(0xe2645a9b_msg).toString(true), parent)
{
    subTrees = {
        viewActionGroup(0xfa0bfea3_msg,
                        {showTagEditorDockAction(), showDisplayFilterDockAction(), showArtworkDockAction(),
                         showFindReplaceDockAction(), showLoggingDockAction()},
                        parent),
        viewActionGroup(0x8fbcd59e_msg, {changeLanguageAction(), changeColumnsAction(), changeColorsAction()}, parent),
    };
    // The actions are shared by the whole process but the connections belong to this object: with
    // two ViewActions alive, one click would run toggleDock twice and undo itself. The signal is
    // triggered rather than toggled because setChecked in updateActions emits toggled, which would
    // make a mere refresh show or hide docks.
    connect(showTagEditorDockAction(), &QAction::triggered, this, &ViewActions::onShowTagEditorDock);
    connect(showDisplayFilterDockAction(), &QAction::triggered, this, &ViewActions::onShowDisplayFilterDock);
    connect(showArtworkDockAction(), &QAction::triggered, this, &ViewActions::onShowArtworkDock);
    connect(showFindReplaceDockAction(), &QAction::triggered, this, &ViewActions::onShowFindReplaceDock);
    connect(showLoggingDockAction(), &QAction::triggered, this, &ViewActions::onShowLoggingDock);
    connect(changeLanguageAction(), &QAction::triggered, this, &ViewActions::onChangeLanguage);
    connect(changeColumnsAction(), &QAction::triggered, this, &ViewActions::onChangeColumns);
    connect(changeColorsAction(), &QAction::triggered, this, &ViewActions::onChangeColors);
}

ViewActions::~ViewActions() = default;

void ViewActions::updateActions()
{
    // Each pair must name the same dock as the command's slot below, or the check mark would
    // describe one dock while the click changes another.
    const QList<QPair<QAction *, QString>> docks = {
        {showTagEditorDockAction(), QLatin1String(viewActionsTagEditorDock)},
        {showDisplayFilterDockAction(), QLatin1String(viewActionsDisplayFilterDock)},
        {showArtworkDockAction(), QLatin1String(viewActionsArtworkDock)},
        {showFindReplaceDockAction(), QLatin1String(viewActionsFindReplaceDock)},
        {showLoggingDockAction(), QLatin1String(viewActionsLoggingDock)},
    };
    for (const auto &command : docks) {
        // A missing dock gives null, which leaves its command both disabled and unchecked.
        const QDockWidget *dock = dockWidget(command.second);
        command.first->setEnabled(dock != nullptr);
        command.first->setChecked(viewActionsDockShown(dock));
    }
    for (QAction *action : {changeLanguageAction(), changeColumnsAction(), changeColorsAction()})
        action->setEnabled(true);
}

QAction *ViewActions::showTagEditorDockAction()
{
    return Static::constant([] { return viewDockAction("editTag", UiString(0xeb403899_msg).toString(true)); });
}

QAction *ViewActions::showDisplayFilterDockAction()
{
    return Static::constant([] { return viewDockAction("folder", UiString(0x1bbcbdf3_msg).toString(true)); });
}

QAction *ViewActions::showArtworkDockAction()
{
    // The text is the display name of the artwork tag item, capitalised, instead of a message of
    // its own, so the command and the tag item share one wording.
    return Static::constant(
        [] { return viewDockAction("image", UiString::capitalized(toUiString(TagItemType::Artwork))); });
}

QAction *ViewActions::showFindReplaceDockAction()
{
    return Static::constant([] { return viewDockAction("find", UiString(0xc5efc87b_msg).toString(true)); });
}

QAction *ViewActions::showLoggingDockAction()
{
    return Static::constant([] { return viewDockAction("list", UiString(0x8c88e8d5_msg).toString(true)); });
}

QAction *ViewActions::changeLanguageAction()
{
    return Static::constant([] { return viewSettingsAction("comment", 0xea109f2f_msg, 0x7ef30b30_msg); });
}

QAction *ViewActions::changeColumnsAction()
{
    return Static::constant([] { return viewSettingsAction("column", 0xddef22b9_msg, 0x46db901e_msg); });
}

QAction *ViewActions::changeColorsAction()
{
    return Static::constant([] { return viewSettingsAction("color", 0xa17f20b3_msg, 0x5130b393_msg); });
}

QDockWidget *ViewActions::dockWidget(const QString &objectName)
{
    // Only direct children of the main window are searched; a dock of that name deeper in the
    // widget tree is not found. The main window must exist by the time of the call.
    return AppMainWindow::instance()->findChild<QDockWidget *>(objectName, Qt::FindDirectChildrenOnly);
}

// Decides by the dock's real state, not by the action's check mark, which Qt has already flipped
// when triggered arrives. For a dock behind another tab, the first call raises it and the next one
// hides it.
void ViewActions::toggleDock(const QString &objectName)
{
    QDockWidget *dock = dockWidget(objectName);
    // The shared action can be triggered before the window has the dock; nothing happens then.
    if (!dock)
        return;
    if (viewActionsDockShown(dock)) {
        dock->setVisible(false);
        return;
    }
    dock->setVisible(true);
    // Brings its tab to the front when the dock shares a tab group.
    dock->raise();
}

void ViewActions::onShowTagEditorDock()
{
    toggleDock(QLatin1String(viewActionsTagEditorDock));
}

void ViewActions::onShowDisplayFilterDock()
{
    toggleDock(QLatin1String(viewActionsDisplayFilterDock));
}

void ViewActions::onShowArtworkDock()
{
    toggleDock(QLatin1String(viewActionsArtworkDock));
}

void ViewActions::onShowFindReplaceDock()
{
    toggleDock(QLatin1String(viewActionsFindReplaceDock));
}

void ViewActions::onShowLoggingDock()
{
    toggleDock(QLatin1String(viewActionsLoggingDock));
}

void ViewActions::showSettingsPage(const QString &pageId)
{
    // The main window as parent keeps the dialog above it, but would also keep it alive until the
    // window goes, so it is deleted explicitly below.
    auto *dialog = new SettingsDialog(AppMainWindow::instance());
    // The page is set before the dialog runs, so that the dialog opens on it.
    dialog->setCurrentPageId(pageId);
    ModalUtil::exec(dialog, 0x70a00605_msg);
    delete dialog;
}

void ViewActions::onChangeLanguage()
{
    showSettingsPage(UserInterfaceLanguageSettingsPage::id);
}

void ViewActions::onChangeColumns()
{
    showSettingsPage(UserInterfaceColumnsSettingsPage::id);
}

void ViewActions::onChangeColors()
{
    showSettingsPage(UserInterfaceColorsSettingsPage::id);
}
