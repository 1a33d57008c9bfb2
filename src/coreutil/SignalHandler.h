#pragma once

#include <QObject>

class UnixSignalHandlerBase;

// Logs the Unix signals it is told of and asks the application to quit on SIGHUP, SIGINT,
// SIGQUIT, SIGABRT and SIGTERM.
class SignalHandler : public QObject
{
    Q_OBJECT

public:
    explicit SignalHandler(QObject *parent = nullptr);

    // Follows the signals that source receives.
    void listenTo(UnixSignalHandlerBase *source);

signals:
    void quitSignal();

private slots:
    void onUnixSignalReceived(int unixSignal);
};
