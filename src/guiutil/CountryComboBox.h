#pragma once

#include "guiutil/ValidatedInputComboBox.h"

// A validated combo box of every country Qt knows, by its name in the interface language, with the
// QLocale::Country value as int user data.
class CountryComboBox : public ValidatedInputComboBox
{
    Q_OBJECT

public:
    explicit CountryComboBox(QWidget *parent = nullptr);
};
