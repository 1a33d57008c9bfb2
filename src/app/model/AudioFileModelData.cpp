/*
 * Holds the loaded audio files and keeps four things about them in step: which belong to the
 * model, the browsing tree that groups them, the files on display, and a cache of cell values.
 * Insertion, tag update and removal change the files, then regroup the tree, emit dataChanged and
 * settle the path. The path names a tree node: choosing one takes the display from that node,
 * while removal and update search for the node that matches the display. Removed files stay alive
 * until garbageCollect finds them unreferenced by the operation queue. Values are computed on
 * demand, partly in helper threads, which never write the cache.
 */
#include "app/model/AudioFileModelData.h"

#include "app/model/AudioFileBrowsingNode.h"
#include "app/model/AudioFileGroup.h"
#include "app/model/ModelDataProvider.h"
#include "app/model/OperationQueue.h"
#include "app/model/TagItemMimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

#include <utility>

namespace {

// The names of the top nodes, in the order in which they stand under the root.
const char *const audioFileModelDataTopNames[] = {"single", "various", "tracks"};

// A display text as the table shows it: line feeds as the return symbol, and cut after the
// longest length, a surrogate pair counting as one code point.
QString audioFileModelDataDisplayText(QString text)
{
    text.replace(QChar(0x000A), QChar(0x23CE));
    int units = 0;
    // Counts code points but advances in UTF-16 units. With a limit of 3, a letter, a surrogate
    // pair and two letters (5 units) advance units to 1, 3 and 4, so the cut falls at 4 and never
    // inside the pair.
    for (int points = 0; units < text.size() && points < AudioFileModelData::maximumDisplayLength; ++points) {
        const bool pair =
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    // Units are left over only when the limit ended the loop, so a text of exactly the longest
    // length gets no dots.
    if (units < text.size()) {
        text.truncate(units);
        text.append(QStringLiteral("..."));
    }
    return text;
}

// Empty for a null file or one without a stream, so that update_E can name the file in its message
// even when the file itself is the error.
QString audioFileModelDataPath(const AudioFile *file)
{
    return file && file->stream() ? QDir::toNativeSeparators(file->stream()->name()) : QString();
}

} // namespace

// Name of the root node and therefore the first element of every non-empty path that nodeAtPath
// accepts.
const QString AudioFileModelData::pathPrefix = QStringLiteral("AudioFileModelData");

AudioFileModelData::AudioFileModelData(QObject *parent)
    : QObject(parent),
      _rootNode(new AudioFileBrowsingNode(pathPrefix, UiString(0x72c1f083_msg).toString(true),
                                          IconProvider::icon("audioFile"), this)),
      _path{pathPrefix}
{
}

// Files still parented to the store are deleted by the QObject base, after the members of this
// class are gone.
AudioFileModelData::~AudioFileModelData() = default;

// Null files are skipped, and a file already in the model is not grouped again. With showAll the
// display moves to the first of these that holds all given files: the path before the last
// removal, the current path, the root. Without it the path stays and only its display is
// refreshed.
void AudioFileModelData::insert(const QList<AudioFile *> &files, bool showAll)
{
    if (files.isEmpty())
        return;
    QList<const AudioFile *> entered;
    for (AudioFile *file : files) {
        if (!file)
            continue;
        file->setParent(this);
        // A file that comes back after a removal is still loaded, so audioFileLoaded is emitted
        // once in its lifetime here, not at each insertion.
        if (!_loadedFiles.contains(file)) {
            _loadedFiles.insert(file);
            emit audioFileLoaded(file);
        }
        if (!_modelFiles.contains(file)) {
            _modelFiles.insert(file);
            _outOfModelFiles.remove(file);
            entered.append(file);
        }
    }
    // Must come before the path search below, which looks for the new files in the nodes of the
    // tree.
    regroup(entered, Regrouping::Entered);
    emit dataChanged();
    QStringList path{pathPrefix};
    // When an album's files are all removed, its node goes and the path changes; when they are
    // inserted again, the node exists again and the remembered path leads back to it.
    for (const QStringList &candidate : {_pathBeforeRemoval, _path}) {
        if (holdsAll(nodeAtPath(candidate), files)) {
            path = candidate;
            break;
        }
    }
    _pathBeforeRemoval.clear();
    if (!showAll || path == _path)
        adjustDisplayToPath();
    else
        setPath(path);
}

bool AudioFileModelData::holdsAll(const AudioFileBrowsingNode *node, const QList<AudioFile *> &files)
{
    if (!node)
        return false;
    const QSet<const AudioFile *> &held = node->audioFiles();
    return std::all_of(files.cbegin(), files.cend(),
                       [&held](const AudioFile *file) { return !file || held.contains(file); });
}

// Both checks run before anything is changed, so a throw leaves tags, cache and tree as they were.
// The lists run in parallel, and a null tag is passed on as null. If a file is listed twice, its
// later tag wins.
void AudioFileModelData::update_E(const QList<const AudioFile *> &files, const QList<const AudioTag *> &tags,
                                  const QList<ModelDataType> &types)
{
    if (files.size() != tags.size())
        throw Exception(0x7aa953c9_msg, {files.size(), tags.size()});
    if (files.isEmpty())
        return;
    for (const AudioFile *file : files) {
        // The parent is tested, not membership in the model, so files that were removed but are
        // still held by the store can be updated too.
        if (!file || file->parent() != this)
            throw Exception(0x84f6427d_msg, {audioFileModelDataPath(file)});
    }
    // Every copy is made before any tag is replaced: a given tag may be the current tag of
    // another file of the list, which the replacement deletes.
    QList<AudioTag *> copies;
    copies.reserve(tags.size());
    for (const AudioTag *tag : tags)
        copies.append(tag ? tag->clone(nullptr) : nullptr);
    // Sent while the old tags still exist, so that receivers can let go of pointers into them.
    emit audioTagsAboutToBeReplaced(files);
    QSet<const AudioFile *> changed;
    for (int i = 0; i < files.size(); ++i) {
        const_cast<AudioFile *>(files.at(i))->setTag(copies.at(i), AudioTagType::All);
        changed.insert(files.at(i));
    }
    // Has to precede regroup and dataChanged, after which receivers may read values and would get
    // the old ones from the cache.
    _cache.remove(changed, QSet<ModelDataType>(types.cbegin(), types.cend()));
    // Files outside the model have received their tags but have no place in the tree.
    QList<const AudioFile *> inModel;
    for (const AudioFile *file : qAsConst(changed)) {
        if (_modelFiles.contains(const_cast<AudioFile *>(file)))
            inModel.append(file);
    }
    regroup(inModel, Regrouping::Changed);
    emit dataChanged();
    // The displayed files stay the same while the nodes change. If one of ten displayed album
    // files moves to another album, the old node holds nine and no longer matches, so the path
    // goes to a node with exactly those ten, or becomes empty.
    updatePathFromDisplayedFiles();
}

// Takes files out of the model without deleting them; they wait in _outOfModelFiles for a new
// insertion or for garbageCollect.
void AudioFileModelData::remove(const QList<AudioFile *> &files)
{
    if (files.isEmpty())
        return;
    const QSet<const AudioFile *> removed(files.cbegin(), files.cend());
    QList<AudioFile *> displayed;
    displayed.reserve(_displayedFiles.size());
    for (AudioFile *file : qAsConst(_displayedFiles)) {
        if (!removed.contains(file))
            displayed.append(file);
    }
    QSet<const AudioFile *> set = std::move(_displayedSet);
    for (const AudioFile *file : removed)
        set.remove(file);
    // The display shrinks before the model does, so the displayed files remain a part of the
    // root's files, which the search for the path relies on.
    setDisplayedAudioFiles(displayed, std::move(set));
    _cache.remove(removed);
    QList<const AudioFile *> left;
    for (const AudioFile *file : removed) {
        auto *loaded = const_cast<AudioFile *>(file);
        // False for files that are not in the model; these are neither kept for collection nor
        // regrouped.
        if (_modelFiles.remove(loaded)) {
            _outOfModelFiles.insert(loaded);
            left.append(file);
        }
    }
    const QStringList before = _path;
    regroup(left, Regrouping::Left);
    emit dataChanged();
    updatePathFromDisplayedFiles();
    // Over several removals in a row the first path is kept, as the later ones are only
    // consequences of it. An insertion or a path change clears it.
    if (_path != before && _pathBeforeRemoval.isEmpty())
        _pathBeforeRemoval = before;
}

// Deletes the files that are out of the model and not referenced by the queue; without a queue,
// all that are out of the model.
void AudioFileModelData::garbageCollect(const OperationQueue *queue)
{
    if (_outOfModelFiles.isEmpty())
        return;
    const QSet<const AudioFile *> referenced = queue ? queue->referencedAudioFiles() : QSet<const AudioFile *>();
    // Collected first because the deleting loop removes entries from the set walked here.
    QList<AudioFile *> candidates;
    for (AudioFile *file : qAsConst(_outOfModelFiles)) {
        if (!referenced.contains(file))
            candidates.append(file);
    }
    for (AudioFile *file : qAsConst(candidates)) {
        // The file is still whole at this point, so receivers can look it up in their own records
        // and forget it.
        emit audioFileAboutToBeDeleted(file);
        _loadedFiles.remove(file);
        _outOfModelFiles.remove(file);
        // A later file may be made at the same address: nothing may be remembered of this one.
        _cache.remove(QSet<const AudioFile *>{file});
        delete file;
    }
}

// The caching way to read a value. It writes the cache without a lock, so it must not run while
// helper threads read through passingData.
QVariant AudioFileModelData::data(const AudioFile *file, const ModelDataType &type, int role) const
{
    bool made = false;
    const QVariant value = passingData(file, type, role, &made);
    if (made)
        _cache.insert(file, type, role, value);
    return value;
}

// Reads the cache but never fills it, which lets several threads call it at once. The flag is set
// only when a value was computed, not for a cache hit or an unsupported role.
QVariant AudioFileModelData::passingData(const AudioFile *file, const ModelDataType &type, int role, bool *made) const
{
    if (role != Qt::DisplayRole && role != ModelDataProvider::rawValueRole && role != ModelDataProvider::sortKeyRole)
        return QVariant();
    bool found = false;
    QVariant value = _cache.query(file, type, role, &found);
    if (found)
        return value;
    value = ModelDataProvider::data(file, type, role);
    // Only display strings are shortened; raw values and sort keys stay complete.
    if (role == Qt::DisplayRole && value.userType() == QMetaType::QString)
        value = audioFileModelDataDisplayText(value.toString());
    if (made)
        *made = true;
    return value;
}

// Element i of the result belongs to file i, whichever thread computed it.
QVector<QVariant> AudioFileModelData::passingData(const QList<AudioFile *> &files, const ModelDataType &type, int role,
                                                 int filesPerThread) const
{
    QVector<QVariant> values(files.size());
    // Detached once here: the threads write distinct elements of the same array.
    values.detach();
    passingData(
        files, type, role, [&values](int, int index, const QVariant &value) { values[index] = value; },
        filesPerThread);
    return values;
}

int AudioFileModelData::passingDataParts(int fileCount, const ModelDataType &type, int filesPerThread) const
{
    // Only tag values are read from memory alone; other values may ask the disk or log.
    if (type.category() != ModelDataTypeCategory::TagField)
        return 1;
    // With 300 files per thread, 1000 files give 3 parts and 200 files give 1. The upper bound is
    // 8 or the number of processor threads, whichever is less, and the inner qMax prevents a
    // division by zero.
    return qBound(1, fileCount / qMax(1, filesPerThread), qMin(8, QThread::idealThreadCount()));
}

// The visitor runs in several threads at once, but calls with the same part number come from one
// thread in ascending index order. It can thus keep separate state per part without locking.
// Returns when all parts are done.
void AudioFileModelData::passingData(const QList<AudioFile *> &files, const ModelDataType &type, int role,
                                     const PassingDataVisitor &visit, int filesPerThread) const
{
    const int parts = passingDataParts(files.size(), type, filesPerThread);
    // Rounded up so that no file is left over: 10 files in 4 parts give chunks of 3, covering 0-2,
    // 3-5, 6-8 and 9.
    const int chunk = (files.size() + parts - 1) / qMax(1, parts);
    const auto fill = [&](int part) {
        // The last chunk may be short, or even empty: 5 files in 4 parts give chunks of 2, and the
        // fourth would start at 6, past the end.
        const int end = qMin(files.size(), (part + 1) * chunk);
        for (int i = part * chunk; i < end; ++i)
            visit(part, i, passingData(files.at(i), type, role));
    };
    std::vector<std::unique_ptr<QThread>> helpers;
    for (int part = 1; part < parts; ++part) {
        helpers.emplace_back(QThread::create(fill, part));
        helpers.back()->start();
    }
    fill(0);
    // The helpers use this call's local variables by reference, and a QThread must not be
    // destroyed while running, so all must finish before the return.
    for (const auto &helper : helpers)
        helper->wait();
}

// Null when there is nothing to drag: no file, no valid attribute value or no item of the tag
// field.
MimeDataEntry *AudioFileModelData::mimeData(const AudioFile *file, const ModelDataType &type, QObject *parent) const
{
    if (!file)
        return nullptr;
    switch (type.category()) {
    case ModelDataTypeCategory::FileAttribute:
    case ModelDataTypeCategory::AudioAttribute: {
        const QVariant value = data(file, type, ModelDataProvider::rawValueRole);
        if (!value.isValid())
            return nullptr;
        return new VariantMimeDataEntry(value, ModelDataProvider::displayHint(type), parent);
    }
    case ModelDataTypeCategory::TagField: {
        const AudioTag *tag = file->tag(AudioTagType::All);
        const QList<TagItem *> items = tag ? tag->tagItems(TagItemType(type.type())) : QList<TagItem *>();
        if (items.isEmpty())
            return nullptr;
        // A field can have several items, so each becomes a child of one common entry.
        auto *entry = new MimeDataEntry(1, items.size(), parent);
        for (int i = 0; i < items.size(); ++i)
            entry->setChild(i, new TagItemMimeDataEntry(items.at(i), entry));
        return entry;
    }
    case ModelDataTypeCategory::None:
        break;
    }
    return nullptr;
}

QList<BrowsingNode *> AudioFileModelData::rootNodes() const
{
    return {_rootNode};
}

// The display is adjusted before pathChanged, so receivers already find the new files. The current
// path returns true without signals; an unknown one returns false and changes nothing.
bool AudioFileModelData::setPath(const QStringList &path)
{
    if (path == _path)
        return true;
    if (!isValidPath(path))
        return false;
    _path = path;
    _pathBeforeRemoval.clear();
    adjustDisplayToPath();
    emit pathChanged(_path);
    return true;
}

bool AudioFileModelData::isValidPath(const QStringList &path) const
{
    // The empty path is valid: it stands for a display that matches no node.
    return path.isEmpty() || nodeAtPath(path);
}

AudioFileBrowsingNode *AudioFileModelData::nodeAtPath(const QStringList &path) const
{
    if (path.isEmpty() || path.first() != _rootNode->name())
        return nullptr;
    // The root's own name is dropped, so prefix, "single", artist, album is looked up as "single",
    // artist, album below the root.
    return static_cast<AudioFileBrowsingNode *>(_rootNode->childNode(path.mid(1)));
}

void AudioFileModelData::adjustDisplayToPath()
{
    // Without a path no node determines the display, so it stays as it is.
    if (_path.isEmpty())
        return;
    AudioFileBrowsingNode *node = nodeAtPath(_path);
    // A path whose node has vanished gives an empty display. The set is a copy, so signal
    // receivers cannot change it during the calls below.
    const QSet<const AudioFile *> files = node ? node->audioFiles() : QSet<const AudioFile *>();
    QList<AudioFile *> list;
    list.reserve(files.size());
    for (const AudioFile *file : files)
        list.append(const_cast<AudioFile *>(file));
    setDisplayedAudioFiles(list, files);
    if (node) {
        // Set only now because setDisplayedAudioFiles resets it. Node and revision together spare
        // the next search a comparison of the sets.
        _displayedNode = node;
        _displayedNodeRevision = node->revision();
    }
}

void AudioFileModelData::setDisplayedAudioFiles(const QList<AudioFile *> &files)
{
    setDisplayedAudioFiles(files, QSet<const AudioFile *>(files.cbegin(), files.cend()));
}

// The set must hold exactly the files of the list; the search for the path uses only the set.
void AudioFileModelData::setDisplayedAudioFiles(const QList<AudioFile *> &files, QSet<const AudioFile *> set)
{
    emit displayedFilesAboutToBeChanged();
    _displayedFiles = files;
    _displayedSet = std::move(set);
    // Ends the sharing with a node's set, so that later changes on either side need not copy it
    // first.
    _displayedSet.detach();
    _displayedNode = nullptr;
    emit displayedFilesChanged();
}

void AudioFileModelData::updatePathFromDisplayedFiles()
{
    const AudioFileBrowsingNode *node = findBrowsingNodeOfAudioFiles(_rootNode, _displayedSet, -1);
    const QStringList path = node ? node->path() : QStringList();
    if (path == _path)
        return;
    _path = path;
    emit pathChanged(_path);
}

// Returns the deepest match, as children are tried before the node itself. knownEqual is -1 for
// unknown, otherwise whether a parent of the same size matched. With 5 displayed files and an
// artist whose 5 files form one album, the artist is compared, the album inherits the result and
// is returned.
AudioFileBrowsingNode *AudioFileModelData::findBrowsingNodeOfAudioFiles(AudioFileBrowsingNode *node,
                                                                       const QSet<const AudioFile *> &files,
                                                                       int knownEqual)
{
    // Every node's files are part of its parent's, and the displayed files part of the root's.
    // So a node smaller than the set has no match below it, a node as large as its parent has
    // the same files, and the root matches as soon as the sizes agree: only the first node of a
    // chain of equal sizes is compared element by element, and not even that one when the
    // display was taken from it and it has not changed since.
    const int size = node->audioFiles().size();
    if (size < files.size())
        return nullptr;
    bool equal = false;
    if (size == files.size()) {
        if (knownEqual >= 0) {
            equal = knownEqual != 0;
        } else if (node == _rootNode || (node == _displayedNode && node->revision() == _displayedNodeRevision)) {
            equal = true;
        } else if (node->audioFiles() == files) {
            equal = true;
            _displayedNode = node;
            _displayedNodeRevision = node->revision();
        }
    }
    for (BrowsingNode *child : node->childNodes()) {
        auto *audioChild = static_cast<AudioFileBrowsingNode *>(child);
        // A smaller child may be handed this result too, but it returns at the size check before
        // using it.
        const int childKnown = size == files.size() ? int(equal) : -1;
        if (AudioFileBrowsingNode *hit = findBrowsingNodeOfAudioFiles(audioChild, files, childKnown))
            return hit;
    }
    return equal ? node : nullptr;
}

// The callers must have updated _modelFiles, and for changed tags also the cache, beforehand. Root
// files are adjusted here, the levels below by a rebuild or file by file.
void AudioFileModelData::regroup(const QList<const AudioFile *> &files, Regrouping change)
{
    for (const AudioFile *file : files) {
        if (change == Regrouping::Entered)
            _rootNode->addAudioFile(file);
        else if (change == Regrouping::Left)
            _rootNode->removeAudioFile(file);
    }
    // A change of a large part of the model is cheaper whole, and an empty tree is built whole.
    if (files.size() * 8 > _modelFiles.size() || _rootNode->childNodes().isEmpty()) {
        // In a model of 1000 files, 125 changed files are still moved singly, while 126 lead here.
        updateBrowsingNodes();
        return;
    }
    const AudioFileGroupIndex::Changes changes =
        change == Regrouping::Left ? _groups.remove(files) : _groups.insertOrUpdate(files);
    // Each change carries the file's former placement, invalid if it had none. All files leave
    // their old nodes before the second loop puts them where the index now places them.
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        if (change.value().isValid())
            removeFromTree(change.key(), change.value());
    }
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        const AudioFileGroupIndex::Placement placement = _groups.placement(change.key());
        if (placement.isValid())
            addToTree(change.key(), placement);
    }
}

