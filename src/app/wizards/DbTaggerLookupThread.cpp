/*
 * Runs one search on the worker thread and keeps its result until the owner takes it. run() picks
 * the call by mode and stores what it returns; the take methods hand that over once the thread has
 * stopped, so no lock guards the members. Found records belong to this object in between and are
 * deleted with it if nobody takes them.
 */
#include "app/wizards/DbTaggerLookupThread.h"

#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbArtist.h"
#include "app/serverapi/ManualImageLookupApiCall.h"
#include "coreutil/Exception.h"
#include "coreutil/ThreadUtil.h"

DbTaggerLookupThread::DbTaggerLookupThread(int lookupMode, const QString &artist, const QString &album,
                                           const QString &title, QObject *parent)
    : ProgressThread(parent), _lookupMode(lookupMode), _artist(artist), _album(album), _title(title)
{
}

DbTaggerLookupThread::~DbTaggerLookupThread()
{
    // The base waits too, but only after this object's result members are gone: the worker must
    // have stopped writing them before.
    progressObject()->cancel();
    wait();
}

ManualLookupApiCall::Result DbTaggerLookupThread::takeLookupResult(QObject *parent)
{
    if (isRunning())
        return ManualLookupApiCall::Result();
    ManualLookupApiCall::Result result = _lookupResult;
    // Cleared so that a second call cannot hand out the same record pointers again.
    _lookupResult = ManualLookupApiCall::Result();
    for (DbArtist *artist : result.artists)
        artist->setParent(parent);
    for (DbAlbumGroup *group : result.albumGroups)
        group->setParent(parent);
    return result;
}

ManualImageLookupApiResult DbTaggerLookupThread::takeImageLookupResult()
{
    if (isRunning())
        return ManualImageLookupApiResult();
    ManualImageLookupApiResult result = _imageLookupResult;
    _imageLookupResult = ManualImageLookupApiResult();
    return result;
}

void DbTaggerLookupThread::run()
{
    // Owns the call object, which is deleted when run() ends, also after an exception.
    QObject callParent;
    try {
        if (_lookupMode == 0) {
            // If the call throws, the records made so far are deleted with this parent.
            QObject recordParent;
            ManualLookupApiCall::Args args;
            args.artist = _artist;
            args.release = _album;
            args.title = _title;
            args.parent = &recordParent;
            auto *call = new ManualLookupApiCall(args, &callParent);
            call->execute_E(progressObject());
            ManualLookupApiCall::Result result = call->result();
            // The records outlive the local parent; the GUI thread takes them from this object.
            for (QObject *child : recordParent.children())
                ThreadUtil::setParent(child, this);
            // Stored only after a complete search, so a failed one leaves the result empty.
            _lookupResult = result;
        } else if (_lookupMode == 1) {
            ManualImageLookupApiCall::Args args{_artist, _album, _title};
            auto *call = new ManualImageLookupApiCall(args, &callParent);
            call->execute_E(progressObject());
            _imageLookupResult = call->result();
        }
        // Skipped when a call throws, which is how failure differs from a search that found
        // nothing.
        progressObject()->finish();
    } catch (const Exception &) {
        // Logged when made; the unfinished progress makes the thread end as failed.
    }
}
