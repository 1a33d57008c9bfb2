#pragma once

#include <QByteArray>

class ITagIo;

namespace FuzzSupport {

// Reads the tag of the format at the start of the input (atStart) or at its end, as the free-stream
// code does: locate, seek to the body, read. A tag that reads is written again, and what the writer
// makes must be found again by the locator (the writer's promise); a broken promise aborts. Every
// Exception is the reader's sound answer to bad bytes and ends the run quietly.
void readAndRewrite(const ITagIo *format, const QByteArray &input, bool atStart);

} // namespace FuzzSupport
