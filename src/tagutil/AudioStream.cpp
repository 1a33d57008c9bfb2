#include "tagutil/AudioStream.h"

#include "coreutil/DateTimeUtil.h"
#include "coreutil/EditStream.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/LeftoverLookBatch.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioStreamTable.h"
#include "tagutil/AudioTag.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/FolderArtworkCache.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/streamio/CachedReadStream.h"
#include "tagutil/streamio/FreeStreamIo.h"
#include "tagutil/streamio/IAudioStreamIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"

#include <QFile>
#include <QFileDevice>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

namespace {

// Folders with more entries than this are not searched for cover images.
constexpr int maxFolderEntriesForArtwork = 100;

// Whether a writer's refusal says what the user must know about the file (it is damaged), rather
// than that the writer does not take files of its kind: the failed save tells it.
bool isToldReason(unsigned int id)
{
    return id == 0x4caf34e2_msg || id == 0x1cef616b_msg || id == 0x54ead139_msg || id == 0xe2148a4d_msg
           || id == 0x8e1fc7f3_msg;
}

// Closes the stream's device when the scope ends, also on an exception.
class DeviceCloser
{
public:
    explicit DeviceCloser(IoStream *stream)
        : _stream(stream)
    {
    }
    ~DeviceCloser() { close(); }
    void close()
    {
        if (_stream->device()->isOpen())
            _stream->device()->close();
    }

private:
    IoStream *_stream;
};

QStringList splitList(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

AudioStream::StreamDescription *describe(const AudioStreamTable::Row &row)
{
    auto *description = new AudioStream::StreamDescription;
    description->type = static_cast<AudioStreamType>(row.streamType);
    description->suffixes = splitList(row.suffixes);
    for (const QString &name : splitList(row.streamIos))
        description->streamIos << StreamIoRegistry::streamIo(name);
    for (const QString &pair : splitList(row.writtenTagTypes)) {
        const QStringList numbers = pair.split(QLatin1Char(':'));
        description->writtenTagTypes << WrittenTagType{static_cast<AudioTagType>(numbers.at(0).toInt()),
                                                       static_cast<WrittenTagUpdateType>(numbers.at(1).toInt())};
    }
    description->codecIo = StreamIoRegistry::codecIo(QString::fromLatin1(row.codecIo));
    return description;
}

// Where a container's own data begins: behind the tags that other programs put in front of it (an
// ID3v2 tag before "fLaC"), or at 0.
qint64 leadingTagsEnd(const QList<AudioTag *> &surroundingTags)
{
    qint64 end = 0;
    for (const AudioTag *tag : surroundingTags)
        if (const TagInfo *info = tag->info(); info && info->isPrepended())
            end = std::max(end, info->offset() + info->size());
    return end;
}

const AudioStream::StreamDescription *entryOf(AudioStreamType type)
{
    for (const AudioStream::StreamDescription *description : AudioStream::streamDescriptions())
        if (description->type == type)
            return description;
    return nullptr;
}

// The folder of a stream's name, as FileSystem::parentPath gives it. A clean absolute name, the
// form the names of files take (no empty, "." or ".." part), is cut at its last slash; any other
// follows the general rules.
QString folderOf(const QString &name)
{
    const QChar *chars = name.constData();
    const int size = name.size();
    if (size < 2 || chars[0] != QLatin1Char('/'))
        return FileSystem::parentPath(name);
    int lastSlash = 0;
    for (int start = 1, i = 1; i <= size; ++i) {
        if (i < size && chars[i] != QLatin1Char('/'))
            continue;
        const int length = i - start;
        if (length == 0 || (length <= 2 && chars[start] == QLatin1Char('.')
                            && (length == 1 || chars[start + 1] == QLatin1Char('.'))))
            return FileSystem::parentPath(name);
        if (i < size)
            lastSlash = i;
        start = i + 1;
    }
    return lastSlash == 0 ? QStringLiteral("/") : name.left(lastSlash);
}

// A reader that runs out of memory (a file stating sizes that pass every check, on a small machine)
// fails like one that meets bad bytes: with an Exception, logged, that names the file.
Exception outOfMemory(const IoStream *stream)
{
    return Exception(0x8e0a4f37_msg, {stream->identifier()});
}

// The stream through which the readers see an open file: a view that reads each block of it once.
// Other streams (in memory, or stand-ins) are read as they are, and so is a file stream that reads
// at the position: it keeps its blocks and its size itself, and a view would only cost every load
// an object to make and drop.
std::unique_ptr<IoStream> readView(IoStream *stream, const QString &name)
{
    if (!qobject_cast<QFileDevice *>(stream->device()))
        return nullptr;
    if (FileStream::Device::isPositional(stream->device()))
        return nullptr;
    return std::make_unique<CachedReadStream>(stream->device(), name);
}

} // namespace

AudioStream::AudioStream(IoStream *stream, QObject *parent)
    : AudioStream(stream, streamDescription(stream), StreamIoRegistry::freeStreamIo(), parent)
{
}

AudioStream::AudioStream(IoStream *stream, const StreamDescription *description, IAudioStreamIo *freeStreamIo,
                         QObject *parent)
    : QObject(parent)
    , _stream(stream)
    , _description(description)
    , _freeStreamIo(freeStreamIo)
{
    // Tags come and go on every read and save, and nothing watches that.
    ThreadUtil::setReceivesChildEvents(this, false);
    // Room for the stream and the few tags of a file at once, where the list would grow by steps.
    // QObject has no call for it; the list is the object's own, and reserving leaves its entries.
    const_cast<QObjectList &>(children()).reserve(8);
    _stream->setParent(this);
    if (!_description)
        Logger::warning(0xd1b9b53c_msg, {_stream->identifier()});
}

AudioStream::~AudioStream() = default;

const QList<const AudioStream::StreamDescription *> &AudioStream::streamDescriptions()
{
    static const QList<const StreamDescription *> descriptions = [] {
        QList<const StreamDescription *> result;
        for (const AudioStreamTable::Row &row : AudioStreamTable::rows)
            result << describe(row);
        return result;
    }();
    return descriptions;
}

const AudioStream::StreamDescription *AudioStream::streamDescription(IoStream *stream)
{
    const QString suffix = FileSystem::fileSuffix(stream->name());
    if (!suffix.isEmpty()) {
        // Every file opened asks: looked up by the case-folded suffix, which is what comparing
        // without letter case compares; the first entry of a suffix wins.
        static const QHash<QString, const StreamDescription *> bySuffix = [] {
            QHash<QString, const StreamDescription *> result;
            for (const StreamDescription *description : streamDescriptions())
                for (const QString &entry : description->suffixes) {
                    const QString key = entry.toCaseFolded();
                    if (!result.contains(key))
                        result.insert(key, description);
                }
            return result;
        }();
        return bySuffix.value(suffix.toCaseFolded());
    }
    // Without a suffix only magic bytes could tell the type. No entry has any today, but the
    // device is still left as it was found.
    QIODevice *device = stream->device();
    const bool wasOpen = device->isOpen();
    if (!wasOpen) {
        try {
            stream->open_E(QIODevice::ReadOnly);
        } catch (const Exception &) {
            return nullptr;
        }
    }
    const StreamDescription *found = nullptr;
    try {
        for (const StreamDescription *description : streamDescriptions()) {
            if (description->magic.isEmpty())
                continue;
            stream->seek_E(0);
            if (stream->read_E(description->magic.size()) == description->magic) {
                found = description;
                break;
            }
        }
    } catch (const Exception &) {
    }
    if (!wasOpen)
        device->close();
    return found;
}

QList<WrittenTagType> AudioStream::writtenTagTypes(AudioStreamType type)
{
    const StreamDescription *description = entryOf(type);
    return description ? description->writtenTagTypes : QList<WrittenTagType>();
}

QList<AudioTagType> AudioStream::supportedTagTypes(AudioStreamType type)
{
    QList<AudioTagType> types;
    for (const WrittenTagType &written : writtenTagTypes(type))
        types << written.tagType;
    return types;
}

AudioTag *AudioStream::tag(AudioTagType type) const
{
    for (const auto &entry : _tags)
        if (entry.first == type)
            return entry.second;
    return nullptr;
}

AudioTag *AudioStream::takeTag(AudioTagType type)
{
    for (int i = 0; i < _tags.size(); ++i) {
        if (_tags[i].first == type) {
            AudioTag *tag = _tags[i].second;
            _tags.remove(i);
            return tag;
        }
    }
    return nullptr;
}

void AudioStream::insertTag(AudioTagType type, AudioTag *tag)
{
    int i = 0;
    while (i < _tags.size() && _tags[i].first < type)
        ++i;
    if (i < _tags.size() && _tags[i].first == type)
        _tags[i].second = tag;
    else
        _tags.insert(i, {type, tag});
}

void AudioStream::setTag(AudioTag *tag, AudioTagType type)
{
    if (tag) {
        delete takeTag(type);
        // A tag made in another thread than the stream's (covers added by a worker) is moved over.
        ThreadUtil::setParentOfOwn(tag, this);
        insertTag(type, tag);
    } else if (type == AudioTagType::All) {
        for (const auto &entry : qAsConst(_tags))
            delete entry.second;
        _tags.clear();
    } else {
        delete takeTag(type);
    }
}

bool AudioStream::isContainer() const
{
    return _description && !_description->streamIos.contains(_freeStreamIo);
}

void AudioStream::storeReadTag_E(AudioTag *tag, bool cleanUp, TagTypes &readTypes)
{
    // The tag's bytes as read served its items only: a save locates the tag in the file again, so
    // a file kept for the window does not hold them (several KiB a file, a cover's worth with one).
    if (TagInfo *info = tag->info(); info && info->contains(TagInfo::DataKey))
        info->setData(QByteArray());
    if (cleanUp) {
        // In linear time, before anything compares the items with each other.
        tag->trimStringTagItems();
        tag->removeEmptyTagItems();
        tag->removeDuplicateTagItems();
    }
    if (tag->tagItems().size() > maximumTagItemCount)
        throw Exception(0x8e6a4e5a_msg, {_stream->identifier(), maximumTagItemCount});
    const AudioTagType type = tag->tagType();
    AudioTag *stored = tag;
    const bool merged = readTypes.contains(type);
    if (merged) {
        // A second tag of one type in one stream (an ID3v2 or APE tag both before and after the
        // audio): merging keeps the fields of both, where replacing would lose the first tag's
        // fields at the next save. The earlier tag's items come first and its TagInfo stays.
        AudioTag *earlier = this->tag(type);
        stored = AudioTag::combineTags({earlier, tag}, this);
        if (earlier->info())
            stored->setInfo(earlier->info()->clone(stored));
        delete takeTag(type);
        delete tag;
    } else {
        delete takeTag(type);
        readTypes.append(type);
    }
    // The tags are read in the stream's thread, which alone could move either.
    ThreadUtil::setParentOfOwn(stored, this);
    insertTag(type, stored);
    if (cleanUp) {
        // A tag stored as read was cleaned up above: unless trimming again changes an item (an
        // identifier in two pairs of braces), it holds no empty and no equal items.
        if (stored->trimStringTagItems() || merged) {
            stored->removeEmptyTagItems();
            stored->removeDuplicateTagItems();
        }
        stored->reorderMultipleArtistTagItems();
    }
}

void AudioStream::readTag_E(AudioTagType type, bool cleanUp, FolderArtworkCache *folderArtwork)
{
    ScopeOwner temporaryParent;
    // The tags of one file that link the same missing image file tell it once.
    const ArtworkTagItem::MissingImageNotices missingImages;
    Logger::info(0xd24d19be_msg, {_stream->identifier()});
    const QList<IAudioStreamIo *> streamIos = _description ? _description->streamIos : QList<IAudioStreamIo *>();
    setTag(nullptr, type);
    const QList<AudioTagType> requested =
        type == AudioTagType::All ? QList<AudioTagType>() : QList<AudioTagType>{type};
    TagTypes readTypes;

    // The name costs a look at the working folder each time: taken once for the view and the covers.
    const QString name = _stream->name();
    const QString nameFolder = name.isEmpty() ? QString() : folderOf(name);
    // A save that was killed may have left its temporary file or its journal beside this one: a
    // batch looks at its first file in the folder (a look costs every file a system call). Its
    // other files wait for that look only while it may still run; once it has finished they take
    // no lock for it. Before the open, so that the file is read as the finished save left it.
    if (qobject_cast<const QFile *>(_stream->device()) && !name.isEmpty()) {
        switch (folderArtwork ? folderArtwork->look(nameFolder) : FolderArtworkCache::Look::Take) {
        case FolderArtworkCache::Look::Take:
            FileCommit::removeLeftoversOnChange(nameFolder);
            if (folderArtwork)
                folderArtwork->lookFinished(nameFolder);
            break;
        case FolderArtworkCache::Look::MayRun:
            FileCommit::removeLeftoversOnFirstLook(nameFolder);
            break;
        case FolderArtworkCache::Look::Finished:
            break;
        }
    }
    openForRead_E();
    DeviceCloser closer(_stream);
    finishStayingJournals(QIODevice::ReadOnly);
    // The first reader of a folder in a batch reads its covers before the tags; the others read
    // their tags meanwhile and find the covers ready at the end.
    const QString folder = type == AudioTagType::All ? nameFolder : QString();
    if (folderArtwork && !folder.isEmpty())
        folderArtwork->readAhead(folder, maxFolderEntriesForArtwork);
    try {
        std::unique_ptr<IoStream> view = readView(_stream, name);
        IoStream *source = view ? view.get() : _stream;
        // A load shows the attributes too: read while the file is open and its first blocks are
        // at hand, not by opening it again (a stream in memory costs nothing to read again), and
        // in the tags' own read where the container allows.
        const bool withAttributes =
            type == AudioTagType::All && !_attributes.valid && qobject_cast<const QFile *>(_stream->device());
        bool measured = false;
        readTagsFromStream_E(source, streamIos, requested, cleanUp, readTypes, &temporaryParent,
                             withAttributes ? &measured : nullptr);
        if (withAttributes) {
            Logger::info(0x849349e6_msg, {_stream->identifier()});
            _attributesMissing = !_attributes.valid
                                 && !readAttributesFrom(source, isContainer() ? _containerStart : 0, measured ? 1 : 0);
        }
    } catch (const std::bad_alloc &) {
        throw outOfMemory(_stream);
    }
    // The edits are made from what this read found: a save compares the file with it first, in
    // whatever open of its own, so that it never overwrites what another program wrote since.
    if (auto *file = dynamic_cast<FileStream::Device *>(_stream->device()))
        file->takeReadAsKnown();
    closer.close();

    if (type != AudioTagType::All)
        return;
    QList<const AudioTag *> tags;
    tags.reserve(_tags.size());
    for (const auto &entry : qAsConst(_tags))
        if (entry.first != AudioTagType::All)
            tags << entry.second;
    AudioTag *combined = AudioTag::combineTags(tags, &temporaryParent);
    addFolderArtwork(combined, folder, folderArtwork);
    if (!combined->tagItems().isEmpty()) {
        ThreadUtil::setParentOfOwn(combined, this);
        insertTag(AudioTagType::All, combined);
    }
}

void AudioStream::readTagsFromStream_E(IoStream *source, const QList<IAudioStreamIo *> &streamIos,
                                       const QList<AudioTagType> &requested, bool cleanUp,
                                       TagTypes &readTypes, QObject *temporaryParent, bool *measured)
{
    // Equal items are dropped from what is cleaned up: the ID3v2 reader need not make them.
    _taggingOptions.id3v2.dropRepeatedValues = cleanUp;
    const auto resetOptions = qScopeGuard([this] { _taggingOptions.id3v2.dropRepeatedValues = false; });
    qint64 dataStart = 0;
    if (!streamIos.contains(_freeStreamIo)) {
        // Tags that other programs put before or after a container's own data.
        const QList<AudioTag *> surrounding =
            _freeStreamIo->readTags_E(source, QList<AudioTagType>(), &_taggingOptions, temporaryParent);
        dataStart = leadingTagsEnd(surrounding);
        // Kept for reading the attributes, which would otherwise decode these tags again.
        _containerStart = dataStart;
        for (AudioTag *tag : surrounding) {
            if (requested.isEmpty() || requested.contains(tag->tagType()))
                storeReadTag_E(tag, cleanUp, readTypes);
        }
    }
    bool succeeded = false;
    // Why the entry's first reader-writer refused the stream, the one its kind names first (a
    // damaged native FLAC file says why, not that it is no Ogg stream either): the user is told
    // it besides the failure.
    std::optional<Exception> reason;
    for (IAudioStreamIo *io : streamIos) {
        try {
            // Each reader-writer starts where the container does, not where the one before it
            // gave up (an Ogg FLAC file named .flac is refused by the native reader first).
            source->seek_E(dataStart);
            // Only the first reader-writer is the one that measures the stream first.
            if (measured && io == streamIos.first()) {
                const ICodecIo *codec = _description ? _description->codecIo : nullptr;
                IAudioStreamIo::TagsAndAttributes read =
                    io->readTagsAndAudioAttributes_E(source, requested, &_taggingOptions, temporaryParent, codec);
                if (read.measured && read.attributes.valid)
                    _attributes = read.attributes;
                *measured = read.measured;
                for (AudioTag *tag : std::as_const(read.tags))
                    storeReadTag_E(tag, cleanUp, readTypes);
            } else {
                const QList<AudioTag *> tags = io->readTags_E(source, requested, &_taggingOptions, temporaryParent);
                for (AudioTag *tag : tags)
                    storeReadTag_E(tag, cleanUp, readTypes);
            }
            succeeded = true;
            break;
        } catch (const Exception &exception) {
            // Logged where it was raised; the next reader-writer of the entry may know the stream.
            if (!reason)
                reason = exception;
        }
    }
    if (!succeeded && reason)
        throw Exception(0x9977a257_msg, {source->identifier(), reason->message()});
    if (!succeeded)
        throw Exception(0x169241dc_msg, {source->identifier()});
}

bool AudioStream::readAttributesFrom(IoStream *source, qint64 start, int firstIo) const
{
    const QList<IAudioStreamIo *> streamIos = _description ? _description->streamIos : QList<IAudioStreamIo *>();
    const ICodecIo *codec = _description ? _description->codecIo : nullptr;
    _attributesFailure.clear();
    for (IAudioStreamIo *io : streamIos.mid(firstIo)) {
        try {
            // A reader-writer that gave up may have left the stream anywhere.
            source->seek_E(start);
            _attributes = io->readAudioAttributes_E(source, codec);
            if (_attributes.valid)
                return true;
        } catch (const Exception &exception) {
            // As for the tags: the first refusal is the one the user is told.
            if (_attributesFailure.isEmpty())
                _attributesFailure = exception.message();
        } catch (const std::bad_alloc &) {
            // Made to be logged; the next reader-writer may still succeed.
            const Exception exception = outOfMemory(_stream);
            if (_attributesFailure.isEmpty())
                _attributesFailure = exception.message();
        }
    }
    return false;
}

Exception AudioStream::attributesFailure() const
{
    if (_attributesFailure.isEmpty())
        return Exception(0xbf81483d_msg, {_stream->identifier()});
    return Exception(0xd212c072_msg, {_stream->identifier(), _attributesFailure});
}

void AudioStream::addCoversOfItsFolder(FolderArtworkCache *folderArtwork)
{
    const QString name = _stream->name();
    if (name.isEmpty())
        return;
    // A folder the move is still to make holds no covers yet; reading it would report it missing.
    const QString folder = folderOf(name);
    if (!FileSystem::isDir(folder))
        return;
    AudioTag *combined = tag(AudioTagType::All);
    std::unique_ptr<AudioTag> made;
    if (!combined) {
        made = std::make_unique<AudioTag>();
        combined = made.get();
    }
    addFolderArtwork(combined, folder, folderArtwork);
    if (made && !made->tagItems().isEmpty())
        setTag(made.release(), AudioTagType::All);
}

void AudioStream::addFolderArtwork(AudioTag *combined, const QString &folder, FolderArtworkCache *cache) const
{
    if (folder.isEmpty())
        return;
    // The images are made children of this thread's own owner; the combined tag takes those it
    // keeps, moving them into its thread when it lives in another one, and the others go with the
    // owner.
    ScopeOwner incoming;
    try {
        const QList<ArtworkTagItem *> images =
            cache ? cache->folderArtwork_E(folder, &incoming, maxFolderEntriesForArtwork)
                  : ArtworkTagItem::readFolderArtwork_E(folder, &incoming, maxFolderEntriesForArtwork);
        if (images.isEmpty())
            return;
        // Only the covers the tags hold are compared: two equal images of the folder both count.
        QList<QByteArray> embedded;
        for (const TagItem *item : combined->tagItems(TagItemType::Artwork))
            embedded << static_cast<const ArtworkTagItem *>(item)->image().data();
        for (ArtworkTagItem *image : images) {
            if (!embedded.contains(image->image().data()))
                combined->appendTagItem(image);
        }
    } catch (const Exception &) {
        // An unreadable folder leaves the combined tag as the file's tags made it.
    }
}

AudioAttributes AudioStream::attributes_E() const
{
    if (_attributes.valid)
        return _attributes;
    if (_attributesMissing)
        throw attributesFailure();
    Logger::info(0x849349e6_msg, {_stream->identifier()});
    const QString name = _stream->name();
    // As for the tags: a save in place that was killed is finished before the file is read. A
    // folder whose tags were read was looked at then, and costs nothing here.
    if (qobject_cast<const QFile *>(_stream->device()) && !name.isEmpty())
        FileCommit::removeLeftoversOnFirstLook(folderOf(name));
    openForRead_E();
    DeviceCloser closer(_stream);
    finishStayingJournals(QIODevice::ReadOnly);
    std::unique_ptr<IoStream> view = readView(_stream, name);
    IoStream *source = view ? view.get() : _stream;
    // A container reads its attributes from its own data, which may stand behind tags that other
    // programs put in front of it; a free stream finds its audio range itself.
    qint64 start = isContainer() ? _containerStart : 0;
    if (start < 0) {
        // The tags were not read yet. The free-stream reader never throws; a stand-in that does
        // counts as finding no tags.
        ScopeOwner temporaryParent;
        try {
            start = leadingTagsEnd(
                _freeStreamIo->readTags_E(source, QList<AudioTagType>(), &_taggingOptions, &temporaryParent));
        } catch (const Exception &) {
            start = 0;
        }
    }
    readAttributesFrom(source, start);
    view.reset();
    closer.close();
    if (!_attributes.valid)
        throw attributesFailure();
    return _attributes;
}

void AudioStream::saveTag_E(AudioTagType type, LeftoverLookBatch *leftoverLooks) const
{
    Logger::info(0xa3a4f0d4_msg, {_stream->identifier()});
    // Saving a container removes the tags in front of it: where its data begins is found again.
    _containerStart = -1;
    const QString name = _stream->name();
    // Opening never creates the file: one that vanished since it was read must not come back empty.
    // Whether a file is there is answered by opening it; only a refused open, or a stream on another
    // device that bears a name, asks the file system.
    constexpr QIODevice::OpenMode writeMode = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    // A save in place that was killed is finished before the writers read the file.
    if (qobject_cast<const QFile *>(_stream->device()) && !name.isEmpty()) {
        if (leftoverLooks)
            leftoverLooks->removeLeftoversOnce(folderOf(name));
        else
            FileCommit::removeLeftoversOnChange(folderOf(name));
    }
    const bool opened = _stream->device()->open(writeMode);
    DeviceCloser closer(_stream);
    const bool known = opened && qobject_cast<const QFile *>(_stream->device());
    if (!known && !name.isEmpty() && !FileSystem::exists(name))
        throw Exception(0xecd37757_msg, {_stream->identifier()});

    AudioTag *tag = this->tag(type);
    QList<AudioTagType> writeTypes;
    QList<AudioTagType> removeTypes;
    const QList<WrittenTagType> configured =
        _taggingOptions.writtenTagTypes.value(_description ? _description->type : AudioStreamType::Other);
    if (!tag || tag->tagItems().isEmpty()) {
        if (type != AudioTagType::All)
            removeTypes << type;
        else
            for (const WrittenTagType &written : configured)
                if (written.updateType != WrittenTagUpdateType::Keep)
                    removeTypes << written.tagType;
    } else {
        // A kind of file that keeps no tags would save nothing: said so, the edit is not taken
        // for saved.
        if (type == AudioTagType::All && configured.isEmpty())
            throw Exception(0x8e104435_msg, {_stream->identifier()});
        tag->removeDuplicateTagItems();
        tag->reorderMultipleArtistTagItems();
        if (_taggingOptions.updateTaggingDate) {
            int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
            DateTimeUtil::currentLocalDateTime(&year, &month, &day, &hour, &minute, &second, &millisecond);
            PartialDateTime date;
            date.initialize(year, month, day, hour, minute, second, millisecond);
            // The item in place takes the new date: a new one would only replace it. A date item
            // takes it as it is, without the detour through a QVariant.
            TagItem *current = tag->tagItem(TagItemType::TaggingDate, 0);
            const bool made = !current;
            if (made)
                current = TagItem::create(TagItemType::TaggingDate, nullptr);
            if (auto *dated = dynamic_cast<DateTimeTagItem *>(current))
                dated->setDateTime(date);
            else
                current->setValue(QVariant::fromValue(date));
            if (made)
                tag->setTagItem(current, 0);
        }
        if (type != AudioTagType::All)
            writeTypes << type;
        else
            for (const WrittenTagType &written : configured) {
                if (written.updateType == WrittenTagUpdateType::Save)
                    writeTypes << written.tagType;
                else if (written.updateType == WrittenTagUpdateType::Remove)
                    removeTypes << written.tagType;
            }
    }

    // A link to a file that holds no image would name no cover: the writers get the tag without it,
    // and a tag that held nothing else goes as an empty one does.
    const std::unique_ptr<AudioTag> withoutNoImage(
        tag ? tag->withoutLinksToNoImage(name, _stream->identifier(), nullptr) : nullptr);
    if (withoutNoImage) {
        tag = withoutNoImage.get();
        if (tag->tagItems().isEmpty()) {
            for (const AudioTagType written : qAsConst(writeTypes))
                if (!removeTypes.contains(written))
                    removeTypes << written;
            writeTypes.clear();
        }
    }
    const QList<IAudioStreamIo *> streamIos = _description ? _description->streamIos : QList<IAudioStreamIo *>();
    // One open when the file is writable; only a refused one lifts the protection and tries again.
    if (!opened) {
        liftWriteProtection_E();
        _stream->open_E(writeMode);
    }
    // Before the writers read it; the commit refuses the save where a journal still stays.
    finishStayingJournals(writeMode);
    // A file is not written while the tags are: the writers edit a record of the changes, which
    // goes into the file in one step at the end (beside it where bytes move), so that neither a
    // writer that fails half way nor a kill at any moment leaves a mix of old and new. Other
    // streams (in memory, stand-ins) are edited directly.
    auto *file = qobject_cast<FileStream *>(_stream);
    std::unique_ptr<EditStream> edits;
    if (file && FileStream::Device::isPositional(file->device()))
        edits = std::make_unique<EditStream>(_stream);
    IoStream *target = edits ? static_cast<IoStream *>(edits.get()) : _stream;
    SurroundingTags surrounding;
    // Most containers have no tags around them: one look finds that, where keeping and removing
    // them would look twice.
    const auto *freeStreamIo = dynamic_cast<const FreeStreamIo *>(_freeStreamIo);
    if (isContainer() && (!freeStreamIo || freeStreamIo->hasTags_E(target))) {
        // The container's own tag takes over what the surrounding tags held (it was merged into the
        // combined tag when read), so they go. Their bytes are kept until the container write has
        // succeeded: a failed save puts them back rather than losing both.
        surrounding = surroundingTags_E(target);
        const qint64 sizeBefore = target->device()->size();
        _freeStreamIo->deleteTags_E(target, QList<AudioTagType>(), &_taggingOptions);
        // Put back only what surely went: when less was removed than was kept, the kept bytes do
        // not describe what happened and inserting them would add, not restore.
        if (sizeBefore - target->device()->size() < surrounding.head.size() + surrounding.tail.size())
            surrounding = SurroundingTags();
    }
    if (isContainer())
        target->seek_E(0);
    bool succeeded = false;
    // The reason the user is told besides the general failure: why the file was refused as damaged,
    // or why the commit failed (a save that stopped after the file began to change among them).
    std::optional<Exception> reason;
    const std::vector<EditStream::Piece> beforeWriters =
        edits ? edits->checkpoint() : std::vector<EditStream::Piece>();
    for (IAudioStreamIo *io : streamIos) {
        try {
            // A reader-writer refuses a stream of another kind before it writes, but may have left
            // the position anywhere (a plain Speex stream is refused by the Ogg one first); one
            // that failed after some edits leaves none of them to the next.
            if (edits)
                edits->rollBack(beforeWriters);
            target->seek_E(0);
            const QList<AudioTagType> written = tag ? writeTypes : QList<AudioTagType>();
            if (const auto *freeStreamIo = dynamic_cast<const FreeStreamIo *>(io)) {
                // Free-stream tags are written and removed in one step: one look for the tags,
                // and a removal that fails takes the written tags back with it.
                if (!written.isEmpty() || !removeTypes.isEmpty())
                    freeStreamIo->updateTags_E(target, tag, written, removeTypes, &_taggingOptions,
                                               _description ? _description->codecIo : nullptr);
                succeeded = true;
                break;
            }
            if (!written.isEmpty())
                io->writeTags_E(target, tag, written, &_taggingOptions);
            target->seek_E(0);
            if (!removeTypes.isEmpty())
                io->deleteTags_E(target, removeTypes, &_taggingOptions);
            succeeded = true;
            break;
        } catch (const Exception &exception) {
            if (!reason && isToldReason(exception.id()))
                reason = exception;
        } catch (const std::bad_alloc &) {
            outOfMemory(_stream); // made to be logged; the next reader-writer may still succeed
        }
    }
    if (!succeeded && isContainer())
        restoreSurroundingTags_E(target, surrounding);
    // The writers may have failed on another program's save half done: a file changed since its
    // load is refused as such (once that program's lock is gone), not taken for a damaged one.
    if (!succeeded && edits) {
        try {
            FileCommit::refuseIfChanged_E(*file);
        } catch (const Exception &exception) {
            reason = exception;
        }
    }
    if (succeeded && edits) {
        try {
            FileCommit::commit_E(*edits, *file);
        } catch (const Exception &exception) {
            succeeded = false; // logged when made
            reason = exception;
        } catch (const std::bad_alloc &) {
            outOfMemory(_stream);
            succeeded = false;
        }
    }
    edits.reset();
    closer.close();
    // A file that stayed locked is refused in words of its own: a batch tries it again at its end.
    if (!succeeded && reason && FileCommit::isLockRefusal(reason->id()))
        throw *reason;
    if (!succeeded && reason)
        throw Exception(0x34f55f27_msg, {_stream->identifier(), reason->message()});
    if (!succeeded)
        throw Exception(0x510e203a_msg, {_stream->identifier()});
    // The stream's size (and with it the share of tags and metadata) changed: read again on demand.
    _attributes = AudioAttributes();
    _attributesMissing = false;
    _attributesFailure.clear();
}

QString AudioStream::failureReason(const Exception &exception)
{
    switch (exception.id()) {
    case 0x510e203a_msg:
    case 0x169241dc_msg:
    case 0xbf81483d_msg:
        return QString();
    case 0x34f55f27_msg:
    case 0x9977a257_msg:
    case 0xd212c072_msg:
        // The reason without the failure around it, which the caller tells in its own words.
        return exception.arguments().value(1).toString();
    default:
        return exception.message();
    }
}

void AudioStream::openForRead_E() const
{
    // The read's lock is tried before the open looks at the file: no second look is needed then.
    if (auto *device = dynamic_cast<FileStream::Device *>(_stream->device()))
        device->lockReadAtNextOpen();
    _stream->open_E(QIODevice::ReadOnly);
}

void AudioStream::finishStayingJournals(QIODevice::OpenMode mode) const
{
    // A save killed half way whose journal stayed (its file could not be reached by the path the
    // journal names) is finished on the file as opened here. The device knows the file's size and
    // blocks from its open: opened again, it reads the file as the journal left it.
    auto *file = qobject_cast<FileStream *>(_stream);
    if (!file)
        return;
    const bool forSave = mode & QIODevice::WriteOnly;
    if (FileCommit::finishStayingJournals(*file, forSave)) {
        file->device()->close();
        file->open_E(mode);
    }
    if (forSave)
        return;
    // A read holds a lock that other reads share until its close, so that no save starts while it
    // reads. A save that ended between the open and the lock changed the file that the open knows
    // (its size): opened again. A program that writes without locks may keep changing it; after a
    // few opens the read goes on with what it has.
    bool changed = FileCommit::lockForRead_E(*file);
    for (int again = 0; changed && again < 3; ++again) {
        file->device()->close();
        file->open_E(mode);
        changed = FileCommit::lockForRead_E(*file);
    }
}

void AudioStream::liftWriteProtection_E() const
{
    const QString name = _stream->name();
    if (!_taggingOptions.updateWriteProtectedFiles || name.isEmpty())
        return;
    // Read and write for the owner, nothing more: lifting a protection must never open the file to
    // the group or to others. The other bits stay as they are.
    const QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (FileSystem::permission_E(name, ownerReadWrite))
        return;
    Logger::info(0x766facc2_msg, {_stream->identifier()});
    FileSystem::setPermissions_E(name, QFile::permissions(name) | ownerReadWrite);
}

AudioStream::SurroundingTags AudioStream::surroundingTags_E(IoStream *stream) const
{
    ScopeOwner temporaryParent;
    const qint64 size = stream->device()->size();
    qint64 headEnd = 0;
    qint64 tailStart = size;
    const QList<AudioTag *> tags =
        _freeStreamIo->readTags_E(stream, QList<AudioTagType>(), &_taggingOptions, &temporaryParent);
    for (const AudioTag *tag : tags) {
        const TagInfo *info = tag->info();
        if (!info || info->offset() < 0 || info->size() < 0)
            continue;
        if (info->isPrepended())
            headEnd = std::max(headEnd, info->offset() + info->size());
        else
            tailStart = std::min(tailStart, info->offset());
    }
    SurroundingTags result;
    if (headEnd > 0 && headEnd <= size) {
        stream->seek_E(0);
        result.head = stream->read_E(headEnd);
    }
    if (tailStart < size && tailStart >= headEnd) {
        stream->seek_E(tailStart);
        result.tail = stream->read_E(size - tailStart);
    }
    return result;
}

void AudioStream::restoreSurroundingTags_E(IoStream *stream, const SurroundingTags &tags) const
{
    if (tags.head.isEmpty() && tags.tail.isEmpty())
        return;
    if (!tags.head.isEmpty()) {
        stream->seek_E(0);
        stream->insert_E(tags.head);
    }
    if (!tags.tail.isEmpty()) {
        stream->seek_E(stream->device()->size());
        stream->insert_E(tags.tail);
    }
    Logger::warning(0x72e571b7_msg, {stream->identifier()});
}
