/*
 * Fills in those covers of its own result copy that have no image yet, one after another on the
 * worker thread. run() first collects their indexes, then counts one progress step per cover,
 * whether or not its download worked. The result can be taken once the thread has ended.
 */
#include "app/wizards/DbTaggerImageSelectionDownloadThread.h"

#include "coreutil/Exception.h"
#include "coreutil/LinearProgressObject.h"

DbTaggerImageSelectionDownloadThread::DbTaggerImageSelectionDownloadThread(const ManualImageLookupApiResult &result,
                                                                           QObject *parent)
    : ProgressThread(parent), _result(result)
{
}

DbTaggerImageSelectionDownloadThread::~DbTaggerImageSelectionDownloadThread()
{
    // The worker writes the result member: it must have stopped before that is destroyed.
    progressObject()->cancel();
    wait();
}

ManualImageLookupApiResult DbTaggerImageSelectionDownloadThread::takeLookupResult()
{
    if (isRunning())
        return ManualImageLookupApiResult();
    ManualImageLookupApiResult result = _result;
    // A second call returns an empty result.
    _result = ManualImageLookupApiResult();
    return result;
}

void DbTaggerImageSelectionDownloadThread::run()
{
    auto *progress = new LinearProgressObject;
    progressObject()->addChildProgress(progress, 1, true);
    QList<int> missing;
    for (int i = 0; i < _result.covers.size(); ++i) {
        if (_result.covers.at(i).second.isEmpty())
            missing.append(i);
    }
    progress->setTargetValue(missing.size());
    // The loop below makes no step then, so the end is reported here.
    if (missing.isEmpty())
        progressObject()->finish();
    for (int index : missing) {
        try {
            _result.downloadImage_E(index);
        } catch (const Exception &) {
            // Logged when made; the cover stays offered for a later try.
        }
        // Tested before the step is counted, so a cancelled run advances no further.
        if (progressObject()->isCanceled())
            return;
        progress->increaseCurrentValue(1);
    }
}
