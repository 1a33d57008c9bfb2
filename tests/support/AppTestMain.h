#pragma once

#include "app/main/QuaveroApp.h"
#include "support/TestMain.h"

#include <vector>

namespace TestSupport {

// The run of tests under the application object, started with "--use-testserver" so that calls to
// the metadata service go to the test endpoint. QTest's own parser never sees the switch.
template <typename TestObject>
int runAppTest(int argc, char *argv[])
{
    static char useTestserver[] = "--use-testserver";
    std::vector<char *> appArguments(argv, argv + argc);
    appArguments.push_back(useTestserver);
    appArguments.push_back(nullptr);
    int appArgumentCount = argc + 1;
    QuaveroApp app(appArgumentCount, appArguments.data());
    initTestEnvironment();
    TestObject testObject;
    return QTest::qExec(&testObject, argc, argv);
}

} // namespace TestSupport

#define QUAVERO_TEST_APP_MAIN(TestObject) QUAVERO_TEST_RUNNER((&TestSupport::runAppTest<TestObject>))
