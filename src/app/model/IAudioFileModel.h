#pragma once

#include "app/model/AudioFileHighlightType.h"
#include "app/model/ModelDataType.h"
#include "app/model/OperationApplyType.h"

#include <QList>
#include <QObject>

class AudioFile;
class AudioFileModelData;
class AudioFileSelection;
class MimeDataEntry;
class ModelInsertOperation;
class ModelRemoveOperation;
class ModelUpdateOperation;
class QAbstractItemModel;
class QItemSelection;
class QModelIndex;

// What everything that works on the audio file table holds of it: the table model and the sorting
// proxy over it both implement it, and a consumer never sees which one it has. An operation made
// through the proxy applies on the model under it, because both answer the same file store.
//
// A Qt interface: qobject_cast<IAudioFileModel *> finds it on the implementing object. The
// implementing objects live in Qt's parent tree and are never deleted through this interface. The
// signals at the end are real Qt signals of the implementing class; connect to itemModel().
class IAudioFileModel
{
public:
    // The data types shown as columns, in column order.
    virtual QList<ModelDataType> columns() const = 0;
    virtual void setColumns(const QList<ModelDataType> &columns) = 0;

    // Apply and redo add the operation's files, undo takes them out again. Each of the three
    // throws, changing nothing, for an operation made for a model over another file store.
    virtual void insert_E(ModelInsertOperation *operation, OperationApplyType type) = 0;
    // Apply and redo put the operation's new tags into its files, undo its old tags.
    virtual void update_E(ModelUpdateOperation *operation, OperationApplyType type) = 0;
    // Apply and redo take the operation's files out, undo adds them back.
    virtual void remove_E(ModelRemoveOperation *operation, OperationApplyType type) = 0;

    // The item model to attach views to: the implementing object itself.
    virtual QAbstractItemModel *itemModel() = 0;
    // The file store under the model; a proxy answers its source's store.
    virtual AudioFileModelData *dataSource() const = 0;
    // The file of every row, in row order.
    virtual QList<AudioFile *> rows() const = 0;
    virtual AudioFile *audioFile(const QModelIndex &index) const = 0;
    virtual ModelDataType dataType(const QModelIndex &index) const = 0;
    // The clipboard and drag entry of one cell, owned by parent; null when the cell has nothing
    // to copy.
    virtual MimeDataEntry *mimeData(const QModelIndex &index, QObject *parent) const = 0;
    virtual bool isInPlaceEditable(const QModelIndex &index) const = 0;
    // The cells a selection of this model's indexes covers, with this model as their model.
    virtual AudioFileSelection audioFileSelection(const QItemSelection &selection) = 0;
    // The indexes of this model that show the cells; cells whose file is not a row or whose data
    // type is not a column are left out.
    virtual QItemSelection itemSelection(const AudioFileSelection &selection) const = 0;
    // Replaces the cells of one highlight and repaints those whose highlight changed.
    virtual void setHighlight(AudioFileHighlightType type, const QItemSelection &selection) = 0;

    // signal: the rows, columns or values changed.
    virtual void modelChanged() = 0;
    // signal: the views should make these cells the current selection.
    virtual void selectionChanged(QItemSelection selection) = 0;
    // signal: emitted last in every insert_E, update_E and remove_E, so that listeners read the
    // current selection again.
    virtual void selectionUpdated() = 0;
};

#define IAudioFileModel_iid "IAudioFileModel"
Q_DECLARE_INTERFACE(IAudioFileModel, IAudioFileModel_iid)
