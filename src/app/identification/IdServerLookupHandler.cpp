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
#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <algorithm>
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
// of a release: for example a file whose name counts 8 and another whose tag says 8; and the
// groups of a folder are looked up one by one, so a copy of a track that formed no album with the
// others may come back with the track its original has. A file that an answer gives a track
// which another of the files keeps, or which a better matching file is also given, is left
// unchanged (files of equal match: the first in the files' order keeps the track, and the driver
// gives a folder's files in the order of their paths). A file whose new tag names the track its
// tag held already keeps it against a file that is newly given it; two files that held it both (a
// copy of a tagged track beside its original) are two files given one track all the same.
// The files left unchanged go into leftOut.
void idServerLookupKeepTracksApart(const QList<IdAudioFile *> &files, const QSet<IdAudioFile *> &filesToUpdate,
                                   ModelUpdateOperation *operation, QSet<const IdAudioFile *> *leftOut)
{
    const QList<const AudioFile *> operationFiles = operation->audioFiles();
    const QSet<const AudioFile *> inOperation(operationFiles.cbegin(), operationFiles.cend());
    const int count = files.size();
    std::vector<IdServerLookupTrack> tracks;
    tracks.reserve(count);
    // given: the run writes the file a track; changed: one its tag did not hold.
    std::vector<bool> given(count, false);
    std::vector<bool> changed(count, false);
    for (int i = 0; i < count; ++i) {
        const AudioFile *audioFile = files.at(i)->audioFile();
        const AudioTag *old = audioFile ? audioFile->tag(AudioTagType::All) : nullptr;
        tracks.emplace_back(old);
        if (audioFile && filesToUpdate.contains(files.at(i)) && inOperation.contains(audioFile)) {
            const IdServerLookupTrack track(operation->newAudioTag(audioFile));
            given[i] = true;
            changed[i] = !(track == tracks.at(i));
            tracks[i] = track;
        }
    }
    // Each round leaves one file unchanged, which then keeps the track its tag holds: start again.
    // Only files of one track number can name one track, so each file is compared with those alone
    // (the files of a folder may be thousands); the comparison itself tells discs and releases apart.
    for (bool again = true; again;) {
        again = false;
        QHash<int, QList<int>> byNumber;
        for (int i = 0; i < count; ++i) {
            if (tracks.at(i).isTrack())
                byNumber[tracks.at(i).track].append(i);
        }
        for (int i = 0; i < count && !again; ++i) {
            if (!given.at(i) || !tracks.at(i).isTrack())
                continue;
            const QList<int> sameNumber = byNumber.value(tracks.at(i).track);
            for (auto candidate = sameNumber.cbegin(); candidate != sameNumber.cend() && !again; ++candidate) {
                const int j = *candidate;
                if (j == i || !(tracks.at(i) == tracks.at(j)))
                    continue;
                // A file that only keeps what its tag held takes nothing from one the run leaves alone.
                if (!given.at(j) && !changed.at(i))
                    continue;
                int loser = i;
                int keeper = j;
                if (given.at(j) && changed.at(i) != changed.at(j)) {
                    if (changed.at(j))
                        std::swap(loser, keeper);
                } else if (given.at(j)) {
                    const IdAudioFile *fileI = files.at(i);
                    const IdAudioFile *fileJ = files.at(j);
                    const int agreementI = idServerLookupAgreement(fileI, operation->newAudioTag(fileI->audioFile()));
                    const int agreementJ = idServerLookupAgreement(fileJ, operation->newAudioTag(fileJ->audioFile()));
                    if (agreementI > agreementJ || (agreementI == agreementJ && i < j))
                        std::swap(loser, keeper);
                }
                const AudioFile *audioFile = files.at(loser)->audioFile();
                AudioTag *tag = operation->newAudioTag(audioFile);
                Logger::warning(0x1f78ac69_msg,
                                {QDir::toNativeSeparators(audioFile->stream()->name()),
                                 tag->tagString(TagItemType::TrackNumber, 0), tag->tagString(TagItemType::Title, 0),
                                 QDir::toNativeSeparators(files.at(keeper)->audioFile()->stream()->name())});
                tag->clear();
                tag->copyTagItemsFrom(audioFile->tag(AudioTagType::All));
                leftOut->insert(files.at(loser));
                tracks[loser] = IdServerLookupTrack(audioFile->tag(AudioTagType::All));
                given[loser] = false;
                changed[loser] = false;
                again = true;
            }
        }
    }
}

