#pragma once

#include <QAction>

class QIcon;
class QKeySequence;
class QString;

// Making actions with their texts and shortcuts, and the rich tool tips that tool bars show.
class ActionUtil
{
public:
    ActionUtil() = delete;

    static QAction *createAction(const QIcon &icon, const QString &text, const QString &whatsThis,
                                 const QKeySequence &shortcut, QObject *parent);
    static QAction *createToggleAction(const QIcon &icon, const QString &text, const QString &whatsThis,
                                       const QKeySequence &shortcut, QObject *parent);
    // An action for the platform's application menu (about, preferences, quit).
    static QAction *createSpecialRoleAction(QAction::MenuRole role, const QIcon &icon, const QString &text,
                                            const QString &whatsThis, const QKeySequence &shortcut,
                                            QObject *parent);
    // The text in bold with the shortcut in brackets, then the what's-this text as an indented
    // paragraph.
    static QString richToolTipText(const QAction *action);
};
