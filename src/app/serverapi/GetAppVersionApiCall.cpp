#include "app/serverapi/GetAppVersionApiCall.h"

#include "coreutil/XmlUtil.h"

namespace {

int numberAt(const QDomElement &data, const QString &path)
{
    return XmlUtil::nodeText(XmlUtil::queryNode(data, path)).toInt(); // 0 when absent or no number
}

} // namespace

GetAppVersionApiCall::GetAppVersionApiCall(QObject *parent) : ServerApiCall(QStringLiteral("74008092"), parent) {}

GetAppVersionApiCall::~GetAppVersionApiCall() = default;

void GetAppVersionApiCall::execute_E(CombinedProgressObject *progress)
{
    executeHelper_E(progress, timeLimit);
}

QVersionNumber GetAppVersionApiCall::latestReleaseVersion() const
{
    const QDomElement data = responseDataElement();
    return QVersionNumber(numberAt(data, QStringLiteral("v/@a")), numberAt(data, QStringLiteral("v/@b")),
                          numberAt(data, QStringLiteral("v/@c")));
}

QDate GetAppVersionApiCall::latestReleaseDate() const
{
    const QDomElement data = responseDataElement();
    return QDate(numberAt(data, QStringLiteral("d/@y")), numberAt(data, QStringLiteral("d/@m")),
                 numberAt(data, QStringLiteral("d/@d")));
}
