/*
 * Runs one exchange and leaves the answer where the base class keeps it. The getters read that
 * stored answer again on each call and keep no copy, so they tell something only after execute_E
 * has succeeded.
 */
#include "app/serverapi/GetAppVersionApiCall.h"

#include "coreutil/XmlUtil.h"

namespace {

int numberAt(const QDomElement &data, const QString &path)
{
    return XmlUtil::nodeText(XmlUtil::queryNode(data, path)).toInt(); // 0 when absent or no number
}

// A version segment is never negative; such an answer would otherwise be shown as "3.-1.0".
int segmentAt(const QDomElement &data, const QString &path)
{
    return qMax(0, numberAt(data, path));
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
    // With a="3", b="-1" and no c this gives 3.0.0: three segments in every case, never a shorter
    // number.
    return QVersionNumber(segmentAt(data, QStringLiteral("v/@a")), segmentAt(data, QStringLiteral("v/@b")),
                          segmentAt(data, QStringLiteral("v/@c")));
}

QDate GetAppVersionApiCall::latestReleaseDate() const
{
    const QDomElement data = responseDataElement();
    // Absent parts arrive as 0, and QDate has no month or day 0, so the date turns out invalid
    // without a check here.
    return QDate(numberAt(data, QStringLiteral("d/@y")), numberAt(data, QStringLiteral("d/@m")),
                 numberAt(data, QStringLiteral("d/@d")));
}
