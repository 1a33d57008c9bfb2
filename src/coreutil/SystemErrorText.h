#pragma once

#include <QList>
#include <QString>

class QIODevice;

// What a failed call of the system says, in the interface's language: the texts of the error numbers
// a user meets (a file that is read-only or gone, a full disk, a failing device) come from the
// message catalogue. The system's own text (strerror, and Qt's, which passes it on) is English or
// follows the system's locale, not the language chosen in the program.
class SystemErrorText
{
public:
    SystemErrorText() = delete;

    // The text of an error number; an error the catalogue does not name keeps the system's text
    // with its number.
    static QString of(int error);
    // A text that Qt or a device gave for a failure: the catalogue's text where it is the system's
    // text of an error number, or ends in one after ": " (as Qt words a failed start of a program),
    // else the text as it is (Qt's own texts follow its translation).
    static QString fromText(const QString &text);
    // The error text of a device, as fromText.
    static QString ofDevice(const QIODevice *device);

    // The error numbers the catalogue names, for its test.
    static const QList<int> &namedErrors();
};
