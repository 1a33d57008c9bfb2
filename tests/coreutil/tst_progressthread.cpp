// Worker threads and ownership across threads: how a ProgressThread reports its end, what deleting
// a running one does, and ThreadUtil's re-parenting and deletion.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/MessageId.h"
#include "coreutil/ProgressThread.h"
#include "coreutil/ThreadUtil.h"
#include "support/Watchdog.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <atomic>
#include <functional>
#include <memory>

namespace ProgressThreadTests {

namespace {

// Runs the given function as the whole body of the thread. The function receives the thread
// itself, through which it reaches the progress object. No event loop is started here, so the
// thread ends as soon as the function returns.
class LambdaThread : public ProgressThread
{
public:
    explicit LambdaThread(std::function<void(ProgressThread *)> work, QObject *parent = nullptr)
        : ProgressThread(parent), _work(std::move(work))
    {
    }

protected:
    void run() override { _work(this); }

private:
    std::function<void(ProgressThread *)> _work;
};

// Records the child events it receives, and in which thread.
class ChildEventRecorder : public QObject
{
public:
    struct Record
    {
        QEvent::Type type;
        QObject *child;
        QThread *thread;
    };
    // The test thread polls this counter while the parent's thread may still be adding records.
    // The list itself has no lock, so tests with a second thread read it through runIn().
    std::atomic<int> count{0};
    QList<Record> records;

protected:
    void childEvent(QChildEvent *event) override
    {
        // The record is appended before the count goes up, so whoever sees the new count finds the
        // entry in the list. The child is kept as an address to compare, not to call into.
        records.append({event->type(), event->child(), QThread::currentThread()});
        count.fetch_add(1);
    }
};

// A thread running an event loop, for objects that live elsewhere.
class EventThread
{
public:
    EventThread() { _thread.start(); }
    // A QThread must not be destroyed while it runs, so the loop is told to quit and then waited
    // for. Objects from make() are not deleted here: tests delete them while the loop still runs.
    ~EventThread()
    {
        _thread.quit();
        _thread.wait();
    }
    QThread *thread() { return &_thread; }
    // Creates an object living in this thread.
    template<typename T>
    T *make()
    {
        // The object is created without a parent because moveToThread() refuses one that has a
        // parent. The push has to come from the thread the object lives in, here the caller's. The
        // caller owns the result.
        auto *object = new T;
        object->moveToThread(&_thread);
        return object;
    }

private:
    QThread _thread;
};

// Runs a function in the thread's event loop and waits for it.
void runIn(QThread *thread, const std::function<void()> &function)
{
    // The context object only selects the thread in which the function runs. The blocking
    // connection keeps the caller here until the function returns, so lambdas may capture locals
    // by reference. The thread needs a running event loop and must not be the caller's own, which
    // would deadlock.
    QObject context;
    context.moveToThread(thread);
    QMetaObject::invokeMethod(&context, function, Qt::BlockingQueuedConnection);
}

} // namespace

class TestProgressThread : public QObject
{
    Q_OBJECT

private slots:
    // The first column selects what the worker does before it returns, the second names the one
    // signal expected. Finishing can also come from a child: at 2 of 2 it completes the thread
    // without a call to finish(), while at 1 of 2 the return counts as a failure.
    void reportsHowItEnded_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("signal");
        QTest::newRow("finished") << "finish" << "completed";
        QTest::newRow("child reached its target") << "child" << "completed";
        QTest::newRow("canceled") << "cancel" << "canceled";
        QTest::newRow("returned without finishing") << "return" << "failed";
        QTest::newRow("failed with a running child") << "running child" << "failed";
    }

    void reportsHowItEnded()
    {
        QFETCH(QString, ending);
        QFETCH(QString, signal);
        LambdaThread thread([ending](ProgressThread *self) {
            CombinedProgressObject *progress = self->progressObject();
            if (ending == QLatin1String("finish")) {
                progress->finish();
            } else if (ending == QLatin1String("cancel")) {
                progress->cancel();
            } else if (ending == QLatin1String("child") || ending == QLatin1String("running child")) {
                auto *child = new LinearProgressObject;
                child->setTargetValue(2);
                progress->addChildProgress(child, 1.0, true);
                child->setCurrentValue(ending == QLatin1String("child") ? 2 : 1);
            }
        });
        // The spies are attached before the start, so that even a worker that returns at once
        // cannot report unseen.
        QSignalSpy completed(&thread, &ProgressThread::completed);
        QSignalSpy canceled(&thread, &ProgressThread::canceled);
        QSignalSpy failed(&thread, &ProgressThread::failed);
        thread.start();
        QVERIFY(thread.wait(10000));
        // wait() handles no events, so a report queued for this thread arrives only while this
        // macro polls. Once the sum is 1, the three comparisons below tell which signal it was:
        // the expected one must count 1, the others 0.
        QTRY_COMPARE(completed.count() + canceled.count() + failed.count(), 1);
        QCOMPARE(completed.count(), int(signal == QLatin1String("completed")));
        QCOMPARE(canceled.count(), int(signal == QLatin1String("canceled")));
        QCOMPARE(failed.count(), int(signal == QLatin1String("failed")));
    }

