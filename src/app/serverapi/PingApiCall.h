#pragma once

#include "app/serverapi/ServerApiCall.h"

// The connection test: an exchange without data whose success is the result.
class PingApiCall : public ServerApiCall
{
    Q_OBJECT

public:
    static constexpr int timeLimit = 5000;

    explicit PingApiCall(QObject *parent = nullptr);
    ~PingApiCall() override;

    void execute_E(CombinedProgressObject *progress) override;
};