void AudioFileModelData::updateBrowsingNodes()
{
    // Suppresses browsingNodeInserted for each node; the single browsingNodesReset at the end
    // replaces these signals.
    _rebuildingTree = true;
    _rootNode->clearChildNodes();
    QSet<const AudioFile *> modelFiles;
    modelFiles.reserve(_modelFiles.size());
    for (const AudioFile *file : qAsConst(_modelFiles))
        modelFiles.insert(file);
    _rootNode->setAudioFiles(modelFiles);
    _groups.clear();
    _groups.insertOrUpdate(modelFiles.values());
    // The groups arrive type by type, so the top nodes are made in their order.
    QObject groupParent;
    for (const AudioFileGroup *group : _groups.groups(&groupParent)) {
        const QList<const AudioFile *> &files = group->audioFiles();
        AudioFileBrowsingNode *top = topNode(group->type(), true);
        top->addAudioFiles(files);
        switch (group->type()) {
        case AudioFileGroup::SingleArtistAlbum: {
            // Appended unsorted, since sorting once after the loop is cheaper than finding a place
            // for each node. The nesting must match addToTree and removeFromTree, or later single
            // moves would miss these nodes.
            AudioFileBrowsingNode *artist = childNode(top, group->artist(), group->artist(), "user", false);
            artist->addAudioFiles(files);
            childNode(artist, group->album(), group->album(), "disc", false)->addAudioFiles(files);
            break;
        }
        case AudioFileGroup::VariousArtistsAlbum:
            childNode(top, group->album(), group->album(), "disc", false)->addAudioFiles(files);
            break;
        default:
            if (!group->artist().isEmpty())
                childNode(top, group->artist(), group->artist(), "user", false)->addAudioFiles(files);
            break;
        }
    }
    // Only the levels below are sorted; the top nodes keep their fixed order.
    for (BrowsingNode *top : _rootNode->childNodes())
        top->sortChildNodes(true);
    _rebuildingTree = false;
    emit browsingNodesReset();
}

