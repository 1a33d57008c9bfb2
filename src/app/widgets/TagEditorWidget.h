#pragma once

#include "app/model/AudioFileSelection.h"
#include "app/widgets/TagEditorType.h"
#include "tagutil/TagItemDataType.h"
#include "tagutil/TagItemType.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class AudioFile;
class ModelUpdateOperation;
class OperationQueue;
class QGridLayout;
class TagItem;

// The base of every editor of tag values: edits the items of one tag item type across all files
// of a selection at once. It loads each file's items of the type into a working list, lets the
// subclass turn the user's input into new or changed items (updateData), tells whether anything
// differs from the files (hasPendingChanges) and writes the result into an update operation
// (accept), which the caller applies as one undoable step.
//
// Callers make editors by type through create (or findFactory), load them with setSelection
// whenever the cells change, and on editingFinished accept them into a ModelUpdateOperation over a
// copy of selection() when hasPendingChanges() is true.
//
// Working entries either point to items of a file's combined tag (owned by that tag and never
// changed here) or to items the editor owns as its QObject children. GUI thread only.
class TagEditorWidget : public QWidget
{
    Q_OBJECT

public:
    // Makes the editor of one class. The two flags say which of the restricted editor types the
    // class supports; single, new and all items are always allowed.
    class AbstractFactory
    {
    public:
        AbstractFactory(bool tableCellSupported, bool dockPanelSupported)
            : tableCellSupported(tableCellSupported), dockPanelSupported(dockPanelSupported)
        {
        }
        virtual ~AbstractFactory() = default;
        AbstractFactory(const AbstractFactory &) = delete;
        AbstractFactory &operator=(const AbstractFactory &) = delete;

        // A new editor, not yet set up.
        virtual TagEditorWidget *create(TagItemType itemType, TagEditorType editorType, QWidget *parent) const = 0;

        const bool tableCellSupported;
        const bool dockPanelSupported;
    };

    // The factory of an editor class made for exactly one item type: the class fixes its type and
    // is constructed from the editor type and the parent alone.
    template <class Editor>
    class ItemTypeTagEditorFactory : public AbstractFactory
    {
    public:
        using AbstractFactory::AbstractFactory;
        TagEditorWidget *create(TagItemType, TagEditorType editorType, QWidget *parent) const override
        {
            return new Editor(editorType, parent);
        }
    };

    // The factory of an editor class for every item type of one data type.
    template <class Editor>
    class DataTypeTagEditorFactory : public AbstractFactory
    {
    public:
        using AbstractFactory::AbstractFactory;
        TagEditorWidget *create(TagItemType itemType, TagEditorType editorType, QWidget *parent) const override
        {
            return new Editor(itemType, editorType, parent);
        }
    };

    // The factory for a type: the one registered for the item type, else the one for the item
    // type's data type; null when there is none.
    static const AbstractFactory *findFactory(TagItemType type);
    static bool isEditorTypeSupported(TagItemType type, TagEditorType editorType);
    // A set-up editor, or null when the type has no editor of that editor type.
    static TagEditorWidget *create(TagItemType type, TagEditorType editorType, QWidget *parent);
    // Whether a file may hold several items of the type (edited with AllItems then).
    static bool isMultiValueTagItemType(TagItemType type);
    // Shows a control normally (uniform) or as "different": disabled, with a placeholder text
    // where the control is wide enough (100 pixels or more) to show it.
    static void setWidgetUniformState(QWidget *widget, bool uniform);
    // The editor that holds the widget, following parents and focus proxies; null outside every
    // editor and for a chain that loops.
    static TagEditorWidget *parentTagEditorWidget(QWidget *widget);
    // The events through which the editing event filter tells an editor that editing starts or
    // ends; free user event types, each obtained once.
    static QEvent::Type eventTypeEditingStarted();
    static QEvent::Type eventTypeEditingFinished();

    // The registries, filled once on first use from the editor table and only read afterwards.
    static const QHash<TagItemType, const AbstractFactory *> &_itemTypeFactories();
    static const QHash<TagItemDataType, const AbstractFactory *> &_dataTypeFactories();

    ~TagEditorWidget() override;

    TagItemType tagItemType() const { return _tagItemType; }
    TagEditorType editorType() const { return _editorType; }
    // The cells last loaded.
    const AudioFileSelection &selection() const { return _selection; }
    int tagItemCount() const { return _tagItemCount; }
    int tagItemOffset() const { return _tagItemOffset; }
    int replacedTagItemCount() const { return _replacedTagItemCount; }

