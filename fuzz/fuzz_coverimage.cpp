// Cover pictures from outside as the program decodes them: bytes of a picture in a tag, a folder
// cover or a download (the first input byte 0), or image data pasted from another application
// under an image type the byte picks. The header is read and the picture decoded, whole and as a
// thumbnail; nothing may crash, hang or decode past the size cap (the fuzzer's allocation limit
// stops a picture that would).
#include "app/model/ExtMimeData.h"
#include "guiutil/CodedImage.h"
#include "support/FuzzSupport.h"

#include <QImage>
#include <QMimeData>

#include <cstdio>
#include <cstdlib>

bool FuzzSupport::needsGuiApplication()
{
    return true;
}

namespace {

void fuzzCoverImageCheck(const QImage &image)
{
    if (!image.isNull() && qint64(image.width()) * image.height() > CodedImage::maxDecodedPixels) {
        fprintf(stderr, "a picture of %d x %d pixels was decoded\n", image.width(), image.height());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const types[] = {nullptr, "image/png", "image/jpeg", "image/gif", "image/bmp",
                                        "image/x-icon", "image/svg+xml"};
    QByteArray input = FuzzSupport::bytes(data, size);
    const int type = FuzzSupport::choose(input, int(sizeof types / sizeof *types));
    if (!types[type]) {
        const CodedImage image(input);
        image.size();
        image.format();
        image.quality();
        image.pixelDepth();
        fuzzCoverImageCheck(image.image());
        // The table's thumbnail, decoded at a reduced size where the reader can.
        const QImage thumbnail = image.image(QSize(32, 32));
        if (thumbnail.width() > 32 || thumbnail.height() > 32) {
            fprintf(stderr, "a thumbnail of %d x %d pixels was decoded\n", thumbnail.width(), thumbnail.height());
            std::abort();
        }
        return 0;
    }
    QMimeData pasted;
    pasted.setData(QString::fromLatin1(types[type]), input);
    fuzzCoverImageCheck(ExtMimeData::imageFromMimeData(&pasted));
    return 0;
}
