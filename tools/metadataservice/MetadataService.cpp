/*
 * Answers the requests an HttpServer member delivers, routed by path: "/api.php" passes through
 * XML parsing, request checks, planned faults and a handler looked up by API id, "/covers/" leads
 * to the catalogue's images, and other paths get 404. The routes fill in one log entry as they go,
 * which is appended once the response is settled. A planned fault either replaces the content or
 * changes how the finished answer is sent. Handlers run in the server's thread, and a mutex guards
 * their table so that it can change meanwhile. The catalogue has no such guard here, so it must be
 * loaded before start.
 */
#include "MetadataService.h"

#include "AutomaticLookup.h"
#include "CatalogueLookups.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QRegularExpression>


namespace metadataservice {

namespace {

HttpServer::Response plainResponse(int status, const QByteArray &body)
{
    HttpServer::Response response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=UTF-8")));
    response.body = body;
    return response;
}

// The answer document: status (processing time, code, error code) and data.
QByteArray answerDocument(qint64 time, const QString &code, const QString &errorCode, const XmlElement *data)
{
    XmlElement root(QStringLiteral("r"));
    XmlElement status(QStringLiteral("s"));
    status.setAttribute(QStringLiteral("t"), time);
    status.setAttribute(QStringLiteral("c"), code);
    // Success and a bare status code leave "e" out altogether, so a client can tell "no error
    // code" from an empty one.
    if (!errorCode.isEmpty())
        status.setAttribute(QStringLiteral("e"), errorCode);
    root.appendChild(status);
    if (data)
        root.appendChild(*data);
    return root.toDocument();
}

// The size is that of the whole body, not of the white space: size 1000 with a body of 300 bytes
// gives 700 bytes of padding, and a size below 300 gives 0. The body must therefore be final
// before this is called.
void padTo(HttpServer::Response *response, qint64 size)
{
    // White space after the document element keeps a document well-formed.
    response->padding = qMax<qint64>(0, size - response->body.size());
}

// Applies a fault that concerns the transfer rather than the content; false for the others.
bool applyTransportFault(const ServiceFault &fault, HttpServer::Response *response)
{
    // The meaning of fault.number depends on the kind: an HTTP status, a delay in milliseconds or
    // the bytes in one piece. HttpStatus, NonXmlBody and Redirect replace the whole response,
    // including headers set earlier; the other kinds handled here alter the one passed in.
    switch (fault.kind) {
    case ServiceFault::HttpStatus:
        *response = plainResponse(fault.number, "error " + QByteArray::number(fault.number) + '\n');
        return true;
    case ServiceFault::EmptyBody:
        // Status and headers stay, so the client sees an otherwise ordinary answer with nothing in
        // it.
        response->body.clear();
        return true;
    case ServiceFault::NonXmlBody:
        *response = plainResponse(200, "This is no XML document.\n");
        return true;
    case ServiceFault::Delay:
        response->delay = fault.number;
        return true;
    case ServiceFault::Trickle:
        padTo(response, fault.size);
        response->dripChunk = fault.number;
        response->dripInterval = fault.interval;
        return true;
    case ServiceFault::Silence:
        response->silent = true;
        return true;
    case ServiceFault::Oversize:
        padTo(response, fault.size);
        response->omitContentLength = !fault.declareLength;
        return true;
    case ServiceFault::Redirect:
        *response = plainResponse(302, QByteArray());
        response->headers.append(qMakePair(QByteArray("Location"), QByteArray(fault.text.toUtf8())));
        return true;
    // These kinds change the answer document, which this function knows nothing about. answerApi
    // deals with them before it gets here, and answerCover puts a body of its own in their place.
    case ServiceFault::NoStatus:
    case ServiceFault::StatusCode:
    case ServiceFault::ErrorCode:
        break;
    }
    return false;
}

} // namespace

// Both callbacks capture this, so they must not run before construction is complete; that holds
// because the server calls them for requests, which need start. The second one finds the log entry
// again by the request's serial.
MetadataService::MetadataService()
    : _server([this](const HttpServer::Request &request) { return answer(request); },
              [this](const HttpServer::Request &request, qint64 answeredAt) {
                  _log.markAnswered(request.serial, answeredAt);
              })
{
    // A default CallResult has no error code, so ping succeeds with an empty data element.
    setCallHandler(pingApiId(), [](const ServiceCall &, const MetadataService &) { return CallResult(); });
    setCallHandler(appVersionApiId(), [](const ServiceCall &, const MetadataService &service) {
        const ServiceCatalogue &catalogue = service.catalogue();
        CallResult result;
        XmlElement version(QStringLiteral("v"));
        version.setAttribute(QStringLiteral("a"), catalogue.versionMajor());
        version.setAttribute(QStringLiteral("b"), catalogue.versionMinor());
        version.setAttribute(QStringLiteral("c"), catalogue.versionMicro());
        XmlElement date(QStringLiteral("d"));
        date.setAttribute(QStringLiteral("y"), catalogue.versionDate().year());
        date.setAttribute(QStringLiteral("m"), catalogue.versionDate().month());
        date.setAttribute(QStringLiteral("d"), catalogue.versionDate().day());
        result.data.appendChild(version);
        result.data.appendChild(date);
        return result;
    });
    setCallHandler(CatalogueLookups::manualSearchApiId(), &CatalogueLookups::manualSearch);
    setCallHandler(CatalogueLookups::coverSearchApiId(), &CatalogueLookups::coverSearch);
    setCallHandler(CatalogueLookups::releaseGroupLookupApiId(), &CatalogueLookups::releaseGroupLookup);
    setCallHandler(CatalogueLookups::trackLookupApiId(), &CatalogueLookups::trackLookup);
    setCallHandler(AutomaticLookup::apiId(), &AutomaticLookup::answer);
}

// Stopping first waits for the server's own thread, so that no callback can reach the log, the
// faults or the handlers while the members are being destroyed.
MetadataService::~MetadataService()
{
    stop();
}

QString MetadataService::defaultCatalogueFolder()
{
    return QStringLiteral(METADATASERVICE_CATALOGUE_DIR);
}

bool MetadataService::loadCatalogue(const QString &folder, QString *error)
{
    return _catalogue.load(folder, error);
}

bool MetadataService::setTls(const QString &certificateFile, const QString &keyFile, QString *error)
{
    return _server.setTls(certificateFile, keyFile, error);
}

bool MetadataService::start(quint16 port, bool ownThread, QString *error)
{
    return _server.start(QHostAddress(QHostAddress::LocalHost), port, ownThread, error);
}

void MetadataService::stop()
{
    _server.stop();
}

// The URL contains the port in use, so it is of use only while the server is listening. Its path
// has to fit the pattern in answerCover, or the client gets 404 for a URL the service itself
// handed out.
QString MetadataService::coverUrl(const QString &coverId, int width, int height) const
{
    return baseUrl() + ServiceCatalogue::coverPath(coverId, width, height);
}

void MetadataService::setCallHandler(const QString &apiId, const CallHandler &handler)
{
    // May run while the server thread is answering; a call that has already fetched its handler
    // finishes with the old one.
    QMutexLocker locker(&_handlersMutex);
    _handlers.insert(apiId, handler);
}

XmlElement MetadataService::artworkElement(const ServiceCatalogue::Cover &cover) const
{
    XmlElement artwork(QStringLiteral("a"));
    artwork.setAttribute(QStringLiteral("t"), cover.type);
    artwork.setAttribute(QStringLiteral("p"), cover.provider);
    if (!cover.comment.isEmpty())
        artwork.setAttribute(QStringLiteral("c"), cover.comment);
    artwork.setAttribute(QStringLiteral("d"), cover.marked ? QStringLiteral("1") : QStringLiteral("0"));
    // One "i" child per size. Its "d" holds the size's text, whereas "d" on the parent is the
    // marked flag.
    for (const ServiceCatalogue::CoverSize &size : cover.sizes) {
        XmlElement entry(QStringLiteral("i"));
        entry.setAttribute(QStringLiteral("u"), coverUrl(cover.id, size.width, size.height));
        entry.setAttribute(QStringLiteral("d"), size.text);
        entry.setAttribute(QStringLiteral("i"), size.id);
        entry.setAttribute(QStringLiteral("w"), size.width);
        entry.setAttribute(QStringLiteral("h"), size.height);
        artwork.appendChild(entry);
    }
    return artwork;
}

MetadataService::CallResult MetadataService::runCall(const ServiceCall &call) const
{
    // The handler is copied under the lock and called after its release. A slow handler thus does
    // not block setCallHandler, and a handler that registers another does not deadlock on the
    // non-recursive mutex.
    CallHandler handler;
    {
        QMutexLocker locker(&_handlersMutex);
        handler = _handlers.value(call.apiId);
    }
    // An id without an entry yields an empty std::function, as does an entry registered with an
    // empty one; both are refused as an unknown API.
    if (!handler) {
        CallResult refused;
        refused.errorCode = unknownApiError();
        return refused;
    }
    return handler(call, *this);
}

HttpServer::Response MetadataService::answer(const HttpServer::Request &request)
{
    RequestLog::Entry entry;
    entry.serial = request.serial;
    entry.method = request.method;
    entry.path = request.path;
    entry.headers = request.headers;
    entry.body = request.body;
    entry.secure = request.secure;
    entry.arrivedAt = request.arrivedAt;
    HttpServer::Response response;
    if (request.path == QLatin1String("/api.php"))
        response = answerApi(request, entry);
    else if (request.path.startsWith(QLatin1String("/covers/")))
        response = answerCover(request, entry);
    else
        response = plainResponse(404, "not found\n");
    // A silent response sends no status line, so 0 is logged instead of the default 200.
    entry.httpStatus = response.silent ? 0 : response.status;
    // Appended before the response goes back to the server, so that the entry exists by the time
    // markAnswered looks for its serial.
    _log.append(entry);
    return response;
}

HttpServer::Response MetadataService::answerApi(const HttpServer::Request &request, RequestLog::Entry &entry)
{
    if (request.method != "POST")
        return plainResponse(405, "POST only\n");
    XmlElement root;
    QString refusal;
    // The checks run from the outside in: well-formed XML, the right document element, an API id,
    // then the version. The first to fail sets the refusal. A refusal is still sent with HTTP
    // status 200 and reports its error code inside the document.
    if (!XmlElement::parse(request.body, &root, &entry.parseError)) {
        refusal = malformedRequestError();
    } else if (!ServiceCall::fromDocument(root, &entry.call)) {
        entry.parseError = QStringLiteral("the document element is <%1>, not <r>").arg(root.name);
        refusal = malformedRequestError();
    } else {
        // Set before the id and version are checked: a request with version "2" is logged as
        // parsed, with its API id, and yet refused. The version is compared as text, so "03" does
        // not pass for "3".
        entry.parsed = true;
        entry.apiId = entry.call.apiId;
        if (entry.call.apiId.isEmpty())
            refusal = missingApiError();
        else if (entry.call.apiVersion != QString::number(protocolVersion))
            refusal = unsupportedVersionError();
    }

    HttpServer::Response response;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/xml; charset=UTF-8")));
    // Faults are planned by API id, so a request without a readable id leaves the plan untouched.
    // A request refused for its version does ask for a fault, which then takes precedence over the
    // refusal or is applied to it.
    const std::optional<ServiceFault> fault =
        entry.apiId.isEmpty() ? std::nullopt : _faults.take(entry.apiId);
    if (fault) {
        entry.fault = fault->describe();
        switch (fault->kind) {
        // A data element without the status element before it; the logged status code stays empty.
        case ServiceFault::NoStatus: {
            XmlElement root(QStringLiteral("r"));
            root.appendChild(XmlElement(QStringLiteral("d")));
            response.body = root.toDocument();
            return response;
        }
        case ServiceFault::StatusCode:
            entry.statusCode = fault->text;
            response.body = answerDocument(0, fault->text, QString(), nullptr);
            return response;
        case ServiceFault::ErrorCode:
            entry.statusCode = QStringLiteral("1");
            entry.errorCode = fault->text;
            response.body = answerDocument(0, QStringLiteral("1"), fault->text, nullptr);
            return response;
        case ServiceFault::Delay:
        case ServiceFault::Trickle:
        case ServiceFault::Oversize:
            break; // the right answer, sent wrongly
        default:
            // The response has no body yet at this point, and the API's handler is not run.
            applyTransportFault(*fault, &response);
            return response;
        }
    }

    CallResult result;
    if (refusal.isEmpty())
        result = runCall(entry.call);
    else
        result.errorCode = refusal;
    // Counted from the complete arrival of the request, so it includes the handler's work but not
    // a planned delay, which the server adds afterwards.
    const qint64 time = HttpServer::monotonicNow() - request.arrivedAt;
    if (result.errorCode.isEmpty()) {
        entry.statusCode = QStringLiteral("0");
        response.body = answerDocument(time, entry.statusCode, QString(), &result.data);
    } else {
        entry.statusCode = QStringLiteral("1");
        entry.errorCode = result.errorCode;
        response.body = answerDocument(time, entry.statusCode, result.errorCode, nullptr);
    }
    // Only Delay, Trickle and Oversize get this far. They come last because padding is worked out
    // from the finished body.
    if (fault)
        applyTransportFault(*fault, &response);
    return response;
}

HttpServer::Response MetadataService::answerCover(const HttpServer::Request &request, RequestLog::Entry &entry)
{
    if (request.method != "GET")
        return plainResponse(405, "GET only\n");
    // "/covers/ab-1/300x200.jpg" yields the id "ab-1", 300, 200 and "jpg". At most four digits a
    // side keeps the numbers within 9999, so toInt cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^/covers/([A-Za-z0-9_-]+)/(\\d{1,4})x(\\d{1,4})\\.(jpg|png)$"));
    const QRegularExpressionMatch match = pattern.match(request.path);
    HttpServer::Response response;
    if (match.hasMatch()) {
        response.body = _catalogue.coverImage(match.captured(1), match.captured(2).toInt(), match.captured(3).toInt(),
                                              match.captured(4));
    }
    // Covers both a path that does not match and a cover for which the catalogue returns no image.
    if (response.body.isEmpty())
        response = plainResponse(404, "no such cover\n");
    else
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(match.captured(4) == QLatin1String("png") ? "image/png" : "image/jpeg")));
    // Here the full path is the key, not an API id. The fault is looked up even when the cover is
    // missing, so a planned one can also replace or delay the 404.
    if (const std::optional<ServiceFault> fault = _faults.take(request.path)) {
        entry.fault = fault->describe();
        // The kinds that concern the answer document have no counterpart for an image, so they
        // become a text body with status 200.
        if (!applyTransportFault(*fault, &response))
            response = plainResponse(200, "This is no image.\n");
    }
    return response;
}

} // namespace metadataservice
