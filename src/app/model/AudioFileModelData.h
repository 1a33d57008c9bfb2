#pragma once

#include "app/model/AudioFileGroupIndex.h"
#include "app/model/AudioFileModelDataCache.h"
#include "app/model/IBrowsable.h"
#include "app/model/ModelDataType.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class AudioFile;
class AudioFileBrowsingNode;
class AudioTag;
class BrowsingNode;
class MimeDataEntry;
class OperationQueue;

// The one store of the audio files loaded in the main window. It owns every loaded file (as its
// QObject child) until garbageCollect deletes it, knows which files are in the table model and
// which of those are displayed as rows, keeps the album browsing tree over the model's files with
// the current browsing path, and caches every value the table asks for. The table model changes it
// only through insert, update_E and remove. GUI thread only.
//
// The tree is kept up to date by regrouping only the files that a change touches (the grouping
// keys of every file are kept), so that a tag edit costs what it touches, not the size of the
// collection; large changes rebuild it whole.
class AudioFileModelData : public QObject, public IBrowsable
{
    Q_OBJECT
    Q_INTERFACES(IBrowsable)

public:
    // The name of the root node, the first element of every browsing path.
    static const QString pathPrefix;

    explicit AudioFileModelData(QObject *parent = nullptr);
    ~AudioFileModelData() override;

    // Adds the files to the model, taking them as children; a file is loaded (audioFileLoaded)
    // the first time only. With showAll the store then browses the root and shows all its files,
    // unless every file lies under the node it browsed before the removals since the last insert
    // (a rename or move takes files out and puts their copies back), or under the one it browses:
    // then it goes back there, or stays. Without showAll it keeps its path and shows what is
    // under it now.
    void insert(const QList<AudioFile *> &files, bool showAll = true);
    // Puts copies of the tags into the files as their combined tags (null removes a file's tags)
    // and drops the cached values of the data types. Throws, changing nothing, when the lists
    // differ in length or a file is not this store's.
    void update_E(const QList<const AudioFile *> &files, const QList<const AudioTag *> &tags,
                  const QList<ModelDataType> &types);
    // Takes the files out of the model; they stay loaded for an undo.
    void remove(const QList<AudioFile *> &files);
    // Forgets the cached values of the files, whose disk files changed (a save writes the tagging
    // date and changes sizes and dates), and tells the table to show them again.
    void dropCachedValues(const QList<const AudioFile *> &files);
    // Deletes every loaded file that is not in the model and that no operation of the queue
    // refers to, each after audioFileAboutToBeDeleted.
    void garbageCollect(const OperationQueue *queue);

    // The value of the file's data type for the role (display, raw value or sort key; other roles
    // give nothing), computed once and then answered from the cache. Display texts come with line
    // feeds shown as a return symbol and cut after 128 code points.
    QVariant data(const AudioFile *file, const ModelDataType &type, int role) const;
    // The same value, taken from the cache when it is there but otherwise not kept: for a pass over
    // a whole column (a sort), whose values would fill the cache once and be read no more. made,
    // when given, is set when the value was not in the cache.
    QVariant passingData(const AudioFile *file, const ModelDataType &type, int role, bool *made = nullptr) const;
    // The same for each file of the list. Tag fields of a long list are read by several threads
    // at once, each taking at least filesPerThread files: the pass waits on memory, file by file,
    // not on the processor. The store must not change meanwhile, which the GUI thread ensures by
    // waiting for them.
    QVector<QVariant> passingData(const QList<AudioFile *> &files, const ModelDataType &type, int role,
                                  int filesPerThread = 4096) const;
    // The same pass handing each value to visit(part, index, value) instead of keeping it: the
    // files are split into passingDataParts consecutive parts, each visited on one thread in
    // order, so that a visitor can keep a result per part without locks.
    using PassingDataVisitor = std::function<void(int part, int index, const QVariant &value)>;
    int passingDataParts(int fileCount, const ModelDataType &type, int filesPerThread = 4096) const;
    void passingData(const QList<AudioFile *> &files, const ModelDataType &type, int role,
                     const PassingDataVisitor &visit, int filesPerThread = 4096) const;
    // The clipboard and drag entry of one cell, owned by parent; null when it has nothing.
    MimeDataEntry *mimeData(const AudioFile *file, const ModelDataType &type, QObject *parent) const;

