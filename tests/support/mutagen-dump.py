"""Prints as JSON what mutagen finds in an audio file; an independent reader for the tests.

Run with Debian's own interpreter: /usr/bin/python3 -I mutagen-dump.py FILE [--payload OUT]
or: /usr/bin/python3 -I mutagen-dump.py --serve

With --serve it reads requests from standard input, one JSON object {"path": FILE, "payload": OUT
or ""} per line, and answers each with one line of JSON, as above, or {"__error__": text} when the
dump failed; a test process keeps one such reader instead of starting Python for every file.

With --payload, OUT also receives FILE without the ID3v2, APE and ID3v1 tags that mutagen finds:
the audio payload, which a tag writer must leave as it was.

Sections (absent when mutagen finds nothing of the kind):
  file    mutagen.File: "type", "info" (length, bitrate, sample_rate, channels), "tags" and, for
          Vorbis comments, "vendor"
  id3     the ID3v2 tag alone: "version", "frames" (frame hash key -> values) and, with a TCON
          frame, "genres" (its text as mutagen interprets it: "(17)" is "Rock")
  id3v1   the last 128 bytes read as ID3v1 record: frame id -> values, as mutagen maps them
  apev2   the APE tag: key -> value (texts, several values joined by NUL), {"link": location}
          for external items, or {"md5": ..., "size": n} for binary items
Binary values (pictures, covers) become {"md5": ..., "size": ...} plus their describing fields; in
"file", APE covers are {"name": file name, "md5": ..., "size": ...} of the picture after the name.
"""
import hashlib
import json
import sys
import traceback

import mutagen
import mutagen.apev2
import mutagen.id3
from mutagen.id3._id3v1 import ParseID3v1


def blob(data):
    return {"md5": hashlib.md5(bytes(data)).hexdigest(), "size": len(data)}


def plain(value):
    if isinstance(value, str):
        return value
    if isinstance(value, (bytes, bytearray)):
        return blob(value)
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (bool, int, float)) or value is None:
        return value
    if isinstance(value, mutagen.id3.APIC):
        return {"mime": value.mime, "type": int(value.type), "desc": value.desc, **blob(value.data)}
    if isinstance(value, mutagen.id3.USLT):  # one text, not a list of them
        return {"lang": value.lang, "desc": value.desc, "text": [str(value.text)]}
    if isinstance(value, mutagen.id3.COMM):
        return {"lang": value.lang, "desc": value.desc, "text": [str(t) for t in value.text]}
    if isinstance(value, mutagen.id3.TXXX):
        return {"desc": value.desc, "text": [str(t) for t in value.text]}
    if hasattr(value, "text"):
        return [str(t) for t in value.text]
    if hasattr(value, "url"):
        return value.url
    if type(value).__name__ == "MP4Cover":
        return {"format": int(value.imageformat), **blob(value)}
    if type(value).__name__ == "MP4FreeForm":
        return blob(value)
    if type(value).__name__ == "Picture":
        return {"mime": value.mime, "type": int(value.type), "desc": value.desc, **blob(value.data)}
    if hasattr(value, "value"):
        return plain(value.value)
    return str(value)


def tag_dict(tags):
    result = {}
    if tags is None:
        return result
    if isinstance(tags, list) or (hasattr(tags, "items") and not hasattr(tags, "keys")):
        pairs = list(tags)
    else:
        pairs = list(tags.items())
    for key, value in pairs:
        converted = plain(value)
        if (isinstance(tags, mutagen.apev2.APEv2) and value.kind == mutagen.apev2.BINARY
                and key.lower().startswith("cover art")):
            # A file name ended by a zero byte, then the picture.
            name, _, image = bytes(value.value).partition(b"\0")
            converted = {"name": name.decode("utf-8", "replace"), **blob(image)}
        if isinstance(tags, mutagen.id3.ID3) or isinstance(tags, mutagen.apev2.APEv2):
            result[key] = converted
        else:
            result.setdefault(key, [])
            if isinstance(converted, list):
                result[key].extend(converted)
            else:
                result[key].append(converted)
    return result


def dump(path):
    out = {}
    try:
        f = mutagen.File(path)
    except Exception as e:  # the file may be of a kind mutagen rejects
        out["fileError"] = str(e)
        f = None
    if f is not None:
        info = {}
        for name in ("length", "bitrate", "sample_rate", "channels", "bits_per_sample"):
            if hasattr(f.info, name):
                info[name] = getattr(f.info, name)
        out["file"] = {"type": type(f).__name__, "info": info, "tags": tag_dict(f.tags)}
        if hasattr(f.tags, "vendor"):
            out["file"]["vendor"] = f.tags.vendor
    try:
        id3 = mutagen.id3.ID3(path, load_v1=False)
        out["id3"] = {"version": ".".join(str(v) for v in id3.version),
                      "frames": {k: plain(v) for k, v in id3.items()}}
        if "TCON" in id3:
            out["id3"]["genres"] = list(id3["TCON"].genres)
    except Exception:
        pass
    with open(path, "rb") as fh:
        fh.seek(0, 2)
        if fh.tell() >= 128:
            fh.seek(-128, 2)
            record = fh.read(128)
            if record.startswith(b"TAG"):
                frames = ParseID3v1(record)
                if frames is not None:
                    out["id3v1"] = {k: plain(v) for k, v in frames.items()}
    try:
        ape = mutagen.apev2.APEv2(path)
        out["apev2"] = {k: (str(v) if v.kind == mutagen.apev2.TEXT
                            else {"link": str(v)} if v.kind == mutagen.apev2.EXTERNAL
                            else blob(v.value))
                        for k, v in ape.items()}
    except Exception:
        pass
    return out


def write_payload(path, target):
    with open(path, "rb") as source, open(target, "wb") as copy:
        copy.write(source.read())
    mutagen.apev2.delete(target)
    mutagen.id3.delete(target, delete_v1=True, delete_v2=True)


def serve():
    for line in sys.stdin:
        try:
            request = json.loads(line)
            if request.get("payload"):
                write_payload(request["path"], request["payload"])
            answer = dump(request["path"])
        except Exception:
            answer = {"__error__": traceback.format_exc()}
        # JSON escapes line breaks inside strings, so an answer is always one line.
        sys.stdout.write(json.dumps(answer, ensure_ascii=False, sort_keys=True) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    if sys.argv[1:] == ["--serve"]:
        serve()
        sys.exit(0)
    if len(sys.argv) == 4 and sys.argv[2] == "--payload":
        write_payload(sys.argv[1], sys.argv[3])
    json.dump(dump(sys.argv[1]), sys.stdout, ensure_ascii=False, sort_keys=True)
