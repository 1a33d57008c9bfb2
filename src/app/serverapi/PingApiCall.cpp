/*
 * Runs one exchange under its time limit and reads nothing from the answer.
 */
#include "app/serverapi/PingApiCall.h"

PingApiCall::PingApiCall(QObject *parent) : ServerApiCall(QStringLiteral("5d81fc49"), parent) {}

PingApiCall::~PingApiCall() = default;

void PingApiCall::execute_E(CombinedProgressObject *progress)
{
    executeHelper_E(progress, timeLimit);
}
