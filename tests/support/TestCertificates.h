#pragma once

#include <QString>

namespace TestSupport {

// Makes with openssl, in the folder: a certification authority ("ca.pem", "ca.key") and a server
// certificate for 127.0.0.1 that it signed ("server.pem", "server.key"); the authority alone is
// also put into the subfolder "authorities" as a certificates folder for the network access
// object. Fails the current test through *ok when openssl fails.
void makeTestCertificates(const QString &folder, bool *ok);

} // namespace TestSupport
