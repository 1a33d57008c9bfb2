#pragma once

#include "app/model/ModelOperation.h"
#include "app/model/UpdateType.h"

#include <QList>
#include <QMap>
#include <QPair>

class AudioTag;
class TagItem;
class UpdateSet;
enum class TagItemType : int;

// A tag edit: per file the tag before the edit and the tag the file is to get. The cells that
// differ, the default description and the restrictions by update rule come from the two.
class ModelUpdateOperation : public ModelOperation
{
    Q_OBJECT

public:
    ModelUpdateOperation(const AudioFileSelection &selection, QObject *parent = nullptr);

    AudioTag *newAudioTag(const AudioFile *file);
    QList<AudioTag *> newAudioTags() const;
    QList<AudioTag *> oldAudioTags() const;
    QList<const AudioFile *> audioFiles() const { return _tags.keys(); }

    AudioFileSelection modifiedSelection() const;
    // What the first apply names the operation when it was left unnamed.
    QString defaultDescription() const;

    QList<TagItem *> oldTagItems(const AudioFile *file, TagItemType type) const;
    QList<TagItem *> previewTagItems(const AudioFile *file, TagItemType type, UpdateType updateType) const;
    bool previewIsChanged(const AudioFile *file, ModelDataType dataType, UpdateType updateType) const;
    void restrictByUpdateType(ModelDataType dataType, UpdateType updateType);
    void restrictByUpdateSet(const UpdateSet &set);

    bool selectModifiedSelection() const { return _selectModifiedSelection; }
    void setSelectModifiedSelection(bool select) { _selectModifiedSelection = select; }

    void apply_E() override;
    void undo_E() override;
    void redo_E() override;
    bool canUndo() const override;
    bool canRedo() const override;
    QSet<const AudioFile *> referencedAudioFiles() const override;

private:

    QMap<const AudioFile *, QPair<AudioTag *, AudioTag *>> _tags;
    mutable bool _modifiedSelectionDirty = false;
    mutable AudioFileSelection _modifiedSelection;
    bool _selectModifiedSelection = false;
};