// What a warning says of a release: its album artist, country and date, as far as the tag holds
// them; its id else.
QString idServerLookupReleaseText(const AudioTag *tag)
{
    QStringList parts;
    const QString artist = tag->tagString(TagItemType::AlbumArtist, 0).trimmed();
    if (!artist.isEmpty())
        parts.append(artist);
    // The country's name in the interface's language.
    const QString country = tag->tagString(TagItemType::ReleaseCountry, 0).trimmed();
    if (!country.isEmpty())
        parts.append(country);
    const QString date = tag->tagString(TagItemType::ReleaseDate, 0).trimmed();
    if (!date.isEmpty())
        parts.append(date);
    return parts.isEmpty() ? tag->tagString(TagItemType::AlbumMbid, 0) : parts.join(QStringLiteral(", "));
}

} // namespace

void IdServerLookupHandler::warnOfSplitReleases(const QList<const IdAudioFileGroup *> &groups,
                                                ModelUpdateOperation *operation)
{
    struct Holder
    {
        const AudioFile *file;
        const AudioTag *tag;
        QString release;
        bool changed;
    };
    const QList<const AudioFile *> operationFiles = operation->audioFiles();
    const QSet<const AudioFile *> inOperation(operationFiles.cbegin(), operationFiles.cend());
    QStringList albumOrder;
    QHash<QString, QList<Holder>> albums;
    QSet<const AudioFile *> seen;
    for (const IdAudioFileGroup *group : groups) {
        for (IdAudioFile *file : group->files) {
            const AudioFile *audioFile = file->audioFile();
            if (!audioFile || seen.contains(audioFile))
                continue;
            seen.insert(audioFile);
            const bool changed = group->filesToUpdate.contains(file) && inOperation.contains(audioFile);
            const AudioTag *tag = changed ? operation->newAudioTag(audioFile) : audioFile->tag(AudioTagType::All);
            const QString release = idServerLookupIndexText(tag, TagItemType::AlbumMbid);
            if (release.isEmpty())
                continue;
            QString album = idServerLookupIndexText(tag, TagItemType::ReleaseGroupMbid);
            if (album.isEmpty()) {
                album = idServerLookupIndexText(tag, TagItemType::Album);
                if (album.isEmpty())
                    continue;
                album.prepend(QLatin1String("name:"));
            }
            if (!albums.contains(album))
                albumOrder.append(album);
            albums[album].append({audioFile, tag, release, changed});
        }
    }
    for (const QString &album : qAsConst(albumOrder)) {
        const QList<Holder> holders = albums.value(album);
        if (std::none_of(holders.cbegin(), holders.cend(), [](const Holder &holder) { return holder.changed; }))
            continue;
        // The release most files hold; of equal counts the first one met.
        QHash<QString, int> counts;
        for (const Holder &holder : holders)
            ++counts[holder.release];
        if (counts.size() < 2)
            continue;
        const Holder *majority = &holders.first();
        for (const Holder &holder : holders) {
            if (counts.value(holder.release) > counts.value(majority->release))
                majority = &holder;
        }
        for (const Holder &holder : holders) {
            if (holder.release == majority->release)
                continue;
            Logger::warning(0x4f0b334c_msg, {QDir::toNativeSeparators(holder.file->stream()->name()),
                                             holder.tag->tagString(TagItemType::Album, 0),
                                             idServerLookupReleaseText(holder.tag),
                                             idServerLookupReleaseText(majority->tag)});
        }
    }
}

void IdServerLookupHandler::tellProgramFailure(const ProgramFailure &failure, bool runDone)
{
    if (failure.details.isEmpty())
        return;
    if (runDone && failure.allIdentified)
        Logger::info(0x23af2933_msg, {failure.details});
    else
        Logger::error(0xada69dd8_msg, {failure.details});
}

