#pragma once

#include <QList>

class CombinedProgressObject;
class IdAudioFileGroup;
class ModelUpdateOperation;

// The stage of an identification that asks the metadata service about each album candidate of a
// folder: it fingerprints the files whose tags lack a duration or a fingerprint, sends one
// automatic lookup per group and writes each answer into the operation before the next group. One
// track of a release goes to one file of a group at most: a file given a track that another file
// keeps, or that a file fitting it better is also given, is left unchanged.
class IdServerLookupHandler
{
public:
    IdServerLookupHandler() = delete;

    // Album covers are left out for the leftover groups (files that formed no album) when the
    // groups of one call hold more files than this together.
    static constexpr int leftoverArtworkFileLimit = 250;

    // The progress may be null. A cancel of it ends the stage after the current request (that
    // answer is not written) or after the current group; the groups written so far stay. Throws
    // when a request finally fails or its answer cannot be read.
    static void performServerLookup_E(const QList<const IdAudioFileGroup *> &groups, CombinedProgressObject *progress,
                                      ModelUpdateOperation *operation);
};
