#pragma once

#include <QByteArray>
#include <QtGlobal>

class IoStream;

// Writers lay a container's tag region out anew, but most of what they write is what the file
// holds already (headers, sample tables, the tag items that did not change). Written through
// these, only the runs that differ reach the stream: a save through an edit record keeps every
// other byte as the file's own, at its own offset, and so writes little more than what changed.

// Writes count bytes over the stream at its position, skipping the runs that already read the
// same; bytes past the end are appended. Leaves the stream behind the bytes.
void writeChangedBytes_E(IoStream *stream, const char *data, qint64 count);
void writeChangedBytes_E(IoStream *stream, const QByteArray &bytes);
// The same over bytes the caller knows the stream to hold at its position (old, as long as bytes or
// shorter; the bytes beyond it are written as they are): they are compared without a read.
void writeChangedBytes_E(IoStream *stream, const QByteArray &bytes, const QByteArray &old);
// Puts bytes in place of the count bytes at the stream position: a start that reads the same stays
// as it is, and so does an end with bytes behind it; with equal sizes only the differing runs are
// written. Leaves the stream behind the new bytes. Known, where it holds the count bytes as the
// stream has them, is compared instead of a read of them.
void replaceChangedBytes_E(IoStream *stream, qint64 count, const QByteArray &bytes,
                           const QByteArray &known = QByteArray());
