/*
 * Shifts a window of consecutive tracks over a release and writes it into the shared assignment
 * list on OK. The window is a start index and a length into a flat track list; setSelection fixes
 * the length and the target rows, and the two buttons change only the start. updateGui derives the
 * tree selection and the button states from these numbers, so it has to follow any change to them.
 * The caller must call setSelection before showing the dialog, as the length is 0 until then.
 */
#include "app/wizards/DbTaggerAssignmentEditorDialog.h"

#include "app/model/DbAlbumModel.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbTrack.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

#include <QGridLayout>
#include <QItemSelection>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

DbTaggerAssignmentEditorDialog::DbTaggerAssignmentEditorDialog(const DbAlbum *album,
                                                               QList<const DbTrack *> &assignments, QWidget *parent)
    : CommonDialog(parent), _assignments(&assignments)
{
    // The flat copy lets a block run on from one medium to the next. Without a release it stays
    // empty, which bounds the block to no tracks.
    if (album) {
        for (const DbTrack *track : album->tracks())
            _tracks.append(track);
    }
    auto *layout = new QGridLayout;
    setDialogLayout(layout);

    auto *label = new QLabel(UiString(0x49b6d3ee_msg).toString(true));
    label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(label, 0, 0, 1, 2);

    _model = new DbAlbumModel(album, false, this);
    _tree = new QTreeView;
    _tree->setModel(_model);
    _tree->setUniformRowHeights(true);
    _tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _tree->expandAll();
    LayoutUtil::resizeColumnsToContents(_tree);
    layout->addWidget(_tree, 1, 0);
    connect(_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DbTaggerAssignmentEditorDialog::updateGui);

    const int extent = IconProvider::defaultIconExtent();
    const auto makeButton = [this, extent](const char *icon, unsigned int toolTip) {
        auto *button = new QToolButton(this);
        button->setIcon(IconProvider::icon(icon));
        button->setIconSize(QSize(extent, extent));
        button->setToolTip(UiString(toolTip).toString(true));
        return button;
    };
    _upButton = makeButton("up", 0xecf7101c_msg);
    _downButton = makeButton("down", 0x26040844_msg);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_upButton);
    buttons->addWidget(_downButton);
    buttons->addStretch();
    layout->addLayout(buttons, 1, 1);
    connect(_upButton, &QToolButton::clicked, this, &DbTaggerAssignmentEditorDialog::onUpButtonClicked);
    connect(_downButton, &QToolButton::clicked, this, &DbTaggerAssignmentEditorDialog::onDownButtonClicked);

    resize(700, 400);
    updateGui();
}

void DbTaggerAssignmentEditorDialog::setSelection(int firstRow, int rowCount)
{
    _firstRow = qMax(firstRow, 0);
    _firstTrack = 0;
    // With 10 rows and 12 tracks, a request for 5 rows from row 8 gives a block of 2, as only rows
    // 8 and 9 are left. The outer bound turns a start behind the last row into 0 instead of a
    // negative length.
    _count = qMax(0, qMin(qMin(rowCount, _assignments->size() - _firstRow), _tracks.size()));
    updateGui();
}

void DbTaggerAssignmentEditorDialog::updateGui()
{
    QItemSelection block;
    QModelIndex first;
    QModelIndex last;
    for (int i = _firstTrack; i < _firstTrack + _count; ++i) {
        const QModelIndex index = _model->indexFromTrack(_tracks.at(i));
        if (!index.isValid())
            continue;
        const QModelIndex start = index.sibling(index.row(), 0);
        // The range spans the row's columns from the first to the last, so the whole track line
        // looks selected.
        block.select(start, index.sibling(index.row(), _model->columnCount(index.parent()) - 1));
        if (!first.isValid())
            first = start;
        last = start;
    }
    {
        // The tree's own selection changes call this again: the block snaps back at once.
        const QSignalBlocker blocker(_tree->selectionModel());
        _tree->selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
    }
    // The viewport shows the block's selection only after a repaint it would not get while blocked.
    _tree->viewport()->update();
    // The end is scrolled to first and the start last: when the block is taller than the view, its
    // start is what stays visible.
    if (last.isValid())
        _tree->scrollTo(last, QAbstractItemView::EnsureVisible);
    if (first.isValid())
        _tree->scrollTo(first, QAbstractItemView::EnsureVisible);
    _upButton->setEnabled(_firstTrack > 0);
    // With 12 tracks and a block of 3, the last start that fits is 9, since 9 + 3 reaches the
    // track count.
    _downButton->setEnabled(_firstTrack + _count < _tracks.size());
    _tree->expandAll();
    _tree->setFocus();
}

void DbTaggerAssignmentEditorDialog::onUpButtonClicked()
{
    if (_firstTrack <= 0)
        return;
    --_firstTrack;
    updateGui();
}

void DbTaggerAssignmentEditorDialog::onDownButtonClicked()
{
    if (_firstTrack + _count >= _tracks.size())
        return;
    ++_firstTrack;
    updateGui();
}

void DbTaggerAssignmentEditorDialog::accept()
{
    QDialog::accept();
    // Cancelling never gets here and leaves the list as it was. With first row 4, first track 2
    // and a length of 3, rows 4 to 6 get the tracks at indexes 2 to 4. setSelection has bounded
    // the length by both lists, so neither index can run over.
    for (int i = 0; i < _count; ++i)
        (*_assignments)[_firstRow + i] = _tracks.at(_firstTrack + i);
}
