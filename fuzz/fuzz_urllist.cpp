// URL lists that other applications drop on the file table or put on the clipboard: any bytes as
// the list, read as the files to load. Nothing may crash or hang, and every path is one the file
// system can be asked for as it stands: absolute, with no NUL in it (which would cut it short).
#include "app/model/ExtMimeData.h"
#include "support/FuzzSupport.h"

#include <QDir>
#include <QMimeData>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QMimeData dropped;
    dropped.setData(ExtMimeData::urlListMimeType, FuzzSupport::bytes(data, size));
    for (const QString &path : ExtMimeData::localFilePaths(&dropped)) {
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) {
            fprintf(stderr, "a dropped path that cannot stand: \"%s\"\n", qPrintable(path));
            std::abort();
        }
    }
    return 0;
}
