#pragma once

#include <QString>

namespace metadataservice {

// One way in which the stand-in answers a request wrongly, for the tests of the client's failure
// handling. Faults are planned per API id (or, for downloads, per path) in a FaultPlan.
class ServiceFault
{
public:
    enum Kind {
        HttpStatus, // the HTTP status (404, 500, 503 ...) with a short text body
        EmptyBody,  // status 200 without a body
        NonXmlBody, // status 200 with a body that is not XML
        NoStatus,   // an answer document without the status element
        StatusCode, // a status element whose code attribute is the text
        ErrorCode,  // status code 1 with the text as error code
        Delay,      // the right answer, after the milliseconds
        Trickle,    // the right answer padded to size bytes, bytes at a time every interval ms
        Silence,    // no answer at all; the connection stays open
        Oversize,   // the right answer padded to size bytes, with or without its length declared
        Redirect,   // status 302 to the location in text
    };

    static ServiceFault httpStatus(int status);
    static ServiceFault emptyBody();
    static ServiceFault nonXmlBody();
    static ServiceFault noStatus();
    static ServiceFault statusCode(const QString &code);
    static ServiceFault errorCode(const QString &code);
    static ServiceFault delay(int milliseconds);
    static ServiceFault trickle(int bytes, int interval, qint64 size = 4096);
    static ServiceFault silence();
    static ServiceFault oversize(qint64 size, bool declareLength = true);
    static ServiceFault redirect(const QString &location);

    Kind kind = EmptyBody;
    int number = 0; // the HTTP status, the delay or the trickle's bytes at a time
    int interval = 0;
    qint64 size = 0;
    bool declareLength = true;
    QString text;

    // A short description for the request log ("http 503", "trickle 1/100ms" ...).
    QString describe() const;
};

} // namespace metadataservice
