#include "guiutil/ScriptComboBox.h"

#include "coreutil/Static.h"

#include <QLocale>

namespace {

QString scriptName(int value)
{
    return QLocale::scriptToString(static_cast<QLocale::Script>(value));
}

} // namespace

ScriptComboBox::ScriptComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    // Sorted once per process: every script editor fills from it.
    addNamedValues(Static::constant([] {
        return sortedByName(int(QLocale::AnyScript) + 1, int(QLocale::LastScript), scriptName);
    }));
}
