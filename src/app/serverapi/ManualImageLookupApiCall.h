#pragma once

#include "app/serverapi/ManualImageLookupApiResult.h"
#include "app/serverapi/ServerApiCall.h"

#include <QString>

// The cover search of the database tagger: album covers of the releases that match the artist,
// release and title texts. The marked covers are downloaded at once, the others only when no
// marked one could be.
class ManualImageLookupApiCall : public ServerApiCall
{
    Q_OBJECT

public:
    static constexpr int timeLimit = 15000;

    struct Args
    {
        QString artist;
        QString release;
        QString title;
    };

    ManualImageLookupApiCall(const Args &args, QObject *parent);
    ~ManualImageLookupApiCall() override;

    // One exchange, no retries, then the downloads; a search whose covers all fail to download
    // ends with an empty result. The progress may be null.
    void execute_E(CombinedProgressObject *progress) override;

    // The covers of an answer's data element, in answer order, none downloaded yet; an answer
    // flagged with too many results gives that flag alone.
    static ManualImageLookupApiResult readDataElement(const QDomElement &data);

    const ManualImageLookupApiResult &result() const { return _result; }
    ManualImageLookupApiResult &result() { return _result; }

private:
    Args _args;
    ManualImageLookupApiResult _result;
};
