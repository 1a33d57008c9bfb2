/*
 * Reads, writes and reshapes the content of whatever QIODevice device() returns, and turns failed
 * device calls into Exceptions with context such as the stream's name and the system's error text.
 * Typed values (bit fields, 80-bit floats, UUIDs, strings) are built on the raw transfers.
 * Inserting, removing and replacing come down to moveTail_E, which shifts the bytes behind the
 * position, and to grow_E and resize_E, which change the length. Room is made before bytes move up
 * and the stream is cut after they move down. The device's position is the shared state: strings,
 * floats and UUIDs start where it stands, while bit reads carry a bit position of their own.
 */
#include "coreutil/IoStream.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/SystemErrorText.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UiString.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The largest byte array Qt can hold.
constexpr qint64 maxByteArraySize = std::numeric_limits<int>::max() - 32;

} // namespace

IoStream::IoStream(QObject *parent) : QObject(parent) {}

IoStream::~IoStream() = default;

QString IoStream::name() const
{
    // A stream without a name ends here too and returns the still empty cached value, so an empty
    // result means "unnamed", which identifier() relies on.
    if (!_absoluteName.isEmpty() || _name.isEmpty())
        return _absoluteName;
    const QString absolute = FileSystem::absolutePath(_name);
    // A relative name depends on the working folder at the time it is asked for.
    if (QDir::isAbsolutePath(_name))
        _absoluteName = absolute;
    return absolute;
}

void IoStream::setName(const QString &name)
{
    _name = name;
    // The cached absolute name belongs to the old name; without this, name() would go on returning
    // it.
    _absoluteName.clear();
}

void IoStream::setChunkSize(qint64 size)
{
    // At least 1, because the loops in the filling write_E and in moveTail_E take their step from
    // a buffer of this size and would never advance with an empty one.
    _chunkSize = std::clamp<qint64>(size, 1, maxChunkSize);
}

bool IoStream::canOpen(QIODevice::OpenMode mode)
{
    // The test is a real open followed by a close, so whatever the mode does to the device on
    // opening does happen. A device that is already open gives false and is left as it is.
    QIODevice *d = device();
    if (d->isOpen() || !d->open(mode))
        return false;
    d->close();
    return true;
}

void IoStream::open_E(QIODevice::OpenMode mode)
{
    QIODevice *d = device();
    if (!d->open(mode))
        throw Exception(0xe4551ae1_msg, {identifier(), modeWords(mode), SystemErrorText::ofDevice(d)});
}

QString IoStream::modeWords(QIODevice::OpenMode mode)
{
    // The log names the access the user can act on, not the flags of the open mode.
    const bool read = mode & QIODevice::ReadOnly;
    const bool write = mode & QIODevice::WriteOnly;
    if (read && write)
        return UiString(0x698ecc1e_msg).toString(false);
    if (read)
        return UiString(0x4255c4ae_msg).toString(false);
    if (write)
        return UiString(0x69505a09_msg).toString(false);
    return UiString(0xdf5c7e06_msg).toString(false);
}

QString IoStream::identifier() const
{
    const QString n = name();
    if (!n.isEmpty())
        return QDir::toNativeSeparators(n);
    // An unnamed stream is described by its device instead, for example "[QBuffer, size = 120]".
    const QIODevice *d = device();
    return QStringLiteral("[%1, size = %2]")
        .arg(QString::fromLatin1(d->metaObject()->className()))
        .arg(d->size());
}

void IoStream::seek_E(qint64 offset)
{
    QIODevice *d = device();
    // Readers often seek to where they stand; a file device would still drop its buffer and ask
    // the system.
    if (d->isOpen() && !d->isSequential() && d->pos() == offset)
        return;
    if (!d->seek(offset))
        throw Exception(0x1bf792a2_msg, {offset, identifier(), SystemErrorText::ofDevice(d)});
}

void IoStream::read_E(char *buffer, qint64 count)
{
    QIODevice *d = device();
    // Taken before the read, because the read moves the position and the message should tell where
    // it began. After a short read the buffer may be partly filled and the device has moved on.
    const qint64 position = d->pos();
    if (count < 0 || d->read(buffer, count) != count)
        throw Exception(0xcc0808e7_msg, {count, position, identifier(), SystemErrorText::ofDevice(d)});
}

