// XML documents as the settings store and the catalogue loader read them, and path queries: the
// first line of the input is a path, the rest a document. What the writer makes of a parsed
// document must parse again.
#include "coreutil/Exception.h"
#include "coreutil/XmlUtil.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const int lineEnd = input.indexOf('\n');
    const QString path = QString::fromUtf8(input.left(lineEnd < 0 ? 0 : lineEnd));
    QDomDocument document;
    try {
        document = XmlUtil::createDocumentFromByteArray_E(input.mid(lineEnd + 1), true);
    } catch (const Exception &) {
        return 0;
    }
    XmlUtil::queryText(document, path);
    XmlUtil::queryText(document.documentElement(), path);
    for (const bool compact : {false, true}) {
        try {
            XmlUtil::createDocumentFromByteArray_E(XmlUtil::writeDocumentToByteArray(document, compact), true);
        } catch (const Exception &) {
            std::abort(); // the writer made a document that does not parse
        }
    }
    return 0;
}
