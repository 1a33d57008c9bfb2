#include "guiutil/TaskWidget.h"

#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The text of an action's row: its what's-this text when that is plain, else the first of text,
// tool tip and icon text that is not empty.
QString taskText(const QAction *action)
{
    QString text = action->whatsThis();
    if (text.isEmpty() || Qt::mightBeRichText(text))
        text = action->text();
    if (text.isEmpty())
        text = action->toolTip();
    if (text.isEmpty())
        text = action->iconText();
    return text;
}

bool isTaskEnabled(const QAction *action)
{
    if (!action->isEnabled())
        return false;
    // A disabled ancestor disables the widget itself.
    const auto *widget = qobject_cast<const QWidget *>(action->parent());
    return !widget || widget->isEnabled();
}

} // namespace

TaskWidget::TaskWidget(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setSpacing(10);
    _taskLayout = new QVBoxLayout;
    gridLayout->addLayout(_taskLayout, 0, 0, Qt::AlignCenter);
    _headingLabel = new QLabel(this);
    _taskLayout->addWidget(_headingLabel, 0, Qt::AlignHCenter);
    _taskLayout->addSpacing(14);
}

void TaskWidget::setHeading(const QString &heading)
{
    _headingLabel->setText(heading);
}

void TaskWidget::updateTasks()
{
    LayoutUtil::setGuiLock(this, true);

    _taskLayout->removeWidget(_headingLabel);
    LayoutUtil::clear(_taskLayout, true);
    _taskLayout->addWidget(_headingLabel, 0, Qt::AlignHCenter);
    _taskLayout->addSpacing(14);

    const QList<QAction *> taskActions = actions();
    for (QAction *action : taskActions) {
        if (!action->isVisible())
            continue;
        const QString text = taskText(action);
        if (text.isEmpty())
            continue;
        auto *row = new QHBoxLayout;
        _taskLayout->addLayout(row, 0);
        _taskLayout->setAlignment(row, Qt::AlignLeft);

        const bool enabled = isTaskEnabled(action);
        if (!action->icon().isNull()) {
            QLabel *iconLabel = LayoutUtil::iconLabel(action->icon(), IconProvider::defaultIconExtent(), nullptr);
            row->addWidget(iconLabel);
            iconLabel->setEnabled(enabled);
        }
        auto *label = new QLabel;
        if (enabled && !action->signalsBlocked()) {
            label->setTextFormat(Qt::RichText);
            label->setText(QStringLiteral("<a href='.'>%1</a>").arg(text.toHtmlEscaped()));
            // The action is the context: a link left over from a deleted action does nothing.
            connect(label, &QLabel::linkActivated, action, &QAction::trigger);
        } else {
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
        }
        label->setEnabled(enabled);
        label->setContextMenuPolicy(Qt::NoContextMenu);
        row->addWidget(label);
    }

    LayoutUtil::setGuiLock(this, false);
}

void TaskWidget::actionEvent(QActionEvent *event)
{
    QWidget::actionEvent(event);
    if (!_autoUpdate)
        return;
    // Rebuild only once the widget sits in laid-out parents, so filling it during construction
    // costs nothing.
    for (const QWidget *widget = this; widget; widget = widget->parentWidget()) {
        if (!widget->layout())
            return;
        if (widget->isWindow())
            break;
    }
    updateTasks();
}
