/*
 * Fills the image half of a cover pair on demand. The image is stored last, so a download that
 * throws leaves the pair empty and a later call tries again, while a filled pair or a bad index
 * returns at once.
 */
#include "app/serverapi/ManualImageLookupApiResult.h"

#include "app/model/ImageHandler.h"
#include "coreutil/Settings.h"

void ManualImageLookupApiResult::downloadImage_E(int index)
{
    if (index < 0 || index >= covers.size())
        return;
    if (!covers.at(index).second.isEmpty())
        return;
    CodedImage image = covers.at(index).first.download_E(ImageHandler::preferredSize());
    if (!image.isEmpty() && Settings::boolValue(ImageHandler::reprocessDownloadedArtworkSetting))
        image = ImageHandler::processArtworkImage(image);
    covers[index].second = image;
}

int ManualImageLookupApiResult::downloadedImageCount() const
{
    int count = 0;
    for (const auto &cover : covers) {
        if (!cover.second.isEmpty())
            ++count;
    }
    return count;
}
