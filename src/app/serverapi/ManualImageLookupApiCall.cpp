/*
 * Runs a cover search and then fetches the images within the same call. The answer is first turned
 * into a list of covers without images; two passes over that list then fill in images, the second
 * pass running only when the first brought none. Cancellation is polled between downloads, and a
 * canceled run keeps what it has fetched so far.
 */
#include "app/serverapi/ManualImageLookupApiCall.h"

#include "app/serverapi/ManualLookupApiCall.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/LinearProgressObject.h"

ManualImageLookupApiCall::ManualImageLookupApiCall(const Args &args, QObject *parent)
    : ServerApiCall(QStringLiteral("75e5f6f5"), parent), _args(args)
{
    ManualLookupApiCall::writeSearchTexts(requestDataElement(), args.artist, args.release, args.title);
}

ManualImageLookupApiCall::~ManualImageLookupApiCall() = default;

void ManualImageLookupApiCall::execute_E(CombinedProgressObject *progress)
{
    // Clears an earlier run first, so a search that throws leaves no old covers behind.
    _result = ManualImageLookupApiResult();
    LinearProgressObject *readProgress = nullptr;
    if (!executeSearch_E(progress, timeLimit, readProgress)) {
        _result.tooManyResults = true;
        return;
    }
    _result = readDataElement(responseDataElement());

    // Marked covers first; the others are a fallback when none of those could be had.
    const auto downloadPass = [&](bool marked) {
        QList<int> indexes;
        for (int i = 0; i < _result.covers.size(); ++i) {
            if (_result.covers.at(i).first.marked == marked)
                indexes.append(i);
        }
        if (readProgress) {
            // Both passes share this progress object, so the second one sets its own target and
            // starts again at 0.
            readProgress->setTargetValue(indexes.size());
            readProgress->setCurrentValue(0);
        }
        for (int index : indexes) {
            // Each download may take long; a canceled search must end before the next one.
            if (progress && progress->isCanceled())
                return;
            bool downloaded = true;
            try {
                _result.downloadImage_E(index);
            } catch (const Exception &) {
                // A failure of another exception type is not caught here and ends the whole call.
                downloaded = false; // logged when made; the next cover may do
            }
            // With three marked covers of which one fails, the value stops at 2 of 3. In the
            // fallback pass failures count too, so that pass ends at its target.
            if (readProgress && (downloaded || !marked))
                readProgress->increaseCurrentValue(1);
        }
    };
    downloadPass(true);
    if (progress && progress->isCanceled())
        return;
    if (_result.downloadedImageCount() == 0)
        downloadPass(false);
    if (progress && progress->isCanceled())
        return;

    // With at least one image the list stays whole, including covers whose image is still empty.
    if (_result.downloadedImageCount() == 0)
        _result = ManualImageLookupApiResult();
    if (progress)
        progress->finish();
}

ManualImageLookupApiResult ManualImageLookupApiCall::readDataElement(const QDomElement &data)
{
    ManualImageLookupApiResult result;
    if (data.firstChildElement(QStringLiteral("tmr")).text() == QLatin1String("1")) {
        result.tooManyResults = true;
        return result;
    }
    for (QDomElement e = data.firstChildElement(QStringLiteral("a")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("a")))
        result.covers.append(qMakePair(readArtworkElement(e), CodedImage()));
    return result;
}
