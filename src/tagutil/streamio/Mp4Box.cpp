#include "tagutil/streamio/Mp4Box.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/streamio/ChangedBytes.h"
#include "tagutil/streamio/StreamPartName.h"

#include <QHash>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 mp4BoxMax32BitSize = 0xFFFFFFFFLL;
// The largest body a byte array can hold (Qt 5 keeps a little room below INT_MAX).
constexpr qint64 mp4BoxMaxBodySize = std::numeric_limits<int>::max() - 32;
const QString mp4BoxITunesMean = QStringLiteral("com.apple.iTunes");

// The type as exactly the four bytes the header holds: Latin-1, cut or filled up with spaces. Put
// straight into the header, as a write puts one there for every box.
void mp4BoxPutType(const QString &type, char *bytes)
{
    for (int i = 0; i < 4; ++i) {
        const ushort unicode = i < type.size() ? type.at(i).unicode() : ushort(' ');
        bytes[i] = unicode > 0xFF ? '?' : char(unicode);
    }
}

// A box type as a number, so that a tree read sorts each box by comparing numbers and not texts:
// the four bytes of the header big-endian, mp4BoxNoType for the empty type (above the top level)
// and mp4BoxOtherType for any text that four header bytes cannot hold.
constexpr qint64 mp4BoxNoType = -1;
constexpr qint64 mp4BoxOtherType = -2;

constexpr qint64 mp4BoxCode(const char (&type)[5])
{
    return (qint64(quint8(type[0])) << 24) | (qint64(quint8(type[1])) << 16) | (qint64(quint8(type[2])) << 8)
           | qint64(quint8(type[3]));
}

qint64 mp4BoxCode(const QString &type)
{
    if (type.isEmpty())
        return mp4BoxNoType;
    if (type.size() != 4)
        return mp4BoxOtherType;
    qint64 code = 0;
    for (const QChar c : type) {
        if (c.unicode() > 0xFF)
            return mp4BoxOtherType;
        code = (code << 8) | c.unicode();
    }
    return code;
}

bool mp4BoxIsPlainContainer(qint64 type, qint64 parentType)
{
    switch (type) {
    case mp4BoxCode("moov"):
    case mp4BoxCode("udta"):
    case mp4BoxCode("ilst"):
    case mp4BoxCode("trak"):
    case mp4BoxCode("mdia"):
    case mp4BoxCode("minf"):
    case mp4BoxCode("stbl"):
        return true;
    default:
        return parentType == mp4BoxCode("ilst");
    }
}

// The bytes of fixed fields in front of a container's children, or -1 for any other type.
int mp4BoxFixedFieldSize(qint64 type)
{
    switch (type) {
    case mp4BoxCode("meta"):
        return 4;
    case mp4BoxCode("stsd"):
        return 8;
    case mp4BoxCode("mp4a"):
    case mp4BoxCode("drms"):
    case mp4BoxCode("alac"):
        return 28;
    default:
        return -1;
    }
}

bool mp4BoxIsUnloaded(qint64 type)
{
    return type == mp4BoxCode("mdat") || type == mp4BoxCode("free") || type == mp4BoxCode("skip");
}

// Whether a leaf is left in the stream by a read of the scope. One that serves tags and audio
// properties only leaves what neither reader looks at (the sample tables but the time-to-sample
// table, top-level boxes besides the file type, the headers and other leaves of the movie, track,
// media and user data boxes), and cover bytes. Every box of an item stays: an item kept as unknown
// keeps them all.
bool mp4BoxIsSkippedLeaf(qint64 type, qint64 parentType, qint64 grandParentType, Mp4ReadScope scope)
{
    if (scope == Mp4ReadScope::Whole)
        return false;
    // A writer of the tag changes neither the sample tables nor anything that it does not replace
    // whole: a long recording's tables take megabytes, its tag a few hundred bytes.
    if (scope == Mp4ReadScope::TagWriting)
        return parentType == mp4BoxCode("stbl") || grandParentType == mp4BoxCode("ilst")
               || (parentType == mp4BoxCode("meta") && (type == mp4BoxCode("ID32") || type == mp4BoxCode("id32")));
    // A cover's bytes are read by the tag reader straight into the buffer the image keeps.
    if (parentType == mp4BoxCode("covr"))
        return type == mp4BoxCode("data");
    if (parentType == mp4BoxCode("stbl"))
        return type != mp4BoxCode("stts");
    if (parentType == mp4BoxNoType)
        return type != mp4BoxCode("ftyp");
    if (grandParentType == mp4BoxCode("ilst"))
        return false;
    if (parentType == mp4BoxCode("mdia"))
        return type != mp4BoxCode("mdhd");
    if (parentType == mp4BoxCode("meta"))
        return type != mp4BoxCode("ID32") && type != mp4BoxCode("id32");
    return parentType == mp4BoxCode("moov") || parentType == mp4BoxCode("trak") || parentType == mp4BoxCode("minf")
           || parentType == mp4BoxCode("udta");
}

