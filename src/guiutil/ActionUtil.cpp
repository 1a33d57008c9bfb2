/*
 * Builds actions in layers: the toggle and special-role makers both start from createAction() and
 * then change one property, so whatever is set there holds for all three kinds. richToolTipText()
 * goes the other way and reads the texts and the shortcut back from a finished action.
 */
#include "guiutil/ActionUtil.h"

#include <QIcon>
#include <QKeySequence>

QAction *ActionUtil::createAction(const QIcon &icon, const QString &text, const QString &whatsThis,
                                  const QKeySequence &shortcut, QObject *parent)
{
    auto *action = new QAction(icon, text, parent);
    action->setWhatsThis(whatsThis);
    action->setShortcut(shortcut);
    return action;
}

QAction *ActionUtil::createToggleAction(const QIcon &icon, const QString &text, const QString &whatsThis,
                                        const QKeySequence &shortcut, QObject *parent)
{
    QAction *action = createAction(icon, text, whatsThis, shortcut, parent);
    action->setCheckable(true);
    return action;
}

QAction *ActionUtil::createSpecialRoleAction(QAction::MenuRole role, const QIcon &icon, const QString &text,
                                             const QString &whatsThis, const QKeySequence &shortcut,
                                             QObject *parent)
{
    QAction *action = createAction(icon, text, whatsThis, shortcut, parent);
    action->setMenuRole(role);
    return action;
}

QString ActionUtil::richToolTipText(const QAction *action)
{
    if (!action)
        return QString();
    // The brackets, like the paragraph below, are added only around a part that is not empty:
    // "Open" with Ctrl+O becomes "Open (Ctrl+O)", and without a shortcut it stays "Open" with no
    // empty brackets.
    QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    if (!shortcut.isEmpty())
        shortcut = QStringLiteral(" (%1)").arg(shortcut);
    QString details = action->whatsThis();
    if (!details.isEmpty())
        details = QStringLiteral("<p style='margin-left:10px;'>%1</p>").arg(details);
    // One fill for all three: a place mark inside the action text (a library named "50%1", say)
    // must not take the shortcut or the details meant for the template.
    return QStringLiteral("<b>%1%2</b>%3").arg(action->text(), shortcut, details);
}
