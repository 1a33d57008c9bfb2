#pragma once

#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

// The progress and state of one piece of work. The worker advances it, the GUI thread reads it and
// may cancel it; cancelling is cooperative (the worker polls isCanceled and stops). Every public
// operation takes the object's own recursive lock, and signals are emitted while it is held.
class ProgressObject : public QObject
{
    Q_OBJECT

public:
    enum State { Idle = 0, Running = 1, Finished = 2, Canceled = 3 };

    explicit ProgressObject(QObject *parent = nullptr);
    ~ProgressObject() override;

    // The text with every argument filled in, in order (all arguments, unlike catalogue texts).
    QString text() const;
    void setText(const QString &text);
    QList<QVariant> textArgs() const;
    void setTextArgs(const QList<QVariant> &args);

    State state() const;
    bool isRunning() const;
    bool isFinished() const;
    bool isCanceled() const;
    // Finished and canceled are the end states: neither finish nor cancel leaves them.
    bool isEnded() const;

    bool canBeCanceled() const;
    void setCanBeCanceled(bool canBeCanceled);

    // From 0 to 1.
    virtual double currentProgress() const = 0;

public slots:
    void finish();
    void cancel();

signals:
    void progressUpdated();
    void progressFinished();
    void progressCanceled();

protected:
    // Called by finish and cancel after the state has changed, before the signals.
    virtual void onFinish();
    virtual void onCancel();

    // For the kinds: moves an idle object to running (no signal); any other state stays.
    void markRunning();

    mutable QRecursiveMutex _lock;

private:
    QString _text;
    QList<QVariant> _textArgs;
    State _state = Idle;
    bool _canBeCanceled = true;
};
