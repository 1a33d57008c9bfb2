"""Appends a sample APEv2 tag to a file through mutagen's writer, for the tests of our APE reader.

Run with Debian's own interpreter: /usr/bin/python3 -I apev2.py FILE

The tag holds a Latin-1 title, two artists in one item, a track pair, a year, a replay gain with
its unit, a key of no known meaning, a back and a front cover (file name, zero byte, image) and an
external link.
"""
import sys

import mutagen.apev2 as ape

tag = ape.APEv2()
tag["Title"] = "T\u00e9st"
tag["Artist"] = ["A", "B"]
tag["Track"] = "3/12"
tag["Year"] = "2009"
tag["REPLAYGAIN_TRACK_GAIN"] = "-6.54 dB"
tag["My Field"] = "mine"
tag["Cover Art (Back)"] = ape.APEValue(b"back.jpg\x00BACKIMAGE", ape.BINARY)
tag["Cover Art (Front)"] = ape.APEValue(b"front.jpg\x00FRONTIMAGE", ape.BINARY)
tag["Related"] = ape.APEValue("http://example.org", ape.EXTERNAL)
tag.save(sys.argv[1])
