#include "tagutil/streamio/FlacStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"

#include <QDir>
#include <QImage>
#include <QtEndian>

namespace {

// The MIME type that marks a linked cover: the data field holds a path instead of image bytes.
const QString linkMimeType = QStringLiteral("-->");

quint32 readUInt32_E(IoStream *stream)
{
    return qFromBigEndian<quint32>(stream->read_E(4).constData());
}

void writeUInt32_E(IoStream *stream, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    stream->write_E(bytes, 4);
}

// A field behind a 32-bit big-endian byte count. read_E checks the count against the bytes that
// are left before it allocates anything.
QByteArray readSizedBytes_E(IoStream *stream)
{
    return stream->read_E(qint64(readUInt32_E(stream)));
}

// Line breaks go into the body as single line feeds, whatever the stream's own line-break type.
void writeSizedText_E(IoStream *stream, const QString &text, const TextCodec *codec)
{
    const QByteArray bytes =
        codec->encode_E(StringUtil::convertNewlines(text, LineBreakType::Lf), -1, -1, false, false, TextCodec::Drop);
    writeUInt32_E(stream, quint32(bytes.size()));
    stream->write_E(bytes);
}

} // namespace

const FlacStreamIo *FlacStreamIo::instance()
{
    static const FlacStreamIo object;
    return &object;
}

ArtworkTagItem *FlacStreamIo::readPictureBlock_E(IoStream *stream, QObject *parent) const
{
    const auto type = static_cast<ArtworkTagType>(readUInt32_E(stream));
    const QString mimeType = TextCodec::ascii->decode_E(readSizedBytes_E(stream), -1, false, TextCodec::Drop);
    const QString description = TextCodec::utf8->decode_E(readSizedBytes_E(stream), -1, false, TextCodec::Drop);
    stream->read_E(16); // width, height, colour depth and colours used follow from the image itself

    const QByteArray data = readSizedBytes_E(stream);
    if (mimeType == linkMimeType) {
        QString link = TextCodec::likelyCodecOfData(data)->decode_E(data, -1, false, TextCodec::Drop);
        link.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return new ArtworkTagItem(stream->name(), link, type, description, parent);
    }
    const CodedImage image(data);
    if (image.isEmpty()) {
        Logger::warning(0xddf40070_msg, {stream->identifier()});
        throw Exception(0, {}, false);
    }
    return new ArtworkTagItem(image, type, description, parent);
}

void FlacStreamIo::writePictureBlock_E(IoStream *stream, ArtworkTagItem *item) const
{
    const CodedImage &image = item->image();
    if (image.isEmpty())
        throw Exception(0x9cad1826_msg, {stream->identifier()});

    const bool linked = !item->link().isEmpty();
    writeUInt32_E(stream, quint32(item->artworkType()));
    writeSizedText_E(stream, linked ? linkMimeType : image.mimeType(), TextCodec::ascii);
    writeSizedText_E(stream, item->description(), TextCodec::utf8);

    const QImage decoded = image.image();
    writeUInt32_E(stream, quint32(image.size().width()));
    writeUInt32_E(stream, quint32(image.size().height()));
    writeUInt32_E(stream, decoded.isNull() ? 0 : quint32(decoded.bitPlaneCount()));
    writeUInt32_E(stream, decoded.isNull() ? 0 : quint32(decoded.colorCount()));

    if (linked) {
        item->updateLinkedArtwork_E(stream->name());
        writeSizedText_E(stream, QDir::toNativeSeparators(item->link()), TextCodec::utf8);
    } else {
        writeUInt32_E(stream, quint32(image.data().size()));
        stream->write_E(image.data());
    }
}
