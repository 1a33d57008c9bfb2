// Progress objects: states and their end states, the linear, timeout and combined kinds, and
// cancels racing a worker that advances the progress.
#include "support/TestMain.h"

#include "coreutil/CombinedProgressObject.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/TimeoutProgressObject.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

namespace ProgressObjectTests {

namespace {

// A child whose progress and state a test sets directly.
class FixedProgressObject : public ProgressObject
{
public:
    explicit FixedProgressObject(double progress, QObject *parent = nullptr)
        : ProgressObject(parent), _progress(progress)
    {
    }
    // Returns the given number in any state, so that the combined results depend on the numbers in
    // the table alone.
    double currentProgress() const override { return _progress; }
    void run() { markRunning(); }

private:
    double _progress;
};

} // namespace

// The tests share one model: an object is idle until it first advances, then running, and ends
// finished or canceled for good. A spy counts from the point where it is created, so its place
// among the setup steps is part of the expected number.
class TestProgressObject : public QObject
{
    Q_OBJECT

private slots:
    void textFillsEveryArgument()
    {
        LinearProgressObject progress;
        QSignalSpy updated(&progress, &ProgressObject::progressUpdated);
        progress.setText(QStringLiteral("%1 of %2"));
        // Setting the text and setting its arguments each report once, which makes two updates.
        progress.setTextArgs({3, 7});
        QCOMPARE(progress.text(), QStringLiteral("3 of 7"));
        QCOMPARE(updated.count(), 2);
        // The same text and an equal argument list change nothing.
        progress.setText(QStringLiteral("%1 of %2"));
        progress.setTextArgs({3, 7});
        QCOMPARE(updated.count(), 2);
        progress.setTextArgs({3, 8});
        QCOMPARE(updated.count(), 3);
        QCOMPARE(progress.text(), QStringLiteral("3 of 8"));
    }

    void linearValues_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("endState");
        QTest::addColumn<double>("endProgress");
        // 3 is taken, 2 is ignored because the value does not go back, and 12 is cut to the target
        // 10, which also finishes the object.
        QTest::newRow("up, down, past the target") << 10 << QList<int>{3, 2, 12} << QList<int>{3, 3, 10}
                                                   << int(ProgressObject::Finished) << 1.0;
        QTest::newRow("half way") << 10 << QList<int>{5} << QList<int>{5} << int(ProgressObject::Running) << 0.5;
        // -4 is raised to 0, the value the object already has, so nothing changes and it stays
        // idle.
        QTest::newRow("negative value") << 10 << QList<int>{-4} << QList<int>{0} << int(ProgressObject::Idle) << 0.0;
        // All values are cut to 0. The object neither finishes nor starts, and its progress is 0
        // without a division by the target.
        QTest::newRow("target 0") << 0 << QList<int>{1, 5, 100} << QList<int>{0, 0, 0}
                                  << int(ProgressObject::Idle) << 0.0;
    }

    void linearValues()
    {
        QFETCH(int, target);
        QFETCH(QList<int>, values);
        QFETCH(QList<int>, expected);
        LinearProgressObject progress;
        // The target comes before the first value, because it cannot be changed once the object
        // runs.
        progress.setTargetValue(target);
        for (int i = 0; i < values.size(); ++i) {
            progress.setCurrentValue(values.at(i));
            QCOMPARE(progress.currentValue(), expected.at(i));
        }
        QTEST(int(progress.state()), "endState");
        QTEST(progress.currentProgress(), "endProgress");
    }

    void linearSignals()
    {
        LinearProgressObject progress;
        progress.setTargetValue(4);
        QSignalSpy updated(&progress, &ProgressObject::progressUpdated);
        QSignalSpy finished(&progress, &ProgressObject::progressFinished);
        progress.increaseCurrentValue(1);
        // A step of 0 changes nothing and must not be reported.
        progress.increaseCurrentValue(0);
        QCOMPARE(updated.count(), 1);
        QVERIFY(progress.isRunning());
        // The target is fixed once the object runs.
        progress.setTargetValue(100);
        QCOMPARE(progress.targetValue(), 4);
        // 1 + 3 reaches the target of 4: one more update, and the single finished signal.
        progress.increaseCurrentValue(3);
        QCOMPARE(updated.count(), 2);
        QCOMPARE(finished.count(), 1);
        QVERIFY(progress.isFinished());
        QCOMPARE(progress.currentProgress(), 1.0);
    }

