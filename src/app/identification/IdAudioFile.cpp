/*
 * Turns one audio file into the texts that identification works on, and stores what is found for
 * it. The constructor takes the file name and folder names from the stream's path and then one
 * list of texts per tag field, all through addStringList(), which normalises them. Segments,
 * groups, results and accuracies are filled in later through the setters. Objects handed to the
 * setters become children of this one and are deleted with it, while the audio file is only
 * pointed to and has to outlive it.
 */
#include "app/identification/IdAudioFile.h"

#include "app/identification/IdInterpretationResult.h"
#include "app/identification/IdSegment.h"
#include "app/identification/IdSegmentGroup.h"
#include "app/identification/IdStringHandler.h"
#include "app/identification/IdStringList.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// The subfolders of a folder (hidden ones and, as Qt's System filter has it, special files
// included), counted up to limit. A folder that cannot be listed has none.
int idAudioFileCountSubfolders(const QString &dir, int limit)
{
    int count = 0;
#ifdef Q_OS_UNIX
    // The directory entries' own types: no file information per entry, which would cost a status
    // query each, for every file of a run.
    DIR *handle = ::opendir(QFile::encodeName(dir).constData());
    if (!handle)
        return 0;
    // Stopping at the limit means that the result says "at least this many" once it equals limit.
    while (count < limit) {
        const dirent *entry = ::readdir(handle);
        if (!entry)
            break;
        const char *name = entry->d_name;
        // Only the entries for the folder itself and its parent are skipped; other names that
        // start with a dot count.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        // Some file systems report no type, and a link reports only that it is one. The status
        // query follows links, so a link to a regular file is not counted and a link to a folder
        // is.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            // A link that leads nowhere is a system entry too.
            struct stat status;
            if (::fstatat(::dirfd(handle), name, &status, 0) == 0 && S_ISREG(status.st_mode))
                type = DT_REG;
        }
        if (type != DT_REG)
            ++count;
    }
    ::closedir(handle);
#else
    QDirIterator subfolders(dir, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (count < limit && subfolders.hasNext()) {
        subfolders.next();
        ++count;
    }
#endif
    return count;
}

} // namespace

IdAudioFile::IdAudioFile(const AudioFile *audioFile, QObject *parent) : QObject(parent), _audioFile(audioFile)
{
    // Without an audio file or stream the path is empty; the file name list is still made, with a
    // single text.
    const QString path = audioFile && audioFile->stream() ? audioFile->stream()->name() : QString();
    addStringList({FileSystem::fileCompleteBaseName(path)}, IdStringType::FileName);
    addStringList(folderNames(path), IdStringType::FolderNames);

    // Without a tag the model ends with the path's texts, and stringList() returns null for the
    // tag fields.
    _tag = audioFile ? audioFile->tag(AudioTagType::All) : nullptr;
    if (!_tag)
        return;
    static const std::pair<TagItemType, IdStringType> tagStrings[] = {
        {TagItemType::Artist, IdStringType::Artist},           {TagItemType::Album, IdStringType::Album},
        {TagItemType::Title, IdStringType::Title},             {TagItemType::TrackNumber, IdStringType::TrackNumber},
        {TagItemType::DiscNumber, IdStringType::DiscNumber},   {TagItemType::ReleaseDate, IdStringType::ReleaseDate},
    };
    for (const auto &[itemType, stringType] : tagStrings) {
        QStringList texts;
        for (const TagItem *item : _tag->tagItems(itemType)) {
            const QString text = item->toString(QString()).trimmed();
            if (!text.isEmpty())
                texts.append(text);
        }
        // A field with several items gives one list with several texts; a field with only blank
        // items gives no list.
        addStringList(texts, stringType);
    }
}

IdAudioFile::~IdAudioFile() = default;

QStringList IdAudioFile::folderNames(const QString &filePath)
{
    // For /music/Quill/Harbour Lights/01.flac with 30 folders in /music the result is "Harbour
    // Lights", "Quill". The position in the list is the folder level. A folder with exactly 20
    // subfolders still gives its name; the 21st rules it out.
    QStringList names;
    QString dir = FileSystem::parentPath(filePath);
    for (int level = 0; level < maximumFolderNames && !dir.isEmpty(); ++level) {
        // Counting stops past the limit: a music root is not listed whole for every file. A folder
        // that cannot be listed counts as small.
        if (idAudioFileCountSubfolders(dir, maximumSubfolders + 1) > maximumSubfolders)
            break;
        const QString name = FileSystem::fileName(dir);
        // The root has no name of its own, so the climb ends there.
        if (name.isEmpty())
            break;
        names.append(name);
        dir = FileSystem::parentPath(dir);
    }
    return names;
}

IdStringList *IdAudioFile::stringList(IdStringType type) const
{
    for (IdStringList *list : _stringLists) {
        if (list->stringType() == type)
            return list;
    }
    return nullptr;
}

void IdAudioFile::setSegments(const QList<IdSegment *> &segments)
{
    _segments = segments;
    // Reparenting also takes a segment away from its former parent, so it survives that parent's
    // deletion. The pointers must not be null here.
    for (IdSegment *segment : segments)
        segment->setParent(this);
}

void IdAudioFile::setSegmentGroups(const QList<IdSegmentGroup *> &groups)
{
    _segmentGroups = groups;
    for (IdSegmentGroup *group : groups)
        group->setParent(this);
}

void IdAudioFile::setFirstPassResult(const QMap<IdSegmentInterpretation, IdInterpretationResult *> &result)
{
    _firstPassResult = result;
    // Null results are allowed: they stay in the map and are passed over here, so readers have to
    // expect them.
    for (IdInterpretationResult *value : result) {
        if (value)
            value->setParent(this);
    }
}

void IdAudioFile::setIdentificationResult(IdSegmentInterpretation interpretation, const QVariant &value)
{
    if (!value.isValid()) {
        _identificationResults.remove(interpretation);
        _identificationAccuracies.remove(interpretation);
        return;
    }
    // A new value leaves a stored accuracy as it was; a caller that replaces the result sets the
    // accuracy itself. An empty string is a valid value and is stored.
    _identificationResults.insert(interpretation, value);
}

void IdAudioFile::setIdentificationAccuracy(IdSegmentInterpretation interpretation, IdSegmentAccuracy accuracy)
{
    // None is held as a missing entry, so readers look the accuracy up with None as the default.
    if (accuracy == IdSegmentAccuracy::None)
        _identificationAccuracies.remove(interpretation);
    else
        _identificationAccuracies.insert(interpretation, accuracy);
}

void IdAudioFile::addStringList(QStringList texts, IdStringType type)
{
    if (texts.isEmpty())
        return;
    // Underscores are replaced first, so the year replacement works on the text as it will be
    // stored otherwise.
    for (QString &text : texts)
        text = IdStringHandler::replaceIncorrectYears(IdStringHandler::replaceUnderscores(text));
    _stringLists.append(new IdStringList(texts, type, this));
}
