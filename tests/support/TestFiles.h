#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Writes a fixture file (making its folder); a failure ends the test program.
void writeFile(const QString &path, const QByteArray &content);
// The whole content of a file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// The text of a symbolic link as it was written; empty for anything else.
QByteArray linkText(const QString &path);

// Points HOME, and the folders derived from it, somewhere else for the life of the object.
class HomeFolder
{
public:
    explicit HomeFolder(const QString &path);
    ~HomeFolder();
    HomeFolder(const HomeFolder &) = delete;
    HomeFolder &operator=(const HomeFolder &) = delete;

private:
    QByteArray _old;
};

} // namespace TestSupport
