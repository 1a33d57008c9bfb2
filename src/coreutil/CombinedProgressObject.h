#pragma once

#include "coreutil/ProgressObject.h"

#include <QPointer>

// Combines weighted child progress objects into one. It finishes when every child has finished,
// is canceled as soon as one child is, and ends its children when it ends itself.
// Lock order: this object's lock before a child's.
class CombinedProgressObject : public ProgressObject
{
    Q_OBJECT

public:
    explicit CombinedProgressObject(QObject *parent = nullptr);
    ~CombinedProgressObject() override;

    // Only while idle. With ownership the child becomes a child object of this one, moving into
    // this object's thread when that is allowed (a worker hands its children to the GUI thread so).
    void addChildProgress(ProgressObject *child, double weight, bool takeOwnership);
    int childProgressCount() const;
    // Null for an index outside the children.
    ProgressObject *childProgress(int index) const;

    double currentProgress() const override;

protected:
    void onFinish() override;
    void onCancel() override;

private slots:
    void onChildProgressUpdated();

private:
    struct Entry
    {
        // Not owned unless added with ownership; a child deleted elsewhere drops out.
        QPointer<ProgressObject> child;
        double weight;
    };

    QList<ProgressObject *> children() const;

    QList<Entry> _children;
};
