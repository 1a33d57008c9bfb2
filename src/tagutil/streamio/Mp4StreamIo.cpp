/*
 * Reads the audio properties of an MP4 box tree and passes tag reading and writing on to the Mp4
 * helpers. The tree is searched for media boxes; the first with a known audio sample entry
 * supplies channels, sample rate and codec, which its decoder configuration may refine, and then
 * the duration. The order matters: the sample rate must be settled before the time-to-sample table
 * is turned into milliseconds, and duration and audio size before a missing bitrate is estimated.
 * Later sources overwrite earlier ones in one AudioAttributes value. The lookup lists are built
 * once from Mp4Tables.h and shared.
 */
#include "tagutil/streamio/Mp4StreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/Mp4Box.h"
#include "tagutil/streamio/Mp4TagReading.h"
#include "tagutil/streamio/Mp4Tables.h"
#include "tagutil/streamio/Mp4TagEncoding.h"
#include "tagutil/streamio/Mp4TagWriter.h"

#include <QtEndian>

#include <algorithm>
#include <new>

namespace {

// Reads a big-endian unsigned number of up to eight bytes; more would shift the first ones out of
// the result. The bytes 00 00 AC 44 give 44100.
quint64 mp4AttributeUInt(IoStream &stream, int bytes)
{
    const QByteArray data = stream.read_E(bytes);
    quint64 value = 0;
    // The cast to quint8 matters where char is signed: a byte such as 0xAC would otherwise extend
    // its sign over the bits gathered so far.
    for (char byte : data)
        value = value << 8 | quint8(byte);
    return value;
}

// The size of an MPEG-4 descriptor: one to four bytes, each with its top bit set continuing it.
// The value itself is not needed.
void mp4AttributeSkipDescriptorSize(IoStream &stream)
{
    // Stops after the first byte without the top bit, or after four bytes. 80 80 80 22 takes four
    // bytes, a lone 22 takes one.
    for (int i = 0; i < 4; ++i)
        if (!(quint8(stream.readByte_E()) & 0x80))
            return;
}

// A type outside this list keeps its codec name but gets neither codec nor compression type from
// the descriptor.
bool mp4AttributeIsAac(int objectType)
{
    const auto &types = mp4AacObjectTypeRows();
    return std::find(types.cbegin(), types.cend(), objectType) != types.cend();
}

// The elementary stream descriptor of an "mp4a" or "drms" sample entry: the bitrates and, from the
// decoder specific information, the object type, sampling frequency and channel configuration.
void mp4AttributeDecodeEsds(const QByteArray &data, AudioAttributes &attributes)
{
    // The descriptor has optional fields and sizes of varying length, so it is walked in sequence;
    // no later field has a fixed offset.
    MemoryStream stream(data, QIODevice::ReadOnly);
    stream.seek_E(5); // version and flags, the ES descriptor tag
    mp4AttributeSkipDescriptorSize(stream);
    stream.read_E(2); // ES_ID
    const quint8 flags = quint8(stream.readByte_E());
    // Three flag bits announce optional fields, stored in this order. Missing one would shift
    // everything read after it.
    if (flags & 0x80)
        stream.read_E(2); // dependsOn_ES_ID
    if (flags & 0x40)
        stream.read_E(quint8(stream.readByte_E())); // URL
    if (flags & 0x20)
        stream.read_E(2); // OCR_ES_Id
    stream.readByte_E(); // decoder config descriptor tag
    mp4AttributeSkipDescriptorSize(stream);
    stream.read_E(5); // object type indication, stream type, buffer size
    const quint64 maximum = mp4AttributeUInt(stream, 4);
    const quint64 average = mp4AttributeUInt(stream, 4);
    // An average of 0 leaves the bitrate at 0, which makes readTreeAudioAttributes_E estimate it
    // from the media data.
    attributes.bitrate = AudioAttributes::clampedInt(double(average));
    // Equal rates other than 0 mean constant, an average of 0 means variable. In other cases, such
    // as maximum 320000 and average 256000, the type stays as it was.
    if (maximum != 0 && maximum == average)
        attributes.bitrateType = BitrateType::Constant;
    else if (average == 0)
        attributes.bitrateType = BitrateType::Variable;

    // The decoder specific information (tag 5) may be absent; the values of the sample entry then
    // stand. The position is tested first so that no byte is read past the end.
    QIODevice *device = stream.device();
    if (device->pos() >= device->size() || stream.readByte_E() != 5)
        return;
    mp4AttributeSkipDescriptorSize(stream);
    // From here the fields are not byte-aligned, so the position is counted in bits. The bytes 12
    // 10 split into 00010 (type 2), 0100 (index 4, 44100 Hz) and 0010 (two channels).
    qint64 bit = device->pos() * 8;
    int objectType = int(stream.readUInt_E(&bit, 5, QSysInfo::BigEndian));
    // 31 is an escape: six more bits are added to 32, so 31 followed by 7 gives type 39.
    if (objectType == 31)
        objectType = 32 + int(stream.readUInt_E(&bit, 6, QSysInfo::BigEndian));
    const int frequencyIndex = int(stream.readUInt_E(&bit, 4, QSysInfo::BigEndian));
    // Index 15 means that the rate itself follows in 24 bits. Indexes 13 and 14 have no table row
    // and keep the rate of the sample entry.
    if (frequencyIndex == 15)
        attributes.sampleRate = int(stream.readUInt_E(&bit, 24, QSysInfo::BigEndian));
    else if (frequencyIndex < Mp4StreamIo::_sampleRates().size())
        attributes.sampleRate = Mp4StreamIo::_sampleRates().at(frequencyIndex);
    const int channelConfiguration = int(stream.readUInt_E(&bit, 4, QSysInfo::BigEndian));
    // Configurations 1 to 6 equal the channel count, but 7 stands for eight channels.
    attributes.channels = channelConfiguration == 7 ? 8 : channelConfiguration;
    // The escape form reaches up to 95, beyond the table. One check covers both lists, as they are
    // built from the same rows.
    if (objectType < Mp4StreamIo::_audioCodecShortNames().size()) {
        attributes.codecName = Mp4StreamIo::_audioCodecShortNames().at(objectType);
        attributes.codecFullName = Mp4StreamIo::_audioCodecFullNames().at(objectType);
    }
    if (mp4AttributeIsAac(objectType)) {
        attributes.codec = AudioCodecType::Mpeg4Audio;
        attributes.compressionType = CompressionType::Lossy;
    }
}

// The media duration of the header in milliseconds; 0 for an unknown version or time scale 0.
void mp4AttributeReadMediaHeader(const QByteArray &data, AudioAttributes &attributes)
{
    attributes.duration = 0;
    MemoryStream stream(data, QIODevice::ReadOnly);
    const quint8 version = quint8(stream.readByte_E());
    quint64 timeScale = 0;
    quint64 duration = 0;
    if (version == 0) {
        // Version 0 has two 4-byte times after the 4 bytes of version and flags, hence 12. Version
        // 1 has 8-byte times, hence 20, and an 8-byte duration.
        stream.seek_E(12);
        timeScale = mp4AttributeUInt(stream, 4);
        duration = mp4AttributeUInt(stream, 4);
    } else if (version == 1) {
        stream.seek_E(20);
        timeScale = mp4AttributeUInt(stream, 4);
        duration = mp4AttributeUInt(stream, 8);
    }
    // The time scale is in units per second: 441000 units at 44100 give 10000 ms.
    if (timeScale != 0)
        attributes.duration = AudioAttributes::clampedInt(double(duration) / (double(timeScale) / 1000.0));
}

// The duration from the time-to-sample table at the sample rate; a table whose entry count does
// not fit its data leaves the duration alone.
void mp4AttributeReadTimeToSample(const QByteArray &data, AudioAttributes &attributes)
{
    MemoryStream stream(data, QIODevice::ReadOnly);
    stream.read_E(4); // version and flags
    const quint64 count = mp4AttributeUInt(stream, 4);
    // The table takes 8 bytes before its entries and 8 for each, so two entries need 24. The count
    // has 32 bits at most, so the 64-bit product cannot overflow.
    if (count * 8 + 8 > quint64(data.size()))
        return;
    quint64 total = 0;
    for (quint64 i = 0; i < count; ++i) {
        const auto sampleCount = quint32(mp4AttributeUInt(stream, 4));
        const auto delta = quint32(mp4AttributeUInt(stream, 4));
        // A delta of 0 counts as 1, so that such samples still add to the total.
        total += quint32(sampleCount * (delta == 0 ? 1 : delta));
    }
    // The caller makes sure that the sample rate is not 0. 431 samples of 1024 at 44100 Hz give
    // about 10008 ms.
    attributes.duration = AudioAttributes::clampedInt(double(total) / (attributes.sampleRate / 1000.0));
}

bool mp4AttributeIsSampleEntry(const Mp4Box *box)
{
    return box->type == QLatin1String("mp4a") || box->type == QLatin1String("drms")
           || box->type == QLatin1String("alac");
}

// Reads the first audio track; false when the track has none.
bool mp4AttributeReadTrack(const Mp4Box *media, AudioAttributes &attributes)
{
    // Both early returns come before the first assignment, so a track without audio leaves the
    // attributes untouched for the next one.
    const QList<Mp4Box *> descriptions = findMp4Boxes(media, QStringLiteral("minf.stbl.stsd"));
    if (descriptions.isEmpty())
        return false;
    const QList<Mp4Box *> &entries = descriptions.first()->children;
    const auto entry = std::find_if(entries.cbegin(), entries.cend(), mp4AttributeIsSampleEntry);
    if (entry == entries.cend())
        return false;
    const Mp4Box *sampleEntry = *entry;

    // Offsets count from the end of the box header. The channel count is at 16; the rate at 24 is
    // 16.16 fixed point, of which the integer half is read.
    MemoryStream fields(sampleEntry->data, QIODevice::ReadOnly);
    fields.seek_E(16);
    attributes.channels = int(mp4AttributeUInt(fields, 2));
    fields.seek_E(24);
    attributes.sampleRate = int(mp4AttributeUInt(fields, 2));

    if (sampleEntry->type == QLatin1String("alac")) {
        attributes.codecName = QStringLiteral("ALAC");
        attributes.codecFullName = QStringLiteral("Apple Lossless Audio Codec");
        attributes.codec = AudioCodecType::Alac;
        attributes.compressionType = CompressionType::Lossless;
        // Rates above 65,535 Hz do not fit the 16-bit field, which then holds 0: the decoder
        // configuration has the whole rate.
        const QList<Mp4Box *> configurations = findMp4Boxes(sampleEntry, QStringLiteral("alac"));
        if (attributes.sampleRate == 0 && !configurations.isEmpty()) {
            // Version and flags take 4 bytes and the rate is the last field of the configuration,
            // 20 bytes further on.
            MemoryStream configuration(configurations.first()->data, QIODevice::ReadOnly);
            configuration.seek_E(24);
            attributes.sampleRate = AudioAttributes::clampedInt(double(mp4AttributeUInt(configuration, 4)));
        }
    } else if (!sampleEntry->children.isEmpty() && sampleEntry->children.first()->type == QLatin1String("esds")) {
        mp4AttributeDecodeEsds(sampleEntry->children.first()->data, attributes);
    }

    // The media header comes first as the fallback; a usable time-to-sample table then replaces
    // its duration.
    const QList<Mp4Box *> headers = findMp4Boxes(media, QStringLiteral("mdhd"));
    if (!headers.isEmpty())
        mp4AttributeReadMediaHeader(headers.first()->data, attributes);
    const QList<Mp4Box *> timeToSample = findMp4Boxes(media, QStringLiteral("minf.stbl.stts"));
    if (!timeToSample.isEmpty() && attributes.sampleRate != 0)
        mp4AttributeReadTimeToSample(timeToSample.first()->data, attributes);
    return true;
}

// The member pointer picks the column, so one function builds both lists. Row order is kept, as
// the index is the object type.
template <std::size_t N>
QList<QString> mp4AttributeNames(const std::array<Mp4AudioObjectTypeNames, N> &rows,
                                 const char *Mp4AudioObjectTypeNames::*name)
{
    QList<QString> names;
    for (const Mp4AudioObjectTypeNames &row : rows)
        names << QString::fromLatin1(row.*name);
    return names;
}

} // namespace

