// quavero-metadata-service: the stand-in of the metadata service for development. It listens on
// 127.0.0.1 and prints one line per request it answered.
//
//   quavero-metadata-service [--port N] [--catalogue DIR] [--tls-cert FILE --tls-key FILE]
#include "MetadataService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Reads the options, prepares the service (catalogue, TLS, log listener) and only then starts it
// and enters the event loop. Returns 2 for a wrong command line and 1 when the catalogue, the TLS
// files or the listening fails.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quavero-metadata-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in of the metadata service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default %1).")
                                                                    .arg(metadataservice::MetadataService::defaultPort),
                                        QStringLiteral("port"),
                                        QString::number(metadataservice::MetadataService::defaultPort));
    const QCommandLineOption catalogueOption(QStringLiteral("catalogue"), QStringLiteral("Folder of the catalogue."),
                                             QStringLiteral("folder"),
                                             metadataservice::MetadataService::defaultCatalogueFolder());
    const QCommandLineOption certificateOption(QStringLiteral("tls-cert"),
                                               QStringLiteral("PEM certificate: serve https instead of http."),
                                               QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("tls-key"), QStringLiteral("PEM private key of the certificate."),
                                       QStringLiteral("file"));
    parser.addOptions({portOption, catalogueOption, certificateOption, keyOption});
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // that were parsed.
    parser.process(app);

    // Messages before a return need no explicit flush: the streams flush when they are destroyed
    // at the end of main.
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    // toUInt refuses text and negative numbers, but accepts 70000, which the cast to quint16 below
    // would turn into 4464; hence the separate upper bound. 0 passes.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "quavero-metadata-service: invalid port " << parser.value(portOption) << '\n';
        return 2;
    }

    metadataservice::MetadataService service;
    QString error;
    if (!service.loadCatalogue(parser.value(catalogueOption), &error)) {
        err << "quavero-metadata-service: " << error << '\n';
        return 1;
    }
    // Unequal means that exactly one of the two was given. With neither, the service stays on
    // http.
    if (parser.isSet(certificateOption) != parser.isSet(keyOption)) {
        err << "quavero-metadata-service: --tls-cert and --tls-key go together\n";
        return 2;
    }
    if (parser.isSet(certificateOption)
        && !service.setTls(parser.value(certificateOption), parser.value(keyOption), &error)) {
        err << "quavero-metadata-service: " << error << '\n';
        return 1;
    }
    // Set before the start, so that it is in place for the first request. The lambda captures
    // nothing and makes its own stream, so it does not depend on the locals of main.
    service.log().setListener([](const metadataservice::RequestLog::Entry &entry) {
        QTextStream line(stdout);
        line << entry.arrivedAt << ' ' << entry.method << ' ' << entry.path;
        // Empty fields are left out with their labels, so a plain answer ends in "-> 200".
        if (!entry.apiId.isEmpty())
            line << " api " << entry.apiId;
        line << " -> " << (entry.httpStatus == 0 ? QStringLiteral("no answer") : QString::number(entry.httpStatus));
        if (!entry.statusCode.isEmpty())
            line << " status " << entry.statusCode;
        if (!entry.errorCode.isEmpty())
            line << " error " << entry.errorCode;
        if (!entry.parseError.isEmpty())
            line << " (" << entry.parseError << ')';
        // endl flushes, so each line appears at once even when the output goes to a pipe or a
        // file.
        line << Qt::endl;
    });
    if (!service.start(quint16(port), false, &error)) {
        err << "quavero-metadata-service: cannot listen on port " << port << ": " << error << '\n';
        return 1;
    }
    // Printed only after the start succeeded, so whoever reads the output can take this line as
    // the sign that the service is listening. The flush matters: out lives as long as the event
    // loop, and a kill by a signal would lose what it still buffers.
    out << "quavero-metadata-service: " << service.apiUrl() << " (catalogue " << service.catalogue().folder()
        << ", " << service.catalogue().groups().size() << " release groups)" << Qt::endl;
    // Runs until it is killed (SIGTERM or SIGINT); it holds nothing that needs saving.
    return app.exec();
}