QByteArray IoStream::read_E(qint64 count)
{
    QIODevice *d = device();
    const qint64 position = d->pos();
    // The count often comes from the bytes of a file: check it against what is there before
    // anything is allocated for it. A small count needs no check (a file's size costs a system
    // call, and readers make many small reads): what it allocates is harmless, and a short read
    // still throws below.
    constexpr qint64 uncheckedReadSize = 65536;
    // The tests run from cheap to costly, and a sequential device has no size to compare with.
    // With 50000 bytes in a file and the position at 1000, a count of 70000 exceeds the 49000 left
    // and throws before anything is allocated; a count of 60000 is simply tried and throws as a
    // short read.
    const bool possible = count >= 0 && count <= maxByteArraySize
                          && (count <= uncheckedReadSize || d->isSequential() || count <= d->size() - position);
    QByteArray result;
    if (possible) {
        result = d->read(count);
        if (result.size() == count)
            return result;
    }
    throw Exception(0xed254e67_msg, {count, position, identifier(), SystemErrorText::ofDevice(d)});
}

void IoStream::readOnUntil_E(QByteArray &bytes, qint64 size)
{
    // The size is the total wanted, not the number of bytes to add: with 4 bytes at hand and a
    // size of 10, the next 6 bytes of the stream are read in behind them. The stream must
    // therefore stand just after the bytes already held.
    const int had = bytes.size();
    if (had >= size)
        return;
    bytes.resize(int(size));
    readBytes_E(bytes.data() + had, size - had);
}

void IoStream::readBytes_E(char *buffer, qint64 count)
{
    QIODevice *d = device();
    const qint64 position = d->pos();
    if (count < 0 || count > maxByteArraySize || d->read(buffer, count) != count)
        throw Exception(0xed254e67_msg, {count, position, identifier(), SystemErrorText::ofDevice(d)});
}

QByteArray IoStream::readAll_E()
{
    QIODevice *d = device();
    // Reads from the current position to the end, not the whole content; data_E seeks to 0 first
    // for that. The count is noted beforehand because readAll() reports an error only by returning
    // fewer bytes.
    const qint64 available = d->bytesAvailable();
    if (available <= maxByteArraySize) {
        const QByteArray result = d->readAll();
        if (result.size() == available)
            return result;
    }
    throw Exception(0xa4fbb2db_msg, {identifier(), SystemErrorText::ofDevice(d)});
}

void IoStream::checkWritten_E(qint64 written, qint64 count, qint64 position, unsigned int id)
{
    QIODevice *d = device();
    // A file device keeps small writes in its buffer and would report their failure only at a
    // later seek or, worse, at close, where nobody sees it: push them out now.
    bool ok = written == count;
    // The flush is tried only after a complete write, so that the error text read below still
    // belongs to the write that failed. The position comes from the caller, who noted it before
    // writing.
    if (ok) {
        if (auto *file = qobject_cast<QFileDevice *>(d))
            ok = file->flush();
    }
    if (!ok)
        throw Exception(id, {count, position, identifier(), SystemErrorText::ofDevice(d)});
}

void IoStream::write_E(const QByteArray &bytes)
{
    const qint64 position = device()->pos();
    checkWritten_E(device()->write(bytes), bytes.size(), position, 0xac2118a1_msg);
}

void IoStream::write_E(const char *data, qint64 count)
{
    const qint64 position = device()->pos();
    const qint64 written = count < 0 ? -1 : device()->write(data, count);
    checkWritten_E(written, count, position, 0xc1c99ebc_msg);
}

void IoStream::write_E(char value, qint64 count)
{
    if (count < 0)
        throw Exception(0x60e3e649_msg, {count});
    if (count == 0)
        return;
    // One block is filled once and written repeatedly: with a chunk size of 1000 and a count of
    // 2500, the writes are 1000, 1000 and 500 bytes.
    const QByteArray block(int(std::min(count, _chunkSize)), value);
    for (qint64 owed = count; owed > 0;) {
        const qint64 n = std::min<qint64>(owed, block.size());
        write_E(block.constData(), n);
        owed -= n;
    }
}

QByteArray IoStream::data_E()
{
    QIODevice *d = device();
    if (!d->isOpen() || !d->isReadable() || d->isSequential())
        throw Exception(0x03ea6ce1_msg, {identifier()});
    const qint64 position = d->pos();
    seek_E(0);
    const QByteArray result = readAll_E();
    // The caller's position comes back, so the whole content can be fetched in the middle of other
    // reads.
    seek_E(position);
    return result;
}

