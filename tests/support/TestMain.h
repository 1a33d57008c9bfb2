#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QtTest/QtTest>

namespace TestSupport {

// The common test environment: English (United States) as the default locale, Qt's test mode for
// standard paths, and every module's resource collection registered.
void initTestEnvironment();

// How one test source is run: a whole program's main, with its arguments.
using TestRun = int (*)(int argc, char *argv[]);

// A test program holds the tests of several sources; each registers its run under the base name of
// its source file ("tst_textcodec"), by which the program's main picks it (see TestProgramMain.cpp).
bool registerTest(const char *sourceFile, TestRun run);

template <typename TestObject, typename Application>
int runTest(int argc, char *argv[])
{
    Application app(argc, argv);
    initTestEnvironment();
    TestObject testObject;
    return QTest::qExec(&testObject, argc, argv);
}

} // namespace TestSupport

#define QUAVERO_TEST_CONCAT_(a, b) a##b
#define QUAVERO_TEST_CONCAT(a, b) QUAVERO_TEST_CONCAT_(a, b)

// Registers run as the test of this source file. Sources are compiled several to a unit, hence the
// counter in the name.
#define QUAVERO_TEST_RUNNER(run)                                                                   \
    static const bool QUAVERO_TEST_CONCAT(quaveroTestRegistered, __COUNTER__) =                    \
        TestSupport::registerTest(__FILE__, run);

#define QUAVERO_TEST_GUILESS_MAIN(TestObject)                                                      \
    QUAVERO_TEST_RUNNER((&TestSupport::runTest<TestObject, QCoreApplication>))

#define QUAVERO_TEST_MAIN(TestObject) QUAVERO_TEST_RUNNER((&TestSupport::runTest<TestObject, QApplication>))
