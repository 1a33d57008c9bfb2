#pragma once

#include <QPointer>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

// An item delegate that keeps track of the editor it opened last, can accept or cancel it from a
// signal of the editor itself, and draws icons, colours, images and pixmaps held as display data.
class ExtItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ExtItemDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

    // The editor opened last; null when none is open or it was destroyed.
    QWidget *editor() const { return _editor; }
    // Bookkeeping for an editor made elsewhere.
    void setEditor(QWidget *editor) const;
    // The sender of the current signal when it is a widget.
    QWidget *sendingEditor() const;
    void acceptEditor(QWidget *editor);
    void cancelEditor(QWidget *editor);

    QStyleOptionViewItem::Position decorationPosition() const { return _decorationPosition; }
    void setDecorationPosition(QStyleOptionViewItem::Position position) { _decorationPosition = position; }
    Qt::Alignment decorationAlignment() const { return _decorationAlignment; }
    void setDecorationAlignment(Qt::Alignment alignment) { _decorationAlignment = alignment; }

public slots:
    void acceptEditor();
    void acceptSendingEditor();
    void cancelEditor();
    void cancelSendingEditor();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private slots:
    void onEditorDestroyed(QObject *editor);

private:
    mutable QWidget *_editor = nullptr;
    QStyleOptionViewItem::Position _decorationPosition = QStyleOptionViewItem::Left;
    Qt::Alignment _decorationAlignment = Qt::AlignCenter;
};
