#include "coreutil/CombinedProgressObject.h"

#include "coreutil/ThreadUtil.h"

CombinedProgressObject::CombinedProgressObject(QObject *parent) : ProgressObject(parent) {}

CombinedProgressObject::~CombinedProgressObject() = default;

void CombinedProgressObject::addChildProgress(ProgressObject *child, double weight, bool takeOwnership)
{
    QMutexLocker locker(&_lock);
    if (!child)
        return;
    if (state() != Idle) {
        // Not followed any more, but a child handed over still goes with this object: a worker
        // canceled before it adds its child would otherwise leak it.
        if (takeOwnership)
            ThreadUtil::setParent(child, this);
        return;
    }
    _children.append({child, qMax(weight, 0.0)});
    if (takeOwnership)
        ThreadUtil::setParent(child, this);
    // Queued when the child signals from another thread, so that the child's lock and this one's
    // are then never held together by one thread in the child-first order.
    connect(child, &ProgressObject::progressUpdated, this, &CombinedProgressObject::onChildProgressUpdated);
    emit progressUpdated();
}

int CombinedProgressObject::childProgressCount() const
{
    QMutexLocker locker(&_lock);
    return _children.size();
}

ProgressObject *CombinedProgressObject::childProgress(int index) const
{
    QMutexLocker locker(&_lock);
    if (index < 0 || index >= _children.size())
        return nullptr;
    return _children.at(index).child.data();
}

QList<ProgressObject *> CombinedProgressObject::children() const
{
    QList<ProgressObject *> result;
    for (const Entry &entry : _children) {
        if (entry.child)
            result.append(entry.child.data());
    }
    return result;
}

double CombinedProgressObject::currentProgress() const
{
    QMutexLocker locker(&_lock);
    const State s = state();
    if (s == Finished)
        return 1.0;
    if (s != Running)
        return 0.0;
    if (_children.isEmpty())
        return 0.0;
    if (_children.size() == 1) {
        const ProgressObject *child = _children.first().child.data();
        return child ? child->currentProgress() : 0.0;
    }
    double weightSum = 0.0;
    for (const Entry &entry : _children)
        weightSum += entry.weight;
    if (weightSum <= 0.0)
        return 0.0;
    double sum = 0.0;
    for (const Entry &entry : _children) {
        if (entry.child)
            sum += entry.child->currentProgress() * entry.weight / weightSum;
    }
    return sum;
}

void CombinedProgressObject::onFinish()
{
    for (ProgressObject *child : children())
        child->finish();
}

void CombinedProgressObject::onCancel()
{
    for (ProgressObject *child : children())
        child->cancel();
}

void CombinedProgressObject::onChildProgressUpdated()
{
    QMutexLocker locker(&_lock);
    const QList<ProgressObject *> current = children();
    bool allFinished = !current.isEmpty();
    bool anyCanceled = false;
    bool anyRunning = false;
    for (const ProgressObject *child : current) {
        const State s = child->state();
        allFinished = allFinished && s == Finished;
        anyCanceled = anyCanceled || s == Canceled;
        anyRunning = anyRunning || s == Running;
    }
    // What follows reaches the parent, which another thread may hold while it finishes or
    // cancels this object: holding this lock meanwhile would lock both for good.
    locker.unlock();
    if (allFinished) {
        finish();
        return;
    }
    if (anyCanceled) {
        cancel();
        return;
    }
    // Only an idle object starts running here: an ended one stays ended, so a cancel is not lost
    // to a child that reports a step afterwards.
    if (anyRunning)
        markRunning();
    emit progressUpdated();
}
