/*
 * Logs the error while the exception is being made, and fills in its text only when message() is
 * called.
 */
#include "coreutil/Exception.h"

#include "coreutil/Logger.h"
#include "coreutil/UiString.h"

Exception::Exception(unsigned int id, const QList<QVariant> &arguments, bool log)
    : _id(id), _arguments(arguments), _logged(log)
{
    if (log)
        Logger::error(id, arguments);
}

QString Exception::message() const
{
    return UiString::fillMessage(_id, _arguments);
}
