#include "coreutil/ExtNetworkRequest.h"

#include <QVariant>

ExtNetworkRequest::ExtNetworkRequest(const QUrl &url) : QNetworkRequest(url)
{
    // Some image hosts answer unknown clients with error pages; the text names a common browser.
    setHeader(QNetworkRequest::UserAgentHeader,
              QStringLiteral("Mozilla/5.0 (%1; rv:100.0) Gecko/20100101 Firefox/100.0")
                  .arg(QStringLiteral("Macintosh; Intel Mac OS X 10.15")));
}

void ExtNetworkRequest::setData(const QByteArray &bytes)
{
    data = bytes;
    setHeader(QNetworkRequest::ContentLengthHeader, bytes.isEmpty() ? QVariant() : QVariant(bytes.size()));
}

void ExtNetworkRequest::setTotalTimeout(int milliseconds)
{
    totalTimeout = qMax(0, milliseconds);
}
