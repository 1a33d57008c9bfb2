/*
 * Converts a CD table of contents between a list of entries, the binary form and three text
 * layouts. Bytes are tried as the binary form first and, when that is refused, decoded and read as
 * text; a text goes straight to the text reader. Both readers work on local values and fill the
 * item only after the last check has passed, so refused input leaves it unchanged. Equality and
 * hash are both taken from the text of layout 1 and therefore agree with each other.
 */
#include "tagutil/DiscTocTagItem.h"

#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/TextCodec.h"

#include <QMap>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

// A CD holds at most 99 tracks. More addresses would number a track as the lead-out (170) and no
// longer fit the one-byte track fields of the binary form.
constexpr int maximumTrackCount = 99;

// The whole text as an unsigned number in base 10 or 16, surrounding blanks allowed; nothing else
// (no sign, no prefix, no empty text) and nothing above maximum.
bool parseUnsigned(const QString &text, int base, quint64 maximum, quint64 &value)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return false;
    quint64 result = 0;
    for (const QChar c : digits) {
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (base == 16 && c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            return false;
        // Tested before multiplying, so that the result can neither pass maximum nor wrap around.
        // With base 10 and maximum 99, a result of 9 still takes the digit 9, as (99 - 9) / 10 is
        // 9, while a result of 10 takes no further digit. The subtraction is unsigned, so maximum
        // must not be smaller than a digit.
        if (result > (maximum - digit) / base)
            return false;
        result = result * base + digit;
    }
    // Set on success only; a refused text leaves the caller's value as it was.
    value = result;
    return true;
}

QString hex(quint64 value)
{
    return QString::number(value, 16);
}

} // namespace

bool DiscTocTagItem::TrackEntry::operator==(const TrackEntry &other) const
{
    return address == other.address && trackNumber == other.trackNumber && channelCount == other.channelCount
           && audio == other.audio && copyPermitted == other.copyPermitted && preEmphasis == other.preEmphasis
           && adr == other.adr && reserved1 == other.reserved1 && reserved2 == other.reserved2;
}

DiscTocTagItem::DiscTocTagItem(QObject *parent) : TagItem(parent) {}

DiscTocTagItem::DiscTocTagItem(int firstTrack, int lastTrack, const QList<TrackEntry> &entries,
                               quint64 discIdentifier, QObject *parent)
    : TagItem(parent), _firstTrack(firstTrack), _lastTrack(lastTrack), _entries(entries),
      _discIdentifier(discIdentifier)
{
}

DiscTocTagItem *DiscTocTagItem::fromBytes_E(const QByteArray &bytes, QObject *parent)
{
    // Has no parent until reading has succeeded: a failed attempt is deleted here and never shows
    // up among the parent's children.
    auto item = std::make_unique<DiscTocTagItem>();
    // A copy of their own: readers hand over views of buffers that they reuse.
    const QByteArray stored(bytes.constData(), bytes.size());
    // Empty bytes must bypass readBinary, which refuses anything shorter than its length field.
    if (bytes.isEmpty() || readBinary(bytes, *item)) {
        item->_storedBytes = stored;
        item->setParent(parent);
        return item.release();
    }
    item = std::make_unique<DiscTocTagItem>();
    bool read = false;
    try {
        const QString text = TextCodec::likelyCodecOfData(bytes)->decode_E(bytes, -1, true, TextCodec::Throw);
        read = readText(text, *item);
    } catch (const Exception &) {
        // A decoding failure counts as a text that is no table, so it ends in the same warning and
        // exception as a malformed one.
        read = false;
    }
    if (read) {
        item->_storedBytes = stored;
        item->setParent(parent);
        return item.release();
    }
    // The warning shows at most the first 64 bytes, as 128 hexadecimal digits, with dots when more
    // follow.
    QString digits = QStringLiteral("0x") + QString::fromLatin1(bytes.left(64).toHex());
    if (bytes.size() > 64)
        digits += QStringLiteral("...");
    Logger::warning(0x7464c75d_msg, {digits});
    throw Exception(0, {}, false);
}

DiscTocTagItem *DiscTocTagItem::fromTocString_E(const QString &text, QObject *parent)
{
    auto item = std::make_unique<DiscTocTagItem>();
    // Empty text is let through here because readText refuses it: it needs a leading number.
    if (!text.isEmpty() && !readText(text, *item)) {
        Logger::warning(0xc398c533_msg, {text});
        throw Exception(0, {}, false);
    }
    item->setParent(parent);
    return item.release();
}

