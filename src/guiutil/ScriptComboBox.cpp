/*
 * Fills the combo box on construction from a cache kept outside the single instance, with
 * scriptComboBoxName() turning each script number into its name.
 */
#include "guiutil/ScriptComboBox.h"

#include "coreutil/LocaleUtil.h"
#include "coreutil/Static.h"

#include <QLocale>

namespace {

QString scriptComboBoxName(int value)
{
    return LocaleUtil::scriptName(static_cast<QLocale::Script>(value));
}

} // namespace

ScriptComboBox::ScriptComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    // Sorted once per interface language: every script editor fills from it.
    auto &cache = Static::variable([] { return QHash<int, NamedValues>(); });
    // Counting starts one above AnyScript, which names no particular script, and includes
    // LastScript.
    addNamedValues(namedValuesOfLanguage(cache, [] {
        return sortedByName(int(QLocale::AnyScript) + 1, int(QLocale::LastScript), scriptComboBoxName);
    }));
}
