#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The one exception type: a message id, the values for its place marks, and whether it was logged
// as an error when it was made. Thrown by value, caught by reference.
class Exception
{
public:
    Exception(unsigned int id, const QList<QVariant> &arguments = {}, bool log = true);

    unsigned int id() const { return _id; }
    const QList<QVariant> &arguments() const { return _arguments; }
    bool isLogged() const { return _logged; }

    QString message() const;

private:
    unsigned int _id;
    QList<QVariant> _arguments;
    bool _logged;
};
