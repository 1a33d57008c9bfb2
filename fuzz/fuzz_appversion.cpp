// The service's answer to the version call as the program reads it at start: any bytes as the
// answer, then the latest release's version and date. Nothing may crash or hang, and a version
// read from it has three segments, none negative.
#include "app/serverapi/GetAppVersionApiCall.h"
#include "coreutil/Exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    GetAppVersionApiCall call;
    try {
        call.readResponse_E(input);
    } catch (const Exception &) {
        // A refused answer still leaves whatever document it parsed; it is read below as well.
    }
    const QVersionNumber version = call.latestReleaseVersion();
    if (version.segmentCount() != 3) {
        fprintf(stderr, "a version of %d segments\n", version.segmentCount());
        std::abort();
    }
    for (int segment : version.segments()) {
        if (segment < 0) {
            fprintf(stderr, "a negative version segment: %s\n", qPrintable(version.toString()));
            std::abort();
        }
    }
    call.latestReleaseDate().toString(QStringLiteral("yyyy-MM-dd"));
    return 0;
}
