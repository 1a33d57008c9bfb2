#include "guiutil/ContentAssistLineEdit.h"

#include "guiutil/ContentTip.h"
#include "guiutil/ContentTipLabel.h"
#include "guiutil/IContentAssistPopup.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

namespace {

// Sets a flag for the lifetime of the guard and restores its previous value.
class FlagGuard
{
public:
    FlagGuard(bool &flag, bool value) : _flag(flag), _previous(flag) { _flag = value; }
    ~FlagGuard() { _flag = _previous; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &_flag;
    const bool _previous;
};

// Every item of the model, counted through all levels.
int itemCount(const QAbstractItemModel *model, const QModelIndex &parent)
{
    const int rows = model->rowCount(parent);
    const int columns = model->columnCount(parent);
    int count = rows;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column, parent);
            if (model->hasChildren(index))
                count += itemCount(model, index);
        }
    return count;
}

bool isContentAssistKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Space && event->modifiers().testFlag(Qt::ControlModifier);
}

bool isSelectable(const QModelIndex &index)
{
    return index.isValid() && index.flags().testFlag(Qt::ItemIsSelectable);
}


// QAbstractItemView's cursor actions are protected: a class derived from it may name them and
// reach them through a member pointer.
class EntryCursor : public QAbstractItemView
{
public:
    // Moves the view's current entry for Up, Down, Page Up or Page Down until it is selectable.
    static void move(QAbstractItemView *view, int key, Qt::KeyboardModifiers modifiers)
    {
        const auto moveCursor = &EntryCursor::moveCursor;
        int step = key;
        for (;;) {
            const QModelIndex old = view->currentIndex();
            CursorAction action;
            if (step == Qt::Key_PageUp) {
                action = MovePageUp;
            } else if (step == Qt::Key_PageDown) {
                action = MovePageDown;
            } else if (!old.isValid()) {
                view->setCurrentIndex((view->*moveCursor)(MoveNext, modifiers));
                action = step == Qt::Key_Down ? MoveHome : MoveEnd;
            } else {
                action = step == Qt::Key_Down ? MoveDown : MoveUp;
            }
            const QModelIndex next = (view->*moveCursor)(action, modifiers);
            if (next == old) {
                // An end: Up and Down leave no entry current, so the next step wraps around.
                if (step == Qt::Key_Up || step == Qt::Key_Down)
                    view->setCurrentIndex(QModelIndex());
                return;
            }
            view->setCurrentIndex(next);
            if (isSelectable(next))
                return;
            // A heading: back towards where a page step started, one entry at a time.
            if (step == Qt::Key_PageDown)
                step = Qt::Key_Up;
            else if (step == Qt::Key_PageUp)
                step = Qt::Key_Down;
        }
    }
};

} // namespace

QWidget *ContentAssistLineEdit::popupWidget() const
{
    return _popup ? _popupView.data() : nullptr;
}

QAbstractItemView *ContentAssistLineEdit::popupView() const
{
    return static_cast<QAbstractItemView *>(popupWidget());
}

IContentAssistPopup *ContentAssistLineEdit::contentAssistPopup() const
{
    return popupView() ? _popup : nullptr;
}

void ContentAssistLineEdit::setContentAssistPopup(IContentAssistPopup *popup)
{
    QAbstractItemView *view = popup ? popup->popupWidget() : nullptr;
    QAbstractItemView *oldView = popupView();
    if (view == oldView) {
        if (!view)
            _popup = nullptr;
        return;
    }
    if (oldView) {
        hideContentAssist();
        delete oldView;
    }
    _popup = view ? popup : nullptr;
    _popupView = view;
    if (!view)
        return;

    const Qt::FocusPolicy policy = focusPolicy();
    view->ensurePolished();
    view->setParent(this, Qt::Popup); // hidden until proposals come
    view->setFocusPolicy(Qt::NoFocus);
    if (auto *tree = qobject_cast<QTreeView *>(view))
        tree->header()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(policy);
    view->setFocusProxy(this);
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::clicked, this, &ContentAssistLineEdit::pickIndex);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ContentAssistLineEdit::showContentTip);
}

void ContentAssistLineEdit::setAutoTrigger(bool on)
{
    if (on == _autoTrigger)
        return;
    _autoTrigger = on;
    if (on)
        connect(this, &QLineEdit::textEdited, this, &ContentAssistLineEdit::showContentAssist);
    else
        disconnect(this, &QLineEdit::textEdited, this, &ContentAssistLineEdit::showContentAssist);
}

void ContentAssistLineEdit::hidePopupView()
{
    if (QAbstractItemView *view = popupView()) {
        FlagGuard internal(_internalChange, true);
        view->hide();
    }
}

void ContentAssistLineEdit::hideContentAssist()
{
    if (!popupView())
        return;
    hidePopupView();
    ContentTip::hideText();
}

