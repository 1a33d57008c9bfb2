#pragma once

#include "tagutil/tagio/Id3v2FrameHeaderFlagData.h"

#include <QByteArray>
#include <QString>

// One frame of an ID3v2 tag body as the body reader takes it apart: its identifiers, its data with
// unsynchronisation, extra header bytes and compression removed, and its header flags.
struct Id3v2Frame
{
    enum class State {
        // The data is the frame's content, ready to be mapped to tag items.
        Decoded,
        // Encrypted: the data is still encrypted and the frame is kept as it is.
        Encrypted,
        // Compressed, but it could not be decompressed: the data is still compressed.
        Compressed,
    };

    // The identifier as the frame header holds it (Latin-1).
    QString rawIdentifier;
    // The identifier by which the frame is mapped: trimmed and converted to its ID3v2.3 form, or
    // kept when the frame has none. Equal to rawIdentifier for frames that are not Decoded.
    QString identifier;
    QByteArray data;
    // When set, the content is these viewSize bytes of the tag body instead of data, which is then
    // empty: a view costs no array per frame (see Id3v2BodyReader::read_E).
    const char *view = nullptr;
    int viewSize = 0;
    Id3v2FrameHeaderFlagData flags;
    State state = State::Decoded;
    // Offset of the frame header in the tag body (after unsynchronisation of the whole body).
    int offset = 0;
    // The bytes that follow the content in the frame when the tag was read with them apart (the
    // image bytes of a large picture, which its cover then takes without a copy); usually empty.
    QByteArray image;

    const char *bytes() const { return view ? view : data.constData(); }
    int size() const { return view ? viewSize : data.size(); }
};
