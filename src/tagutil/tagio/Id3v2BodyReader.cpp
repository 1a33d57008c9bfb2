#include "tagutil/tagio/Id3v2BodyReader.h"

#include "coreutil/ByteArrayUtil.h"
#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace {

// A frame whose header, size or extra bytes cannot be right: the walk stops in front of it.
struct MalformedFrame
{
};

quint32 bigEndian(const QByteArray &bytes, int offset, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | static_cast<uchar>(bytes.at(offset + i));
    return value;
}

// An identifier of the frame table as a frame header holds it, and the identifier it maps by.
struct Id3v2BodyReaderKnownIdentifier
{
    QString raw;
    QString mapped;
};

quint64 id3v2BodyReaderIdentifierKey(const char *bytes, int length)
{
    quint64 key = quint64(length) << 32;
    for (int i = 0; i < length; ++i)
        key |= quint64(static_cast<uchar>(bytes[i])) << (8 * i);
    return key;
}

// Almost every frame names an identifier of the table: such a frame takes both names from here,
// made as for any other identifier, instead of building and converting them itself.
const QHash<quint64, Id3v2BodyReaderKnownIdentifier> &id3v2BodyReaderKnownIdentifiers()
{
    static const QHash<quint64, Id3v2BodyReaderKnownIdentifier> known = [] {
        QHash<quint64, Id3v2BodyReaderKnownIdentifier> hash;
        for (const auto &row : Id3v2TagIo::_frameIdentifiers()) {
            for (const QString &name : row) {
                if (name.isEmpty())
                    continue;
                const QByteArray bytes = name.toLatin1();
                const quint64 key = id3v2BodyReaderIdentifierKey(bytes.constData(), bytes.size());
                if (hash.contains(key))
                    continue;
                const QString trimmed = name.trimmed();
                const QString converted = Id3v2TagIo::frameIdentifierForVersion(trimmed, 3);
                hash.insert(key, {name, converted.isEmpty() ? trimmed : converted});
            }
        }
        return hash;
    }();
    return known;
}

// How messages name the body: as a stream over it named name does.
QString bodyIdentifier(const QByteArray &body, const QString &name)
{
    MemoryStream stream(body, QIODevice::ReadOnly);
    stream.setName(name);
    return stream.identifier();
}

} // namespace

Id3v2BodyReader::Result Id3v2BodyReader::read_E(const QByteArray &body, int version, bool hasExtendedHeader,
                                                 const QString &name, bool viewsIntoBody)
{
    return read_E(body, nullptr, version, hasExtendedHeader, name, viewsIntoBody);
}

Id3v2BodyReader::Result Id3v2BodyReader::read_E(const QByteArray &body, const Hole &hole, int version,
                                                 bool hasExtendedHeader, const QString &name)
{
    Hole open = hole;
    return read_E(body, &open, version, hasExtendedHeader, name, true);
}

Id3v2BodyReader::Result Id3v2BodyReader::read_E(const QByteArray &body, Hole *hole, int version,
                                                 bool hasExtendedHeader, const QString &name, bool viewsIntoBody)
{
    // Only an extended header and the size coding of a 2.4 tag are read through a stream.
    qint64 firstFrame = 0;
    if (hasExtendedHeader && version > 2) {
        MemoryStream stream(body, QIODevice::ReadOnly);
        stream.setName(name);
        skipExtendedHeader_E(&stream, version);
        firstFrame = stream.device()->pos();
    }
    const bool syncSafeSizes = version == 4 && usesSyncSafeFrameSizes(body, firstFrame, hole);
    const qint64 size = body.size();
    const qint64 headerLength = version == 2 ? 6 : 10;

    Result result;
    // Room for the frames of a usual tag, so that they are rarely moved.
    result.frames.reserve(16);
    // The frames are taken from the bytes directly: a read through the stream for every header
    // field cost more than most frames' text.
    qint64 position = firstFrame;
    InflationBudget budget{Id3v2TagIo::maximumInflatedTagSize, false};
    // What a hole taken by a frame moves the frames behind it by in the whole body.
    qint64 shift = 0;
    while (size - position >= headerLength) {
        Id3v2Frame frame;
        frame.offset = static_cast<int>(position + shift);
        try {
            if (!readFrame_E(name, body, &position, version, syncSafeSizes, viewsIntoBody, budget, frame, hole))
                break;
        } catch (const MalformedFrame &) {
            result.stoppedEarly = true;
        } catch (const Exception &) {
            result.stoppedEarly = true;
        }
        if (result.stoppedEarly) {
            // What was read so far is kept, so that saving the file does not lose the other frames.
            Logger::warning(0x5987215e_msg, {bodyIdentifier(body, name), frame.offset});
            break;
        }
        shift += frame.image.size();
        if (frame.size() > 0 || !frame.image.isEmpty())
            result.frames.append(std::move(frame));
    }
    // A walk that ended in front of the hole without reaching into it never needed its bytes; any
    // other saw something else than the whole body holds.
    if (hole && hole->at >= 0 && position + headerLength > hole->at && !result.stoppedEarly)
        throw HoleNotHeld();
    return result;
}

