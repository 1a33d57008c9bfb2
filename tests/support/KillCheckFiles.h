#pragma once

#include <QMap>
#include <QString>

namespace TestSupport {

// The kill-check tool (tools/savekill), which saves files in a process of its own and kills it.
QString savekillTool();
// Files of each container that the kill-check tool makes, about sizeMib large, once per run and
// size: path by suffix (empty where the tool failed).
QMap<QString, QString> killCheckFiles(const QString &sizeMib);

} // namespace TestSupport
