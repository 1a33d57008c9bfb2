#pragma once

#include <QString>

namespace metadataservice {
class MetadataService;
}

namespace TestSupport {

// Makes with openssl, in the folder: a certification authority ("ca.pem", "ca.key") and a server
// certificate for 127.0.0.1 that it signed ("server.pem", "server.key"); the authority alone is
// also put into the subfolder "authorities" as a certificates folder for the network access
// object. Fails the current test through *ok when openssl fails.
void makeTestCertificates(const QString &folder, bool *ok);

// Starts the service stand-in over TLS on a free port, with its invented catalogue and the server
// certificate made in the folder by makeTestCertificates. Returns false with *error on failure.
bool startTlsService(metadataservice::MetadataService *service, const QString &folder, QString *error);

} // namespace TestSupport
