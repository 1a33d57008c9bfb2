#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

class AudioFile;
class AudioFileSelection;
class TsExpression;

// The frame that the copy, move and rename dialogs share for planning the new path of every
// selected file: the pattern parsed once, "%_counter%" restarted, each file's first target numbered
// " (2)", " (3)", ... until it is taken neither by an earlier file of the run nor on disk.
class TargetPathPlanner
{
public:
    // How a file already lying on a candidate path is judged.
    enum class ExistingFileRule {
        AlwaysTaken,       // a copy never replaces a file, not even its own source
        TakenUnlessItself, // a move or rename onto the file's own path changes nothing
    };
    // A file's target before numbering, from the parsed pattern. May throw.
    using FirstTarget = std::function<QString(const AudioFile *file, const TsExpression *expression)>;

    explicit TargetPathPlanner(Qt::CaseSensitivity caseSensitivity) : _caseSensitivity(caseSensitivity) {}

    // Parses the pattern text (a parse error throws before the outputs change), then empties the
    // outputs and fills them file by file in the selection's order. Targets relative to
    // relativeTo (empty: targets are absolute) are probed on disk below it. An evaluation that
    // throws ends the run with what was stored so far.
    void plan_E(const QString &patternText, const AudioFileSelection &selection, ExistingFileRule rule,
                const QString &relativeTo, const FirstTarget &firstTarget, QHash<const AudioFile *, QString> &targets,
                QSet<QString> &conflictingPaths) const;

    // The path itself, or lower-cased where letter case does not count.
    QString key(const QString &path) const;
    // "<path without suffix> (<number>).<suffix>"; no dot for a path without suffix.
    static QString numberedPath(const QString &path, int number);

private:
    Qt::CaseSensitivity _caseSensitivity;
};
