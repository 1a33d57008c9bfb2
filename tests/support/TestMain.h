#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QtTest/QtTest>

namespace TestSupport {

// The common test environment: English (United States) as the default locale, Qt's test mode for
// standard paths, and every module's resource collection registered.
void initTestEnvironment();

} // namespace TestSupport

#define QUAVERO_TEST_GUILESS_MAIN(TestObject)                                                      \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        TestSupport::initTestEnvironment();                                                        \
        TestObject testObject;                                                                     \
        return QTest::qExec(&testObject, argc, argv);                                              \
    }

#define QUAVERO_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        TestSupport::initTestEnvironment();                                                        \
        TestObject testObject;                                                                     \
        return QTest::qExec(&testObject, argc, argv);                                              \
    }
