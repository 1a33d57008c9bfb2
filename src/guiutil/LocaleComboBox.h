#pragma once

#include "guiutil/ValidatedInputComboBox.h"

// A validated combo box of every locale Qt knows, by its description in the interface language and
// its native one, with the BCP 47 name as user data.
class LocaleComboBox : public ValidatedInputComboBox
{
    Q_OBJECT

public:
    explicit LocaleComboBox(QWidget *parent = nullptr);
};