void Id3v2BodyReader::skipExtendedHeader_E(IoStream *body, int version)
{
    const qint64 start = body->device()->pos();
    const QByteArray sizeBytes = body->read_E(4);
    const qint64 position = body->device()->pos();
    qint64 end = 0;
    if (version == 3) {
        end = position + qint64(bigEndian(sizeBytes, 0, 4));
    } else {
        const qint64 size = Id3v2TagIo::fromSyncSafeInteger(sizeBytes.constData());
        if (size < 4)
            throw Exception(0x5f1c3982_msg, {body->identifier(), size});
        end = position + size - 4;
    }
    // A flag that promises an extended header larger than the body promises one that is not there:
    // the frames start at once.
    body->seek_E(end <= body->device()->size() ? end : start);
}

bool Id3v2BodyReader::usesSyncSafeFrameSizes_E(IoStream *body, qint64 position)
{
    body->seek_E(0);
    return usesSyncSafeFrameSizes(body->readAll_E(), position, nullptr);
}

bool Id3v2BodyReader::usesSyncSafeFrameSizes(const QByteArray &body, qint64 position, const Hole *hole)
{
    // The headers are read where they lie: a read through a stream made two or three copies of
    // every frame header, and one of the whole padding to see that it is zeros.
    const char *bytes = body.constData();
    const qint64 size = body.size();
    // Whether the rest of the body from at is zero bytes (padding).
    const auto restIsZeros = [bytes, size](qint64 at) { return ByteArrayUtil::isZeroed(bytes + at, size - at); };
    const qint64 holeAt = hole ? hole->at : -1;
    bool holePassed = holeAt < 0;
    for (;;) {
        // The rest would count the hole's bytes too.
        if (!holePassed && (position + 10 > size || position + 10 > holeAt))
            throw HoleNotHeld();
        if (position + 10 > size)
            return restIsZeros(position);
        const char *header = bytes + position;
        if ((header[4] | header[5] | header[6] | header[7]) & 0x80)
            return false;
        if (!Id3v2TagIo::isValidFrameIdentifier(header, 4)) {
            if (!holePassed)
                throw HoleNotHeld();
            return restIsZeros(position);
        }
        qint64 frameSize = Id3v2TagIo::fromSyncSafeInteger(header + 4);
        if (!holePassed && position + 10 + frameSize > holeAt) {
            // The frame reaches into the hole: it holds it whole, or the walk cannot go on here.
            if (position + 10 + frameSize < holeAt + hole->bytes.size())
                throw HoleNotHeld();
            frameSize -= hole->bytes.size();
            holePassed = true;
        }
        position += 10 + frameSize;
        // A frame that runs past the end would do so with a plain size as well (a plain reading
        // of the same bytes is never smaller); the frame is cut when it is read.
        if (position > size)
            return true;
    }
}

