#pragma once

#include <QObject>

class QSocketNotifier;

// Turns Unix signals into the Qt signal unixSignalReceived. Each watched signal has a socket pair:
// the asynchronous signal handler writes one byte to one end, and a read notifier on the other end,
// carrying the signal number in its dynamic property "unixSignal", calls handleUnixSignal in the
// thread that owns the notifier.
class UnixSignalHandlerBase : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalHandlerBase(QObject *parent = nullptr);
    // Restores the previous handling of every signal this object watches.
    ~UnixSignalHandlerBase() override;

    // Installs the handling of one signal. False when the signal is invalid, already watched by
    // some object of the process, or the socket pair or the handler could not be set up.
    bool watchUnixSignal(int unixSignal);

signals:
    void unixSignalReceived(int unixSignal);

protected slots:
    // For the read notifications of socket notifiers.
    void handleUnixSignal();

private:
    struct Watch;
    void unwatch(Watch *watch);

    QList<Watch *> _watches;
};