// The group type indexes the names, texts and icons, so the three arrays must follow the order of
// the type's values.
AudioFileBrowsingNode *AudioFileModelData::topNode(int groupType, bool create)
{
    const QString name = QLatin1String(audioFileModelDataTopNames[groupType]);
    if (auto *node = static_cast<AudioFileBrowsingNode *>(_rootNode->childNodeByName(name)))
        return node;
    if (!create)
        return nullptr;
    static const unsigned int texts[] = {0x8f767416_msg, 0x0fce4f9e_msg, 0x13483dc0_msg};
    static const char *const icons[] = {"disc", "multiUser", "music"};
    auto *node = new AudioFileBrowsingNode(name, UiString(texts[groupType]).toString(true),
                                           IconProvider::icon(icons[groupType]));
    // Counts the earlier types that have a node: if only "single" and "tracks" exist, "various"
    // gets index 1 and lands between them.
    int index = 0;
    for (int type = 0; type < groupType; ++type)
        index += _rootNode->childNodeByName(QLatin1String(audioFileModelDataTopNames[type])) ? 1 : 0;
    _rootNode->insertChildNode(index, node);
    if (!_rebuildingTree)
        emit browsingNodeInserted(node);
    return node;
}

// Finds a child by name or makes it. browsingNodeInserted is emitted before the caller adds files,
// so a receiver sees the new node still empty.
AudioFileBrowsingNode *AudioFileModelData::childNode(BrowsingNode *parent, const QString &name, const QString &text,
                                                     const char *icon, bool sorted)
{
    if (auto *node = static_cast<AudioFileBrowsingNode *>(parent->childNodeByName(name)))
        return node;
    auto *node = new AudioFileBrowsingNode(name, text, IconProvider::icon(icon));
    if (sorted)
        parent->addChildNodeSorted(node);
    else
        parent->addChildNode(node);
    if (!_rebuildingTree)
        emit browsingNodeInserted(node);
    return node;
}

