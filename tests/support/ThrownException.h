#pragma once

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/LogEvent.h"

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

// The message of the first event of the id that the logger holds; empty when it holds none.
inline QString loggedMessage(const BufferedLogger &logger, quint32 id)
{
    for (const LogEvent &event : logger.events()) {
        if (event.id() == id)
            return event.message();
    }
    return QString();
}

} // namespace TestSupport

// Fails the test unless the statement throws an Exception with the message id.
#define QUAVERO_COMPARE_THROWN(statement, expectedId)                                              \
    do {                                                                                           \
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { statement; });         \
        QVERIFY2(thrown.has_value(), "no exception thrown");                                       \
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(quint32(expectedId), 16));     \
    } while (false)

// Fails the test unless the statement throws an Exception with the message id that gives as its
// reason (its second value) the message of the refusal that the logger holds, logged by a reader
// where it was raised.
#define QUAVERO_COMPARE_THROWN_REASON(statement, expectedId, logger, refusalId)                    \
    do {                                                                                           \
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { statement; });         \
        QVERIFY2(thrown.has_value(), "no exception thrown");                                       \
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(quint32(expectedId), 16));     \
        const QString loggedRefusal_ = TestSupport::loggedMessage(logger, refusalId);              \
        QVERIFY2(!loggedRefusal_.isEmpty(), "the refusal was not logged");                         \
        QCOMPARE(thrown->arguments().value(1).toString(), loggedRefusal_);                         \
    } while (false)
