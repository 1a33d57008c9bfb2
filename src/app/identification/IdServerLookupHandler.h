#pragma once

#include <QList>
#include <QString>

class CombinedProgressObject;
class IdAudioFileGroup;
class ModelUpdateOperation;

// The stage of an identification that asks the metadata service about each album candidate of a
// folder: it fingerprints the files whose tags lack a duration or a fingerprint, sends one
// automatic lookup per group and writes each answer into the operation before the next group. One
// track of a release goes to one file of a group, and then of all the groups, at most: a file
// given a track that another file keeps, or that a file fitting it better is also given, is left
// unchanged.
class IdServerLookupHandler
{
public:
    IdServerLookupHandler() = delete;

    // Album covers are left out for the leftover groups (files that formed no album) when the
    // groups of one call hold more files than this together.
    static constexpr int leftoverArtworkFileLimit = 250;

    // A fingerprint program that did not start (missing, or not one that runs here) fails every
    // file alike: a run gathers it over its folders and tells it once, when it ends.
    struct ProgramFailure
    {
        // What the first failed start said (names the program); empty while it started.
        QString details;
        // Every file it left without a fingerprint was identified all the same: the answer found
        // each a track (a file left unchanged because another one keeps that track has its own
        // warning, which names the track).
        bool allIdentified = true;
    };

    // The progress may be null. A cancel of it ends the stage after the current request (that
    // answer is not written) or after the current group; the groups written so far stay. Throws
    // when a request finally fails or its answer cannot be read. A failed start of the fingerprint
    // program goes into programFailure for the caller to tell; without one, the stage tells it
    // itself, once, as it ends.
    static void performServerLookup_E(const QList<const IdAudioFileGroup *> &groups, CombinedProgressObject *progress,
                                      ModelUpdateOperation *operation, ProgramFailure *programFailure = nullptr);
    // Logs the program's failure, if any: a note when every file it concerned was identified all
    // the same and the run was done, else an error.
    static void tellProgramFailure(const ProgramFailure &failure, bool runDone);

    // Each group gets one release, but the groups of one folder are looked up one by one: a file
    // that formed no album with the others (a copy of one of them) may end on another release of
    // the same album. Names in a warning every file of the groups whose release differs from the
    // one most files of that album hold (the album by its release group id, else by its name),
    // as the operation leaves them or, for files it does not change, as their tags are; only
    // albums that the operation changes a file of are looked at.
    static void warnOfSplitReleases(const QList<const IdAudioFileGroup *> &groups, ModelUpdateOperation *operation);
};
