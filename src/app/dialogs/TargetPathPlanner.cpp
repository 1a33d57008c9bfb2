/*
 * Gives each selected file a target in selection order, so that of two files wanting the same name
 * the earlier keeps it and the later is numbered. The disk is only asked what exists; nothing is
 * copied or moved here. Targets of the same run are compared through key(), and numberedPath()
 * supplies the next candidate.
 */
#include "app/dialogs/TargetPathPlanner.h"

#include "app/model/AudioFileSelection.h"
#include "app/script/TsExpression.h"
#include "app/script/TsParser.h"
#include "app/script/TsVariable.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioFile.h"

#include <QObject>

QString TargetPathPlanner::key(const QString &path) const
{
    return _caseSensitivity == Qt::CaseSensitive ? path : path.toLower();
}

QString TargetPathPlanner::numberedPath(const QString &path, int number)
{
    const QString suffix = FileSystem::fileSuffix(path);
    const QString numbered = QStringLiteral("%1 (%2)").arg(FileSystem::fileCompleteBasePath(path)).arg(number);
    return suffix.isEmpty() ? numbered : numbered + QLatin1Char('.') + suffix;
}

void TargetPathPlanner::plan_E(const QString &patternText, const AudioFileSelection &selection,
                               ExistingFileRule rule, const QString &relativeTo, const FirstTarget &firstTarget,
                               QHash<const AudioFile *, QString> &targets, QSet<QString> &conflictingPaths) const
{
    QObject owner;
    const TsExpression *expression = TsParser::parseFormatString_E(patternText, &owner);
    // The preview and the operation number "%_counter%" alike.
    TsVariable::_counterHash.clear();
    targets.clear();
    conflictingPaths.clear();
    QSet<QString> seen;

    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        const AudioFile *file = it.nextAudioFile();
        const QString filePath = file->stream()->name();
        // Called once per file, outside the retry loop, so a taken name does not evaluate the
        // pattern again.
        const QString first = firstTarget(file, expression);
        QString target = first;
        for (int attempt = 0;; ++attempt) {
            // Numbers are added to the first target, not to the last candidate: "a.mp3" is
            // followed by "a (2).mp3" and "a (3).mp3".
            target = attempt == 0 ? first : numberedPath(first, attempt + 1);
            if (seen.contains(key(target)))
                continue;
            const QString probe = relativeTo.isEmpty() ? target : FileSystem::joinPath(relativeTo, target);
            // A relative probe would ask about the working folder, which has nothing to do with
            // the plan.
            if (!FileSystem::isAbsolute(probe) || !FileSystem::exists(probe))
                break;
            // The file itself is what exists there. Where letter case does not count, this also
            // lets "song.mp3" become "Song.mp3" without a number.
            if (rule == ExistingFileRule::TakenUnlessItself
                && QString::compare(filePath, probe, _caseSensitivity) == 0)
                break;
        }
        targets.insert(file, target);
        // Both sides of a clash are recorded: the path that was taken and the numbered one used
        // instead.
        if (target != first) {
            conflictingPaths.insert(first);
            conflictingPaths.insert(target);
        }
        seen.insert(key(target));
    }
}