    // Loads the selected files' items; -1 for offset or count lets the editor compute it (every
    // caller passes -1 for both). Rebuilds the editor's widgets.
    void setSelection(const AudioFileSelection &selection, int offset = -1, int count = -1);
    // Loads the selection into every editor as setSelection(selection) does, reading the items of
    // each file once for all of them: a dock's editors over a large selection would otherwise walk
    // every file's items once per editor.
    static void loadSelection(const QList<TagEditorWidget *> &editors, const AudioFileSelection &selection);
    // Brings the working items up to date with the user's input.
    void updateData();
    // updateData, then whether the working items differ from the selected files' tags.
    bool hasPendingChanges();
    // updateData, then writes the working items into the operation's new tags; the items the
    // editor made pass to those tags.
    void accept(ModelUpdateOperation *operation);
    // Applies the pending changes to the files of the selection as one operation on the queue;
    // nothing when there are none.
    void applyPendingChanges(const AudioFileSelection &selection, OperationQueue *queue);
    // The working item of every loaded file at one index (null where a file has none).
    QList<const TagItem *> tagItems(int index) const;
    // The working item of one file at one index; null for a file not loaded or an index outside.
    TagItem *tagItem(const AudioFile *file, int index) const;

    QString operationDescription() const { return _operationDescription; }
    void setOperationDescription(const QString &text) { _operationDescription = text; }

    // Builds the widgets for the loaded values; enables the editor when it has cells.
    virtual void setupEditor();
    virtual void insertTagItemIndex(const TagItem *item, int index);
    virtual void moveTagItemIndex(int from, int to);
    virtual void removeTagItemIndex(int index);
    // Lets a subclass read its widgets once before updateData asks it per file and index.
    virtual void prepareUpdateData();
    // Whether updateData recomputes this file's item at the index.
    virtual bool mustBeUpdated(const AudioFile *file, int index) const = 0;
    // Whether the editor's value for this file and index is "no item".
    virtual bool isEmptyData(const AudioFile *file, int index) const = 0;
    // Writes the editor's value for this file and index into the item (one the editor owns).
    virtual void updateTagItem(TagItem *item, const AudioFile *file, int index) = 0;
    virtual void editingStartedEvent(QEvent *event);
    // Emits editingFinished.
    virtual void editingFinishedEvent(QEvent *event);

    bool event(QEvent *event) override;

signals:
    // The user finished an edit: the caller applies the pending changes.
    void editingFinished(TagEditorWidget *editor);
    // The user abandoned the edit.
    void editingCanceled(TagEditorWidget *editor);

protected:
    TagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    QGridLayout *gridLayout() const { return _gridLayout; }
    // The item of a loaded file at an index as loaded (null where it had none, or where the editor
    // inserted the index); null for a file not loaded or an index outside.
    TagItem *loadedTagItem(const AudioFile *file, int index) const;
    // The loaded files, in the selection's order, and the working item of the file at a place.
    int loadedFileCount() const { return _files.size(); }
    TagItem *workingTagItemAt(int place, int index) const;

private:
    // setSelection in three steps: the counts and emptied rows, one file's items of the type (all
    // of them, in order, for each file of files in turn), then the loaded rows and the widgets.
    // largest is the largest number of items of the type among the files, needed only where offset
    // or count is -1.
    void beginSelection(const AudioFileSelection &selection, const QVector<const AudioFile *> &files, int offset,
                        int count, int largest);
    void addFileItems(TagItem *const *items, int size);
    void endSelection();
    bool ownsItem(const TagItem *item) const;
    // The place of a loaded file, or -1.
    int placeOf(const AudioFile *file) const;
    // Whether a row holds no item.
    bool isEmptyRow(const QVector<TagItem *> &rows, int place) const;
    // The rows with one more index, holding null there except where made gives an item per place.
    QVector<TagItem *> withIndexInserted(const QVector<TagItem *> &rows, int index,
                                         const std::function<TagItem *()> &made) const;
    QVector<TagItem *> withIndexRemoved(const QVector<TagItem *> &rows, int index) const;
    // The files of the selection as its file index orders them (by address).
    static QVector<const AudioFile *> filesOf(const AudioFileSelection &selection);

    const TagItemType _tagItemType;
    const TagEditorType _editorType;
    AudioFileSelection _selection;
    int _tagItemCount = 0;
    int _tagItemOffset = 0;
    int _replacedTagItemCount = 0;
    // The loaded files, ordered by address as the selection's file index orders them; the editors
    // that load one selection together share it.
    QVector<const AudioFile *> _files;
    // The place placeOf found last.
    mutable int _lastPlace = -1;
    // Per loaded file a row of tagItemCount() items, in the order of _files: the working items and,
    // index for index, the items as loaded (null where the editor inserted an index). The two share
    // their array until either changes; a large selection costs one array per editor to load and
    // to let go, not a list per file.
    QVector<TagItem *> _workingTagItems;
    QVector<TagItem *> _loadedTagItems;
    QString _operationDescription;
    QGridLayout *_gridLayout;
};