void AudioFileModelData::addToTree(const AudioFile *file, const AudioFileGroupIndex::Placement &placement)
{
    AudioFileBrowsingNode *top = topNode(placement.type, true);
    // The file goes into every node on its way down, which keeps each node's files a part of its
    // parent's.
    top->addAudioFile(file);
    switch (placement.type) {
    case AudioFileGroup::SingleArtistAlbum: {
        AudioFileBrowsingNode *artist = childNode(top, placement.artist, placement.artist, "user", true);
        artist->addAudioFile(file);
        childNode(artist, placement.album, placement.album, "disc", true)->addAudioFile(file);
        break;
    }
    case AudioFileGroup::VariousArtistsAlbum:
        childNode(top, placement.album, placement.album, "disc", true)->addAudioFile(file);
        break;
    default:
        // Tracks without an artist are found in the top node only.
        if (!placement.artist.isEmpty())
            childNode(top, placement.artist, placement.artist, "user", true)->addAudioFile(file);
        break;
    }
}

void AudioFileModelData::removeFromTree(const AudioFile *file, const AudioFileGroupIndex::Placement &placement)
{
    AudioFileBrowsingNode *top = topNode(placement.type, false);
    if (!top)
        return;
    // The chain of nodes from the top node down to the file's deepest node.
    QList<AudioFileBrowsingNode *> chain{top};
    QStringList names;
    if (placement.type == AudioFileGroup::SingleArtistAlbum)
        names = QStringList{placement.artist, placement.album};
    else if (placement.type == AudioFileGroup::VariousArtistsAlbum)
        names = QStringList{placement.album};
    else if (!placement.artist.isEmpty())
        names = QStringList{placement.artist};
    for (const QString &name : qAsConst(names)) {
        auto *node = static_cast<AudioFileBrowsingNode *>(chain.last()->childNodeByName(name));
        if (!node)
            break;
        chain.append(node);
    }
    for (AudioFileBrowsingNode *node : qAsConst(chain))
        node->removeAudioFile(file);
    // Nodes left without files go, deepest first.
    for (int i = chain.size() - 1; i >= 0; --i) {
        // A node with files left means that those above it have files too, so the loop can stop.
        // When an artist's second album loses its last file, the album node goes and the artist
        // stays.
        if (!chain.at(i)->audioFiles().isEmpty())
            break;
        BrowsingNode *parent = i > 0 ? static_cast<BrowsingNode *>(chain.at(i - 1)) : _rootNode;
        // Emitted while the node still stands under its parent, so receivers can determine its
        // position.
        emit browsingNodeAboutToBeRemoved(chain.at(i));
        parent->removeChildNode(chain.at(i));
    }
}

void AudioFileModelData::dropCachedValues(const QList<const AudioFile *> &files)
{
    if (files.isEmpty())
        return;
    _cache.remove(QSet<const AudioFile *>(files.cbegin(), files.cend()));
    // Comes after the removal, so receivers that read again get newly computed values.
    emit cachedValuesDropped(files);
}
