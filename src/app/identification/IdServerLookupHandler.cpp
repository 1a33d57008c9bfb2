#include "app/identification/IdServerLookupHandler.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdFingerprinter.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/serverapi/AutoLookupApiCall.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/IoStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/StringUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QPair>

#include <utility>
#include <vector>

namespace {

// Files whose tags already hold a duration and a fingerprint are sent with those.
bool idServerLookupNeedsFingerprint(const IdAudioFile *file)
{
    const AudioTag *tag = file->audioFile()->tag(AudioTagType::All);
    return !tag || tag->tagItems(TagItemType::PlayDuration).isEmpty()
           || tag->tagItems(TagItemType::Fingerprint).isEmpty();
}

// The number at the start of a tag text ("8" of "8/10"); 0 when there is none.
int idServerLookupNumber(const AudioTag *tag, TagItemType type)
{
    return tag ? tag->tagString(type, 0).section(QLatin1Char('/'), 0, 0).trimmed().toInt() : 0;
}

QString idServerLookupIndexText(const AudioTag *tag, TagItemType type)
{
    return tag ? StringUtil::indexString(tag->tagString(type, 0)) : QString();
}

// The track of a release that a tag names; none without a track number or an album.
struct IdServerLookupTrack
{
    int track = 0;
    int disc = 1;
    QString release; // the release id, when the tag has one
    QString album;
    QString artist; // the album artist, else the artist

    explicit IdServerLookupTrack(const AudioTag *tag)
    {
        track = idServerLookupNumber(tag, TagItemType::TrackNumber);
        // A release of one medium leaves the disc number out.
        disc = qMax(1, idServerLookupNumber(tag, TagItemType::DiscNumber));
        release = idServerLookupIndexText(tag, TagItemType::AlbumMbid);
        album = idServerLookupIndexText(tag, TagItemType::Album);
        artist = idServerLookupIndexText(tag, TagItemType::AlbumArtist);
        if (artist.isEmpty())
            artist = idServerLookupIndexText(tag, TagItemType::Artist);
    }

    bool isTrack() const { return track > 0 && (!release.isEmpty() || !album.isEmpty()); }

    // The same release id when both carry one, else the same album and artist.
    bool operator==(const IdServerLookupTrack &other) const
    {
        if (!isTrack() || track != other.track || disc != other.disc)
            return false;
        if (!release.isEmpty() && !other.release.isEmpty())
            return release == other.release;
        return !album.isEmpty() && album == other.album && artist == other.artist;
    }
};

// How well the track an answer gave a file fits what is known of the file: each of its title,
// track number and disc number that the identification found or the file's tag held counts, and
// so does the recording id of the tag.
int idServerLookupAgreement(const IdAudioFile *file, const AudioTag *answer)
{
    const AudioTag *old = file->audioFile()->tag(AudioTagType::All);
    const QMap<IdSegmentInterpretation, QVariant> &found = file->identificationResults();
    int agreement = 0;
    const QString title = idServerLookupIndexText(answer, TagItemType::Title);
    if (!title.isEmpty()) {
        agreement += StringUtil::indexString(found.value(IdSegmentInterpretation::Title).toString()) == title;
        agreement += idServerLookupIndexText(old, TagItemType::Title) == title;
    }
    const QPair<IdSegmentInterpretation, TagItemType> numbers[] = {
        {IdSegmentInterpretation::TrackNumber, TagItemType::TrackNumber},
        {IdSegmentInterpretation::DiscNumber, TagItemType::DiscNumber}};
    for (const auto &number : numbers) {
        const int value = idServerLookupNumber(answer, number.second);
        if (value <= 0)
            continue;
        agreement += found.value(number.first).toString().section(QLatin1Char('/'), 0, 0).trimmed().toInt() == value;
        agreement += idServerLookupNumber(old, number.second) == value;
    }
    const QString recording = idServerLookupIndexText(answer, TagItemType::RecordingMbid);
    if (!recording.isEmpty())
        agreement += idServerLookupIndexText(old, TagItemType::RecordingMbid) == recording;
    return agreement;
}

// The service matches each file of a group on its own, so two files may come back with one track
// of a release: for example a file whose name counts 8 and another whose tag says 8. A file that
// this answer gives a track which another file of the group keeps, or which a better matching
// file of the group is also given, is left unchanged (files of equal match: the first in the
// group's order keeps the track). A file whose new tag names the track its tag held already
// keeps it.
void idServerLookupKeepTracksApart(const IdAudioFileGroup *group, ModelUpdateOperation *operation)
{
    const QList<const AudioFile *> inOperation = operation->audioFiles();
    const int count = group->files.size();
    std::vector<IdServerLookupTrack> tracks;
    tracks.reserve(count);
    std::vector<bool> changed(count, false);
    for (int i = 0; i < count; ++i) {
        const AudioFile *audioFile = group->files.at(i)->audioFile();
        const AudioTag *old = audioFile ? audioFile->tag(AudioTagType::All) : nullptr;
        tracks.emplace_back(old);
        if (audioFile && group->filesToUpdate.contains(group->files.at(i)) && inOperation.contains(audioFile)) {
            const IdServerLookupTrack given(operation->newAudioTag(audioFile));
            changed[i] = !(given == tracks.at(i));
            tracks[i] = given;
        }
    }
    // Each round leaves one file unchanged, which then keeps the track its tag holds: start again.
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < count && !again; ++i) {
            if (!changed.at(i))
                continue;
            for (int j = 0; j < count && !again; ++j) {
                if (j == i || !(tracks.at(i) == tracks.at(j)))
                    continue;
                int loser = i;
                int keeper = j;
                if (changed.at(j)) {
                    const IdAudioFile *fileI = group->files.at(i);
                    const IdAudioFile *fileJ = group->files.at(j);
                    const int agreementI = idServerLookupAgreement(fileI, operation->newAudioTag(fileI->audioFile()));
                    const int agreementJ = idServerLookupAgreement(fileJ, operation->newAudioTag(fileJ->audioFile()));
                    if (agreementI > agreementJ || (agreementI == agreementJ && i < j))
                        std::swap(loser, keeper);
                }
                const AudioFile *audioFile = group->files.at(loser)->audioFile();
                AudioTag *given = operation->newAudioTag(audioFile);
                Logger::warning(0x1f78ac69_msg,
                                {QDir::toNativeSeparators(audioFile->stream()->name()),
                                 given->tagString(TagItemType::TrackNumber, 0), given->tagString(TagItemType::Title, 0),
                                 QDir::toNativeSeparators(group->files.at(keeper)->audioFile()->stream()->name())});
                given->clear();
                given->copyTagItemsFrom(audioFile->tag(AudioTagType::All));
                tracks[loser] = IdServerLookupTrack(audioFile->tag(AudioTagType::All));
                changed[loser] = false;
                again = true;
            }
        }
    }
}

} // namespace

