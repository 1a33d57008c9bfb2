#pragma once

#include "coreutil/CombinedProgressObject.h"

#include <QThread>

// A worker thread with a combined progress object. Subclasses implement run(): they poll the
// progress object for a cancel, add their child progress objects to it with ownership, and finish
// it when the work is done. When the thread ends it reports exactly one of completed, canceled or
// failed; a worker that returns without finishing its progress object (because its work failed)
// is reported as failed, never as completed.
class ProgressThread : public QThread
{
    Q_OBJECT

public:
    explicit ProgressThread(QObject *parent = nullptr);
    // A thread still running is canceled and waited for; it is never terminated, which could leave
    // a file half-written and locks held.
    ~ProgressThread() override;

    CombinedProgressObject *progressObject();

    // Detaches the thread object from its parent and lets it delete itself once its thread has
    // ended (at once when it has ended already or was never started). For a canceled thread that
    // may still be running; call it in the thread object's thread and don't use the object after.
    void deleteWhenFinished();

signals:
    void progressUpdated();
    void completed();
    void canceled();
    void failed();

private slots:
    void onFinished();

private:
    CombinedProgressObject _progress;
    bool _endReported = false;
    bool _deleteWhenFinished = false;
};
