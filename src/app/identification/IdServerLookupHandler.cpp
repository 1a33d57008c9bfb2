#include "app/identification/IdServerLookupHandler.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdFingerprinter.h"
#include "app/model/ImageHandler.h"
#include "app/serverapi/AutoLookupApiCall.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Settings.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QHash>

namespace {

// Files whose tags already hold a duration and a fingerprint are sent with those.
bool idServerLookupNeedsFingerprint(const IdAudioFile *file)
{
    const AudioTag *tag = file->audioFile()->tag(AudioTagType::All);
    return !tag || tag->tagItems(TagItemType::PlayDuration).isEmpty()
           || tag->tagItems(TagItemType::Fingerprint).isEmpty();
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

        if (CombinedProgressObject *parent = groupProgress.value(group))
            parent->finish();
        if (progress && progress->isCanceled())
            return;
    }
    if (progress)
        progress->finish();
}