quint32 mp4BoxUInt32(const char *bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

// The type of a box header as text. The types of the boxes every file has are made once and
// shared: a tree read makes one per box.
QString mp4BoxType(const char *bytes)
{
    static const QHash<quint32, QString> common = [] {
        QHash<quint32, QString> result;
        for (const char *type :
             {"ftyp", "moov", "mvhd", "trak", "tkhd", "edts", "elst", "mdia", "mdhd", "hdlr", "minf", "smhd", "dinf",
              "dref", "url ", "stbl", "stsd", "mp4a", "alac", "esds", "stts", "stsc", "stsz", "stco", "co64", "sgpd",
              "sbgp", "udta", "meta", "ilst", "data", "mean", "name", "----", "covr", "trkn", "disk", "free", "skip",
              "mdat", "aART", "cpil", "tmpo", "gnre", "\xa9" "nam", "\xa9" "ART", "\xa9" "alb", "\xa9" "day",
              "\xa9" "gen", "\xa9" "cmt", "\xa9" "too", "\xa9" "wrt"})
            result.insert(qFromBigEndian<quint32>(type), QString::fromLatin1(type, 4));
        return result;
    }();
    const auto found = common.constFind(qFromBigEndian<quint32>(bytes));
    return found != common.constEnd() ? *found : QString::fromLatin1(bytes, 4);
}

// What one tree read carries from level to level.
struct Mp4TreeReading
{
    IoStream *stream;
    qint64 deviceSize;
    Mp4ReadScope scope;
    int boxCount = 0;
    // Whether the tree is a whole file's, read to be written back: what a write would lose is refused.
    bool forWrite = false;
};

// Appends the boxes of one level to parent, each before its own children are read: whoever owns
// the tree's root deletes what a throw leaves half read. parentType and grandParentType are the
// codes of parent's type and of its parent's (mp4BoxNoType above the top).
void readMp4Level_E(Mp4TreeReading &reading, qint64 size, Mp4Box *parent, qint64 parentType, qint64 grandParentType,
                    int depth)
{
    IoStream *stream = reading.stream;
    QIODevice *device = stream->device();
    // The callers hand the whole stream's size also when the tree starts behind a tag in front of
    // it: a level never reaches past the end of the stream.
    const qint64 end = std::min(device->pos() + std::max<qint64>(size, 0), reading.deviceSize);
    while (device->pos() + 8 <= end) {
        const qint64 offset = device->pos();
        if (depth >= Mp4Box::maxNestingDepth)
            throw Exception(0xf9abdb99_msg, {stream->identifier(), Mp4Box::maxNestingDepth, offset});
        char header[8];
        stream->read_E(header, 8);
        qint64 boxSize = mp4BoxUInt32(header);
        const qint64 storedSize = boxSize;
        const QString type = mp4BoxType(header + 4);
        const qint64 typeCode = mp4BoxUInt32(header + 4);
        int headerSize = 8;
        if (boxSize == 1) {
            if (offset + 16 > end)
                break;
            char size64[8];
            stream->read_E(size64, 8);
            boxSize = qint64(qFromBigEndian<quint64>(size64));
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = reading.deviceSize - offset;
        }
        // A size below the header (a negative 64-bit size among them) would take the reader
        // backwards or to the same box again.
        if (boxSize < headerSize)
            throw Exception(0x0f9146c4_msg, {stream->identifier(), boxSize, offset});
        if (++reading.boxCount > Mp4Box::maxBoxCount)
            throw Exception(0x5d3e8a71_msg, {stream->identifier(), Mp4Box::maxBoxCount});
        // A tree to be written back holds no box below the top level that reaches past its container
        // (written again cut, it would leave the rest behind as a box of its own), no media data below
        // the top level (whose chunk offsets a write cannot keep right), and at the top level no box
        // but media data that runs to the end of the file (it would take the boxes behind it).
        const qint64 mediaData = mp4BoxCode("mdat");
        const bool lies = depth > 0 ? typeCode == mediaData || (boxSize > end - offset && !mp4BoxIsUnloaded(typeCode))
                                    : typeCode != mediaData && (storedSize == 0 || boxSize > end - offset);
        if (reading.forWrite && lies)
            throw Exception(0x4caf34e2_msg, {stream->identifier(), StreamPartName::mp4Box(type), offset});
        boxSize = std::min(boxSize, end - offset);
        const qint64 bodySize = boxSize - headerSize;

        const int fixedSize = mp4BoxFixedFieldSize(typeCode);
        // One block for the children of most boxes instead of growing it box by box.
        if (parent->children.isEmpty())
            parent->children.reserve(8);
        if (mp4BoxIsPlainContainer(typeCode, parentType) || (fixedSize >= 0 && bodySize >= fixedSize)) {
            QByteArray fixed;
            if (typeCode == mp4BoxCode("meta")) {
                // A "meta" box in the QuickTime layout has no version and flags: its first child
                // ("hdlr") begins the body, and it is entered there.
                fixed = stream->read_E(std::min<qint64>(bodySize, 8));
                fixed = fixed.mid(4, 4) == "hdlr" ? QByteArray() : fixed.left(fixedSize);
                stream->seek_E(offset + headerSize + fixed.size());
            } else if (fixedSize > 0) {
                fixed = stream->read_E(fixedSize);
            }
            Mp4Box *box =
                parent->appendChild(std::make_unique<Mp4Box>(type, fixed, true, offset, boxSize, headerSize));
            readMp4Level_E(reading, bodySize - fixed.size(), box, typeCode, parentType, depth + 1);
        } else if (mp4BoxIsUnloaded(typeCode)
                   || mp4BoxIsSkippedLeaf(typeCode, parentType, grandParentType, reading.scope)) {
            parent->appendChild(std::make_unique<Mp4Box>(type, QByteArray(), false, offset, boxSize, headerSize));
        } else {
            // A fixed-field container too short for its fixed fields is kept whole as a leaf, so
            // that no byte of the next box is taken into it.
            parent->appendChild(
                std::make_unique<Mp4Box>(type, stream->read_E(bodySize), true, offset, boxSize, headerSize));
        }
        stream->seek_E(offset + boxSize);
    }
    // Bytes at the end of the file that no box holds would be lost by a write.
    if (reading.forWrite && depth == 0 && device->pos() < end)
        throw Exception(0x4caf34e2_msg, {stream->identifier(), StreamPartName::mp4File(), device->pos()});
}

// Appends what it finds to one list for the whole path.
void findMp4BoxesIn(const Mp4Box *box, const QStringRef &path, QList<Mp4Box *> &result)
{
    if (path.size() < 4)
        return;
    const QStringRef type = path.left(4);
    for (Mp4Box *child : box->children) {
        if (child->type != type)
            continue;
        if (path.size() <= 4)
            result << child;
        else
            findMp4BoxesIn(child, path.mid(5), result);
    }
}

// An item box of the type holding one built "data" box.
std::unique_ptr<Mp4Box> mp4ItemBoxWithData_E(const QString &type, const QByteArray &payload, int typeIndicator)
{
    auto item = std::make_unique<Mp4Box>(type, QByteArray());
    item->appendChild(Mp4Box::createDataBox_E(payload, typeIndicator));
    return item;
}

std::unique_ptr<Mp4Box> mp4FreeformPartBox_E(const QString &type, const QString &text)
{
    return std::make_unique<Mp4Box>(
        type, QByteArray(4, '\0') + TextCodec::utf8->encode_E(text, -1, -1, false, false, TextCodec::Throw));
}

} // namespace

