#pragma once

#include <QObject>

// The parent of the objects a function makes for its own use (items being read, streams in
// memory), which go with it at the end of the scope. It is told nothing when children come and
// go: nothing listens, and each event would cost more than adding the child.
class ScopeOwner : public QObject
{
public:
    explicit ScopeOwner(QObject *parent = nullptr);
};
