/*
 * Keeps the GUI alive behind a modal dialog while work runs, mostly on worker threads. waitFor()
 * pumps events by hand and tests for the end on each pass, while onProgressUpdated() schedules the
 * delayed show, fills the widgets and closes the dialog when the work ends. The flags
 * _showScheduled and _closed tell setVisible() which requests to honour. The functions that run
 * threads start them, wait, read the result and only then clean up, and that order matters.
 */
#include "guiutil/ProgressDialog.h"

#include "coreutil/CombinedProgressObject.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/MessageId.h"
#include "coreutil/ProgressThread.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ProgressDialog::ProgressDialog(ProgressObject *progress, QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _progress(progress), _textLabel(new QLabel()), _progressBar(new QProgressBar())
{
    setWindowIcon(IconProvider::icon("clock"));
    setWindowTitle(UiString(0x3b67829f_msg).toString(true));
    okButton()->hide();
    setHasFixedSize(true);
    setModal(true);
    connect(progress, &ProgressObject::progressUpdated, this, &ProgressDialog::onProgressUpdated);

    const QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the width passed is 0, which gives the minimum of 500.
    _textLabel->setFixedWidth(labelWidth(screen ? screen->availableGeometry().width() : 0));
    _progressBar->setRange(0, 1000);
    auto *layout = new QVBoxLayout();
    layout->addWidget(_textLabel);
    layout->addWidget(_progressBar);
    setDialogLayout(layout);

    // The first call starts the 100 ms delay, or closes the dialog at once if the work has already
    // ended.
    onProgressUpdated();
}

int ProgressDialog::labelWidth(int availableWidth)
{
    // Half the width, kept within 500 to 1000: 1920 gives 960, 800 gives 500 and 2560 gives 1000.
    return qBound(500, availableWidth / 2, 1000);
}

void ProgressDialog::setVisible(bool visible)
{
    // Only the delayed show shows the dialog, and only accept or reject hide it.
    if (visible && _showScheduled) {
        _closed = false;
        CommonDialog::setVisible(true);
    } else if (!visible && _closed) {
        // Work may end before the 100 ms are over. Clearing the flag makes setVisible() ignore the
        // show() of a timer that is still pending.
        _showScheduled = false;
        CommonDialog::setVisible(false);
    }
}

void ProgressDialog::accept()
{
    // Set first for two reasons: setVisible(false) hides only a closed dialog, and a progress
    // report raised by finish() then returns early from onProgressUpdated() instead of calling
    // accept() again. reject() keeps the same order.
    _closed = true;
    _progress->finish();
    QDialog::accept();
}

void ProgressDialog::reject()
{
    if (!canBeCanceled())
        return;
    _closed = true;
    _progress->cancel();
    QDialog::reject();
}

void ProgressDialog::onProgressUpdated()
{
    if (_closed)
        return;
    const ProgressObject::State state = _progress->state();
    if (state == ProgressObject::Finished)
        accept();
    else if (state == ProgressObject::Canceled)
        reject();
    // Still open here means that the work goes on, or that reject() refused because the dialog
    // cannot be canceled.
    if (_closed)
        return;
    if (!_showScheduled) {
        QTimer::singleShot(100, this, [this] { show(); });
        _showScheduled = true;
    }
    _textLabel->setText(_progress->text());
    // The bar runs from 0 to 1000, so a progress of 0.375 shows as 375; the cast cuts off the
    // rest.
    _progressBar->setValue(int(_progress->currentProgress() * 1000));
    cancelButton()->setVisible(_progress->canBeCanceled());
}

void ProgressDialog::waitFor(ProgressObject *progress, bool showProgressBar, QWidget *parent,
                             Qt::WindowFlags windowFlags, const QList<ProgressThread *> &threads, bool closable)
{
    auto *dialog = new ProgressDialog(progress, parent, windowFlags);
    dialog->_progressBar->setVisible(showProgressBar);
    dialog->setCanBeCanceled(closable);
    QEventLoop loop;
    for (;;) {
        if (progress->isEnded())
            break;
        // Until the modal dialog shows, input waits in the queue: a second click must not start
        // the same work again inside this wait.
        const QEventLoop::ProcessEventsFlags flags =
            dialog->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        // A worker that failed ends without ending its progress object. Once every thread has
        // ended, its last progress reports (queued to this thread) are taken in, then the wait ends.
        if (!threads.isEmpty()
            && std::all_of(threads.cbegin(), threads.cend(), [](const ProgressThread *t) { return t->isFinished(); })) {
            // The rounds are limited because a failed worker may never end its progress object.
            // After the third the wait ends anyway, and the progress stays unfinished.
            for (int round = 0; round < 3 && !progress->isEnded(); ++round)
                loop.processEvents(flags);
            break;
        }
        // processEvents() returns once nothing is pending, so without the sleep below this loop
        // would keep a core busy. The pause also means that an end is noticed some 10 ms late.
        loop.processEvents(flags);
        QThread::msleep(10);
    }
    // The timer of the delayed show has the dialog as its context, so deleting the dialog also
    // drops a show that is still pending.
    delete dialog;
}

void ProgressDialog::displayProgress(ProgressObject *progress, bool showProgressBar, QWidget *parent,
                                     Qt::WindowFlags flags)
{
    // With no threads given, only the end of the progress object ends the wait.
    waitFor(progress, showProgressBar, parent, flags, {});
}

bool ProgressDialog::executeProgressThread(ProgressThread *thread, bool showProgressBar, QWidget *parent,
                                           Qt::WindowFlags flags)
{
    thread->start(QThread::InheritPriority);
    waitFor(thread->progressObject(), showProgressBar, parent, flags, {thread});
    // Read before the clean-up: a canceled thread may be gone after it.
    const bool finished = thread->progressObject()->isFinished();
    cleanupThreadAfterExecution(thread);
    return finished;
}

bool ProgressDialog::executeProgressThreads(const QList<ProgressThread *> &threads, const QString &text,
                                            bool showProgressBar, QWidget *parent, Qt::WindowFlags flags)
{
    if (threads.isEmpty())
        return true;
    CombinedProgressObject progress;
    progress.setText(text);
    // The children are all attached before the first thread starts, so the combined progress
    // covers each from its beginning. Equal weights give each thread the same share.
    for (ProgressThread *thread : threads)
        progress.addChildProgress(thread->progressObject(), 1.0, false);
    for (ProgressThread *thread : threads)
        thread->start(QThread::InheritPriority);
    waitFor(&progress, showProgressBar, parent, flags, threads);
    const bool finished = progress.isFinished();
    for (ProgressThread *thread : threads)
        cleanupThreadAfterExecution(thread);
    return finished;
}

void ProgressDialog::cleanupThreadAfterExecution(ProgressThread *thread)
{
    const ProgressObject::State state = thread->progressObject()->state();
    // The progress can be finished a moment before the thread's run returns, so wait() covers that
    // remainder. A worker that failed is in neither state and stays with the caller.
    if (state == ProgressObject::Finished)
        thread->wait();
    else if (state == ProgressObject::Canceled)
        thread->deleteWhenFinished();
}

void ProgressDialog::waitForThreadEnd(ProgressThread *thread, const QString &text, QWidget *parent,
                                      Qt::WindowFlags flags)
{
    if (!thread->isRunning())
        return;
    // Only the thread's end ends this wait: the dialog offers no way out.
    LinearProgressObject progress;
    progress.setText(text);
    progress.setCanBeCanceled(false);
    // Nothing finishes this local progress object, so the wait ends through the check of the
    // thread. The last argument makes reject() do nothing.
    waitFor(&progress, false, parent, flags, {thread}, false);
}
