/*
 * Builds the values that describe planned faults, with one factory per kind, and turns them into
 * short text. The kinds share a few general fields: number and text mean something different from
 * kind to kind, so they must be read together with kind.
 */
#include "ServiceFault.h"

namespace metadataservice {

namespace {

// Fields that a factory does not set afterwards keep the defaults of ServiceFault.
ServiceFault make(ServiceFault::Kind kind)
{
    ServiceFault fault;
    fault.kind = kind;
    return fault;
}

} // namespace

ServiceFault ServiceFault::httpStatus(int status)
{
    ServiceFault fault = make(HttpStatus);
    fault.number = status;
    return fault;
}

ServiceFault ServiceFault::emptyBody()
{
    return make(EmptyBody);
}

ServiceFault ServiceFault::nonXmlBody()
{
    return make(NonXmlBody);
}

ServiceFault ServiceFault::noStatus()
{
    return make(NoStatus);
}

ServiceFault ServiceFault::statusCode(const QString &code)
{
    ServiceFault fault = make(StatusCode);
    fault.text = code;
    return fault;
}

ServiceFault ServiceFault::errorCode(const QString &code)
{
    ServiceFault fault = make(ErrorCode);
    fault.text = code;
    return fault;
}

ServiceFault ServiceFault::delay(int milliseconds)
{
    ServiceFault fault = make(Delay);
    // The same field that holds the status code in httpStatus holds milliseconds here.
    fault.number = milliseconds;
    return fault;
}

ServiceFault ServiceFault::trickle(int bytes, int interval, qint64 size)
{
    ServiceFault fault = make(Trickle);
    // Both are raised to at least 1, while the size is taken as given: trickle(0, -5, 1000) is
    // described as "trickle 1/1ms to 1000 bytes".
    fault.number = qMax(1, bytes);
    fault.interval = qMax(1, interval);
    fault.size = size;
    return fault;
}

ServiceFault ServiceFault::silence()
{
    return make(Silence);
}

ServiceFault ServiceFault::oversize(qint64 size, bool declareLength)
{
    ServiceFault fault = make(Oversize);
    fault.size = size;
    fault.declareLength = declareLength;
    return fault;
}

ServiceFault ServiceFault::redirect(const QString &location)
{
    ServiceFault fault = make(Redirect);
    fault.text = location;
    return fault;
}

QString ServiceFault::describe() const
{
    // Without a default label, compilers that check enum switches can point to a kind left out
    // here. The empty string below covers values that match no case.
    switch (kind) {
    case HttpStatus: return QStringLiteral("http %1").arg(number);
    case EmptyBody: return QStringLiteral("empty body");
    case NonXmlBody: return QStringLiteral("non-XML body");
    case NoStatus: return QStringLiteral("no status");
    case StatusCode: return QStringLiteral("status code %1").arg(text);
    case ErrorCode: return QStringLiteral("error code %1").arg(text);
    case Delay: return QStringLiteral("delay %1ms").arg(number);
    case Trickle: return QStringLiteral("trickle %1/%2ms to %3 bytes").arg(number).arg(interval).arg(size);
    case Silence: return QStringLiteral("silence");
    // A size of 5000 without a declared length reads "oversize 5000 bytes undeclared"; with one,
    // the last word is left out.
    case Oversize: return QStringLiteral("oversize %1 bytes%2").arg(size).arg(declareLength ? QString() : QStringLiteral(" undeclared"));
    case Redirect: return QStringLiteral("redirect to %1").arg(text);
    }
    return QString();
}

} // namespace metadataservice
