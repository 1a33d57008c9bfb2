/*
 * Turns child pages into links: load() makes one action for each child, and a triggered action is
 * traced back to its child by position and announced through pageLinkActivated. The children must
 * be complete before the first load and keep their order afterwards, or a link leads to the wrong
 * page.
 */
#include "guiutil/CommonDialogNavigationPage.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/TaskWidget.h"

#include <QAction>
#include <QVBoxLayout>

CommonDialogNavigationPage::CommonDialogNavigationPage(QWidget *parent) : CommonDialogPage(parent) {}

void CommonDialogNavigationPage::load()
{
    // The pointer doubles as the loaded flag, so the layout and links are made once.
    if (_taskWidget)
        return;
    _taskWidget = new TaskWidget();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_taskWidget);

    _taskWidget->setHeading(UiString(0xb6a10013_msg).toString(true));
    _taskWidget->setAutoUpdate(false);
    for (const CommonDialogPage *child : childPages()) {
        auto *action = new QAction(child->icon(), child->title(), _taskWidget);
        _taskWidget->addAction(action);
        connect(action, &QAction::triggered, this, &CommonDialogNavigationPage::onShowChildPage);
    }
    _taskWidget->updateTasks();
}

void CommonDialogNavigationPage::onShowChildPage()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !_taskWidget)
        return;
    // The links were made in child order, so a link's position is its child's.
    const int index = _taskWidget->actions().indexOf(action);
    if (index >= 0 && index < childPages().size())
        emit pageLinkActivated(childPages().at(index));
}
