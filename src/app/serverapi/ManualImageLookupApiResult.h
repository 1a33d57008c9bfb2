#pragma once

#include "app/serverapi/DbAlbumImage.h"
#include "guiutil/CodedImage.h"

#include <QList>
#include <QPair>

// The covers found by a cover search, each with the image downloaded for it (empty until then).
// Used by one thread at a time.
class ManualImageLookupApiResult
{
public:
    bool tooManyResults = false;
    QList<QPair<DbAlbumImage, CodedImage>> covers;

    // Downloads the cover at the index in the preferred artwork size, reprocessed when the
    // settings say so, unless it was downloaded before. Throws the download's exception.
    void downloadImage_E(int index);

    int downloadedImageCount() const;
};
