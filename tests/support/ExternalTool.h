#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Runs an independent tool (an oracle or a fixture maker) to its end and returns its standard
// output. Fails the current test (QFAIL semantics through *ok) when the tool cannot be started,
// crashes or exits with a code other than 0; its standard error is printed then.
QByteArray runTool(const QString &program, const QStringList &arguments, bool *ok,
                   const QByteArray &input = QByteArray());

// Debian's own python3: the oracle scripts must not pick up another interpreter from PATH.
QString systemPython();

} // namespace TestSupport
