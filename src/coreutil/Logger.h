#pragma once

#include "coreutil/LogEvent.h"

#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QVariant>

// The base of the log sinks, with the process-wide registry. An event goes to every registered
// sink in registration order, under the registry lock, so lines of different events never mix.
class Logger : public QObject
{
    Q_OBJECT

public:
    explicit Logger(QObject *parent = nullptr);
    ~Logger() override;

    void setEnabled(bool enabled);
    bool isEnabled() const;

    virtual void log(const LogEvent *event) = 0;

    static void logHelper(const LogEvent &event);
    static QList<QVariant> dataHelper(const QList<QVariant> &arguments);

    static void info(unsigned int id, const QList<QVariant> &arguments = {});
    static void warning(unsigned int id, const QList<QVariant> &arguments = {});
    static void error(unsigned int id, const QList<QVariant> &arguments = {});

    // While one lives, infos logged on its thread go nowhere; warnings and errors still do. For a
    // batch that reports a count at the end rather than a line for each item it handles well.
    class QuietInfos
    {
    public:
        QuietInfos();
        ~QuietInfos();
        QuietInfos(const QuietInfos &) = delete;
        QuietInfos &operator=(const QuietInfos &) = delete;
    };

protected:
    mutable QRecursiveMutex _lock;
    bool _showTime = true;
    bool _showId = true;
    bool _showType = true;

private:
    static QList<Logger *> &_loggers();
    static QRecursiveMutex &_staticMutex();
};