bool DiscTocTagItem::readBinary(const QByteArray &bytes, DiscTocTagItem &item)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    if (size < 2)
        return false;
    const int dataLength = qFromBigEndian<quint16>(data);
    // The length counts what follows its own two bytes: the two track numbers and 8 bytes per
    // descriptor. One track and the lead-out give 2 + 16 = 18 in 20 bytes, while a single entry
    // gives 10 and is refused.
    if (dataLength < 12 || dataLength != size - 2)
        return false;
    const int firstTrack = data[2];
    const int lastTrack = data[3];
    if (lastTrack < firstTrack)
        return false;
    QList<TrackEntry> entries;
    for (int position = 4; position < size; position += 8) {
        // Catches a length that is no whole number of descriptors: 12 passes the test above but
        // leaves 10 bytes, one descriptor and 2 bytes over.
        if (size - position < 8)
            return false;
        const uchar *descriptor = data + position;
        TrackEntry entry;
        entry.reserved1 = descriptor[0];
        // The low half of the byte holds the flags, the high half the ADR value: 0x14 is ADR 1 and
        // a data track with 2 channels, no copying and no pre-emphasis.
        const int control = descriptor[1] & 0x0F;
        entry.adr = descriptor[1] >> 4;
        entry.channelCount = (control & 0x08) ? 4 : 2;
        entry.audio = !(control & 0x04);
        entry.copyPermitted = control & 0x02;
        entry.preEmphasis = control & 0x01;
        entry.trackNumber = descriptor[2];
        entry.reserved2 = descriptor[3];
        entry.address = qFromBigEndian<quint32>(descriptor + 4);
        if (entry.trackNumber != leadOutTrackNumber
            && (entry.trackNumber < firstTrack || entry.trackNumber > lastTrack))
            return false;
        entries.append(entry);
    }
    // The lead-out's number 170 puts it behind tracks 1 to 99. Entries that share a number keep
    // the order in which they were read.
    std::stable_sort(entries.begin(), entries.end(), [](const TrackEntry &a, const TrackEntry &b) {
        return a.trackNumber < b.trackNumber;
    });
    item._firstTrack = firstTrack;
    item._lastTrack = lastTrack;
    item._entries = entries;
    item._discIdentifier = 0;
    return true;
}

bool DiscTocTagItem::readText(const QString &text, DiscTocTagItem &item)
{
    // Splitting gives at least one part even for an empty text, so taking the first is valid.
    QStringList parts = text.trimmed().split(QLatin1Char('+'));
    quint64 leading = 0;
    if (!parseUnsigned(parts.takeFirst(), 16, std::numeric_limits<quint64>::max(), leading))
        return false;
    int base = 16;
    quint64 budget = 0;
    quint64 discIdentifier = 0;
    // A leading number from 1 to 99 is the audio track count of the hexadecimal layouts. Any
    // other, 0 included, is taken as the disc identifier that opens the decimal layout. It is read
    // as hexadecimal in both cases, so "10" means 16 audio tracks.
    if (leading >= 1 && leading <= 99) {
        budget = leading;
    } else {
        discIdentifier = leading;
        if (parts.size() < 2)
            return false;
        parts.append(parts.takeFirst()); // the lead-out address goes last
        quint64 count = 0;
        if (!parseUnsigned(parts.takeFirst(), 10, std::numeric_limits<int>::max(), count))
            return false;
        // The count is not compared with the number of addresses; it only limits how many of them
        // become audio tracks.
        budget = count;
        base = 10;
    }
    // The map puts the addresses in ascending order, on which the numbering below relies. An
    // address given twice becomes one entry, and its last mark wins.
    QMap<quint32, bool> marked; // address -> marked as data
    for (const QString &part : qAsConst(parts)) {
        const bool mark = part.startsWith(QLatin1Char('x'), Qt::CaseInsensitive);
        quint64 address = 0;
        if (!parseUnsigned(mark ? part.mid(1) : part, base, std::numeric_limits<quint32>::max(), address))
            return false;
        marked.insert(static_cast<quint32>(address), mark);
    }
    if (marked.isEmpty() || marked.size() > maximumTrackCount + 1)
        return false;

    QList<TrackEntry> entries;
    int lastTrack = 0;
    // The lead-out is found by its address, the highest one, wherever it stands in the text.
    const quint32 leadOut = marked.lastKey();
    for (auto it = marked.constBegin(); it != marked.constEnd(); ++it) {
        TrackEntry entry;
        entry.address = it.key();
        if (it.key() == leadOut) {
            entry.trackNumber = leadOutTrackNumber;
        } else {
            entry.trackNumber = ++lastTrack;
        }
        // The budget is spent in address order on unmarked addresses; what is left over is data.
        // "2+96+5000+9000+b000" gives audio tracks at 0x96 and 0x5000, a data track at 0x9000 and
        // the lead-out at 0xb000.
        entry.audio = !it.value() && budget > 0;
        if (entry.audio)
            --budget;
        entries.append(entry);
    }
    item._firstTrack = 1;
    item._lastTrack = lastTrack;
    item._entries = entries;
    item._discIdentifier = discIdentifier;
    return true;
}

