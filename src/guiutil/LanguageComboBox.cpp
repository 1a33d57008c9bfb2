#include "guiutil/LanguageComboBox.h"

#include "coreutil/Static.h"

#include <QLocale>

namespace {

QString languageName(int value)
{
    return QLocale::languageToString(static_cast<QLocale::Language>(value));
}

} // namespace

LanguageComboBox::LanguageComboBox(QWidget *parent) : ValidatedInputComboBox(parent)
{
    setMinimumContentsLength(25);
    // Sorted once per process: every language editor fills from it.
    addNamedValues(Static::constant([] {
        return sortedByName(int(QLocale::C) + 1, int(QLocale::LastLanguage), languageName);
    }));
}
