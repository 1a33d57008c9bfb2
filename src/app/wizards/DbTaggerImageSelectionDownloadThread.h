#pragma once

#include "app/serverapi/ManualImageLookupApiResult.h"
#include "coreutil/ProgressThread.h"

// Downloads the album covers of a cover search result that are still missing, on its own copy of
// the result.
class DbTaggerImageSelectionDownloadThread : public ProgressThread
{
    Q_OBJECT

public:
    DbTaggerImageSelectionDownloadThread(const ManualImageLookupApiResult &result, QObject *parent = nullptr);
    ~DbTaggerImageSelectionDownloadThread() override;

    // Empty while the thread runs; afterwards the result, which the thread then no longer holds.
    ManualImageLookupApiResult takeLookupResult();

protected:
    void run() override;

private:
    ManualImageLookupApiResult _result;
};