    void linearStepAfterCancelKeepsCancel()
    {
        LinearProgressObject progress;
        progress.setTargetValue(10);
        progress.setCurrentValue(2);
        progress.cancel();
        QSignalSpy updated(&progress, &ProgressObject::progressUpdated);
        progress.setCurrentValue(5);
        progress.setCurrentValue(10);
        QVERIFY(progress.isCanceled());
        // Steps after the cancel are dropped, so the value stays at 2. The progress is still 0 and
        // not 0.2, because a canceled object reports none.
        QCOMPARE(progress.currentValue(), 2);
        QCOMPARE(progress.currentProgress(), 0.0);
        QCOMPARE(updated.count(), 0);
    }

    void endStatesAreFinal()
    {
        LinearProgressObject finished;
        // An object may finish or be canceled straight from idle, without ever having run.
        finished.finish();
        LinearProgressObject canceled;
        canceled.cancel();
        QVERIFY(finished.isFinished());
        QVERIFY(canceled.isCanceled());
        for (ProgressObject *progress : {static_cast<ProgressObject *>(&finished), static_cast<ProgressObject *>(&canceled)}) {
            QSignalSpy updated(progress, &ProgressObject::progressUpdated);
            QSignalSpy finishedSpy(progress, &ProgressObject::progressFinished);
            QSignalSpy canceledSpy(progress, &ProgressObject::progressCanceled);
            const ProgressObject::State before = progress->state();
            // Both calls are made on both objects, which covers a cancel after finishing and a
            // finish after canceling. Neither may change the state or send a signal.
            progress->cancel();
            progress->finish();
            QCOMPARE(progress->state(), before);
            QCOMPARE(updated.count() + finishedSpy.count() + canceledSpy.count(), 0);
        }
    }

    void cancelNeedsCanBeCanceled()
    {
        LinearProgressObject progress;
        progress.setCanBeCanceled(false);
        // Refused without any error; the caller can tell only from the state.
        progress.cancel();
        QCOMPARE(progress.state(), ProgressObject::Idle);
        progress.setCanBeCanceled(true);
        QSignalSpy updated(&progress, &ProgressObject::progressUpdated);
        QSignalSpy canceled(&progress, &ProgressObject::progressCanceled);
        progress.cancel();
        QVERIFY(progress.isCanceled());
        // An accepted cancel sends the general update as well as its own signal, each once.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(canceled.count(), 1);
    }

    // The expected value is the weighted mean of the children. For weights 1 and 3 that is (1.0 *
    // 1 + 0.0 * 3) / 4 = 0.25.
    void combinedProgress_data()
    {
        QTest::addColumn<QList<double>>("progresses");
        QTest::addColumn<QList<double>>("weights");
        QTest::addColumn<double>("expected");
        QTest::newRow("weights 1 and 3") << QList<double>{1.0, 0.0} << QList<double>{1.0, 3.0} << 0.25;
        // The weights add up to 0, so there is no mean to take and the result is 0.
        QTest::newRow("weights 0 and 0") << QList<double>{1.0, 0.5} << QList<double>{0.0, 0.0} << 0.0;
        // A single child is passed through whatever its weight, so the 0 does not hide its 0.4.
        QTest::newRow("single child of weight 0") << QList<double>{0.4} << QList<double>{0.0} << 0.4;
        // With -2 counted as 0 just the second child remains: 0.5 * 1 / 1.
        QTest::newRow("negative weight counts as 0") << QList<double>{1.0, 0.5} << QList<double>{-2.0, 1.0} << 0.5;
        QTest::newRow("equal weights") << QList<double>{0.5, 0.25} << QList<double>{2.0, 2.0} << 0.375;
    }

    void combinedProgress()
    {
        QFETCH(QList<double>, progresses);
        QFETCH(QList<double>, weights);
        CombinedProgressObject combined;
        QList<FixedProgressObject *> children;
        for (int i = 0; i < progresses.size(); ++i) {
            children.append(new FixedProgressObject(progresses.at(i)));
            // The last argument hands the child over: the combined object becomes its parent and
            // deletes it.
            combined.addChildProgress(children.last(), weights.at(i), true);
        }
        QCOMPARE(combined.childProgressCount(), progresses.size());
        QCOMPARE(combined.childProgress(0), children.first());
        // An index outside the list gives a null pointer, on either side.
        QCOMPARE(combined.childProgress(progresses.size()), nullptr);
        QCOMPARE(combined.childProgress(-1), nullptr);
        // An idle combined object reports 0 whatever its children report.
        QCOMPARE(combined.currentProgress(), 0.0);
        // The child is marked running before it reports, as the combined object is expected to
        // follow it out of idle.
        children.first()->run();
        children.first()->setText(QStringLiteral("step")); // reports the change
        QVERIFY(combined.isRunning());
        QTEST(combined.currentProgress(), "expected");
    }

