#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

class IdAudioFile;
class LinearProgressObject;
class QProcess;
class QTimer;

// Computes the duration and acoustic fingerprint of audio files by running the external
// fingerprint program once per file, as many programs at a time as the machine has processor
// threads. Lives in the thread that calls fingerprint() (the identification worker), whose local
// event loop delivers the processes' signals.
//
// Every run is bounded: a program that takes longer than timeLimitSeconds or writes more than
// outputLimitBytes to its standard output is killed and its file fails. Canceling the progress
// object starts no further file and kills the running programs; fingerprint() then returns the
// results it has.
class IdFingerprinter : public QObject
{
    Q_OBJECT

public:
    // Duration in milliseconds and the fingerprint text.
    using Result = QPair<int, QString>;
    using Results = QMap<IdAudioFile *, Result>;
    // Why a file that failed has no fingerprint, in the words of the interface. programFailed: the
    // program did not start at all (missing, or not a program that runs here), which fails every
    // file alike; the details then name the program and say which.
    struct Failure
    {
        QString details;
        bool programFailed = false;
    };
    using Failures = QMap<IdAudioFile *, Failure>;

    // File name of the fingerprint program, started from the application's own folder.
    static const QString fingerprintProgram;
    // What the program writes to its standard error when the audio gives no fingerprint.
    static const QByteArray emptyFingerprintMessage;
    // Set before a run; tests lower them.
    static inline int timeLimitSeconds = 60;
    static inline qint64 outputLimitBytes = 1024 * 1024;
    // The most of the program's standard error that is kept.
    static constexpr int errorOutputLimitBytes = 4096;
    // How many programs may run at once (0 or less: one); QThread::idealThreadCount unless a test
    // replaces it.
    static int (*idealThreadCount)();

    // The program's full path: the application folder joined with its name, native separators.
    static QString fingerprintProgramPath();
    // The program that is started: the one next to the executable when it is there, else the one
    // found on PATH, else the path next to the executable (which then fails to start).
    static QString programToStart();
    // What a failed start of the program says: that it is missing, or that it did not start and the
    // system's reason.
    static QString startFailureText(const QString &program, const QString &errorString);

    // Fingerprints the files and blocks until every file is done (or the progress was canceled).
    // Files whose fingerprinting failed are absent from the result. Each failure is logged as an
    // error, or with failures given put there for the caller to tell, who knows whether the file
    // was identified all the same.
    static Results fingerprint(const QList<IdAudioFile *> &files, LinearProgressObject *progress,
                               Failures *failures = nullptr);

    // The progress object (may be null, never owned) gets the number of files as its target.
    IdFingerprinter(const QList<IdAudioFile *> &files, LinearProgressObject *progress, QObject *parent = nullptr);
    // Releases the process map (its entries own nothing), the results and the file list, in that
    // order; the processes are children and go with the QObject part.
    ~IdFingerprinter() override = default;

    // Creates the processes and queues their first dispatch.
    void setupProcesses();
    // Runs a local event loop until every file is done, then finishes the progress object.
    void waitForProcessesToFinish();

    const Results &results() const { return _results; }
    // Failures are kept, not logged: see fingerprint().
    void keepFailures(Failures *failures) { _failures = failures; }

signals:
    // The queue is empty and no process is working.
    void finished();

private slots:
    void onProcessChanged();
    void dispatchWork();
    void onCanceled();

private:
    // What went wrong with the current run of a process besides what its exit tells.
    enum class RunFault { None, TimedOut, TooMuchOutput, Canceled };
    struct Run
    {
        QTimer *timer = nullptr;
        int error = -1; // the QProcess::ProcessError reported during this run; -1 for none
        RunFault fault = RunFault::None;
        // The start of what the program wrote to its standard error, which tells a file too short
        // to fingerprint from a damaged one; the rest is dropped unread.
        QByteArray errorOutput;
    };

    void collect(QProcess *process, IdAudioFile *file);
    void keepErrorOutput(QProcess *process, Run &run);
    void start(QProcess *process, IdAudioFile *file);
    void stopProcess(QProcess *process, RunFault fault);
    bool isCanceled() const;

    // Declared in the reverse of the order in which the destructor releases them.
    QList<IdAudioFile *> _files;
    LinearProgressObject *_progress;
    Results _results;
    Failures *_failures = nullptr;
    QHash<QProcess *, Run> _runs;
    QMap<QProcess *, IdAudioFile *> _processes;
    QString _program;
};