QByteArray DiscTocTagItem::toBytes() const
{
    if (_entries.isEmpty())
        return QByteArray();
    QByteArray bytes;
    bytes.reserve(4 + 8 * _entries.size());
    // Must stay in step with the check in readBinary: three entries give 8 * 3 + 2 = 26, written
    // as the bytes 00 1A.
    const int dataLength = 8 * _entries.size() + 2;
    bytes.append(char(dataLength >> 8)).append(char(dataLength));
    bytes.append(char(_firstTrack)).append(char(_lastTrack));
    for (const TrackEntry &entry : _entries) {
        int control = entry.adr * 16;
        if (entry.channelCount == 4)
            control += 0x08;
        if (!entry.audio)
            control += 0x04;
        if (entry.copyPermitted)
            control += 0x02;
        if (entry.preEmphasis)
            control += 0x01;
        bytes.append(char(entry.reserved1)).append(char(control)).append(char(entry.trackNumber));
        bytes.append(char(entry.reserved2));
        uchar address[4];
        qToBigEndian<quint32>(entry.address, address);
        bytes.append(reinterpret_cast<const char *>(address), 4);
    }
    return bytes;
}

QString DiscTocTagItem::toTocString(int format) const
{
    if (_entries.isEmpty()
        || (format != HexAudioTracks && format != HexAllTracks && format != DecimalWithDiscId))
        return QString();
    const TrackEntry *leadOut = nullptr;
    QList<quint32> audio;
    QList<quint32> data;
    for (const TrackEntry &entry : _entries) {
        if (entry.trackNumber == leadOutTrackNumber)
            leadOut = &entry;
        else if (entry.audio)
            audio.append(entry.address);
        else
            data.append(entry.address);
    }

    if (format == DecimalWithDiscId) {
        // The count leaves out the lead-out, so three entries including it give 2. Without a
        // lead-out its address is written as 0 and all entries count.
        QString text = QStringLiteral("%1+%2+%3")
                           .arg(hex(_discIdentifier))
                           .arg(leadOut ? leadOut->address : 0)
                           .arg(leadOut ? _entries.size() - 1 : _entries.size());
        for (const TrackEntry &entry : _entries)
            if (entry.trackNumber != leadOutTrackNumber)
                text += QLatin1Char('+') + QString::number(entry.address);
        return text;
    }

    // The audio part ends at the first data track behind the last audio track, or at the lead-out
    // if that comes earlier. Audio at 0x96 and 0x5000, data at 0x9000 and the lead-out at 0xb000
    // give 0x9000.
    const quint32 highestAudio = audio.isEmpty() ? 0 : *std::max_element(audio.cbegin(), audio.cend());
    quint32 firstDataAfter = 0xFFFFFFFF;
    for (quint32 address : qAsConst(data))
        if (address > highestAudio)
            firstDataAfter = std::min(firstDataAfter, address);
    const quint32 end = leadOut ? std::min(leadOut->address, firstDataAfter) : firstDataAfter;

    QString text = hex(audio.size());
    for (quint32 address : qAsConst(audio))
        text += QLatin1Char('+') + hex(address);
    if (format == HexAudioTracks)
        return text + QLatin1Char('+') + hex(end);
    // These need no mark: readText has used up the audio count by the time it reaches them.
    for (quint32 address : qAsConst(data))
        if (address >= end)
            text += QLatin1Char('+') + hex(address);
    if (leadOut)
        text += QLatin1Char('+') + hex(leadOut->address);
    // Without the "X", readText would spend the audio count on these lower addresses. Data at
    // 0x96, audio at 0x5000 and the lead-out at 0x9000 give "1+5000+9000+X96", which reads back
    // with the same track kinds.
    for (quint32 address : qAsConst(data))
        if (address < end)
            text += QStringLiteral("+X") + hex(address);
    return text;
}

// The copy takes the fields themselves: a round trip through the binary form would lose the disc
// identifier, which has no place there, and a one-entry table, which the binary reader refuses.
TagItem *DiscTocTagItem::clone(QObject *parent) const
{
    auto *item = new DiscTocTagItem(_firstTrack, _lastTrack, _entries, _discIdentifier, parent);
    // Set apart from the rest, as the constructor does not take the stored bytes.
    item->_storedBytes = _storedBytes;
    return item;
}

bool DiscTocTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<DiscTocTagItem>(other);
    // The stored bytes do not count either, so a table read from the binary form can equal one
    // read from a text.
    return item && item->toTocString(HexAllTracks) == toTocString(HexAllTracks);
}

uint DiscTocTagItem::equalityHash() const
{
    return qHash(toTocString(HexAllTracks), qHash(type()));
}

bool DiscTocTagItem::isEmpty() const
{
    return _entries.isEmpty();
}
