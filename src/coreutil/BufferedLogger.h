#pragma once

#include "coreutil/Logger.h"

// Keeps every event it receives in memory, for a log dialog, the log dock or an error page.
class BufferedLogger : public Logger
{
    Q_OBJECT

public:
    explicit BufferedLogger(QObject *parent = nullptr);
    ~BufferedLogger() override;

    void log(const LogEvent *event) override;

    QList<LogEvent> events() const;
    bool containsId(unsigned int id) const;
    void reset();
    LogEvent lastEvent() const;
    LogEvent lastOfType(const QList<MessageType> &types) const;
    LogEvent lastError() const;
    LogEvent lastErrorOrWarning() const;

signals:
    void changed();

private:
    QList<LogEvent> _events;
    int _eventLimit = -1;
};