bool Id3v2BodyReader::readFrame_E(const QString &name, const QByteArray &body, qint64 *position, int version,
                                  bool syncSafeSizes, bool viewsIntoBody, InflationBudget &budget,
                                  Id3v2Frame &frame, Hole *hole)
{
    // The caller leaves at least a whole frame header behind the position.
    const int identifierLength = version == 2 ? 3 : 4;
    if (hole && hole->at >= 0 && *position + (version == 2 ? 6 : 10) > hole->at)
        throw HoleNotHeld();
    const auto &known = id3v2BodyReaderKnownIdentifiers();
    const auto knownIdentifier =
        known.constFind(id3v2BodyReaderIdentifierKey(body.constData() + *position, identifierLength));
    const bool isKnown = knownIdentifier != known.constEnd();
    const QString identifier = isKnown ? knownIdentifier->raw
                                       : QString::fromLatin1(body.constData() + *position, identifierLength);
    if (!isKnown && !Id3v2TagIo::isValidFrameIdentifier(identifier, version))
        return false;
    *position += identifierLength;
    frame.rawIdentifier = identifier;

    qint64 size;
    Id3v2FrameHeaderFlagData &flags = frame.flags;
    bool unsynchronised = false;
    if (version == 2) {
        size = bigEndian(body, int(*position), 3);
        *position += 3;
    } else {
        const char *header = body.constData() + *position;
        *position += 6;
        const quint32 value = version == 4 && syncSafeSizes ? Id3v2TagIo::fromSyncSafeInteger(header)
                                                            : bigEndian(body, int(*position - 6), 4);
        // Sizes are signed 32-bit numbers: a negative one cannot be right.
        if (value >= 0x80000000u)
            throw MalformedFrame();
        size = value;
        const uchar status = static_cast<uchar>(header[4]);
        const uchar format = static_cast<uchar>(header[5]);
        if (version == 3) {
            flags.tagAlterPreservation = status & 0x80;
            flags.fileAlterPreservation = status & 0x40;
            flags.readOnly = status & 0x20;
            flags.compression = format & 0x80;
            flags.encryption = format & 0x40;
            flags.grouping = format & 0x20;
            flags.dataLengthIndicator = flags.compression;
        } else {
            flags.tagAlterPreservation = status & 0x40;
            flags.fileAlterPreservation = status & 0x20;
            flags.readOnly = status & 0x10;
            flags.grouping = format & 0x40;
            flags.compression = format & 0x08;
            flags.encryption = format & 0x04;
            unsynchronised = format & 0x02;
            flags.dataLengthIndicator = format & 0x01;
        }
    }

    if (hole && hole->at >= 0 && *position + size > hole->at) {
        // The frame reaches into the hole: it holds it as the end of a plain content (as the image
        // bytes of a picture end it), or the body has to be read whole.
        const bool plain = !unsynchronised && viewsIntoBody && !flags.compression && !flags.encryption
                           && !flags.grouping && !flags.dataLengthIndicator;
        if (!plain || *position > hole->at || *position + size != hole->at + hole->bytes.size())
            throw HoleNotHeld();
        size -= hole->bytes.size();
        frame.image = hole->bytes;
        hole->at = -1;
    }
    // A frame that runs past the end of the body is cut, not rejected.
    const qint64 available = body.size() - *position;
    const int count = int(qMin(size, available));
    // The content is read where it lies; removing unsynchronisation needs a copy of its own.
    QByteArray owned;
    const char *content = body.constData() + *position;
    int contentSize = count;
    const bool copied = unsynchronised || !viewsIntoBody;
    if (copied) {
        owned = body.mid(int(*position), count);
        if (unsynchronised)
            Id3v2TagIo::removeUnsynchronization(owned);
        content = owned.constData();
        contentSize = owned.size();
    }
    *position += count;
    int extra = 0;
    const auto take = [contentSize, &extra](int count) {
        if (contentSize - extra < count)
            throw MalformedFrame();
        const int offset = extra;
        extra += count;
        return offset;
    };
    const auto byteAt = [content](int offset) { return static_cast<uchar>(content[offset]); };
    if (version == 3) {
        if (flags.compression)
            flags.dataLength = static_cast<int>(qFromBigEndian<quint32>(content + take(4)));
        if (flags.encryption)
            flags.encryptionMethod = byteAt(take(1));
        if (flags.grouping)
            flags.groupId = byteAt(take(1));
    } else if (version == 4) {
        if (flags.grouping)
            flags.groupId = byteAt(take(1));
        const auto readLength = [&]() {
            const int offset = take(4);
            flags.dataLength = static_cast<int>(Id3v2TagIo::fromSyncSafeInteger(content + offset));
        };
        if (flags.encryption && flags.dataLengthIndicator) {
            // Writers disagree on the order; a method byte has bit 7 set, a sync-safe size does not.
            if (contentSize - extra < 1)
                throw MalformedFrame();
            if (byteAt(extra) & 0x80) {
                flags.encryptionMethod = byteAt(take(1));
                readLength();
            } else {
                readLength();
                flags.encryptionMethod = byteAt(take(1));
            }
        } else if (flags.encryption) {
            flags.encryptionMethod = byteAt(take(1));
        } else if (flags.dataLengthIndicator) {
            readLength();
        }
    }
    if (!copied) {
        frame.view = content + extra;
        frame.viewSize = contentSize - extra;
    } else {
        frame.data = owned.mid(extra);
    }

    if (flags.encryption) {
        frame.state = Id3v2Frame::State::Encrypted;
        frame.identifier = identifier;
        return true;
    }
    if (flags.compression) {
        const bool sizeKnown = version == 3 || flags.dataLengthIndicator;
        const qint64 statedSize = static_cast<quint32>(flags.dataLength);
        // The stated size bounds what a frame inflates to, so the cap holds before anything is
        // allocated.
        const bool withinBudget = statedSize <= budget.remaining;
        if (sizeKnown && !withinBudget && !budget.exhausted) {
            budget.exhausted = true;
            Logger::warning(0x6e9401e0_msg, {bodyIdentifier(body, name), Id3v2TagIo::maximumInflatedTagSize});
        }
        const QByteArray inflated =
            sizeKnown && withinBudget
                ? Id3v2TagIo::uncompress(QByteArray::fromRawData(frame.bytes(), frame.size()), statedSize)
                : QByteArray();
        if (inflated.isEmpty()) {
            if (!sizeKnown || withinBudget)
                Logger::warning(0x3b0b82c9_msg, {bodyIdentifier(body, name)});
            frame.state = Id3v2Frame::State::Compressed;
            frame.identifier = identifier;
            return true;
        }
        budget.remaining -= inflated.size();
        frame.data = inflated;
        frame.view = nullptr;
        frame.viewSize = 0;
    }
    if (isKnown) {
        frame.identifier = knownIdentifier->mapped;
        return true;
    }
    const QString trimmed = identifier.trimmed();
    const QString converted = Id3v2TagIo::frameIdentifierForVersion(trimmed, 3);
    frame.identifier = converted.isEmpty() ? trimmed : converted;
    return true;
}