Mp4Box::Mp4Box(const QString &type, const QByteArray &data)
    : type(type)
    , data(data)
{
}

Mp4Box::Mp4Box(const QString &type, const QByteArray &data, bool loaded, qint64 streamOffset, qint64 size,
               int headerSize)
    : streamOffset(streamOffset)
    , size(size)
    , headerSize(headerSize)
    , type(type)
    , data(data)
    , loaded(loaded)
{
}

Mp4Box::~Mp4Box()
{
    qDeleteAll(children);
}

void Mp4Box::setData(const QByteArray &bytes)
{
    if (!loaded)
        return;
    size += bytes.size() - data.size();
    data = bytes;
}

void Mp4Box::appendChild(Mp4Box *box)
{
    children << box;
}

Mp4Box *Mp4Box::appendChild(std::unique_ptr<Mp4Box> box)
{
    children << box.get();
    return box.release();
}

void Mp4Box::insertChild(int index, Mp4Box *box)
{
    children.insert(std::clamp(index, 0, int(children.size())), box);
}

void Mp4Box::removeChild(int index)
{
    if (index < 0 || index >= children.size())
        return;
    delete children.takeAt(index);
}

void Mp4Box::reLoadDataFromStream_E(IoStream *stream)
{
    const qint64 bodySize = size - headerSize;
    if (bodySize >= 0x80000000LL || bodySize > mp4BoxMaxBodySize)
        throw Exception(0xb4642359_msg, {stream->identifier(), size, streamOffset});
    stream->seek_E(streamOffset + headerSize);
    data = stream->read_E(std::max<qint64>(bodySize, 0));
    loaded = true;
}

