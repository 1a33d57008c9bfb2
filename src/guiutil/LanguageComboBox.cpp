#include "guiutil/LanguageComboBox.h"

#include "coreutil/LocaleUtil.h"
#include "coreutil/Static.h"

#include <QLocale>

namespace {

QString languageComboBoxName(int value)
{
    return LocaleUtil::languageName(static_cast<QLocale::Language>(value));
}

} // namespace

LanguageComboBox::LanguageComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    // Sorted once per interface language: every language editor fills from it.
    auto &cache = Static::variable([] { return QHash<int, NamedValues>(); });
    addNamedValues(namedValuesOfLanguage(cache, [] {
        return sortedByName(int(QLocale::C) + 1, int(QLocale::LastLanguage), languageComboBoxName);
    }));
}