// Created on the first call, which is thread-safe for a local static, and never deleted, so the
// pointer stays valid until the process ends.
Mp4StreamIo *Mp4StreamIo::instance()
{
    static Mp4StreamIo *const object = new Mp4StreamIo;
    return object;
}

const QList<int> &Mp4StreamIo::_sampleRates()
{
    static const QList<int> rates(mp4SampleRateRows().cbegin(), mp4SampleRateRows().cend());
    return rates;
}

const QList<QString> &Mp4StreamIo::_audioCodecShortNames()
{
    static const QList<QString> names =
        mp4AttributeNames(mp4AudioObjectTypeNameRows(), &Mp4AudioObjectTypeNames::shortName);
    return names;
}

const QList<QString> &Mp4StreamIo::_audioCodecFullNames()
{
    static const QList<QString> names =
        mp4AttributeNames(mp4AudioObjectTypeNameRows(), &Mp4AudioObjectTypeNames::fullName);
    return names;
}

QList<AudioTag *> Mp4StreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                          const AudioTaggingOptions *options, QObject *parent) const
{
    return readMp4Tags_E(stream, types, options, parent);
}

void Mp4StreamIo::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                              const AudioTaggingOptions *options) const
{
    Mp4TagWriter::writeTags_E(stream, tag, types, options);
}