qint64 Mp4Box::prepareToWrite(qint64 &offset)
{
    writeOffset = offset;
    if (!loaded) {
        offset += size;
        return size;
    }
    size = data.size() + 8;
    offset += size;
    for (Mp4Box *child : qAsConst(children))
        size += child->prepareToWrite(offset);
    if (size > mp4BoxMax32BitSize) {
        size += 8;
        offset = writeOffset + data.size() + 16;
        for (Mp4Box *child : qAsConst(children))
            child->prepareToWrite(offset);
    }
    return size;
}

void Mp4Box::writeToStream_E(IoStream *stream) const
{
    QByteArray pending;
    appendToStream_E(stream, pending);
    writeChangedBytes_E(stream, pending);
}

void Mp4Box::appendToStream_E(IoStream *stream, QByteArray &pending) const
{
    const qint64 position = stream->device()->pos() + pending.size();
    if (position != writeOffset)
        throw Exception(0x104419c0_msg, {stream->identifier(), StreamPartName::printableId(type), position, writeOffset});
    if (!loaded) {
        writeChangedBytes_E(stream, pending);
        pending.clear();
        stream->seek_E(position + size);
        return;
    }
    const bool large = size > mp4BoxMax32BitSize;
    char header[16];
    qToBigEndian(quint32(large ? 1 : size), header);
    mp4BoxPutType(type, header + 4);
    if (large)
        qToBigEndian(quint64(size), header + 8);
    pending.append(header, large ? 16 : 8);
    pending += data;
    for (const Mp4Box *child : children)
        child->appendToStream_E(stream, pending);
}

std::unique_ptr<Mp4Box> Mp4Box::createDataBox_E(const QByteArray &payload, int typeIndicator)
{
    QByteArray body(8, '\0');
    body[3] = char(typeIndicator & 0xFF);
    body += payload;
    return std::make_unique<Mp4Box>(QStringLiteral("data"), body);
}

std::unique_ptr<Mp4Box> Mp4Box::createFreeBox_E(qint64 size)
{
    const qint64 bodySize = size - 8;
    if (bodySize < 0 || bodySize >= 0x100000000LL || bodySize > mp4BoxMaxBodySize)
        throw Exception(0x92bf632b_msg, {size});
    auto box = std::make_unique<Mp4Box>(QStringLiteral("free"), QByteArray(int(bodySize), '\0'));
    box->headerSize = 8;
    box->size = bodySize + 8;
    return box;
}

std::unique_ptr<Mp4Box> Mp4Box::createNumberBox_E(const QString &type, const IntegerTagItem *number,
                                                  const IntegerTagItem *count, int size)
{
    if (!number && !count)
        throw Exception(0x18858296_msg, {StreamPartName::printableId(type)});
    QByteArray payload(std::max(size, 0), '\0');
    const auto put = [&payload](int offset, const IntegerTagItem *item) {
        if (item && offset + 2 <= payload.size())
            qToBigEndian(quint16(item->intValue()), payload.data() + offset);
    };
    put(2, number);
    put(4, count);
    return mp4ItemBoxWithData_E(type, payload, BinaryData);
}

std::unique_ptr<Mp4Box> Mp4Box::createUInt16Box_E(const QString &type, quint16 value)
{
    QByteArray payload(2, '\0');
    qToBigEndian(value, payload.data());
    return mp4ItemBoxWithData_E(type, payload, IntegerData);
}

std::unique_ptr<Mp4Box> Mp4Box::createByteBox_E(const QString &type, char value)
{
    return mp4ItemBoxWithData_E(type, QByteArray(1, value), IntegerData);
}

std::unique_ptr<Mp4Box> Mp4Box::createArtworkBox_E(const QString &type, const QList<TagItem *> &items)
{
    auto item = std::make_unique<Mp4Box>(type, QByteArray());
    for (const TagItem *tagItem : items) {
        if (tagItem->type() != TagItemType::Artwork)
            continue;
        const CodedImage &image = static_cast<const ArtworkTagItem *>(tagItem)->image();
        if (image.data().isEmpty())
            continue;
        const bool jpeg = image.shortMimeType().toLower() == QLatin1String("jpg");
        item->appendChild(createDataBox_E(image.data(), jpeg ? JpegData : PngData));
    }
    if (item->children.isEmpty())
        throw Exception(0xb7f44ab6_msg, {StreamPartName::printableId(type)});
    return item;
}

