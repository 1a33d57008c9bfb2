/*
 * Keeps a log record unformatted and builds its text on request: message() returns the plain text
 * for id 0 or has UiString fill in the arguments for the id, and toString() puts the chosen
 * prefixes before it. The time is taken at construction, so a line written later still shows when
 * the event was made. Type None gives an empty string from both.
 */
#include "coreutil/LogEvent.h"

#include "coreutil/UiString.h"

#include <QDateTime>

LogEvent::LogEvent() : _time(QDateTime::currentMSecsSinceEpoch()) {}

LogEvent::LogEvent(const QString &text, MessageType type)
    : _text(text), _type(type), _time(QDateTime::currentMSecsSinceEpoch())
{
}

LogEvent::LogEvent(unsigned int id, MessageType type, const QList<QVariant> &arguments)
    : _id(id), _type(type), _arguments(arguments), _time(QDateTime::currentMSecsSinceEpoch())
{
    // The loop changes the member's own copy; the caller's list keeps its full values. Arguments
    // of other types, such as a QStringList, are not shortened.
    for (QVariant &argument : _arguments) {
        if (argument.userType() == QMetaType::QString) {
            const QString text = argument.toString();
            if (text.size() > maxArgumentLength)
                argument = text.left(maxArgumentLength);
        } else if (argument.userType() == QMetaType::QByteArray) {
            const QByteArray bytes = argument.toByteArray();
            if (bytes.size() > maxArgumentLength)
                argument = bytes.left(maxArgumentLength);
        }
    }
}

QString LogEvent::message() const
{
    if (_type == MessageType::None)
        return QString();
    if (_id == 0)
        return _text;
    return UiString::fillMessage(_id, _arguments);
}

QString LogEvent::levelWord(MessageType type)
{
    switch (type) {
    case MessageType::Info:
        return QStringLiteral("[INFO] ");
    case MessageType::Warning:
        return QStringLiteral("[WARNING] ");
    case MessageType::Error:
        return QStringLiteral("[ERROR] ");
    case MessageType::Question:
        return QStringLiteral("[QUESTION] ");
    case MessageType::None:
        break;
    }
    return QString();
}

QString LogEvent::toString(bool showTime, bool showId, bool showType) const
{
    if (_type == MessageType::None)
        return QString();
    QString line;
    if (showTime)
        line += QStringLiteral("[%1] ").arg(
            QDateTime::fromMSecsSinceEpoch(_time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
    // Eight lower-case hex digits, padded with zeros: id 0x1a2b gives "[00001a2b] ".
    if (showId)
        line += QStringLiteral("[%1] ").arg(_id, 8, 16, QLatin1Char('0'));
    if (showType)
        line += levelWord(_type);
    return line + message();
}
