#pragma once

#include "coreutil/ProgressThread.h"
#include "guiutil/CommonDialogPage.h"

#include <QPointer>

class QLabel;
class QProgressBar;

// A page with a progress bar on which a wizard runs one worker thread and learns of its end
// through the signals. The thread stays its creator's. GUI thread only.
class CommonDialogProgressPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit CommonDialogProgressPage(QWidget *parent = nullptr);

    ProgressThread *workerThread() const { return _workerThread; }
    // Starts the thread; a previous one still running is disconnected and canceled, not waited for.
    void startWorkerThread(ProgressThread *thread);
    // False when there is no thread, it has reported its end or was canceled here already; otherwise
    // cancels it and emits canceled. A thread whose work has ended but that has not reported it yet
    // counts as running: it may still be running, and a dialog must not close over it.
    bool cancelWorkerThread();

    QLabel *label() const { return _label; }
    QProgressBar *progressBar() const { return _progressBar; }

signals:
    void completed();
    void canceled();
    void failed();

private slots:
    void onProgressUpdated();

private:
    void disconnectThread();

    // Not owned; cleared when its creator deletes it.
    QPointer<ProgressThread> _workerThread;
    // Set by the thread's report of its end, or by a cancel here, after which its report no
    // longer reaches the page.
    bool _workerEnded = false;
    QLabel *_label;
    QProgressBar *_progressBar;
};