void IoStream::setData_E(const QByteArray &bytes)
{
    QIODevice *d = device();
    if (!d->isOpen() || !d->isWritable() || d->isSequential())
        throw Exception(0x7e51cb2b_msg, {identifier()});
    seek_E(0);
    write_E(bytes);
    // The new bytes went over the old ones from the start; when the old content was longer, its
    // end is still there and is cut off here.
    resize_E(bytes.size());
    seek_E(0);
}

void IoStream::resize_E(qint64 /*size*/)
{
    // This implementation refuses any size. setData_E, remove_E and a shortening replace_E need a
    // resize that works, and grow_E uses it to take back a failed growth.
    throw Exception(0x94c3fd61_msg, {identifier()});
}

bool IoStream::writeZerosToFile_E(qint64 offset, qint64 count)
{
    // Zeros are written at an absolute offset, past the device's normal write path. True means
    // they are written; false means that this way is not available and nothing was written, and
    // grow_E then falls back to seek_E and write_E. A failure on the way throws.
    if (auto *positional = dynamic_cast<FileStream::Device *>(device()); positional && positional->isPositional()) {
        if (!positional->writeZerosAt(offset, count))
            throw Exception(0xc1c99ebc_msg, {count, offset, identifier(), SystemErrorText::ofDevice(positional)});
        return true;
    }
#ifdef Q_OS_UNIX
    auto *file = qobject_cast<QFileDevice *>(device());
    const int handle = file && file->isOpen() ? file->handle() : -1;
    if (handle < 0)
        return false;
    // Past the file device's own write buffer: bytes it kept after a failed write would be written
    // again at its next seek, resize or close, behind the cut that takes the growth back.
    if (!file->flush())
        throw Exception(0xc1c99ebc_msg, {count, offset, identifier(), SystemErrorText::ofDevice(file)});
    static const char zeros[65536] = {};
    while (count > 0) {
        // pwrite leaves the file's own offset alone and may write less than asked, so the loop
        // goes on from what it reports. For 100000 zeros, complete writes are 65536 and then 34464
        // bytes.
        const auto written =
            ::pwrite(handle, zeros, size_t(std::min<qint64>(count, qint64(sizeof zeros))), off_t(offset));
        // A signal interrupted the call before anything was written, so the same piece is tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as a failure as well; otherwise the loop would repeat forever
        // without progress.
        if (written <= 0)
            throw Exception(0xc1c99ebc_msg, {count, offset, identifier(), SystemErrorText::of(errno)});
        offset += written;
        count -= written;
    }
    return true;
#else
    Q_UNUSED(offset)
    Q_UNUSED(count)
    return false;
#endif
}

void IoStream::grow_E(qint64 size)
{
    QIODevice *d = device();
    // Only ever lengthens: a size at or below the present one is ignored. The added bytes are
    // zeros, and the position is the same afterwards.
    const qint64 oldSize = d->size();
    if (size <= oldSize)
        return;
    const qint64 position = d->pos();
    try {
        if (!writeZerosToFile_E(oldSize, size - oldSize)) {
            seek_E(oldSize);
            write_E('\0', size - oldSize);
        }
        seek_E(position);
    } catch (const Exception &) {
        // Whatever part of the growth got through goes again.
        try {
            resize_E(oldSize);
            // The position may have been beyond the old end, where nothing lies after the cut, so
            // it is held to the old size.
            seek_E(std::min(position, oldSize));
        } catch (const Exception &) {
        }
        // Passes on the error that stopped the growth. A second failure while taking it back is
        // swallowed above, so it cannot hide the first.
        throw;
    }
}

void IoStream::moveTail_E(qint64 source, qint64 target, qint64 size)
{
    // Moves the bytes from source up to size so that they start at target. The two ranges may
    // overlap, so a move towards the end copies the last chunk first and a move towards the start
    // copies the first chunk first; the other way round, bytes would be overwritten before they
    // are read. The length is not cut after a downward move, and the position is left wherever the
    // last write ended, so callers do both.
    qint64 rest = size - source;
    if (rest <= 0 || source == target)
        return;
    const bool backwards = target > source;
    // Room first: until the content has grown, no byte of it has been touched.
    if (backwards)
        grow_E(size + (target - source));
    // One buffer for every chunk: the most a move ever holds.
    QByteArray chunk(int(std::min(rest, _chunkSize)), Qt::Uninitialized);
    // Going backwards, both marks are the ends of the ranges and step down before a chunk is
    // copied. With size 10, source 4, target 6 and a chunk of 4, the stream grows to 12, bytes 6
    // to 9 go to 8 to 11, and then bytes 4 and 5 go to 6 and 7.
    qint64 from = backwards ? size : source;
    qint64 to = backwards ? target + rest : target;
    while (rest > 0) {
        const qint64 n = std::min<qint64>(rest, chunk.size());
        if (backwards) {
            from -= n;
            to -= n;
        }
        seek_E(from);
        read_E(chunk.data(), n);
        seek_E(to);
        write_E(chunk.constData(), n);
        if (!backwards) {
            from += n;
            to += n;
        }
        rest -= n;
    }
}