void IdServerLookupHandler::performServerLookup_E(const QList<const IdAudioFileGroup *> &groups,
                                                  CombinedProgressObject *progress, ModelUpdateOperation *operation)
{
    // Owns the calls and the progress objects that no progress parent took, on every way out.
    QObject owner;

    QHash<const IdAudioFileGroup *, CombinedProgressObject *> groupProgress;
    if (progress) {
        for (const IdAudioFileGroup *group : groups) {
            auto *child = new CombinedProgressObject(&owner);
            progress->addChildProgress(child, group->files.size(), true);
            groupProgress.insert(group, child);
        }
    }
    int total = 0;
    for (const IdAudioFileGroup *group : groups)
        total += group->files.size();

    for (const IdAudioFileGroup *group : groups) {
        auto *fingerprintProgress = new LinearProgressObject(&owner);
        auto *lookupProgress = new CombinedProgressObject(&owner);
        if (CombinedProgressObject *parent = groupProgress.value(group)) {
            parent->addChildProgress(fingerprintProgress, 1, true);
            parent->addChildProgress(lookupProgress, 1, true);
        }

        QList<IdAudioFile *> toFingerprint;
        for (IdAudioFile *file : group->files) {
            if (idServerLookupNeedsFingerprint(file))
                toFingerprint.append(file);
        }
        AutoLookupApiCall::Args args;
        args.group = group;
        args.fingerprints = IdFingerprinter::fingerprint(toFingerprint, fingerprintProgress);

        auto *call = new AutoLookupApiCall(args, &owner);
        ServerApiCall::executeReliably_E(call, lookupProgress);
        if (progress && progress->isCanceled())
            return;

        const bool withArtwork =
            Settings::boolValue(ImageHandler::downloadArtworkSetting) && !(group->kind == IdAudioFileGroup::leftoverKind && total > leftoverArtworkFileLimit);
        call->writeResult(operation, withArtwork);
        idServerLookupKeepTracksApart(group, operation);

        if (CombinedProgressObject *parent = groupProgress.value(group))
            parent->finish();
        if (progress && progress->isCanceled())
            return;
    }
    if (progress)
        progress->finish();
}
