#pragma once

#include "app/main/QuaveroApp.h"
#include "support/TestMain.h"

#include <vector>

// The main of tests that run under the application object, started with "--use-testserver" so
// that calls to the metadata service go to the test endpoint. QTest's own parser never sees the
// switch.
#define QUAVERO_TEST_APP_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        static char useTestserver[] = "--use-testserver";                                          \
        std::vector<char *> appArguments(argv, argv + argc);                                       \
        appArguments.push_back(useTestserver);                                                     \
        appArguments.push_back(nullptr);                                                           \
        int appArgumentCount = argc + 1;                                                           \
        QuaveroApp app(appArgumentCount, appArguments.data());                                     \
        TestSupport::initTestEnvironment();                                                        \
        TestObject testObject;                                                                     \
        return QTest::qExec(&testObject, argc, argv);                                              \
    }