void IoStream::insert_E(const QByteArray &bytes)
{
    QIODevice *d = device();
    if (d->isSequential())
        throw Exception(0xa0ec4be8_msg, {identifier()});
    if (bytes.isEmpty())
        return;
    const qint64 size = d->size();
    const qint64 position = d->pos();
    // Nothing lies behind the position, so no bytes need moving. A position beyond the end is
    // allowed and the gap becomes zeros: with size 10, position 12 and 3 new bytes, the stream
    // grows to 15 and bytes 10 and 11 are zero.
    if (position >= size)
        grow_E(position + bytes.size());
    else
        moveTail_E(position, position + bytes.size(), size);
    seek_E(position);
    write_E(bytes);
}

void IoStream::insertZeros_E(qint64 count)
{
    QIODevice *d = device();
    if (d->isSequential())
        throw Exception(0xa0ec4be8_msg, {identifier()});
    if (count < 0)
        throw Exception(0x60e3e649_msg, {count});
    if (count == 0)
        return;
    const qint64 size = d->size();
    const qint64 position = d->pos();
    // At the end the growth itself supplies the zeros, so only the position remains to be set
    // behind them, where the other branch also leaves it.
    if (position >= size) {
        grow_E(position + count);
        seek_E(position + count);
        return;
    }
    moveTail_E(position, position + count, size);
    seek_E(position);
    // The move only copied the tail upwards; the gap still holds old bytes until they are
    // overwritten here.
    write_E('\0', count);
}

void IoStream::remove_E(qint64 count)
{
    QIODevice *d = device();
    if (d->isSequential())
        throw Exception(0x144642ec_msg, {identifier()});
    if (count < 0)
        throw Exception(0x6d444d51_msg, {identifier(), count});
    if (count == 0)
        return;
    const qint64 position = d->pos();
    const qint64 size = d->size();
    // The removal reaches the end, so there is no tail to keep and one cut is enough, also when
    // the count asks for more than is there.
    if (count >= size - position) {
        resize_E(position);
        return;
    }
    // The tail moves down first and the cut follows, since cutting first would lose the tail. With
    // size 10, position 4 and count 3, bytes 7 to 9 go to 4 to 6 and the stream is cut to 7.
    moveTail_E(position + count, position, size);
    resize_E(size - count);
    seek_E(position);
}

void IoStream::replace_E(qint64 count, const QByteArray &bytes)
{
    QIODevice *d = device();
    if (d->isSequential())
        throw Exception(0xbb304548_msg, {identifier()});
    if (count < 0)
        throw Exception(0x5b7b5c89_msg, {identifier(), count});
    const qint64 n = bytes.size();
    if (n <= count) {
        // Shorter or equal: the new bytes go over the old ones, and the stream is cut last.
        write_E(bytes.constData(), n);
        // The write has moved the position behind the new bytes, exactly where the surplus old
        // ones begin: putting 3 bytes in place of 5 removes 2 from here.
        if (n < count)
            remove_E(count - n);
        return;
    }
    // Longer: the room is made first, so that a stream that cannot grow keeps its old bytes.
    const qint64 position = d->pos();
    const qint64 size = d->size();
    // When the old bytes reach the end, growing is enough. Otherwise the tail moves up by the
    // difference: with size 10, position 4, 2 old and 5 new bytes, bytes 6 to 9 go to 9 to 12, and
    // the new ones then fill 4 to 8.
    if (position + count >= size)
        grow_E(position + n);
    else
        moveTail_E(position + count, position + n, size);
    seek_E(position);
    write_E(bytes);
}

// ---- Typed values: bytes, integers by bits, 80-bit floats, UUIDs and strings ----

