/*
 * Puts five shared actions into an action tree and runs the command behind each one. The
 * constructor fetches the actions through the static getters, wraps each in a group of its own and
 * connects its triggered signal to a slot here. Four of the slots create a dialog over the main
 * window, run it through ModalUtil and delete it; the exit slot closes the main window.
 */
#include "app/mainwindow/AppMenuActions.h"

#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/LibraryConfigDialog.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/settings/SettingsDialog.h"
#include "app/wizards/StartupWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>

namespace {

QAction *appMenuAction(const char *iconName, const QString &text, const QString &whatsThis,
                       const QKeySequence &shortcut, QAction::MenuRole role)
{
    // A null icon name gives an action without an icon, as the start-up wizard's has.
    auto *action = new QAction(iconName ? IconProvider::icon(iconName) : QIcon(), text);
    action->setWhatsThis(whatsThis);
    action->setShortcut(shortcut);
    // On macOS Qt moves actions to the application menu by their role. NoRole keeps an action
    // where it was put, whatever its text says.
    action->setMenuRole(role);
    return action;
}

} // namespace

AppMenuActions::AppMenuActions(QObject *parent) : ActionTree(QCoreApplication::applicationName(), parent)
{
    applicationMenu = true;
    // The getters hand out the same action on each call, so the connections below reach the very
    // objects listed here.
    const QList<QAction *> actions = {editLibrariesAction(), showSettingsAction(), startupWizardAction(),
                                      aboutAction(), exitAction()};
    for (QAction *action : actions) {
        // The groups are children of this tree and go with it; the actions are only listed in
        // them. The connections also end with this tree, while the actions live on.
        auto *group = new ActionTree(QString(), this);
        group->actions.append(action);
        subTrees.append(group);
    }
    connect(editLibrariesAction(), &QAction::triggered, this, &AppMenuActions::onEditLibraries);
    connect(showSettingsAction(), &QAction::triggered, this, &AppMenuActions::onShowSettings);
    connect(startupWizardAction(), &QAction::triggered, this, &AppMenuActions::onStartupWizard);
    connect(aboutAction(), &QAction::triggered, this, &AppMenuActions::onAbout);
    connect(exitAction(), &QAction::triggered, this, &AppMenuActions::onExit);
}

AppMenuActions::~AppMenuActions() = default;

QAction *AppMenuActions::editLibrariesAction()
{
    return Static::constant([] {
        return appMenuAction("folder", UiString(0x590caae0_msg).toString(true), QString(), QKeySequence(),
                             QAction::NoRole);
    });
}

QAction *AppMenuActions::showSettingsAction()
{
    return Static::constant([] {
        // The standard key comes from the platform and is empty where the platform has none for
        // preferences.
        return appMenuAction("settings", UiString(0x70a00605_msg).toString(true), QString(),
                             QKeySequence(QKeySequence::Preferences), QAction::PreferencesRole);
    });
}

QAction *AppMenuActions::startupWizardAction()
{
    return Static::constant([] {
        return appMenuAction(nullptr, UiString(0xf250016d_msg).toString(true), QString(), QKeySequence(),
                             QAction::NoRole);
    });
}

QAction *AppMenuActions::aboutAction()
{
    return Static::constant([] {
        // The application's name is filled into the text when the action is first built, so it
        // must be set before then.
        return appMenuAction("info", UiString(0x75545ab8_msg).arg(QCoreApplication::applicationName()).toString(true),
                             QString(), QKeySequence(), QAction::AboutRole);
    });
}

QAction *AppMenuActions::exitAction()
{
    return Static::constant([] {
        return appMenuAction("exit", UiString(0x11000a31_msg).toString(true), UiString(0x598c39b4_msg).toString(true),
                             QKeySequence(QKeySequence::Quit), QAction::QuitRole);
    });
}

void AppMenuActions::onEditLibraries()
{
    auto *dialog = new LibraryConfigDialog(AppMainWindow::instance());
    ModalUtil::exec(dialog, 0x590caae0_msg);
    delete dialog;
}

void AppMenuActions::onShowSettings()
{
    auto *dialog = new SettingsDialog(AppMainWindow::instance());
    ModalUtil::exec(dialog, 0x70a00605_msg);
    delete dialog;
}

void AppMenuActions::onStartupWizard()
{
    auto *wizard = new StartupWizard(AppMainWindow::instance());
    ModalUtil::exec(wizard, 0xf250016d_msg);
    delete wizard;
}

void AppMenuActions::onAbout()
{
    auto *dialog = new AboutDialog(AppMainWindow::instance());
    ModalUtil::exec(dialog, 0x75545ab8_msg);
    delete dialog;
}

void AppMenuActions::onExit()
{
    // Closing the window instead of quitting the application sends the command through closeEvent,
    // with its offer to save and its wait for file work.
    AppMainWindow::instance()->close();
}
