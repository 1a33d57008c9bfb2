#pragma once

#include "coreutil/ProgressObject.h"

#include <QElapsedTimer>
#include <QTimer>

// Advances with elapsed time from start towards a timeout; a display refreshes every 100 ms.
// Its progress stops at 1 when the timeout has passed, and its owner ends it, unless it was told
// to finish itself on timeout.
class TimeoutProgressObject : public ProgressObject
{
    Q_OBJECT

public:
    explicit TimeoutProgressObject(QObject *parent = nullptr);
    ~TimeoutProgressObject() override;

    // Only while idle: starts running with the given timeout in milliseconds.
    void start(int milliseconds);
    int timeout() const;

    bool finishOnTimeout() const;
    void setFinishOnTimeout(bool finishOnTimeout);

    double currentProgress() const override;

protected:
    void onFinish() override;
    void onCancel() override;

private slots:
    void onProgressUpdated();

private:
    void stopTiming();

    QElapsedTimer _elapsedTimer;
    // A child, so that it moves with the object into another thread.
    QTimer _timer;
    int _timeout = -1;
    bool _finishOnTimeout = false;
};