    void combinedEndsWithItsChildren()
    {
        CombinedProgressObject combined;
        auto *first = new LinearProgressObject;
        auto *second = new LinearProgressObject;
        first->setTargetValue(2);
        second->setTargetValue(2);
        combined.addChildProgress(first, 1.0, true);
        combined.addChildProgress(second, 1.0, true);
        QCOMPARE(first->parent(), &combined);
        first->setCurrentValue(1);
        QVERIFY(combined.isRunning());
        // The first child is done, but the second has not started, so the combined object has to
        // go on running.
        first->setCurrentValue(2);
        QVERIFY(combined.isRunning());
        QSignalSpy finished(&combined, &ProgressObject::progressFinished);
        second->setCurrentValue(2);
        // The end of the last child finishes the combined object, and that is signaled once.
        QCOMPARE(finished.count(), 1);
        QVERIFY(combined.isFinished());
    }

    void combinedCanceledByOneChild()
    {
        CombinedProgressObject combined;
        LinearProgressObject first;
        LinearProgressObject second;
        // These children live on the stack, so ownership stays here and they get no parent.
        combined.addChildProgress(&first, 1.0, false);
        combined.addChildProgress(&second, 1.0, false);
        QCOMPARE(first.parent(), nullptr);
        // The cancel travels up to the combined object and from there down to the first child,
        // which had not even started.
        second.cancel();
        QVERIFY(combined.isCanceled());
        // Cancelling the combined object cancelled the other child too.
        QVERIFY(first.isCanceled());
    }

    void cancelCombinedCancelsChildren()
    {
        CombinedProgressObject combined;
        auto *first = new LinearProgressObject;
        // A timeout child that was never started must take the cancel too, though no timer is
        // running.
        auto *second = new TimeoutProgressObject;
        combined.addChildProgress(first, 1.0, true);
        combined.addChildProgress(second, 1.0, true);
        combined.cancel();
        QVERIFY(first->isCanceled());
        QVERIFY(second->isCanceled());
    }

    void finishCombinedFinishesChildren()
    {
        CombinedProgressObject combined;
        auto *child = new LinearProgressObject;
        combined.addChildProgress(child, 1.0, true);
        // Finishing passes down as well, even to a child that is idle and has no target.
        combined.finish();
        QVERIFY(child->isFinished());
    }

    void addChildOnlyWhileIdle()
    {
        CombinedProgressObject combined;
        // The parent is set by the constructor here; adding the child with false does not take it
        // away.
        auto *child = new LinearProgressObject(&combined);
        child->setTargetValue(10);
        combined.addChildProgress(child, 1.0, false);
        // The first step of the child sets the combined object running, and from then on it
        // follows no new children.
        child->setCurrentValue(1);
        QVERIFY(combined.isRunning());
        LinearProgressObject late;
        combined.addChildProgress(&late, 1.0, false);
        QCOMPARE(combined.childProgressCount(), 1);
        QCOMPARE(late.parent(), nullptr);
        // A late child handed over is not followed, but goes with the combined object.
        QPointer<LinearProgressObject> owned = new LinearProgressObject;
        combined.addChildProgress(owned, 1.0, true);
        QCOMPARE(combined.childProgressCount(), 1);
        QCOMPARE(owned->parent(), &combined);
    }

    void deletedChildDropsOut()
    {
        CombinedProgressObject combined;
        auto *kept = new FixedProgressObject(0.5);
        auto *gone = new FixedProgressObject(1.0);
        combined.addChildProgress(kept, 1.0, true);
        // Not handed over, so the test may delete it while the combined object goes on.
        combined.addChildProgress(gone, 1.0, false);
        kept->run();
        kept->setText(QStringLiteral("x"));
        delete gone;
        QCOMPARE(combined.childProgress(1), nullptr);
        // The deleted child keeps its place and its weight but adds nothing: (0.5 * 1 + 0) / 2 =
        // 0.25. Dropping its weight would make the progress jump to 0.5.
        QCOMPARE(combined.currentProgress(), 0.25);
        // The remaining child is enough to end the whole; a deleted one does not hold it back.
        kept->finish();
        QVERIFY(combined.isFinished());
    }

