#pragma once

#include "app/serverapi/ManualImageLookupApiResult.h"
#include "app/serverapi/ManualLookupApiCall.h"
#include "coreutil/ProgressThread.h"

#include <QString>

// The search of the database tagger on a worker thread: releases (mode 0) or album covers with
// their downloads (mode 1). It is given the search texts when made, on the GUI thread, and never
// touches the wizard's widgets.
class DbTaggerLookupThread : public ProgressThread
{
    Q_OBJECT

public:
    DbTaggerLookupThread(int lookupMode, const QString &artist, const QString &album, const QString &title,
                         QObject *parent);
    ~DbTaggerLookupThread() override;

    // Empty while the thread runs. Otherwise hands the found records over to the new parent and
    // leaves the thread's result empty.
    ManualLookupApiCall::Result takeLookupResult(QObject *parent);
    ManualImageLookupApiResult takeImageLookupResult();

protected:
    void run() override;

private:
    const int _lookupMode;
    const QString _artist;
    const QString _album;
    const QString _title;
    ManualLookupApiCall::Result _lookupResult;
    ManualImageLookupApiResult _imageLookupResult;
};
