#pragma once

#include "FaultPlan.h"
#include "HttpServer.h"
#include "RequestLog.h"
#include "ServiceCall.h"
#include "ServiceCatalogue.h"
#include "XmlElement.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

namespace metadataservice {

// A stand-in of the metadata service on 127.0.0.1 for tests and development: it speaks the
// service protocol (POST "/api.php"; status, error codes and data of the answers) from its
// catalogue, serves the catalogue's album covers (GET "/covers/<id>/<width>x<height>.jpg"), meets
// the faults planned for the next requests and logs every request.
class MetadataService
{
public:
    static constexpr quint16 defaultPort = 47917;
    static constexpr int protocolVersion = 3;

    // The error codes of the stand-in's own refusals (status code 1).
    static QString malformedRequestError() { return QStringLiteral("5a1f0001"); }
    static QString missingApiError() { return QStringLiteral("5a1f0002"); }
    static QString unsupportedVersionError() { return QStringLiteral("5a1f0003"); }
    static QString unknownApiError() { return QStringLiteral("5a1f0004"); }

    static QString pingApiId() { return QStringLiteral("5d81fc49"); }
    static QString appVersionApiId() { return QStringLiteral("74008092"); }

    // The answer of an API: with an empty error code success and the data element "d", else
    // status code 1 with the error code.
    struct CallResult
    {
        QString errorCode;
        XmlElement data{QStringLiteral("d")};
    };
    using CallHandler = std::function<CallResult(const ServiceCall &call, const MetadataService &service)>;

    MetadataService();
    ~MetadataService();
    MetadataService(const MetadataService &) = delete;
    MetadataService &operator=(const MetadataService &) = delete;

    // The catalogue in the source tree.
    static QString defaultCatalogueFolder();
    // Before start.
    bool loadCatalogue(const QString &folder, QString *error);
    bool setTls(const QString &certificateFile, const QString &keyFile, QString *error);
    // Listens on 127.0.0.1 at the port (0: a free one); ownThread as for HttpServer.
    bool start(quint16 port, bool ownThread, QString *error);
    void stop();
    // Waits until every exchange the stand-in accepted has ended, so that its log is complete
    // (HttpServer::waitForExchanges).
    bool waitForExchanges(int milliseconds, QString *error = nullptr) const
    {
        return _server.waitForExchanges(milliseconds, error);
    }

    quint16 port() const { return _server.port(); }
    bool isSecure() const { return _server.isSecure(); }
    // "http://127.0.0.1:<port>" (https with TLS).
    QString baseUrl() const { return _server.baseUrl(); }
    QString apiUrl() const { return baseUrl() + QStringLiteral("/api.php"); }
    QString coverUrl(const QString &coverId, int width, int height) const;

    const ServiceCatalogue &catalogue() const { return _catalogue; }
    FaultPlan &faults() { return _faults; }
    RequestLog &log() { return _log; }
    const RequestLog &log() const { return _log; }

    // Adds or replaces the handler of an API id; ping and the application version are built in.
    void setCallHandler(const QString &apiId, const CallHandler &handler);

    // The artwork element "a" of a cover as answers carry it, with absolute URLs.
    XmlElement artworkElement(const ServiceCatalogue::Cover &cover) const;

private:
    HttpServer::Response answer(const HttpServer::Request &request);
    HttpServer::Response answerApi(const HttpServer::Request &request, RequestLog::Entry &entry);
    HttpServer::Response answerCover(const HttpServer::Request &request, RequestLog::Entry &entry);
    CallResult runCall(const ServiceCall &call) const;

    ServiceCatalogue _catalogue;
    FaultPlan _faults;
    RequestLog _log;
    mutable QMutex _handlersMutex;
    QHash<QString, CallHandler> _handlers;
    HttpServer _server;
};

} // namespace metadataservice