std::unique_ptr<Mp4Box> Mp4Box::createTextBox_E(const QString &type, const QString &text, int maxBytes)
{
    const QByteArray payload = TextCodec::utf8->encode_E(StringUtil::convertNewlines(text, LineBreakType::Lf), -1,
                                                         maxBytes, false, false, TextCodec::Throw);
    return mp4ItemBoxWithData_E(type, payload, TextData);
}

std::unique_ptr<Mp4Box> Mp4Box::createTextBox_E(const QString &type, const QStringList &texts)
{
    auto item = std::make_unique<Mp4Box>(type, QByteArray());
    for (const QString &text : texts) {
        const QByteArray payload = TextCodec::utf8->encode_E(StringUtil::convertNewlines(text, LineBreakType::Lf), -1,
                                                             -1, false, false, TextCodec::Throw);
        item->appendChild(createDataBox_E(payload, TextData));
    }
    return item;
}

std::unique_ptr<Mp4Box> Mp4Box::createReverseDnsBox_E(const QString &name, const QString &text)
{
    return createReverseDnsBox_E(mp4BoxITunesMean, name, text);
}

std::unique_ptr<Mp4Box> Mp4Box::createReverseDnsBox_E(const QString &mean, const QString &name, const QString &text)
{
    return createReverseDnsBox_E(mean, name, QStringList{text});
}

std::unique_ptr<Mp4Box> Mp4Box::createReverseDnsBox_E(const QString &mean, const QString &name,
                                                      const QStringList &texts)
{
    std::unique_ptr<Mp4Box> item = createTextBox_E(QStringLiteral("----"), texts);
    item->insertChild(0, mp4FreeformPartBox_E(QStringLiteral("name"), name).release());
    item->insertChild(0, mp4FreeformPartBox_E(QStringLiteral("mean"), mean).release());
    return item;
}

void readMp4BoxTree_E(IoStream *stream, qint64 size, Mp4Box *parent, Mp4ReadScope scope)
{
    Mp4TreeReading reading{stream, stream->device()->size(), scope};
    // Read under a stand-in of parent's type, so that a throw leaves parent as it was.
    Mp4Box level(parent->type, QByteArray());
    readMp4Level_E(reading, size, &level, mp4BoxCode(parent->type), mp4BoxNoType, 0);
    parent->children += level.children;
    level.children.clear();
}

QList<Mp4Box *> findMp4Boxes(const Mp4Box *box, const QString &path)
{
    QList<Mp4Box *> result;
    findMp4BoxesIn(box, QStringRef(&path), result);
    return result;
}

void removeMp4Boxes(Mp4Box *box, const QList<Mp4Box *> &boxes)
{
    for (int index = box->children.size() - 1; index >= 0; --index) {
        Mp4Box *child = box->children.at(index);
        if (boxes.contains(child))
            box->removeChild(index);
        else
            removeMp4Boxes(child, boxes);
    }
}

void checkMp4FileType_E(IoStream *stream, const Mp4Box *root)
{
    const auto found = std::find_if(root->children.cbegin(), root->children.cend(),
                                    [](const Mp4Box *box) { return box->type == QLatin1String("ftyp"); });
    if (found == root->children.cend())
        throw Exception(0xaf0eddf5_msg, {stream->identifier()});
    const QString brand = TextCodec::ascii->decode_E((*found)->data.left(4), -1, false, TextCodec::Throw);
    static const QStringList brands{
        QStringLiteral("M4A "), QStringLiteral("M4B "), QStringLiteral("M4P "), QStringLiteral("F4A "),
        QStringLiteral("F4B "), QStringLiteral("MSNV"), QStringLiteral("NDAS"), QStringLiteral("isom"),
        QStringLiteral("iso2"), QStringLiteral("iso3"), QStringLiteral("mp41"), QStringLiteral("mp42"),
        QStringLiteral("avc1")};
    if (!brands.contains(brand))
        throw Exception(0xb97a0c5f_msg, {stream->identifier(), brand});
}

std::unique_ptr<Mp4Box> readMp4File_E(IoStream *stream, Mp4ReadScope scope)
{
    auto root = std::make_unique<Mp4Box>(QString(), QByteArray());
    Mp4TreeReading reading{stream, stream->device()->size(), scope};
    reading.forWrite = scope != Mp4ReadScope::TagsAndAttributes;
    readMp4Level_E(reading, reading.deviceSize, root.get(), mp4BoxNoType, mp4BoxNoType, 0);
    checkMp4FileType_E(stream, root.get());
    return root;
}