namespace {

// The bytes of an unsigned value of the given width in the given byte order.
QByteArray unsignedBytes(quint64 value, int width, QSysInfo::Endian order)
{
    QByteArray bytes(width, '\0');
    for (int k = 0; k < width; ++k) {
        // For 0x1234 in two bytes, big endian shifts by 8 and then 0, giving 12 34; little endian
        // shifts by 0 and then 8, giving 34 12. Bits above the width are dropped.
        const int shift = 8 * (order == QSysInfo::BigEndian ? width - 1 - k : k);
        bytes[k] = char((value >> shift) & 0xFF);
    }
    return bytes;
}

quint64 unsignedValue(const QByteArray &bytes, QSysInfo::Endian order)
{
    quint64 value = 0;
    const int width = bytes.size();
    for (int k = 0; k < width; ++k) {
        const int index = order == QSysInfo::BigEndian ? k : width - 1 - k;
        // Takes the most significant byte first in either order, so 34 12 read as little endian
        // gives 0x12 and then 0x1234. The cast to uchar keeps bytes from 0x80 up from being
        // extended with sign bits.
        value = (value << 8) | uchar(bytes.at(index));
    }
    return value;
}

// The width and byte order of a size field; width 0 for none, -1 for an unknown type.
int sizeFieldWidth(SizeFieldType type)
{
    switch (type) {
    case SizeFieldType::None:
        return 0;
    case SizeFieldType::UInt8:
        return 1;
    case SizeFieldType::UInt16Le:
    case SizeFieldType::UInt16Be:
        return 2;
    case SizeFieldType::UInt32Le:
    case SizeFieldType::UInt32Be:
        return 4;
    case SizeFieldType::UInt64Le:
    case SizeFieldType::UInt64Be:
        return 8;
    }
    // Reached when a number that is no enumerator was cast to the type; readString_E and
    // writeString_E turn the -1 into an exception.
    return -1;
}

QSysInfo::Endian sizeFieldOrder(SizeFieldType type)
{
    // Rests on the numbering of the enumerators: little-endian types must have even values and
    // big-endian ones odd values. For a single byte the order makes no difference.
    return int(type) % 2 == 0 ? QSysInfo::LittleEndian : QSysInfo::BigEndian;
}

} // namespace

char IoStream::readByte_E()
{
    const qint64 position = device()->pos();
    char value = 0;
    if (!device()->getChar(&value))
        throw Exception(0x5ca4915e_msg, {position, identifier(), SystemErrorText::ofDevice(device())});
    return value;
}

void IoStream::writeByte_E(char value)
{
    const qint64 position = device()->pos();
    if (!device()->putChar(value))
        throw Exception(0x727848db_msg, {position, identifier(), SystemErrorText::ofDevice(device())});
}

quint64 IoStream::readUInt_E(qint64 *bitPosition, int bitCount, QSysInfo::Endian bitOrder)
{
    // The cast turns a negative count into a huge one, so a single comparison refuses both ends.
    if (uint(bitCount) > 64)
        throw Exception(0xf3dc4592_msg, {bitCount});
    if (bitCount == 0)
        return 0;
    // Division rounds towards zero, so -1 / 8 alone would name byte 0; the extra -1 keeps the
    // offset negative and makes the seek throw.
    if (*bitPosition < 0)
        seek_E(*bitPosition / 8 - 1); // no byte lies there: fails as a seek does
    // A sequential device cannot be moved to the byte that holds the first bit, so it must already
    // stand there; the byte index then only tells when to take the next byte.
    const bool sequential = device()->isSequential();
    quint64 value = 0;
    qint64 lastByte = -1;
    uchar current = 0;
    for (int i = 0; i < bitCount; ++i) {
        const qint64 bit = *bitPosition + i;
        const qint64 byteIndex = bit / 8;
        const int bitInByte = int(bit % 8);
        // A byte is fetched once for all the bits taken from it. The start value -1 makes the
        // first bit load its byte.
        if (byteIndex != lastByte) {
            if (!sequential)
                seek_E(byteIndex);
            current = uchar(readByte_E());
            lastByte = byteIndex;
        }
        // Big endian counts bits from the top of the byte and puts the first one highest in the
        // result; little endian does both from the bottom. Three bits from the start of 0xB4
        // (10110100) give 101 = 5 in big endian, and 0, 0, 1 with the last worth 4, so 4, in
        // little endian.
        if (bitOrder == QSysInfo::BigEndian) {
            value = (value << 1) | ((current & (0x80 >> bitInByte)) ? 1 : 0);
        } else if (current & (1 << bitInByte)) {
            value |= quint64(1) << i;
        }
    }
    *bitPosition += bitCount;
    return value;
}

