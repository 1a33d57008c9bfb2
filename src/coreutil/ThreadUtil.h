#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QVector>

class QObject;

// Ownership across threads: objects made in a worker end up owned by objects of the GUI thread.
// Every call is serialised by one process-wide lock (deleteNow lets it go while it waits), but for
// the calls on objects of the running thread that say so.
class ThreadUtil
{
public:
    ThreadUtil() = delete;

    // Re-parents the object, moving it into the parent's thread where Qt allows it. Child events
    // for the old and the new parent are posted to them, never sent across threads. A move that
    // Qt forbids is logged and leaves the object without parent.
    static void setParent(QObject *object, QObject *parent);

    // Deletes the object now, also when it lives in another thread: that thread deletes it and the
    // call returns once it is gone. An object whose thread no longer runs is deleted directly. The
    // lock is not held while waiting for the other thread, which may need it meanwhile.
    static void deleteNow(QObject *object);

    // The same two for objects that one thread alone edits (a tag and its items): when the objects
    // live in the running thread, which alone could move them, they go without the lock.
    static void setParentOfOwn(QObject *object, QObject *parent);
    static void deleteOwn(QObject *object);
    // Deletes children of parent as deleteOwn does, in the given order, in time linear in their
    // number where they and the parent live in the running thread: QObject would search the
    // parent's list of children once for each of them.
    static void deleteOwnChildren(QObject *parent, const QVector<QObject *> &children);

    // Whether the object is told (ChildAdded, ChildRemoved) when children come and go; on by
    // default. Containers of many small children that never look at these events switch them off:
    // each one costs more than adding the child.
    static void setReceivesChildEvents(QObject *object, bool receives);

    // "0x" and the address in 16 lower-case hexadecimal digits.
    static QString addressString(const void *address);

private:
    static QRecursiveMutex &_mutex();
};