void Mp4StreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options) const
{
    // A null tag is how a deletion is told to the writer, so both operations share one path.
    writeTags_E(stream, nullptr, types, options);
}

QList<TagItemType> Mp4StreamIo::supportedTags() const
{
    return Mp4TagEncoding::supportedTags();
}

QList<AudioTag *> Mp4StreamIo::readTreeTags_E(IoStream *stream, const Mp4Box *root, const QList<AudioTagType> &types,
                                              const AudioTaggingOptions *options, QObject *parent) const
{
    return readMp4Tags_E(stream, root, types, options, parent);
}

IAudioStreamIo::TagsAndAttributes Mp4StreamIo::readTagsAndAudioAttributes_E(IoStream *stream,
                                                                           const QList<AudioTagType> &types,
                                                                           const AudioTaggingOptions *options,
                                                                           QObject *parent, const ICodecIo *) const
{
    // This root owns the tree that both reads use; the lambda refers to it and so depends on it
    // living until the return.
    const std::unique_ptr<Mp4Box> root = readMp4File_E(stream, Mp4ReadScope::TagsAndAttributes);
    return withMeasuredAttributes(stream, readTreeTags_E(stream, root.get(), types, options, parent),
                                  [&] { return readTreeAudioAttributes_E(stream, root.get()); });
}