    void childrenMoveToTheProgressObjectsThread()
    {
        QPointer<LinearProgressObject> child;
        // The worker writes the captured pointer and the test reads it only after wait() has
        // returned, so the two never touch it at the same time.
        LambdaThread thread([&child](ProgressThread *self) {
            child = new LinearProgressObject;
            self->progressObject()->addChildProgress(child, 1.0, true);
            child->setTargetValue(1);
            child->setCurrentValue(1);
        });
        QSignalSpy updated(&thread, &ProgressThread::progressUpdated);
        thread.start();
        QVERIFY(thread.wait(10000));
        QVERIFY(child);
        // The child was created in the worker, yet it must now live in this thread: Qt allows a
        // parent and its child only within one thread, and the progress object is the parent.
        QCOMPARE(child->thread(), QThread::currentThread());
        QCOMPARE(child->parent(), thread.progressObject());
        QTRY_VERIFY(thread.progressObject()->isFinished());
        QVERIFY(updated.count() > 0);
    }

    // Deleting a running thread cancels it and waits for the worker to return: the worker's own
    // clean-up runs, which a terminated thread would skip.
    void deletingRunningThreadCancelsAndWaits()
    {
        BufferedLogger logger;
        std::atomic<bool> started{false};
        std::atomic<bool> cleanedUp{false};
        auto *thread = new LambdaThread([&](ProgressThread *self) {
            started = true;
            // Nothing in the test calls cancel(), so this loop ends only because the deletion
            // below cancels the progress object.
            while (!self->progressObject()->isCanceled())
                QThread::msleep(1);
            // The pause makes a missing wait visible: a delete that returned right after canceling
            // would find cleanedUp still false.
            QThread::msleep(50);
            cleanedUp = true;
        });
        // The text is made before the deletion, since the expected warning carries the address of
        // a thread that no longer exists by then.
        const QString address = ThreadUtil::addressString(thread);
        thread->start();
        QTRY_VERIFY(started.load());
        delete thread;
        QVERIFY(cleanedUp.load());
        QVERIFY(logger.containsId(0x1d7ec670_msg));
        QCOMPARE(logger.lastErrorOrWarning().arguments(), QList<QVariant>{address});
    }

