#pragma once

#include "app/model/IAudioFileModel.h"

#include <QList>
#include <QObject>

namespace TestSupport {

// The smallest table model that update operations apply on: it swaps the operation's new tags
// (old ones for undo) into the files as their combined tags and then emits selectionUpdated, as
// the table model does, so that editors reload inside the apply. The files are the caller's; the
// model answers them as its rows and has no columns.
class TagUpdateModel : public QObject, public IAudioFileModel
{
    Q_OBJECT
    Q_INTERFACES(IAudioFileModel)

public:
    explicit TagUpdateModel(const QList<AudioFile *> &files, QObject *parent = nullptr);

    QList<ModelDataType> columns() const override { return {}; }
    void setColumns(const QList<ModelDataType> &) override {}
    void insert_E(ModelInsertOperation *, OperationApplyType) override {}
    void update_E(ModelUpdateOperation *operation, OperationApplyType type) override;
    void remove_E(ModelRemoveOperation *, OperationApplyType) override {}
    QAbstractItemModel *itemModel() override { return nullptr; }
    AudioFileModelData *dataSource() const override { return nullptr; }
    QList<AudioFile *> rows() const override { return _files; }
    AudioFile *audioFile(const QModelIndex &) const override { return nullptr; }
    ModelDataType dataType(const QModelIndex &) const override { return ModelDataType(); }
    MimeDataEntry *mimeData(const QModelIndex &, QObject *) const override { return nullptr; }
    bool isInPlaceEditable(const QModelIndex &) const override { return false; }
    AudioFileSelection audioFileSelection(const QItemSelection &) override;
    QItemSelection itemSelection(const AudioFileSelection &) const override;
    void setHighlight(AudioFileHighlightType, const QItemSelection &) override {}

    // The cells of the type in every file.
    AudioFileSelection selection(TagItemType type);

signals:
    void modelChanged() override;
    void selectionChanged(QItemSelection selection) override;
    void selectionUpdated() override;

private:
    QList<AudioFile *> _files;
};

} // namespace TestSupport