AudioAttributes Mp4StreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *) const
{
    // The temporary tree lives until the end of the full expression, long enough for the call.
    return readTreeAudioAttributes_E(stream, readMp4File_E(stream, Mp4ReadScope::TagsAndAttributes).get());
}

AudioAttributes Mp4StreamIo::readTreeAudioAttributes_E(IoStream *stream, const Mp4Box *root) const
{
    AudioAttributes attributes;
    // Set before any track is looked at, so a file without an audio track is still valid, with its
    // sizes filled in.
    attributes.valid = true;
    attributes.containerType = AudioContainerType::Mp4;

    for (const Mp4Box *media : findMp4Boxes(root, QStringLiteral("moov.trak.mdia")))
        if (mp4AttributeReadTrack(media, attributes))
            break;

    attributes.streamSize = stream->device()->size();
    // A file may hold several media data boxes. Their sizes are summed, headers included,
    // whichever track the data belongs to.
    for (const Mp4Box *box : root->children)
        if (box->type == QLatin1String("mdat"))
            attributes.audioSize += box->size;
    // Only a bitrate still missing is estimated: 4,000,000 bytes over 200,000 ms give 160,000 bits
    // per second. The duration test also prevents a division by zero.
    if (attributes.bitrate == 0 && attributes.duration != 0)
        attributes.bitrate =
            AudioAttributes::clampedInt(double(attributes.audioSize) * 8 / (attributes.duration / 1000.0));
    return attributes;
}
