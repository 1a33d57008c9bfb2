#pragma once

class AudioTag;
class IoStream;
struct AsfAttribute;
class QString;

// Turns one ASF attribute into tag items appended to the tag: the name becomes a key of its letters
// and digits, lower-cased, and the value is decoded by its data type through the reading tables.
// An attribute that no table takes, or whose value does not decode, becomes an UnknownAsfString or
// UnknownAsfData item that keeps it whole for the next save; blank texts and empty byte arrays give
// nothing. A failure inside the attribute never escapes as an Exception. The stream only names the
// file in warnings. The value may be a view into bytes that outlive the call: items copy what they keep.
void readAsfTagItems_E(IoStream *stream, const AsfAttribute &attribute, AudioTag *tag);

// Whether an attribute of this name holds a cover (type, size, MIME type, description, image bytes).
bool isAsfPictureAttributeName(const QString &name);
