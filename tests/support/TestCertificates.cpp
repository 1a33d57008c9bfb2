/*
 * Prepares a throwaway certificate chain with the openssl tool and starts a metadata service that
 * uses it. The certificates must exist before the service is started, since both functions meet
 * through the file names in the same folder.
 */
#include "support/TestCertificates.h"

#include "support/ExternalTool.h"

#include "metadataservice/MetadataService.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// *ok stays false until the last copy succeeds. QFile::copy does not overwrite, so a folder that
// already holds the copied authority also ends in false.
void TestSupport::makeTestCertificates(const QString &folder, bool *ok)
{
    *ok = false;
    QFile extensions(folder + QStringLiteral("/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        return;
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the text to disk before the last openssl step reads it through -extfile.
    extensions.close();
    const QString d = folder;
    // The order matters: the signing step needs the authority's key and certificate from the first
    // step and the request from the second.
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days",
         "2", "-subj", "/CN=Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/server.key", "-out", d + "/server.csr", "-subj",
         "/CN=127.0.0.1"},
        {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key", "-set_serial", "1",
         "-out", d + "/server.pem", "-days", "2", "-extfile", d + "/server.ext"},
    };
    for (const QStringList &arguments : steps) {
        bool stepOk = false;
        TestSupport::runTool(QStringLiteral("openssl"), arguments, &stepOk);
        if (!stepOk)
            return;
    }
    *ok = QDir(d).mkpath(QStringLiteral("authorities"))
          && QFile::copy(d + QStringLiteral("/ca.pem"), d + QStringLiteral("/authorities/test-ca.pem"));
}

bool TestSupport::startTlsService(metadataservice::MetadataService *service, const QString &folder, QString *error)
{
    // The chain stops at the first failing step, so *error is not passed on to a later one.
    return service->loadCatalogue(metadataservice::MetadataService::defaultCatalogueFolder(), error)
           && service->setTls(folder + QStringLiteral("/server.pem"), folder + QStringLiteral("/server.key"), error)
           && service->start(0, true, error);
}
