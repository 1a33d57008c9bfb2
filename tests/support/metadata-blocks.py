#!/usr/bin/python3
"""Takes Vorbis comment blocks and FLAC picture bodies out of real files, and reads such bytes with
mutagen, so that tests can check the block readers and writers without a container of their own.

    metadata-blocks.py comment FILE       the raw Vorbis comment block of a FLAC, Ogg Vorbis, Opus or
                                          Speex file (from the vendor length on; an Ogg Vorbis block
                                          keeps its framing byte) on standard output
    metadata-blocks.py picture FILE       the body of the first PICTURE block of a FLAC file
    metadata-blocks.py vcomment FILE      mutagen's reading of a raw block in FILE (no framing byte)
                                          as JSON: {"vendor": ..., "comments": [[name, value], ...]}
    metadata-blocks.py pictureinfo FILE   mutagen's reading of a picture body in FILE as JSON
    metadata-blocks.py replacecomment FLAC BLOCK
                                          puts the raw block in FILE BLOCK in place of the
                                          VORBIS_COMMENT block of the FLAC file, in place

Run with Debian's /usr/bin/python3 and python3-mutagen.
"""

import base64
import hashlib
import json
import struct
import sys


def flac_blocks(data):
    """(offset of header, type, body) of every metadata block of a native FLAC file."""
    if data[:4] != b"fLaC":
        sys.exit("not a native FLAC file")
    position = 4
    while True:
        header = data[position]
        size = struct.unpack(">I", b"\0" + data[position + 1:position + 4])[0]
        yield position, header & 0x7F, data[position + 4:position + 4 + size]
        position += 4 + size
        if header & 0x80:
            return


def ogg_packets(data):
    """The packets of the first logical stream of an Ogg file, in order."""
    packets, current, serial, position = [], b"", None, 0
    while position < len(data):
        if data[position:position + 4] != b"OggS":
            sys.exit("not an Ogg page at %d" % position)
        page_serial = struct.unpack("<I", data[position + 14:position + 18])[0]
        count = data[position + 26]
        lacing = data[position + 27:position + 27 + count]
        body = position + 27 + count
        if serial is None:
            serial = page_serial
        for value in lacing:
            if page_serial == serial:
                current += data[body:body + value]
                if value < 255:
                    packets.append(current)
                    current = b""
            body += value
        position = body
        if len(packets) >= 2:
            break
    return packets


def comment_block(path):
    data = open(path, "rb").read()
    if data[:4] == b"fLaC":
        for _, kind, body in flac_blocks(data):
            if kind == 4:
                return body
        sys.exit("no VORBIS_COMMENT block")
    first, packet = ogg_packets(data)[:2]
    if first.startswith(b"\x7fFLAC"):
        return packet[4:]  # behind the metadata block header
    for magic in (b"\x03vorbis", b"OpusTags"):
        if packet.startswith(magic):
            return packet[len(magic):]
    return packet  # Speex: the packet is the block


def picture_body(path):
    for _, kind, body in flac_blocks(open(path, "rb").read()):
        if kind == 6:
            return body
    sys.exit("no PICTURE block")


def vcomment(path):
    from mutagen._vorbis import VComment
    comment = VComment(open(path, "rb").read(), framing=False)
    return {"vendor": comment.vendor, "comments": [[k, v] for k, v in comment]}


def picture_info(path):
    from mutagen.flac import Picture
    picture = Picture(open(path, "rb").read())
    return {"type": picture.type, "mime": picture.mime, "desc": picture.desc, "width": picture.width,
            "height": picture.height, "depth": picture.depth, "colors": picture.colors,
            "data": base64.b64encode(picture.data).decode("ascii"),
            "md5": hashlib.md5(picture.data).hexdigest()}


def replace_comment(path, block_path):
    data = bytearray(open(path, "rb").read())
    block = open(block_path, "rb").read()
    for position, kind, body in flac_blocks(bytes(data)):
        if kind == 4:
            header = bytes([data[position] & 0x80 | 4]) + struct.pack(">I", len(block))[1:]
            data[position:position + 4 + len(body)] = header + block
            open(path, "wb").write(bytes(data))
            return
    sys.exit("no VORBIS_COMMENT block")


def main():
    command = sys.argv[1]
    if command == "comment":
        sys.stdout.buffer.write(comment_block(sys.argv[2]))
    elif command == "picture":
        sys.stdout.buffer.write(picture_body(sys.argv[2]))
    elif command == "vcomment":
        print(json.dumps(vcomment(sys.argv[2])))
    elif command == "pictureinfo":
        print(json.dumps(picture_info(sys.argv[2])))
    elif command == "replacecomment":
        replace_comment(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
