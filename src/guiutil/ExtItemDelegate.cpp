/*
 * Keeps track of the editor opened last so that it can be accepted or cancelled from outside, and
 * draws icon, colour and image values as pictures. createEditor() records the editor and its
 * destruction clears the record; accepting and cancelling only emit the delegate signals on which
 * a view stores the data and closes the editor. The calls without an argument use either the
 * recorded editor or the widget whose signal triggered them.
 */
#include "guiutil/ExtItemDelegate.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

ExtItemDelegate::ExtItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *ExtItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    setEditor(editor);
    return editor;
}

void ExtItemDelegate::setEditor(QWidget *editor) const
{
    if (editor == _editor)
        return;
    _editor = editor;
    // The unique connection keeps an editor that is recorded again after another one from being
    // connected twice.
    if (editor)
        connect(editor, &QObject::destroyed, this, &ExtItemDelegate::onEditorDestroyed, Qt::UniqueConnection);
}

void ExtItemDelegate::onEditorDestroyed(QObject *editor)
{
    // Earlier editors stay connected, so the late end of an old one must not clear the record of
    // its successor.
    if (editor == _editor)
        _editor = nullptr;
}

QWidget *ExtItemDelegate::sendingEditor() const
{
    // sender() is null when the slot is called directly; the accept or cancel that follows then
    // does nothing.
    QObject *object = sender();
    return object && object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
}

void ExtItemDelegate::acceptEditor(QWidget *editor)
{
    if (!editor)
        return;
    // The data must be committed first, since closing lets the view dispose of the editor.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ExtItemDelegate::cancelEditor(QWidget *editor)
{
    if (!editor)
        return;
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ExtItemDelegate::acceptEditor()
{
    acceptEditor(_editor);
}

void ExtItemDelegate::acceptSendingEditor()
{
    acceptEditor(sendingEditor());
}

void ExtItemDelegate::cancelEditor()
{
    cancelEditor(_editor);
}

void ExtItemDelegate::cancelSendingEditor()
{
    cancelEditor(sendingEditor());
}

void ExtItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A decoration supplied by the model wins: only its placement is set, and the text stays.
    if (option->features & QStyleOptionViewItem::HasDecoration) {
        option->decorationPosition = _decorationPosition;
        option->decorationAlignment = _decorationAlignment;
        return;
    }
    const QVariant display = index.data(Qt::DisplayRole);
    const QSize cellSize = option->rect.size();
    QSize decorationSize;
    switch (display.userType()) {
    case QMetaType::QIcon: {
        option->icon = display.value<QIcon>();
        QIcon::Mode mode = QIcon::Normal;
        if (!(option->state & QStyle::State_Enabled))
            mode = QIcon::Disabled;
        else if (option->state & QStyle::State_Selected)
            mode = QIcon::Selected;
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        decorationSize = option->icon.actualSize(cellSize, mode, state);
        break;
    }
    case QMetaType::QColor: {
        // A pixmap of no size could not hold the colour, so an empty cell rectangle gets a single
        // pixel.
        QPixmap swatch(cellSize.isEmpty() ? QSize(1, 1) : cellSize);
        swatch.fill(display.value<QColor>());
        option->icon = QIcon(swatch);
        decorationSize = swatch.size();
        break;
    }
    case QMetaType::QImage:
    case QMetaType::QPixmap: {
        QPixmap pixmap = display.userType() == QMetaType::QImage ? QPixmap::fromImage(display.value<QImage>())
                                                                 : display.value<QPixmap>();
        if (!cellSize.isEmpty() && (pixmap.width() > cellSize.width() || pixmap.height() > cellSize.height()))
            pixmap = pixmap.scaled(cellSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        option->icon = QIcon(pixmap);
        decorationSize = pixmap.size();
        break;
    }
    default:
        return;
    }
    // The value is drawn as a picture in place of its text.
    option->features &= ~QStyleOptionViewItem::HasDisplay;
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = cellSize;
    option->decorationPosition = QStyleOptionViewItem::Top;
    // A picture is centred along a side where it leaves room. A 200x100 image in a 50x50 cell was
    // scaled to 50x25, so it gets AlignLeft and AlignVCenter.
    Qt::Alignment alignment = decorationSize.width() < cellSize.width() ? Qt::AlignHCenter : Qt::AlignLeft;
    alignment |= decorationSize.height() < cellSize.height() ? Qt::AlignVCenter : Qt::AlignTop;
    option->decorationAlignment = alignment;
}
