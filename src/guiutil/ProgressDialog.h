#pragma once

#include "guiutil/CommonDialog.h"

#include <QList>

class ProgressObject;
class ProgressThread;
class QLabel;
class QProgressBar;

// A small modal dialog with the text and progress of a piece of work and a Cancel button, and the
// static operations that run worker threads behind it: the caller waits while the GUI keeps
// working, and the dialog shows only when the work lasts longer than 100 ms. GUI thread only.
class ProgressDialog : public CommonDialog
{
    Q_OBJECT

public:
    // The progress object must outlive the dialog.
    explicit ProgressDialog(ProgressObject *progress, QWidget *parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    // Shows the progress until the object is finished or canceled.
    static void displayProgress(ProgressObject *progress, bool showProgressBar, QWidget *parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    // Starts the thread, waits for its progress object to end (or for the thread to end: a worker
    // that failed leaves its progress unfinished) and disposes of the thread. Whether the work
    // finished; a canceled thread deletes itself and must not be used afterwards.
    static bool executeProgressThread(ProgressThread *thread, bool showProgressBar, QWidget *parent = nullptr,
                                      Qt::WindowFlags flags = Qt::WindowFlags());
    // The same for several threads under one dialog with the given text; whether all finished.
    static bool executeProgressThreads(const QList<ProgressThread *> &threads, const QString &text,
                                       bool showProgressBar, QWidget *parent = nullptr,
                                       Qt::WindowFlags flags = Qt::WindowFlags());
    // A finished thread is waited for; a canceled one loses its parent and deletes itself once it
    // has ended; any other is left alone.
    static void cleanupThreadAfterExecution(ProgressThread *thread);
    // Keeps the user waiting with the text, without cancel button or progress bar, until the
    // thread has ended (a canceled worker that must not be left running behind the GUI); returns
    // at once when it is not running.
    static void waitForThreadEnd(ProgressThread *thread, const QString &text, QWidget *parent = nullptr,
                                 Qt::WindowFlags flags = Qt::WindowFlags());

    // The width of the text label on a desktop of that available width.
    static int labelWidth(int availableWidth);

    QLabel *textLabel() const { return _textLabel; }
    QProgressBar *progressBar() const { return _progressBar; }

public slots:
    void setVisible(bool visible) override;
    void accept() override;
    void reject() override;

private slots:
    void onProgressUpdated();

private:
    // A dialog that is not closable ignores Escape and its window's close button.
    static void waitFor(ProgressObject *progress, bool showProgressBar, QWidget *parent, Qt::WindowFlags flags,
                        const QList<ProgressThread *> &threads, bool closable = true);

    ProgressObject *_progress;
    QLabel *_textLabel;
    QProgressBar *_progressBar;
    bool _showScheduled = false;
    bool _closed = false;
};
