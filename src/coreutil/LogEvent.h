#pragma once

#include "coreutil/MessageType.h"

#include <QList>
#include <QString>
#include <QVariant>

// One log record: a catalogue id with arguments, or a plain text with id 0.
class LogEvent
{
public:
    // The empty event (type None) that queries return when they find nothing.
    LogEvent();
    LogEvent(const QString &text, MessageType type);
    LogEvent(unsigned int id, MessageType type, const QList<QVariant> &arguments);

    // Arguments longer than this (QString code units, QByteArray bytes) are cut.
    static constexpr int maxArgumentLength = 1024;

    unsigned int id() const { return _id; }
    const QString &text() const { return _text; }
    MessageType type() const { return _type; }
    const QList<QVariant> &arguments() const { return _arguments; }
    qint64 time() const { return _time; }

    QString message() const;
    // The log line without a line end.
    QString toString(bool showTime, bool showId, bool showType) const;

    static QString levelWord(MessageType type);

private:
    unsigned int _id = 0;
    QString _text;
    MessageType _type = MessageType::None;
    QList<QVariant> _arguments;
    qint64 _time = 0;
};
