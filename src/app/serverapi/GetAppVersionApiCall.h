#pragma once

#include "app/serverapi/ServerApiCall.h"

#include <QDate>
#include <QVersionNumber>

// Asks for the latest release of the application: its version and release date.
class GetAppVersionApiCall : public ServerApiCall
{
    Q_OBJECT

public:
    static constexpr int timeLimit = 3000;

    explicit GetAppVersionApiCall(QObject *parent = nullptr);
    ~GetAppVersionApiCall() override;

    void execute_E(CombinedProgressObject *progress) override;

    // Major, minor and micro from "v/@a", "v/@b", "v/@c" of the answer's data; each 0 when absent,
    // not a number or negative.
    QVersionNumber latestReleaseVersion() const;
    // From "d/@y", "d/@m", "d/@d" of the answer's data; invalid when they are absent.
    QDate latestReleaseDate() const;
};
