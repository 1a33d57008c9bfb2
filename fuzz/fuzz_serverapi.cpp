// Answers of the metadata service as the call frame reads them: the status of the answer document
// and every artwork element in it. Nothing of it may crash or hang, whatever the bytes.
#include "app/serverapi/DbAlbumImage.h"
#include "app/serverapi/PingApiCall.h"
#include "coreutil/Exception.h"
#include "coreutil/XmlUtil.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    PingApiCall call;
    try {
        call.readResponse_E(input);
    } catch (const Exception &) {
        // Failed answers are the common case; the document of one that parsed is still read below.
    }
    for (const QDomNode &artwork : XmlUtil::query(call.responseDocument(), QStringLiteral("//a"))) {
        const DbAlbumImage image = ServerApiCall::readArtworkElement(artwork);
        if (!(image == DbAlbumImage(image)) || image.sizes.size() > artwork.childNodes().size())
            std::abort();
    }
    return 0;
}
