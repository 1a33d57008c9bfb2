#pragma once

#include "app/serverapi/MetadataApiCall.h"

#include <QList>
#include <QMultiMap>

// Fetches the full metadata of tracks the user chose in the database tagger and writes it into
// the tags assigned to them. Sends no artwork.
class TrackLookupApiCall : public MetadataApiCall
{
    Q_OBJECT

public:
    static constexpr int timeLimit = 15000;

    struct Args
    {
        QList<int> trackIds;
    };

    TrackLookupApiCall(const Args &args, QObject *parent);
    ~TrackLookupApiCall() override;

    // One exchange, no retries.
    void execute_E(CombinedProgressObject *progress) override;

    // Writes the answer into the tags registered under each track id; each type the answer gives
    // a track replaces that type in its tags, all other fields stay.
    void writeResult(const QMultiMap<int, AudioTag *> &tags, bool downloadArtwork) const;
    void readTrackGroupElement(const QDomElement &group, bool downloadArtwork,
                               const QMultiMap<int, AudioTag *> &tags) const;

private:
    QList<int> _trackIds;
};
