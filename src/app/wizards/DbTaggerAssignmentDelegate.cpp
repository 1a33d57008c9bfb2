/*
 * Lets a table cell pick a track from a combo box with a tree popup. setAlbum builds the model
 * that later editors share, createEditor puts it into a new combo box, setEditorData opens the
 * popup on the row's track, and setModelData stores the choice. The assignment list is held by
 * reference, so it must outlive the delegate.
 */
#include "app/wizards/DbTaggerAssignmentDelegate.h"

#include "app/model/DbAlbumModel.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/LayoutUtil.h"

#include <QHeaderView>
#include <QTreeView>

DbTaggerAssignmentDelegate::DbTaggerAssignmentDelegate(QList<const DbTrack *> &assignments, QObject *parent)
    : ExtItemDelegate(parent), _assignments(assignments)
{
}

void DbTaggerAssignmentDelegate::setAlbum(const DbAlbum *album)
{
    // Before the first model exists even a null album passes this check and gets a model of its
    // own.
    if (_model && _model->album() == album)
        return;
    delete _model;
    _model = new DbAlbumModel(album, true, this);
}

QWidget *DbTaggerAssignmentDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem & /*option*/,
                                                  const QModelIndex & /*index*/) const
{
    auto *combo = new ExtComboBox(parent);
    // Without a release (none set yet) the combo box keeps its own empty model.
    if (_model)
        combo->setModel(_model);
    combo->setMaxVisibleItems(20);
    combo->setCurrentIndex(-1);
    combo->setFrame(false);
    auto *tree = new QTreeView(combo);
    combo->setView(tree);
    tree->header()->hide();
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->expandAll();
    LayoutUtil::resizeColumnsToContents(tree);
    // The popup is as wide as its columns up to a cap: columns of 500 pixels give 500, columns of
    // 1000 give 800 and the scroll bar covers the rest.
    tree->setMinimumWidth(qMin(tree->header()->length(), 800));
    connect(combo, &ExtComboBox::popupHidden, this, &ExtItemDelegate::acceptSendingEditor);
    setEditor(combo);
    return combo;
}

void DbTaggerAssignmentDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<ExtComboBox *>(editor);
    if (!combo) {
        ExtItemDelegate::setEditorData(editor, index);
        return;
    }
    const int row = index.row();
    const DbTrack *track = row >= 0 && row < _assignments.size() ? _assignments.at(row) : nullptr;
    // Without a track nothing is current: the empty entry would stand for a choice not made.
    const QModelIndex trackIndex = track && _model ? _model->indexFromTrack(track) : QModelIndex();
    combo->setCurrentModelIndex(QModelIndex());
    combo->showPopupInstantly();
    combo->setCurrentModelIndex(trackIndex);
}

void DbTaggerAssignmentDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                              const QModelIndex &index) const
{
    auto *combo = qobject_cast<ExtComboBox *>(editor);
    if (!combo) {
        ExtItemDelegate::setModelData(editor, model, index);
        return;
    }
    const int row = index.row();
    if (row < 0 || row >= _assignments.size())
        return;
    // Only the list changes here. The model argument stays untouched, so the row's cells show the
    // old track until the page refreshes them.
    _assignments[row] = _model ? _model->trackFromIndex(combo->currentModelIndex()) : nullptr;
}
