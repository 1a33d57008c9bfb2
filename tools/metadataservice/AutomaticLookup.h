#pragma once

#include "MetadataService.h"

namespace metadataservice {

// The stand-in's answer to the automatic lookup of an album candidate: it picks a catalogue release
// for the sent group and a track for each sent file, and answers with the release's metadata once
// in the group and each matched track's own values per file ("x" for the shared ones).
//
// The release: the first whose name and album artist (or one of its track artists) match, as
// index texts, the album and artist the group sends (or, when it sends none, those of its files);
// otherwise the one on which the most sent play durations fit a track within 1.5 s. Among releases
// whose names match, one released in a country the request sends comes first, and the answer gives
// the date and country of that release event (else of the release's first event). A file
// matches the track of its track number (and disc number, when sent) whose length fits its
// duration (when sent), else the track of its title; an unmatched file gets an empty "f".
namespace AutomaticLookup {

QString apiId();

// Ways in which an answer is wrong, for the client's tests.
enum class AnswerFault {
    None,
    OneFileShort,     // the last file element is left out
    NoGroup,          // the data element holds no group element
    SparseFiles,      // matched files carry only their title and track number, nothing shared
    UnknownKeys,      // every element carries metadata with keys outside the table, or none
    RefusedValues,    // matched files carry values their types refuse (a word as track number ...)
    HostileCoverUrls, // the covers point at local files, other schemes and paths outside the covers
};

// Largest difference between a sent duration and a track length that still fits (ms).
constexpr int durationTolerance = 1500;

MetadataService::CallResult answer(const ServiceCall &call, const MetadataService &service);
MetadataService::CallResult answerWith(const ServiceCall &call, const MetadataService &service, AnswerFault fault);

// The identifier texts the answers carry for releases, release groups and tracks.
QString releaseIdentifier(int releaseId);
QString releaseGroupIdentifier(int groupId);
QString recordingIdentifier(int trackId);

} // namespace AutomaticLookup

} // namespace metadataservice