void ContentAssistLineEdit::showContentAssist()
{
    QAbstractItemView *view = popupView();
    if (!view || _internalChange || !view->isEnabled())
        return;
    // Showing the popup may deliver the window system's pending events at once (the offscreen
    // platform does while it makes the popup's window), the field's focus among them, which asks
    // for the popup again: a second show amid the first made a second window for the popup, which
    // Qt then lost.
    FlagGuard internal(_internalChange, true);

    _popup->contentAssist(text(), cursorPosition());
    // Expanded after the proposals were made: new rows of a tree start collapsed.
    if (auto *tree = qobject_cast<QTreeView *>(view))
        tree->expandAll();
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0) {
        hideContentAssist();
        return;
    }
    show();
    repaint();

    const QRect cursor = cursorRect(_popup->insertPosition());
    const QPoint anchor = mapToGlobal(QPoint((cursor.left() + cursor.right()) / 2, cursor.bottom()));
    const QRect area = screen()->availableGeometry();

    const int width = qMin(view->sizeHint().width(), area.width());
    const int x = qMax(qMin(anchor.x(), area.right() + 1 - width), area.left());

    int height = qMin(itemCount(model, QModelIndex()), 20) * view->sizeHintForRow(0) + 6;
    if (view->horizontalScrollBar()->isVisible())
        height += view->horizontalScrollBar()->sizeHint().height();
    height = qMax(height, view->minimumSize().height());

    const int below = area.bottom() - anchor.y();
    const int above = anchor.y() + 2 - this->height() - area.top();
    int top = anchor.y();
    if (height > below) {
        height = qMin(height, qMax(above, below));
        if (above > below)
            top = anchor.y() + 2 - this->height() - height;
    }

    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ContentAssistLineEdit::showContentTip, Qt::UniqueConnection);
    view->setGeometry(x, top, width, height);
    if (view->isHidden())
        view->show();
    showContentTip();
}

void ContentAssistLineEdit::showContentTip()
{
    QAbstractItemView *view = popupView();
    if (!view || !view->isVisible()) {
        ContentTip::hideText();
        return;
    }
    const QModelIndex current = view->currentIndex();
    const QString tip = current.data(Qt::ToolTipRole).toString();
    const QRect entry = view->visualRect(current);
    if (tip.isEmpty() || entry.top() < 0 || entry.top() > view->height()) {
        ContentTip::hideText(); // nothing to say, or the entry is scrolled out of view
        return;
    }
    ContentTipLabel *label = ContentTipLabel::instance();
    label->setTipText(tip);
    label->setRelativeWidget(nullptr);
    label->setHideOnSpecialKey(false);
    label->placeTip(view->mapToGlobal(QPoint(view->width(), entry.top())));
    if (label->isHidden())
        label->show();
}

void ContentAssistLineEdit::pickIndex(const QModelIndex &index)
{
    if (!isSelectable(index) || !popupView())
        return;
    hideContentAssist();
    const QString insert = index.data(_popup->insertTextRole()).toString();
    QString newText = text();
    const int position = qBound(0, _popup->insertPosition(), newText.size());
    const int length = _popup->replaceLength();
    if (length > 0)
        newText.replace(position, length, insert);
    else
        newText.insert(position, insert);
    FlagGuard internal(_internalChange, true);
    setText(newText);
    setCursorPosition(position + insert.size());
}

bool ContentAssistLineEdit::eventFilter(QObject *object, QEvent *event)
{
    if (object == this) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (isContentAssistKey(static_cast<QKeyEvent *>(event))) {
                showContentAssist();
                return true;
            }
            break;
        case QEvent::FocusOut: {
            // Opening the popup takes the focus away for a moment; the field keeps it meanwhile.
            QWidget *popup = popupWidget();
            if (_holdFocus && popup && popup->isVisible())
                return true;
            break;
        }
        case QEvent::FocusIn:
            if (text().isEmpty())
                showContentAssist();
            break;
        default:
            break;
        }
        return ExtLineEdit::eventFilter(object, event);
    }
    QWidget *popup = popupWidget();
    if (popup && object == popup && filterPopupEvent(popup, event))
        return true;
    return ExtLineEdit::eventFilter(object, event);
}

bool ContentAssistLineEdit::filterPopupEvent(QWidget *popup, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        return true; // the content tip takes the place of item tool tips
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        QCoreApplication::sendEvent(this, event);
        return false;
    case QEvent::MouseButtonPress:
        if (popup->testAttribute(Qt::WA_UnderMouse))
            return false;
        hideContentAssist(); // a popup sees the presses outside itself
        return true;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }

    // A key reaches a whole view only.
    QAbstractItemView *view = popupView();
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        moveCurrentEntry(view, key, keyEvent->modifiers());
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pickIndex(view->currentIndex());
        hideContentAssist();
        return true;
    case Qt::Key_F4:
        if (keyEvent->modifiers().testFlag(Qt::AltModifier))
            hideContentAssist();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Backtab:
        hideContentAssist();
        return true;
    default:
        break;
    }
    if (isContentAssistKey(keyEvent)) {
        // Renews the proposals as in the field itself: with none left the popup closes.
        showContentAssist();
        return true;
    }
    {
        FlagGuard released(_holdFocus, false);
        this->event(keyEvent);
    }
    if (!hasFocus())
        hideContentAssist();
    if (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right)
        showContentAssist();
    return true;
}

void ContentAssistLineEdit::moveCurrentEntry(QAbstractItemView *view, int key, Qt::KeyboardModifiers modifiers)
{
    EntryCursor::move(view, key, modifiers);
}