    const QSet<AudioFile *> &loadedAudioFiles() const { return _loadedFiles; }
    // The files inserted into the table model and not removed.
    const QSet<AudioFile *> &modelAudioFiles() const { return _modelFiles; }
    // The rows of the table: the files of the browsed node, in a stable order between changes.
    const QList<AudioFile *> &displayedAudioFiles() const { return _displayedFiles; }
    const AudioFileModelDataCache &cache() const { return _cache; }
    AudioFileBrowsingNode *rootNode() const { return _rootNode; }

    // IBrowsable
    QObject *object() override { return this; }
    QList<BrowsingNode *> rootNodes() const override;
    QStringList path() const override { return _path; }
    // Browses the node of the path; the empty path is valid and keeps the displayed files.
    bool setPath(const QStringList &path) override;

    // True for the empty path and for paths from the root to an existing node.
    bool isValidPath(const QStringList &path) const;
    // Shows the files of the node at the current path (none when there is no such node); nothing
    // happens for the empty path.
    void adjustDisplayToPath();

    // The longest display text, in code points, before it is cut.
    static constexpr int maximumDisplayLength = 128;

signals:
    void dataChanged() override;
    void pathChanged(QStringList path) override;
    void displayedFilesAboutToBeChanged();
    void displayedFilesChanged();
    void audioFileLoaded(AudioFile *audioFile);
    // The combined tags of these files are about to be replaced; they still hold the old ones.
    void audioTagsAboutToBeReplaced(const QList<const AudioFile *> &files);
    void audioFileAboutToBeDeleted(AudioFile *audioFile);
    // The cached values of these files were dropped: their cells are to be shown again.
    void cachedValuesDropped(const QList<const AudioFile *> &files);
    // The tree kept up to date node by node, before dataChanged: a node was put among its
    // parent's children, or is about to be taken out and deleted with its subtree.
    void browsingNodeInserted(BrowsingNode *node);
    void browsingNodeAboutToBeRemoved(BrowsingNode *node);
    // The tree below the root was built anew; none of the nodes of before is left.
    void browsingNodesReset();

private:
    // Rebuilds the tree below the root from the files of the model.
    void updateBrowsingNodes();
    enum class Regrouping { Entered, Changed, Left };
    // Brings the tree up to date after the files entered the model, changed their tags or left.
    void regroup(const QList<const AudioFile *> &files, Regrouping change);
    // Adds the file to the nodes of its placement, making the missing ones in sorted order.
    void addToTree(const AudioFile *file, const AudioFileGroupIndex::Placement &placement);
    void removeFromTree(const AudioFile *file, const AudioFileGroupIndex::Placement &placement);
    // The child of the name, made with the text and icon when missing.
    AudioFileBrowsingNode *childNode(BrowsingNode *parent, const QString &name, const QString &text,
                                     const char *icon, bool sorted);
    AudioFileBrowsingNode *topNode(int groupType, bool create);
    AudioFileBrowsingNode *nodeAtPath(const QStringList &path) const;
    // Whether the node (may be null) holds every one of the files.
    static bool holdsAll(const AudioFileBrowsingNode *node, const QList<AudioFile *> &files);

    void setDisplayedAudioFiles(const QList<AudioFile *> &files);
    // The same, with the files as a set too.
    void setDisplayedAudioFiles(const QList<AudioFile *> &files, QSet<const AudioFile *> set);
    // The deepest node, children first in child order, whose files are exactly the set.
    AudioFileBrowsingNode *findBrowsingNodeOfAudioFiles(AudioFileBrowsingNode *node,
                                                        const QSet<const AudioFile *> &files, int knownEqual);
    void updatePathFromDisplayedFiles();

    QSet<AudioFile *> _loadedFiles;
    QSet<AudioFile *> _modelFiles;
    // The loaded files that are not in the model: the only ones garbageCollect may delete.
    QSet<AudioFile *> _outOfModelFiles;
    QList<AudioFile *> _displayedFiles;
    mutable AudioFileModelDataCache _cache;
    AudioFileBrowsingNode *_rootNode;
    QStringList _path;
    // The path before the first removal that changed it; until the next insert or path change.
    QStringList _pathBeforeRemoval;

    // The grouping of the model's files that the tree shows.
    AudioFileGroupIndex _groups;
    // The displayed files as a set, never shared with a node's set: a node that changes under
    // the display must not copy its files.
    QSet<const AudioFile *> _displayedSet;
    // A node known to hold exactly the displayed files while its revision is unchanged, so that
    // re-deriving the path after an edit compares no sets.
    QPointer<AudioFileBrowsingNode> _displayedNode;
    quint64 _displayedNodeRevision = 0;
    // While the tree is rebuilt whole: its nodes are reported once, by browsingNodesReset.
    bool _rebuildingTree = false;
};