void IdServerLookupHandler::performServerLookup_E(const QList<const IdAudioFileGroup *> &groups,
                                                  CombinedProgressObject *progress, ModelUpdateOperation *operation,
                                                  ProgramFailure *programFailure)
{
    // Owns the calls and the progress objects that no progress parent took, on every way out.
    QObject owner;
    // Without a caller that gathers it over a run, this call is the run.
    ProgramFailure ownProgramFailure;
    ProgramFailure *const programFailures = programFailure ? programFailure : &ownProgramFailure;

    // A file the program could not fingerprint (too short, too quiet) may still be identified by
    // its tags and name: once every group is written, such a file is told as a note, any other
    // as the error it is; on every other way out each is an error.
    // Identified: the answer found the file a track, and no other file kept that track.
    IdFingerprinter::Failures fingerprintFailures;
    QSet<const IdAudioFile *> matched;
    QSet<const IdAudioFile *> leftOut;
    bool failuresTold = false;
    const auto tellFailures = [&](bool runDone) {
        failuresTold = true;
        // In the order of the groups' files, not in the order the programs ended.
        for (const IdAudioFileGroup *group : groups) {
            for (IdAudioFile *file : group->files) {
                if (!fingerprintFailures.contains(file))
                    continue;
                const IdFingerprinter::Failure failure = fingerprintFailures.take(file);
                const QString &details = failure.details;
                if (failure.programFailed) {
                    // Not the file's failure: told once for all files.
                    if (programFailures->details.isEmpty())
                        programFailures->details = details;
                    programFailures->allIdentified =
                        programFailures->allIdentified && runDone && matched.contains(file);
                    continue;
                }
                const AudioFile *audioFile = file->audioFile();
                const QString path = QDir::toNativeSeparators(audioFile->stream()->name());
                if (runDone && matched.contains(file) && !leftOut.contains(file))
                    Logger::info(0xdda20a3d_msg, {path, details});
                else
                    Logger::error(0xfabdf752_msg, {path, details});
            }
        }
    };
    const auto tellAsErrors = qScopeGuard([&] {
        if (!failuresTold)
            tellFailures(false);
        if (!programFailure)
            tellProgramFailure(ownProgramFailure, false);
    });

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
        IdFingerprinter::Failures failures;
        args.fingerprints = IdFingerprinter::fingerprint(toFingerprint, fingerprintProgress, &failures);
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            fingerprintFailures.insert(it.key(), it.value());

        auto *call = new AutoLookupApiCall(args, &owner);
        ServerApiCall::executeReliably_E(call, lookupProgress);
        if (progress && progress->isCanceled())
            return;

        const bool withArtwork =
            Settings::boolValue(ImageHandler::downloadArtworkSetting) && !(group->kind == IdAudioFileGroup::leftoverKind && total > leftoverArtworkFileLimit);
        call->writeResult(operation, withArtwork, &matched);
        idServerLookupKeepTracksApart(group->files, group->filesToUpdate, operation, &leftOut);

        if (CombinedProgressObject *parent = groupProgress.value(group))
            parent->finish();
        if (progress && progress->isCanceled())
            return;
    }
    // The same across the groups, in their order: the files of an album come before the rest.
    if (groups.size() > 1) {
        QList<IdAudioFile *> files;
        QSet<IdAudioFile *> seen;
        QSet<IdAudioFile *> filesToUpdate;
        for (const IdAudioFileGroup *group : groups) {
            for (IdAudioFile *file : group->files) {
                if (!seen.contains(file)) {
                    seen.insert(file);
                    files.append(file);
                }
            }
            filesToUpdate.unite(group->filesToUpdate);
        }
        idServerLookupKeepTracksApart(files, filesToUpdate, operation, &leftOut);
    }
    tellFailures(true);
    if (!programFailure)
        tellProgramFailure(ownProgramFailure, true);
    // Told: the guard that tells on other ways out has nothing left.
    ownProgramFailure.details.clear();
    if (progress)
        progress->finish();
}
