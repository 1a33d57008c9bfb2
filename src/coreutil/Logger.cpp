#include "coreutil/Logger.h"

#include <atomic>

namespace {

// How many sinks the registry holds. Events that no sink would take are dropped before the
// registry lock: every reader thread logs each file it reads, and would otherwise queue on it.
std::atomic<int> registeredLoggerCount{0};

bool anyLoggerRegistered()
{
    return registeredLoggerCount.load(std::memory_order_acquire) > 0;
}

// The QuietInfos alive on this thread.
thread_local int quietInfosDepth = 0;

} // namespace

Logger::Logger(QObject *parent) : QObject(parent) {}

Logger::~Logger()
{
    // Sinks unregister in their own destructors; this only catches a sink that forgot to.
    setEnabled(false);
}

QList<Logger *> &Logger::_loggers()
{
    static QList<Logger *> loggers;
    return loggers;
}

QRecursiveMutex &Logger::_staticMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

void Logger::setEnabled(bool enabled)
{
    QMutexLocker locker(&_staticMutex());
    const bool registered = _loggers().contains(this);
    if (enabled && !registered)
        _loggers().append(this);
    else if (!enabled && registered)
        _loggers().removeAll(this);
    registeredLoggerCount.store(int(_loggers().size()), std::memory_order_release);
}

bool Logger::isEnabled() const
{
    QMutexLocker locker(&_staticMutex());
    return _loggers().contains(const_cast<Logger *>(this));
}

void Logger::logHelper(const LogEvent &event)
{
    if (!anyLoggerRegistered())
        return;
    QMutexLocker locker(&_staticMutex());
    // A sink may log again from inside its own log call; iterate over a snapshot.
    const QList<Logger *> loggers = _loggers();
    for (Logger *logger : loggers)
        logger->log(&event);
}

QList<QVariant> Logger::dataHelper(const QList<QVariant> &arguments)
{
    if (arguments.size() == 1 && arguments.first().userType() == QMetaType::QVariantList)
        return arguments.first().toList();
    return arguments;
}

Logger::QuietInfos::QuietInfos()
{
    ++quietInfosDepth;
}

Logger::QuietInfos::~QuietInfos()
{
    --quietInfosDepth;
}

void Logger::info(unsigned int id, const QList<QVariant> &arguments)
{
    if (quietInfosDepth > 0 || !anyLoggerRegistered())
        return;
    logHelper(LogEvent(id, MessageType::Info, dataHelper(arguments)));
}

void Logger::warning(unsigned int id, const QList<QVariant> &arguments)
{
    if (!anyLoggerRegistered())
        return;
    logHelper(LogEvent(id, MessageType::Warning, dataHelper(arguments)));
}

void Logger::error(unsigned int id, const QList<QVariant> &arguments)
{
    if (!anyLoggerRegistered())
        return;
    logHelper(LogEvent(id, MessageType::Error, dataHelper(arguments)));
}
