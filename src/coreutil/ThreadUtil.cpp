#include "coreutil/ThreadUtil.h"

#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Reaches the object data that QObject keeps protected; its child-event bits decide whether
// QObject::setParent sends child events, which must not cross threads synchronously.
class ObjectDataAccess : public QObject
{
public:
    static QObjectData *get(QObject *object) { return (object->*(&ObjectDataAccess::d_ptr)).data(); }
};

void postChildEvent(QObject *receiver, QEvent::Type type, QObject *child)
{
    if (ObjectDataAccess::get(receiver)->receiveChildEvents)
        QCoreApplication::postEvent(receiver, new QChildEvent(type, child));
}

// How often deleteNow looks again at a thread that may have ended without deleting the object.
constexpr int deletePollMilliseconds = 10;

} // namespace

QRecursiveMutex &ThreadUtil::_mutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

QString ThreadUtil::addressString(const void *address)
{
    return QStringLiteral("0x%1").arg(quint64(quintptr(address)), 16, 16, QLatin1Char('0'));
}

void ThreadUtil::setReceivesChildEvents(QObject *object, bool receives)
{
    ObjectDataAccess::get(object)->receiveChildEvents = receives;
}

void ThreadUtil::setParent(QObject *object, QObject *parent)
{
    QMutexLocker locker(&_mutex());
    if (!object || object->parent() == parent)
        return;
    QThread *objectThread = object->thread();
    QThread *parentThread = parent ? parent->thread() : nullptr;
    QThread *currentThread = QThread::currentThread();
    if (objectThread == currentThread && (!parent || parentThread == objectThread)) {
        object->setParent(parent);
        return;
    }

    QObjectData *data = ObjectDataAccess::get(object);
    const bool sendChildEvents = data->sendChildEvents;
    data->sendChildEvents = false;
    if (QObject *oldParent = object->parent()) {
        object->setParent(nullptr);
        if (sendChildEvents)
            postChildEvent(oldParent, QEvent::ChildRemoved, object);
    }
    if (parent && parentThread != objectThread) {
        if (objectThread == currentThread || (!objectThread && parentThread == currentThread)) {
            object->moveToThread(parentThread);
        } else {
            data->sendChildEvents = sendChildEvents;
            Logger::error(0xa64b84a2_msg, {addressString(objectThread), addressString(parentThread),
                                           addressString(currentThread)});
            return;
        }
    }
    if (parent) {
        object->setParent(parent);
        if (sendChildEvents)
            postChildEvent(parent, QEvent::ChildAdded, object);
    }
    data->sendChildEvents = sendChildEvents;
}

void ThreadUtil::setParentOfOwn(QObject *object, QObject *parent)
{
    QThread *current = QThread::currentThread();
    if (object && object->thread() == current && (!parent || parent->thread() == current)) {
        if (object->parent() != parent)
            object->setParent(parent);
        return;
    }
    setParent(object, parent);
}

void ThreadUtil::deleteOwn(QObject *object)
{
    if (object && object->thread() == QThread::currentThread())
        delete object;
    else
        deleteNow(object);
}

void ThreadUtil::deleteOwnChildren(QObject *parent, const QVector<QObject *> &children)
{
    QThread *current = QThread::currentThread();
    bool own = parent && parent->thread() == current && children.size() > 1;
    for (int i = 0; own && i < children.size(); ++i) {
        const QObject *child = children.at(i);
        own = child && child->parent() == parent && child->thread() == current;
    }
    if (own) {
        // The children to go stand first in the parent's list, in the order of deletion: each
        // then finds itself at the front, where it is taken out at once.
        // A sorted block rather than a hash set: one allocation instead of one per child, which
        // for a tag dropping thousands of repeated items cost more than the deletions.
        std::vector<QObject *> leaving(children.cbegin(), children.cend());
        std::sort(leaving.begin(), leaving.end());
        QObjectList &list = ObjectDataAccess::get(parent)->children;
        if (std::adjacent_find(leaving.cbegin(), leaving.cend()) == leaving.cend()) {
            QObjectList reordered;
            reordered.reserve(list.size());
            for (QObject *child : children)
                reordered.append(child);
            for (QObject *child : qAsConst(list)) {
                if (!std::binary_search(leaving.cbegin(), leaving.cend(), child))
                    reordered.append(child);
            }
            if (reordered.size() == list.size())
                list.swap(reordered);
        }
    }
    for (QObject *child : children)
        deleteOwn(child);
}

void ThreadUtil::deleteNow(QObject *object)
{
    QMutexLocker locker(&_mutex());
    if (!object)
        return;
    QThread *objectThread = object->thread();
    // A thread that is not running (never started, or already ended) processes no deferred
    // deletion any more: waiting for one would never end.
    if (!objectThread || objectThread == QThread::currentThread() || !objectThread->isRunning()) {
        delete object;
        return;
    }

    QPointer<QObject> guard(object);
    QPointer<QThread> threadGuard(objectThread);
    QEventLoop loop;
    QObject::connect(object, &QObject::destroyed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(objectThread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The thread may end between the deferred deletion and its finished signal, or may have no
    // event loop at all; the poll looks again at it now and then.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(deletePollMilliseconds);
    auto threadEnded = [&threadGuard] { return threadGuard.isNull() || threadGuard->isFinished(); };
    auto waitFor = [&](const std::function<bool()> &done) {
        while (!done() && !threadEnded())
            loop.exec();
        return done();
    };
    auto finishAfterThreadEnded = [&threadGuard] {
        // Nothing of that thread can touch anything any more.
        if (threadGuard)
            threadGuard->wait();
    };

    object->deleteLater();
    // The object's thread may be about to re-parent something itself (a reader handing over its
    // tag, a progress taking a child): holding the lock while waiting for that thread would leave
    // both waiting for ever.
    locker.unlock();
    if (!waitFor([&guard] { return guard.isNull(); })) {
        finishAfterThreadEnded();
        locker.relock();
        delete guard.data();
        return;
    }
    // The destructor has begun in the object's thread; it has ended once that thread is back in
    // its event loop, which a call queued behind the deletion shows.
    auto back = std::make_shared<std::atomic<bool>>(false);
    auto *marker = new QObject;
    marker->moveToThread(objectThread);
    QMetaObject::invokeMethod(
        marker,
        [marker, back] {
            marker->deleteLater();
            back->store(true);
        },
        Qt::QueuedConnection);
    if (!waitFor([&back] { return back->load(); })) {
        finishAfterThreadEnded();
        if (!back->load())
            delete marker;
    }
}
