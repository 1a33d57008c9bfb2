#include "guiutil/ExtComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QMutex>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

ExtComboBox::ExtComboBox(QWidget *parent) : QComboBox(parent)
{
    // The wheel alone must never give the combo box focus.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &ExtComboBox::onActivated);
}

QModelIndex ExtComboBox::currentModelIndex() const
{
    if (!model())
        return QModelIndex();
    return model()->index(currentIndex(), modelColumn(), rootModelIndex());
}

void ExtComboBox::setCurrentModelIndex(const QModelIndex &index)
{
    QAbstractItemView *popupView = view();
    if (index.isValid() && index.row() >= 0 && index.column() >= 0 && model()) {
        const QModelIndex viewRoot = popupView->rootIndex();
        setRootModelIndex(index.parent());
        setModelColumn(index.column());
        setCurrentIndex(index.row());
        popupView->setRootIndex(viewRoot);
    } else {
        setRootModelIndex(QModelIndex());
        setCurrentIndex(-1);
    }
    popupView->setCurrentIndex(index);
}

QSize ExtComboBox::currentSizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.boundingRect(currentText()).width();
    if (minimumContentsLength() >= 1)
        width = qMax(width, minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')));
    const QVariant decoration = currentModelIndex().data(Qt::DecorationRole);
    QIcon icon = qvariant_cast<QIcon>(decoration);
    if (icon.isNull() && decoration.canConvert<QPixmap>())
        icon = QIcon(qvariant_cast<QPixmap>(decoration));
    if (!icon.isNull())
        width += iconSize().width() + 4;

    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize size = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, 0), this);
    const QSize strut = QApplication::globalStrut();
    return QSize(qMax(size.width(), strut.width()), qMax(sizeHint().height(), strut.height()));
}

QEvent::Type ExtComboBox::popupHiddenEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ExtComboBox::showPopup()
{
    QComboBox::showPopup();
    emit popupShown();
}

void ExtComboBox::showPopupInstantly()
{
    // The effect is process-wide; the lock keeps two callers from restoring each other's state.
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    const bool animated = QApplication::isEffectEnabled(Qt::UI_AnimateCombo);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    showPopup();
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, animated);
}

void ExtComboBox::hidePopup()
{
    // Qt calls this also when the combo box itself hides: with no popup open nothing closes.
    if (!view()->isVisible()) {
        QComboBox::hidePopup();
        return;
    }
    _popupClosing = true;
    _activated = false;
    QComboBox::hidePopup();
    // QComboBox emits activated() only after hiding the popup: the signal waits for the event loop,
    // so that it can tell whether an entry was picked.
    QCoreApplication::postEvent(this, new QEvent(popupHiddenEventType()));
}

bool ExtComboBox::event(QEvent *event)
{
    if (event->type() == popupHiddenEventType()) {
        _popupClosing = false;
        emit popupHidden(_activated);
        return true;
    }
    return QComboBox::event(event);
}

void ExtComboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore(); // the parent (a scroll area) gets it
}

void ExtComboBox::onActivated()
{
    if (!_popupClosing)
        return;
    // The picked item may lie at any depth: its parent becomes the root, so that it is the current
    // entry, while the popup keeps showing the whole tree.
    QAbstractItemView *popupView = view();
    const QModelIndex viewRoot = popupView->rootIndex();
    const QModelIndex picked = popupView->currentIndex();
    if (picked.isValid())
        setRootModelIndex(picked.parent());
    popupView->setRootIndex(viewRoot);
    _activated = true;
}
