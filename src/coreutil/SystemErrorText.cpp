#include "coreutil/SystemErrorText.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QHash>
#include <QIODevice>
#include <QList>

#include <cerrno>

namespace {

struct NamedSystemError
{
    int error;
    quint32 id;
};

// The error numbers of file and device work, and of starting a program; one text for the pairs that
// mean the same to a user.
const QList<NamedSystemError> &namedSystemErrors()
{
    static const QList<NamedSystemError> table{
        {EACCES, 0x229865dc_msg},  {EPERM, 0x21f4e6a8_msg},   {EROFS, 0xea25d9b9_msg},  {ENOSPC, 0xb894ef78_msg},
        {EDQUOT, 0xe9c5dbf5_msg},  {EIO, 0xa0e9a3f1_msg},     {ENOENT, 0xc95480c2_msg}, {EISDIR, 0x81d30f98_msg},
        {ENOTDIR, 0x773327ec_msg}, {ELOOP, 0xd823e962_msg},   {EXDEV, 0xf3bca07b_msg},  {EEXIST, 0xdb348da0_msg},
        {ENOTEMPTY, 0xfb2f5658_msg}, {ENAMETOOLONG, 0x9c6ce7a8_msg}, {EMFILE, 0xaf2c1e0e_msg},
        {ENFILE, 0xaf2c1e0e_msg},  {EBUSY, 0x9ee5527f_msg},   {EFBIG, 0x0d52d690_msg},  {EINVAL, 0x68f9d2c5_msg},
        {ENOSYS, 0xcfc85198_msg},  {EOPNOTSUPP, 0x2a807d36_msg}, {ENOMEM, 0xb84fe749_msg}, {ESTALE, 0x1fad1cdf_msg},
        {ENODEV, 0x13822e38_msg},  {ENXIO, 0x13822e38_msg},   {EAGAIN, 0x06d6d9b2_msg}, {ENOEXEC, 0xf1f40307_msg}};
    return table;
}

quint32 systemErrorId(int error)
{
    for (const NamedSystemError &named : namedSystemErrors()) {
        if (named.error == error)
            return named.id;
    }
    return 0;
}

// The system's text of each named error, as Qt passes it on, to its number. Made once: the texts
// follow the process's locale, which the program sets when it starts and never changes.
const QHash<QString, int> &systemTextErrors()
{
    static const QHash<QString, int> texts = [] {
        QHash<QString, int> hash;
        for (const NamedSystemError &named : namedSystemErrors())
            hash.insert(qt_error_string(named.error), named.error);
        return hash;
    }();
    return texts;
}

} // namespace

QString SystemErrorText::of(int error)
{
    const quint32 id = systemErrorId(error);
    const QString named = id != 0 ? UiString(id).toString(false) : QString();
    if (!named.isEmpty())
        return named;
    const QString system = qt_error_string(error);
    const QString numbered = UiString(0xa7b6938e_msg).arg(system).arg(error).toString(false);
    return numbered.isEmpty() ? system : numbered;
}

QString SystemErrorText::fromText(const QString &text)
{
    const QHash<QString, int> &errors = systemTextErrors();
    const auto found = errors.constFind(text);
    if (found != errors.constEnd())
        return of(found.value());
    // Qt puts the system's text behind its own ("Process failed to start: %1").
    const int colon = text.lastIndexOf(QLatin1String(": "));
    if (colon < 0)
        return text;
    const auto behind = errors.constFind(text.mid(colon + 2));
    return behind == errors.constEnd() ? text : text.left(colon + 2) + of(behind.value());
}

QString SystemErrorText::ofDevice(const QIODevice *device)
{
    return device ? fromText(device->errorString()) : QString();
}

const QList<int> &SystemErrorText::namedErrors()
{
    static const QList<int> errors = [] {
        QList<int> list;
        for (const NamedSystemError &named : namedSystemErrors())
            list.append(named.error);
        return list;
    }();
    return errors;
}
