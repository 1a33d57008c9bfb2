#pragma once

#include "coreutil/Exception.h"

#include <QtTest/QtTest>

#include <optional>

namespace TestSupport {

// The exception a call throws, or none.
template<typename Call>
std::optional<Exception> thrownBy(Call call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace TestSupport

// Fails the test unless the statement throws an Exception with the message id.
#define QUAVERO_COMPARE_THROWN(statement, expectedId)                                              \
    do {                                                                                           \
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { statement; });         \
        QVERIFY2(thrown.has_value(), "no exception thrown");                                       \
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(quint32(expectedId), 16));     \
    } while (false)
