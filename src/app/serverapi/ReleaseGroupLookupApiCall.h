#pragma once

#include "app/serverapi/ServerApiCall.h"

class DbAlbumGroup;

// Loads every release of one release group, with release events, credits, mediums, tracks and
// covers, into the group; the new records are children of the group.
class ReleaseGroupLookupApiCall : public ServerApiCall
{
    Q_OBJECT

public:
    static constexpr int timeLimit = 15000;

    struct Args
    {
        DbAlbumGroup *albumGroup = nullptr;
    };

    ReleaseGroupLookupApiCall(const Args &args, QObject *parent);
    ~ReleaseGroupLookupApiCall() override;

    // One exchange; the group changes only after it succeeded. The progress may be null.
    void execute_E(CombinedProgressObject *progress) override;

    // Reads the releases of an answer's data element, with their events, credits, mediums, tracks
    // and covers, into the group (their parent), replacing its release list.
    static void readDataElement(const QDomElement &data, DbAlbumGroup *group);

private:
    Args _args;
};
