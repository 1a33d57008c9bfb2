#pragma once

#include "coreutil/UiString.h"

#include <QLocale>

namespace TestSupport {

// The catalogue and the default locale of a language for the life of the object, as the program
// sets both from the interface language; English afterwards, as every test starts.
class InterfaceLanguage
{
public:
    explicit InterfaceLanguage(QLocale::Language language)
    {
        UiString::createTranslations_E(QLocale(language), QLocale(QLocale::English));
        QLocale::setDefault(QLocale(language));
    }
    ~InterfaceLanguage()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        UiString::createTranslations_E(QLocale(QLocale::English), QLocale(QLocale::English));
    }
    InterfaceLanguage(const InterfaceLanguage &) = delete;
    InterfaceLanguage &operator=(const InterfaceLanguage &) = delete;
};

} // namespace TestSupport
