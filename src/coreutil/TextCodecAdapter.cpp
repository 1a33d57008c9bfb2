/*
 * Converts single code points through a QTextCodec, keeping the converter state in the caller's
 * EncoderData or DecoderData. The state's invalidChars count runs on through the pass, so both
 * directions compare it with its value before the call to detect a failure.
 */
#include "coreutil/TextCodecAdapter.h"

#include <algorithm>

bool TextCodecAdapter::encodeCharacter(UnicodeChar c, EncoderData &data) const
{
    const QString text = c.toString();
    const int invalidBefore = data.state.invalidChars;
    const QByteArray bytes = _codec->fromUnicode(text.constData(), text.size(), &data.state);
    if (bytes.isEmpty() || data.state.invalidChars > invalidBefore)
        return false;
    // Still true when the bytes exceed the budget, since the character itself is encodable.
    appendWithinBudget(data, bytes.constData(), bytes.size());
    return true;
}

bool TextCodecAdapter::decodeCharacter(DecoderData &data) const
{
    const int start = data.position;
    const int invalidBefore = data.state.invalidChars;
    data.character = UnicodeChar(0xFFFD);
    QString text;
    while (text.isEmpty() && data.position < data.data->size()) {
        text = _codec->toUnicode(data.data->constData() + data.position, 1, &data.state);
        ++data.position;
    }
    if (data.state.invalidChars > invalidBefore) {
        const int unit = codeUnitSize();
        // Rereads the unit that exposed the error, but always moves past start: with one-byte
        // units, an error found after two bytes resumes at start + 1.
        data.position = std::max(data.position - unit, start + unit);
        return false;
    }
    // The data ended inside a character.
    if (data.state.remainingChars > 0)
        return false;
    if (text.isEmpty() && start == 0) {
        data.character = UnicodeChar(0xFEFF); // a byte order mark that the codec swallowed
        return true;
    }
    if (text.size() == 1 && text.at(0).unicode() != 0xFFFD) {
        data.character = UnicodeChar(text.at(0).unicode());
        return true;
    }
    if (text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) {
        data.character = UnicodeChar(QChar::surrogateToUcs4(text.at(0), text.at(1)));
        return true;
    }
    return false;
}

QString TextCodecAdapter::name() const
{
    return QString::fromLatin1(_codec->name());
}

QByteArray TextCodecAdapter::bom() const
{
    // The default flags let the codec write its header even for empty text.
    QTextCodec::ConverterState state;
    return _codec->fromUnicode(nullptr, 0, &state);
}

int TextCodecAdapter::codeUnitSize() const
{
    // Without IgnoreHeader, a byte order mark would be counted too.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QChar zero(0);
    return std::max(1, int(_codec->fromUnicode(&zero, 1, &state).size()));
}

bool TextCodecAdapter::canEncodeCharacter(UnicodeChar c) const
{
    return _codec->canEncode(c.toString());
}
