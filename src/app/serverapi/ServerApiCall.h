#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QString>

#include <atomic>

class CombinedProgressObject;
class LinearProgressObject;
class DbAlbumImage;
class QDomNode;

// One exchange with the metadata service: the request document is built by the constructors, the
// call is executed once, blocking, in the calling thread, and afterwards holds the answer for its
// readers. Requests of the whole process run one after another, at least 250 ms apart, counted
// from the end of one exchange to the start of the next.
class ServerApiCall : public QObject
{
    Q_OBJECT

public:
    // The endpoints; the test endpoint serves every call when the application was started with
    // "--use-testserver". Tests may change them before any call runs.
    static QString liveApiUrl;
    static QString testApiUrl;

    // The least time between the end of one exchange and the start of the next, in milliseconds.
    static constexpr int requestSpacing = 250;
    // An answer may take this many times the call's inactivity limit in all.
    static constexpr int totalTimeFactor = 4;
    // The largest answer body accepted.
    static constexpr qint64 maxAnswerSize = 16 * 1024 * 1024;
    // The pause after the service said it is temporarily unavailable, in milliseconds; tests lower it.
    static int unavailablePause;
    // While pausing, cancellation is checked this often (milliseconds).
    static constexpr int pauseSlice = 50;

    // The end of the last exchange on the monotonic clock (milliseconds), 0 before the first.
    static std::atomic<qint64> _lastRequestTimestamp;

    ~ServerApiCall() override;

    // The call's exchange with its own time limit.
    virtual void execute_E(CombinedProgressObject *progress) = 0;

    // Appends a setting to the request's settings element; an empty value adds nothing.
    void addSetting_E(const QString &name, const QString &value);

    // One exchange with an inactivity limit in milliseconds, which restarts whenever answer data
    // arrives; the whole exchange may take totalTimeFactor times as long. Returns for a successful
    // status only and throws the exception of the failure otherwise. The progress may be null; it
    // is finished after a successful exchange, and a cancel of it ends the exchange. Running out of
    // memory on the way throws an Exception as well.
    void executeHelper_E(CombinedProgressObject *progress, int timeLimit);

    // The exchange of a search: it takes the first half of the progress, and readProgress gets the
    // second half for reading the answer (null without progress). Returns false, with the progress
    // finished, when the service found too many results to send ("tmr" 1).
    bool executeSearch_E(CombinedProgressObject *progress, int timeLimit,
                         LinearProgressObject *&readProgress);

    // Runs the call's execute_E up to three times, or ten once the service reported itself
    // temporarily unavailable (with a pause after each such answer). Returns at once, without an
    // exception, when the progress object is or becomes cancelled.
    static void executeReliably_E(ServerApiCall *call, CombinedProgressObject *progress);

    // Parses an answer body into the response document and checks its status: the second half of
    // an exchange. The response document changes only when the body parses.
    void readResponse_E(const QByteArray &body);

    // Reads one artwork element "a" of an answer.
    static DbAlbumImage readArtworkElement(const QDomNode &element);

    // "r/d" of the request (for the constructors to fill) and of the answer; null when absent.
    QDomElement requestDataElement() const;
    QDomElement responseDataElement() const;
    const QDomDocument &requestDocument() const { return _request; }
    const QDomDocument &responseDocument() const { return _response; }
    // The API id of the request ("r/a/@i").
    QString apiId() const;

    // The endpoint in force for this process.
    static QString apiUrl();
    // The bytes of the machine identifier followed by their CRC, in hexadecimal; empty when it
    // could not be built.
    static const QString &machineKey();

protected:
    // Builds the envelope with the API id (8 lower-case hexadecimal digits) and the setting "ploc".
    ServerApiCall(const QString &apiId, QObject *parent);

private:
    // The exchange of executeHelper_E, which turns a lack of memory into an Exception.
    void exchange_E(CombinedProgressObject *progress, int timeLimit);

    QDomDocument _request;
    QDomDocument _response;
};
