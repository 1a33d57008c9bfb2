#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

class CombinedProgressObject;
class IoStream;

// A request for ExtNetworkAccessManager::httpRequest: URL and headers, and where the body goes,
// what is sent, whether to wait, the inactivity timeout and the progress to report into. Copied by
// value; the target stream and the progress object are not owned.
class ExtNetworkRequest : public QNetworkRequest
{
public:
    enum DataTarget {
        NoData = 0,     // the body is dropped
        MemoryData = 1, // a memory stream owned by the reply
        StreamData = 2, // the caller's targetStream
    };

    // The defaults below and a fixed browser-like User-Agent, the same on every platform.
    explicit ExtNetworkRequest(const QUrl &url);

    // The body sent with PUT and POST, with its Content-Length header (none for an empty body).
    void setData(const QByteArray &bytes);

    int dataTarget = MemoryData;
    IoStream *targetStream = nullptr;
    QByteArray data;
    bool wait = true;
    // The longest time without received data, in milliseconds; -1 for none.
    int timeout = 10000;
    CombinedProgressObject *progress = nullptr;
    // The transfer fails once the body grows beyond this many bytes; -1 for no limit.
    qint64 maxBodySize = -1;
};
