#pragma once

#include "tagutil/streamio/OggAudioStreamId.h"

#include <QByteArray>
#include <QObject>

class IoStream;

// One page of an Ogg bitstream in memory: header fields, lacing values and, once read, its data.
// Pages are short-lived and always owned by a parent object that lives for one operation.
class OggPage : public QObject
{
    Q_OBJECT

public:
    static constexpr int minHeaderSize = 27;
    static constexpr int maxLacingValues = 255;
    // The largest possible page: header, 255 lacing values and 255 data bytes for each.
    static constexpr int maxPageSize = 27 + 255 + 255 * 255;

    explicit OggPage(QObject *parent = nullptr);
    ~OggPage() override;

    // Reads the header at the stream position and leaves the stream at the page's first data byte.
    static OggPage *decodePageHeader_E(IoStream *stream, QObject *parent);
    // The same from bytes of the stream already in memory: the page begins at bytes, which lie at
    // offset in a stream of size bytes, and available bytes follow. Null when they end inside
    // the header: reading it from the stream then tells the short read. The stream only names the
    // file in messages.
    static OggPage *decodePageHeader_E(const IoStream *stream, qint64 size, qint64 offset, const char *bytes,
                                       qint64 available, QObject *parent);
    void readPageData_E(IoStream *stream);
    // The page's bytes with a freshly computed checksum.
    QByteArray encodePage_E() const;
    // The same bytes appended to out, without a copy of their own.
    void appendEncodedPage(QByteArray &out) const;
    int encodedSize() const { return minHeaderSize + _segmentTable.size() + _data.size(); }
    // The page header (its lacing values included) with the checksum the page holds: for a page
    // that was read, the bytes of its header in the stream.
    void appendHeaderAsRead(QByteArray &out) const;

    static qint64 readFirstGranulePos_E(IoStream *stream, qint64 offset, OggAudioStreamId id);
    static qint64 readLastGranulePos_E(IoStream *stream, OggAudioStreamId id);

    quint8 headerType() const { return _headerType; }
    void setHeaderType(quint8 type) { _headerType = type; }
    bool containsContinuedPacket() const { return (_headerType & 1) != 0; }
    bool isBeginOfStreamPage() const { return (_headerType & 2) != 0; }
    bool isEndOfStreamPage() const { return (_headerType & 4) != 0; }
    void setContainsContinuedPacket(bool value) { setFlag(1, value); }
    void setIsBeginOfStreamPage(bool value) { setFlag(2, value); }

    qint64 granulePosition() const { return _granulePosition; }
    quint32 serialNumber() const { return _serialNumber; }
    void setSerialNumber(quint32 number) { _serialNumber = number; }
    quint32 sequenceNumber() const { return _sequenceNumber; }
    void setSequenceNumber(quint32 number) { _sequenceNumber = number; }
    quint32 checksum() const { return _checksum; }
    const QByteArray &segmentTable() const { return _segmentTable; }
    // Also sets the granule position: 0 (unless already set) when a packet ends on the page, -1
    // when none does.
    void setSegmentTable_E(const QByteArray &lacingValues);
    qint64 offset() const { return _offset; }
    int headerSize() const { return _headerSize; }
    int dataSize() const { return _dataSize; }
    const QByteArray &data() const { return _data; }
    void setData(const QByteArray &data);
    // The number of packets that end on this page: lacing values below 255.
    int finishPacketCount() const;

    // A packet of length bytes as lacing values: 255 for each whole 255 bytes, then the rest.
    static QByteArray lacePacket(int length);

private:
    void setFlag(quint8 bit, bool value);
    void appendHeader(QByteArray &out, quint32 checksum) const;
    // A page from its 27 header bytes, already checked, and its lacing values.
    static OggPage *fromHeader(const char *header, const char *lacing, qint64 offset);

    quint8 _headerType = 0;
    qint64 _granulePosition = -1;
    quint32 _serialNumber = 0;
    quint32 _sequenceNumber = 0;
    quint32 _checksum = 0;
    QByteArray _segmentTable;
    qint64 _offset = -1;
    int _headerSize = minHeaderSize;
    int _dataSize = 0;
    QByteArray _data;
};
