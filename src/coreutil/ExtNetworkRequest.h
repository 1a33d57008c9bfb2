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
    // Sets totalTimeout; a value below 0 counts as 0 (none).
    void setTotalTimeout(int milliseconds);

    int dataTarget = MemoryData;
    IoStream *targetStream = nullptr;
    QByteArray data;
    bool wait = true;
    // The longest time without received data, in milliseconds; -1 for none.
    int timeout = 10000;
    // The longest time for the whole exchange, in milliseconds; 0 for none. It counts from the call
    // of httpRequest, including the wait for the requests of other threads, to the end of the answer,
    // and cuts off a server that keeps sending small pieces too. When it runs out the reply fails with
    // the timeout error (QNetworkReply::TimeoutError) and the shared lock is released.
    int totalTimeout = 0;
    CombinedProgressObject *progress = nullptr;
    // The transfer fails once the body, decoded from gzip or deflate, grows beyond this many bytes;
    // -1 for no limit.
    qint64 maxBodySize = -1;
};