    void deleteWhenFinished_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("still running") << "running";
        QTest::newRow("ended") << "ended";
        QTest::newRow("never started") << "not started";
    }

    void deleteWhenFinished()
    {
        QFETCH(QString, when);
        QObject owner;
        std::atomic<bool> release{false};
        QPointer<LambdaThread> thread = new LambdaThread(
            [&release](ProgressThread *self) {
                // In the "still running" row release stays false, so only the cancel() further
                // down lets the worker leave. In the "ended" row release ends it beforehand.
                while (!release.load() && !self->progressObject()->isCanceled())
                    QThread::msleep(1);
            },
            &owner);
        if (when != QLatin1String("not started"))
            thread->start();
        if (when == QLatin1String("ended")) {
            release = true;
            QVERIFY(thread->wait(10000));
        }
        QSignalSpy canceled(thread.data(), &ProgressThread::canceled);
        thread->progressObject()->cancel();
        thread->deleteWhenFinished();
        // The parent is dropped within the call, so the owner cannot delete the thread as its
        // child. The thread object itself must outlive the call and goes later, while the event
        // loop runs.
        QCOMPARE(thread->parent(), nullptr);
        QTRY_VERIFY(thread.isNull());
        QVERIFY(owner.children().isEmpty());
    }

    // A worker advances a child while the GUI thread cancels the thread's progress object at a
    // random moment: the thread always ends canceled.
    void cancelAtRandomMomentIsNeverLost()
    {
        // The fixed seed repeats the same sequence of step counts in every test run; the
        // interleaving of the two threads still varies.
        QRandomGenerator random(77);
        for (int run = 0; run < 1000; ++run) {
            std::atomic<int> steps{0};
            LambdaThread thread([&steps](ProgressThread *self) {
                auto *child = new LinearProgressObject;
                // With the largest int as its target the child cannot practically complete first,
                // so canceling is what ends the worker.
                child->setTargetValue(std::numeric_limits<int>::max());
                self->progressObject()->addChildProgress(child, 1.0, true);
                while (!self->progressObject()->isCanceled()) {
                    steps.fetch_add(1);
                    child->increaseCurrentValue(1);
                }
            });
            QSignalSpy canceled(&thread, &ProgressThread::canceled);
            thread.start();
            // The value lies between 0 and 99. With 0 the loop below is skipped, and the cancel
            // may come before the worker has even added its child.
            const int waitSteps = int(random.bounded(100));
            while (steps.load() < waitSteps && thread.isRunning())
                QThread::yieldCurrentThread();
            thread.progressObject()->cancel();
            QVERIFY(thread.wait(60000));
            // The end report was queued before the thread ended.
            QCoreApplication::processEvents();
            QCOMPARE(canceled.count(), 1);
            QVERIFY2(thread.progressObject()->isCanceled(), qPrintable(QString::number(run)));
        }
    }

    void addressString()
    {
        // An address is written as 0x and 16 lower-case hexadecimal digits, padded with zeros:
        // 0xabc gets 13 of them in front. Null gives 16 zeros.
        QCOMPARE(ThreadUtil::addressString(nullptr), QStringLiteral("0x0000000000000000"));
        QCOMPARE(ThreadUtil::addressString(reinterpret_cast<void *>(quintptr(0xabc))),
                 QStringLiteral("0x0000000000000abc"));
    }

    void setParentToCurrentParentDoesNothing()
    {
        ChildEventRecorder parent;
        auto *object = new QObject(&parent);
        // Events from the construction are delivered and then cleared, so a record found at the
        // end can only come from setParent().
        QCoreApplication::processEvents();
        parent.records.clear();
        ThreadUtil::setParent(object, &parent);
        QCoreApplication::processEvents();
        QCOMPARE(object->parent(), &parent);
        QVERIFY(parent.records.isEmpty());
    }

    void setParentInOneThread()
    {
        ChildEventRecorder first;
        ChildEventRecorder second;
        auto *object = new QObject(&first);
        ThreadUtil::setParent(object, &second);
        QCOMPARE(object->parent(), &second);
        QVERIFY(!first.children().contains(object));
        // Without a parent nobody owns the object any more, which is why the test deletes it
        // itself.
        ThreadUtil::setParent(object, nullptr);
        QCOMPARE(object->parent(), nullptr);
        delete object;
    }

    void setParentMovesIntoParentsThread()
    {
        EventThread other;
        auto *parent = other.make<ChildEventRecorder>();
        auto *object = new QObject;
        ThreadUtil::setParent(object, parent);
        QCOMPARE(object->thread(), other.thread());
        QCOMPARE(object->parent(), parent);
        // The parent learns of it later, through its own thread's event queue.
        QTRY_COMPARE(parent->count.load(), 1);
        runIn(other.thread(), [&] {
            QCOMPARE(parent->records.first().type, QEvent::ChildAdded);
            QCOMPARE(parent->records.first().child, object);
            QCOMPARE(parent->records.first().thread, other.thread());
        });
        // This deletes the re-parented object too, as a child of the parent. It has to happen
        // before the EventThread goes out of scope and stops its loop.
        ThreadUtil::deleteNow(parent);
    }

    void setParentNullPostsChildRemoved()
    {
        EventThread other;
        auto *parent = other.make<ChildEventRecorder>();
        QObject *object = nullptr;
        // Qt refuses to create a child for a parent in another thread, so the object is made in
        // the parent's own thread.
        runIn(other.thread(), [&] { object = new QObject(parent); });
        QTRY_COMPARE(parent->count.load(), 1); // its own ChildAdded
        ThreadUtil::setParent(object, nullptr);
        QCOMPARE(object->parent(), nullptr);
        QTRY_COMPARE(parent->count.load(), 2);
        runIn(other.thread(), [&] {
            QCOMPARE(parent->records.last().type, QEvent::ChildRemoved);
            QCOMPARE(parent->records.last().child, object);
        });
        ThreadUtil::deleteNow(object);
        ThreadUtil::deleteNow(parent);
    }

    // Three threads take part: the object lives in A, the new parent in B, and the call comes from
    // the test thread. Qt lets only an object's own thread move it away, so the move fails. The
    // object still loses its old parent, stays in A, and the error lists its thread, the parent's
    // thread and the caller's, in that order.
    void setParentForbiddenMoveIsLogged()
    {
        BufferedLogger logger;
        EventThread threadA;
        EventThread threadB;
        auto *oldParent = threadA.make<QObject>();
        QObject *object = nullptr;
        runIn(threadA.thread(), [&] { object = new QObject(oldParent); });
        auto *parent = threadB.make<QObject>();
        ThreadUtil::setParent(object, parent);
        QCOMPARE(object->parent(), nullptr);
        QCOMPARE(object->thread(), threadA.thread());
        QVERIFY(!oldParent->children().contains(object));
        QCOMPARE(logger.lastError().id(), 0xa64b84a2_msg);
        QCOMPARE(logger.lastError().arguments(),
                 (QList<QVariant>{ThreadUtil::addressString(threadA.thread()), ThreadUtil::addressString(threadB.thread()),
                                  ThreadUtil::addressString(QThread::currentThread())}));
        // None of the three owns another after the failed move, so each is deleted on its own, in
        // its thread.
        ThreadUtil::deleteNow(object);
        ThreadUtil::deleteNow(oldParent);
        ThreadUtil::deleteNow(parent);
    }

    void deleteNowInTheCallingThread()
    {
        QPointer<QObject> object = new QObject;
        ThreadUtil::deleteNow(object);
        QVERIFY(object.isNull());
        ThreadUtil::deleteNow(nullptr);
    }

    void deleteNowInAnotherThread()
    {
        EventThread other;
        QPointer<QObject> object = other.make<QObject>();
        QThread *deletedIn = nullptr;
        // The direct connection runs the lambda in whichever thread emits destroyed(), which is
        // the one that runs the destructor. A queued call to the dying object would never arrive.
        connect(object.data(), &QObject::destroyed, object.data(), [&] { deletedIn = QThread::currentThread(); },
                Qt::DirectConnection);
        ThreadUtil::deleteNow(object);
        QVERIFY(object.isNull());
        QCOMPARE(deletedIn, other.thread());
    }

    // A worker deletes an object of this thread and waits for it to go; this thread deletes it and
    // re-parents something before it returns to its event loop, where the worker's wait ends. The
    // worker must not hold the lock that re-parenting takes while it waits.
    void deleteNowLetsOthersReparentWhileItWaits()
    {
        TestSupport::Watchdog watchdog("deleteNow waiting while the other thread re-parents", 120);
        QObject *doomed = new QObject;
        QPointer<QObject> object = doomed;
        std::unique_ptr<QThread> worker(QThread::create([doomed] { ThreadUtil::deleteNow(doomed); }));
        worker->start();
        // Only deferred deletions are delivered here, not the other events of this thread. This
        // keeps the test out of its normal event loop until the re-parenting below is done.
        while (object)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QObject parent;
        auto *child = new QObject;
        ThreadUtil::setParent(child, &parent);
        QCOMPARE(child->parent(), &parent);

        QEventLoop loop;
        // Connecting before the check closes a gap: if the worker finishes in between, the quit is
        // already queued for the loop and ends exec(). If it had finished before, exec() is
        // skipped, as no signal would come.
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        if (!worker->isFinished())
            loop.exec();
        QVERIFY(worker->wait());
    }

    // The thread of the object has ended (or ends without an event loop): no deferred deletion
    // would ever run there, and deleteNow must not wait for one.
    void deleteNowAfterTheThreadEnded_data()
    {
        QTest::addColumn<bool>("endedBefore");
        QTest::newRow("thread ended before the call") << true;
        QTest::newRow("thread without event loop ends during the call") << false;
    }

    void deleteNowAfterTheThreadEnded()
    {
        QFETCH(bool, endedBefore);
        std::atomic<QObject *> made{nullptr};
        std::atomic<bool> release{false};
        QThread *thread = QThread::create([&] {
            // The object belongs to the worker, which sleeps in a plain loop and never runs an
            // event loop that could deliver a deferred deletion.
            made = new QObject;
            while (!release.load())
                QThread::msleep(1);
        });
        thread->start();
        QTRY_VERIFY(made.load());
        QPointer<QObject> object = made.load();
        if (endedBefore) {
            release = true;
            QVERIFY(thread->wait(10000));
        } else {
            // The timer belongs to this thread, so release is set only while this thread handles
            // events. That must happen inside deleteNow(), or the worker would never end.
            QTimer::singleShot(100, [&] { release = true; });
        }
        ThreadUtil::deleteNow(object);
        QVERIFY(object.isNull());
        QVERIFY(thread->wait(10000));
        delete thread;
    }
};

} // namespace ProgressThreadTests

// The test class is defined in this source file, so the moc output for its Q_OBJECT is included
// right after this line.
QUAVERO_TEST_GUILESS_MAIN(ProgressThreadTests::TestProgressThread)
#include "tst_progressthread.moc"
