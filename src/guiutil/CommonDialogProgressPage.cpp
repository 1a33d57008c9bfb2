/*
 * Starts a worker thread, shows its progress and passes its reports on as the page's own signals.
 * The thread's end is noted in _workerEnded before those signals go out, so a receiver that calls
 * cancelWorkerThread() gets false. A cancel from the page cuts the connections and emits canceled
 * itself.
 */
#include "guiutil/CommonDialogProgressPage.h"

#include "coreutil/ProgressThread.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CommonDialogProgressPage::CommonDialogProgressPage(QWidget *parent)
    : CommonDialogPage(parent), _label(new QLabel(this)), _progressBar(new QProgressBar(this))
{
    _label->setAlignment(Qt::AlignCenter);
    _progressBar->setRange(0, 1000);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(_label);
    layout->addWidget(_progressBar);
    layout->addStretch();
}

void CommonDialogProgressPage::disconnectThread()
{
    // Removes the lambda connections too, as the page is their context object. Callers make sure
    // that there is a thread.
    disconnect(_workerThread, nullptr, this, nullptr);
}

void CommonDialogProgressPage::startWorkerThread(ProgressThread *thread)
{
    // Passing the current thread again does not restart it; passing null lets go of the current
    // one and leaves the bar at 0.
    if (thread == _workerThread)
        return;
    if (_workerThread && _workerThread->isRunning()) {
        // Disconnected before the cancel, so that the old thread's report is not taken for the new
        // one's.
        disconnectThread();
        _workerThread->progressObject()->cancel();
    }
    _progressBar->setValue(0);
    _workerThread = thread;
    _workerEnded = false;
    if (!thread)
        return;
    // Connected first: a receiver of the report may already cancel or close.
    for (const auto report : {&ProgressThread::completed, &ProgressThread::canceled, &ProgressThread::failed})
        connect(thread, report, this, [this] { _workerEnded = true; });
    connect(thread, &ProgressThread::progressUpdated, this, &CommonDialogProgressPage::onProgressUpdated);
    connect(thread, &ProgressThread::completed, this, &CommonDialogProgressPage::completed);
    connect(thread, &ProgressThread::canceled, this, &CommonDialogProgressPage::canceled);
    connect(thread, &ProgressThread::failed, this, &CommonDialogProgressPage::failed);
    thread->start(QThread::InheritPriority);
}

bool CommonDialogProgressPage::cancelWorkerThread()
{
    // Its report, not its progress object, tells that a thread has ended: between its work ending
    // and its report it may still run. One canceled elsewhere reports that itself.
    if (!_workerThread || _workerEnded || _workerThread->progressObject()->isCanceled())
        return false;
    disconnectThread();
    // Set before the signal, so that a receiver calling this method again gets false.
    _workerEnded = true;
    _workerThread->progressObject()->cancel();
    emit canceled();
    return true;
}

void CommonDialogProgressPage::onProgressUpdated()
{
    // The bar counts in thousandths, cut to whole steps: a progress of 0.4567 shows as 456.
    if (_workerThread)
        _progressBar->setValue(int(_workerThread->progressObject()->currentProgress() * 1000));
}