double IoStream::readFloat80_E(QSysInfo::Endian byteOrder)
{
    const QByteArray bytes = read_E(10);
    const bool big = byteOrder == QSysInfo::BigEndian;
    // Sign and exponent share two bytes, which come first in big endian and last in little endian;
    // the other eight are the significand.
    const auto signExponent = quint16(unsignedValue(bytes.mid(big ? 0 : 8, 2), byteOrder));
    quint64 significand = unsignedValue(bytes.mid(big ? 2 : 0, 8), byteOrder);
    const bool negative = signExponent & 0x8000;
    const int exponentField = signExponent & 0x7FFF;
    const quint64 signBit = negative ? quint64(1) << 63 : 0;

    quint64 bits = 0;
    if (exponentField == 0x7FFF) {
        // The top bit of the significand is the explicit integer bit and does not count here: zero
        // below it means infinity, anything else becomes a quiet NaN without its payload.
        const bool infinite = (significand & 0x7FFFFFFFFFFFFFFFULL) == 0;
        bits = signBit | 0x7FF0000000000000ULL | (infinite ? 0 : 0x0008000000000000ULL);
    } else if (significand == 0) {
        bits = signBit;
    } else {
        // For 44100 the exponent field is 0x400E and the significand begins with 0xAC44, so the
        // exponent is 16398 - 16383 = 15 and the resulting double is 0x40E5888000000000.
        int exponent = exponentField - 16383;
        // Ends because a zero significand was handled above. Afterwards the top bit is set, which
        // the conversions below rely on when they drop it as the implied bit of a double.
        while (!(significand & (quint64(1) << 63))) { // an unnormalised number
            significand <<= 1;
            --exponent;
        }
        // Too large becomes infinity and too small a zero, both with the sign kept. In the normal
        // range the significand loses its low 11 bits, cut and not rounded. Below exponent -1022
        // the result is subnormal and shifts further: at -1074 the shift is 63 and leaves just the
        // lowest bit, the smallest double there is.
        if (exponent > 1023)
            bits = signBit | 0x7FF0000000000000ULL;
        else if (exponent >= -1022)
            bits = signBit | (quint64(exponent + 1023) << 52) | ((significand >> 11) & 0x000FFFFFFFFFFFFFULL);
        else if (exponent >= -1074)
            bits = signBit | (significand >> (11 + (-1022 - exponent)));
        else
            bits = signBit;
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QUuid IoStream::readUuid_E(QSysInfo::Endian byteOrder)
{
    const QByteArray bytes = read_E(16);
    const auto byteAt = [&bytes](int index) { return uchar(bytes.at(index)); };
    // The byte order applies to the first three fields only; the last eight bytes stand as stored.
    // In little endian, the leading bytes 33 22 11 00 give 0x00112233.
    return QUuid(uint(unsignedValue(bytes.mid(0, 4), byteOrder)), ushort(unsignedValue(bytes.mid(4, 2), byteOrder)),
                 ushort(unsignedValue(bytes.mid(6, 2), byteOrder)), byteAt(8), byteAt(9), byteAt(10), byteAt(11),
                 byteAt(12), byteAt(13), byteAt(14), byteAt(15));
}

void IoStream::writeUuid_E(const QUuid &uuid, QSysInfo::Endian byteOrder)
{
    QByteArray bytes = unsignedBytes(uuid.data1, 4, byteOrder);
    bytes += unsignedBytes(uuid.data2, 2, byteOrder);
    bytes += unsignedBytes(uuid.data3, 2, byteOrder);
    bytes.append(reinterpret_cast<const char *>(uuid.data4), 8);
    write_E(bytes);
}

QString IoStream::readString_E(const TextCodec *codec, SizeFieldType sizeField, int minBytes, int maxBytes,
                               bool zeroTerminated, bool lineTerminated)
{
    if (minBytes < -1 || maxBytes < -1 || (minBytes != -1 && maxBytes != -1 && minBytes > maxBytes))
        throw Exception(0x56d9f547_msg, {minBytes, maxBytes});

    // From here on -1 means "no bound" for minBytes and maxBytes, and maxBytes is narrowed in two
    // steps: by the size field, then by what is left in the stream.
    const int fieldWidth = sizeFieldWidth(sizeField);
    if (fieldWidth < 0)
        throw Exception(0xbfef3792_msg, {int(sizeField)});
    if (fieldWidth > 0) {
        const qint64 fieldPosition = device()->pos();
        const quint64 count = unsignedValue(read_E(fieldWidth), sizeFieldOrder(sizeField));
        // Byte counts are held as int from here on, so a field of 2 GiB or more is refused.
        if (count >= 0x80000000ULL)
            throw Exception(0xd906ba94_msg, {count, fieldPosition, identifier()});
        // The field can lower maxBytes but never raise it, nor push it below minBytes. A field of
        // 20 with a maximum of 10 leaves 10; a field of 3 gives 3, or 5 when minBytes is 5.
        if (maxBytes == -1 || qint64(count) < maxBytes)
            maxBytes = minBytes != -1 && qint64(count) < minBytes ? minBytes : int(count);
    }

    const bool sequential = device()->isSequential();
    const qint64 start = sequential ? 0 : device()->pos();
    if (!sequential) {
        // Held at zero for a position beyond the end, which then reads as an empty string unless
        // minBytes asks for more.
        const qint64 available = std::max<qint64>(device()->size() - start, 0);
        if (minBytes != -1 && available < minBytes)
            throw Exception(0xff6eea70_msg, {minBytes, start, identifier(), available});
        // Now a real count on a seekable device; -1 survives only on a sequential one.
        maxBytes = int(std::min<qint64>(available, maxBytes == -1 ? INT_MAX : maxBytes));
    }

    // A zero-terminated string in memory is searched where it lies: readers of tags take every
    // field of every frame this way.
    if (zeroTerminated && !lineTerminated && !sequential && minBytes == -1 && maxBytes > 0) {
        const auto *buffer = qobject_cast<const QBuffer *>(device());
        if (buffer && buffer->isReadable() && start + maxBytes <= buffer->data().size()) {
            const int unit = (codec ? codec : TextCodec::ascii)->codeUnitSize();
            const char *begin = buffer->data().constData() + start;
            // Without a terminator the string takes the whole range. With one it is left out of
            // the text but skipped in the stream: "ab", a zero and "cd" give a string of 2 bytes
            // and 3 consumed.
            int stringSize = maxBytes;
            int consumed = maxBytes;
            if (unit == 1) {
                if (const void *zero = std::memchr(begin, 0, size_t(maxBytes))) {
                    stringSize = int(static_cast<const char *>(zero) - begin);
                    consumed = stringSize + 1;
                }
            } else {
                // Steps by whole code units, so that zeros from two neighbouring units are not
                // taken for a terminator: in 41 00 00 01 00 00 with two-byte units, the pair at
                // offset 1 is passed over and the one at 4 is found.
                for (int offset = 0; offset + unit <= maxBytes; offset += unit) {
                    if (std::all_of(begin + offset, begin + offset + unit, [](char c) { return c == '\0'; })) {
                        stringSize = offset;
                        consumed = offset + unit;
                        break;
                    }
                }
            }
            const QByteArray bytes(begin, stringSize);
            // The bytes were taken from the buffer's memory without a read, so the position has to
            // be moved by hand.
            seek_E(start + consumed);
            const TextCodec *decoder = codec ? codec : TextCodec::likelyCodecOfData(bytes);
            return StringUtil::convertNewlines(decoder->decode_E(bytes, -1, false, TextCodec::Drop),
                                              readLineBreakType());
        }
    }

    QByteArray bytes;
    if (minBytes != -1)
        bytes = read_E(minBytes);

    int stringSize = 0;
    if (!zeroTerminated && !lineTerminated) {
        // Neither a terminator nor a bound tells where the string ends, which can only happen on a
        // sequential device.
        if (maxBytes == -1)
            throw Exception(0x52379a24_msg, {start, identifier()});
        bytes += read_E(maxBytes - bytes.size());
        stringSize = bytes.size();
    } else {
        // Terminators are searched at code-unit boundaries from the start of the string.
        const TextCodec *terminatorCodec = codec ? codec : TextCodec::ascii;
        const int unit = terminatorCodec->codeUnitSize();
        const auto encoded = [terminatorCodec](const char *text) {
            return terminatorCodec->encode_E(QString::fromLatin1(text), -1, -1, false, false, TextCodec::Drop);
        };
        QList<QByteArray> terminators;
        if (zeroTerminated)
            terminators.append(QByteArray(unit, '\0'));
        const QByteArray carriageReturn = lineTerminated ? encoded("\r") : QByteArray();
        if (lineTerminated) {
            terminators.append(encoded("\n"));
            // Must come before the lone carriage return, because the first match in the list wins
            // and "\r" would leave the line feed for the next read. A sequential stream goes
            // without it, since looking for two characters would take one too many from a line
            // that ends in a single one.
            if (!sequential)
                terminators.append(encoded("\r\n"));
            terminators.append(carriageReturn);
        }
        int longest = 0;
        for (const QByteArray &terminator : qAsConst(terminators))
            longest = std::max(longest, int(terminator.size()));

        int consumed = 0;
        QByteArray found;
        for (int offset = 0; maxBytes != 0;) {
            // Tops up until the longest terminator would fit at the offset, so one that straddles
            // two blocks is still seen whole. A sequential stream gives bytes singly, as none can
            // be put back; others read up to 512 ahead and are repositioned after the search. A
            // sequential stream that ends before a terminator or the bound makes read_E throw.
            while (bytes.size() < offset + longest && (maxBytes == -1 || bytes.size() < maxBytes))
                bytes += read_E(sequential ? 1 : std::min(512, maxBytes - int(bytes.size())));
            const auto match = std::find_if(terminators.cbegin(), terminators.cend(), [&](const QByteArray &t) {
                return offset + t.size() <= bytes.size()
                       && std::memcmp(bytes.constData() + offset, t.constData(), size_t(t.size())) == 0;
            });
            if (match != terminators.cend()) {
                found = *match;
                consumed = offset + found.size();
                break;
            }
            offset += unit;
            // No terminator within the bound: everything up to it belongs to the string, including
            // an incomplete code unit at the end.
            if (maxBytes != -1 && offset >= maxBytes) {
                consumed = maxBytes;
                break;
            }
        }
        if (!sequential) {
            seek_E(start + consumed);
        } else if (lineTerminated && !found.isEmpty() && found == carriageReturn) {
            // On a stream that cannot go back, a line feed after the carriage return is taken
            // as part of the line break; any other character stays for the next read.
            const QByteArray lineFeed = encoded("\n");
            const bool allowed = maxBytes == -1 || consumed + lineFeed.size() <= maxBytes;
            if (allowed && device()->peek(lineFeed.size()) == lineFeed)
                read_E(lineFeed.size());
        }
        // Nothing is subtracted when no terminator was found, because found is then empty.
        stringSize = consumed - found.size();
    }

    // Drops the terminator and whatever was read ahead, before the bytes are used to guess a
    // codec.
    bytes.truncate(stringSize);
    const TextCodec *decoder = codec ? codec : TextCodec::likelyCodecOfData(bytes);
    return StringUtil::convertNewlines(decoder->decode_E(bytes, -1, false, TextCodec::Drop), readLineBreakType());
}

void IoStream::writeString_E(const QString &text, const TextCodec *codec, SizeFieldType sizeField, int minBytes,
                             int maxBytes, bool byteOrderMark, bool terminated)
{
    Q_ASSERT(codec);
    const int fieldWidth = sizeFieldWidth(sizeField);
    if (fieldWidth < 0)
        throw Exception(0x15b53f45_msg, {int(sizeField)});
    // The budget is capped to what the size field can count before encoding, so that a long
    // text loses whole characters at its end and keeps its terminator.
    const int capacity = fieldWidth == 1 ? 0xFF : fieldWidth == 2 ? 0xFFFF : -1;
    if (capacity >= 0)
        maxBytes = maxBytes < 0 ? capacity : std::min(maxBytes, capacity);
    // Line breaks are converted before encoding, because a longer break such as CR LF has to count
    // against maxBytes.
    const QString converted = StringUtil::convertNewlines(text, writeLineBreakType());
    const QByteArray bytes = (codec ? codec : TextCodec::utf8)
                                 ->encode_E(converted, minBytes, maxBytes, byteOrderMark, terminated, TextCodec::Drop);
    // The field holds the length of the encoded bytes, not of the text, so it can be written only
    // after encoding.
    if (fieldWidth > 0)
        write_E(unsignedBytes(quint64(bytes.size()), fieldWidth, sizeFieldOrder(sizeField)));
    write_E(bytes);
}

// ---- end of typed values ----
