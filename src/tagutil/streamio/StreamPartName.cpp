/*
 * Builds the names of file parts from message texts. The fixed parts are a message alone; the
 * chunk and box names insert an id, which first passes through printableId because its characters
 * come from the file.
 */
#include "tagutil/streamio/StreamPartName.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

QString StreamPartName::id3v2Tag()
{
    return UiString(0x58ab0079_msg).toString(false);
}

QString StreamPartName::apeTag()
{
    return UiString(0x3aaa0f3a_msg).toString(false);
}

QString StreamPartName::flacMetadataBlock()
{
    return UiString(0xc3ff7cfe_msg).toString(false);
}

QString StreamPartName::asfHeaderObject()
{
    return UiString(0x30cd5be3_msg).toString(false);
}

QString StreamPartName::mp4File()
{
    return UiString(0x3238153f_msg).toString(false);
}

QString StreamPartName::riffChunk(const QString &id)
{
    return UiString(0xb74621a4_msg).arg(printableId(id)).toString(false);
}

QString StreamPartName::aiffChunk(const QString &id)
{
    return UiString(0x27895f8d_msg).arg(printableId(id)).toString(false);
}

QString StreamPartName::mp4Box(const QString &type)
{
    return UiString(0xd1799581_msg).arg(printableId(type)).toString(false);
}

QString StreamPartName::printableId(const QString &id)
{
    QString text;
    text.reserve(id.size());
    for (const QChar c : id) {
        const ushort code = c.unicode();
        // The backslash is escaped as well, so that an id holding the literal text "\x00" shows as
        // "\x5cx00" and cannot be mistaken for an escaped zero byte.
        if (code >= 0x20 && code < 0x7f && c != QLatin1Char('\\'))
            text += c;
        else if (code <= 0xff)
            text += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else
            text += QStringLiteral("\\x{%1}").arg(code, 4, 16, QLatin1Char('0'));
    }
    return text;
}