    void timeoutProgress()
    {
        TimeoutProgressObject progress;
        QCOMPARE(progress.timeout(), -1);
        QCOMPARE(progress.currentProgress(), 0.0);
        const int timeout = 400;
        QElapsedTimer clock;
        // The clock starts before the object, so it never shows less time than the object has been
        // running.
        clock.start();
        progress.start(timeout);
        QVERIFY(progress.isRunning());
        // Whenever it is read, the progress lies between the time known to have passed before
        // the read and the time passed after it.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(30);
            // The margin of 0.05 is 20 ms of the 400. The lower bound is held at 1.0 below,
            // because the progress stops there while the clock runs on.
            const double before = double(clock.elapsed()) / timeout - 0.05;
            const double value = progress.currentProgress();
            const double after = double(clock.elapsed()) / timeout + 0.05;
            QVERIFY2(value >= qMin(before, 1.0) && value <= after,
                     qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(value).arg(before).arg(after)));
        }
        // Start on a running object does nothing.
        progress.start(1000000);
        QCOMPARE(progress.timeout(), timeout);
        QTRY_COMPARE(progress.currentProgress(), 1.0);
        // Running out of time does not end the object by itself; that needs setFinishOnTimeout().
        QVERIFY(progress.isRunning());
        // The display is refreshed on every tick.
        QSignalSpy updated(&progress, &ProgressObject::progressUpdated);
        // The ticks go on after the progress has reached 1, until the object ends.
        QTRY_VERIFY(updated.count() >= 2);
        progress.finish();
        QCOMPARE(progress.currentProgress(), 1.0);
    }

    void timeoutFinishesItselfWhenAsked()
    {
        TimeoutProgressObject progress;
        progress.setFinishOnTimeout(true);
        QSignalSpy finished(&progress, &ProgressObject::progressFinished);
        progress.start(50);
        QTRY_VERIFY(progress.isFinished());
        QCOMPARE(finished.count(), 1);
    }

    void timeoutCanceledStopsAtZero()
    {
        TimeoutProgressObject progress;
        progress.start(10);
        progress.cancel();
        QCOMPARE(progress.currentProgress(), 0.0);
        QSignalSpy updated(&progress, &ProgressObject::progressUpdated);
        // Waits far longer than the timeout of 10 ms, so that a timer left running after the
        // cancel would be noticed.
        QTest::qWait(250);
        QCOMPARE(updated.count(), 0);
    }

    // A worker checks for a cancel before each step and reports the step afterwards; whenever the
    // cancel comes, the object stays canceled and the worker stops.
    void cancelRacingWorkerIsNeverLost_data()
    {
        QTest::addColumn<bool>("throughCombined");
        QTest::newRow("linear object") << false;
        QTest::newRow("child of a combined object") << true;
    }

    void cancelRacingWorkerIsNeverLost()
    {
        QFETCH(bool, throughCombined);
        // The fixed seed repeats the same waits in each run of the test; the timing of the threads
        // still varies.
        QRandomGenerator random(20240613);
        for (int run = 0; run < 1000; ++run) {
            CombinedProgressObject combined;
            auto *child = new LinearProgressObject;
            // The highest possible target keeps the worker from finishing by itself, so that
            // canceling is the way out of its loop.
            child->setTargetValue(std::numeric_limits<int>::max());
            combined.addChildProgress(child, 1.0, true);
            std::atomic<int> steps{0};
            QThread *worker = QThread::create([child, &steps] {
                while (!child->isCanceled()) {
                    // Counted before the step is made, so the main thread may cancel while that
                    // step is still under way, which is the moment under test.
                    steps.fetch_add(1);
                    child->increaseCurrentValue(1);
                }
            });
            worker->start();
            // Between 0 and 199 steps. With 0 the cancel may come before the worker has made its
            // first check.
            const int waitSteps = int(random.bounded(200));
            while (steps.load() < waitSteps)
                QThread::yieldCurrentThread();
            if (throughCombined)
                combined.cancel();
            else
                child->cancel();
            // If the cancel were lost the worker would keep looping, and the test would fail here
            // on the time limit. The wait also keeps child and steps alive for as long as the
            // worker uses them.
            QVERIFY(worker->wait(60000));
            delete worker;
            // Reports sent from the worker are handled only now, after the cancel, and must not
            // set either object running again.
            QCoreApplication::processEvents(); // the child's queued reports
            QVERIFY2(child->isCanceled(), qPrintable(QString::number(run)));
            QVERIFY2(combined.isCanceled(), qPrintable(QString::number(run)));
        }
    }
};

} // namespace ProgressObjectTests

QUAVERO_TEST_GUILESS_MAIN(ProgressObjectTests::TestProgressObject)
#include "tst_progressobject.moc"
