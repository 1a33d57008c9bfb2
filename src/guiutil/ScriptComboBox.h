#pragma once

#include "guiutil/ValidatedInputComboBox.h"

// A validated combo box of every script Qt knows, by its name in the interface language, with the
// QLocale::Script value as int user data.
class ScriptComboBox : public ValidatedInputComboBox
{
    Q_OBJECT

public:
    explicit ScriptComboBox(QWidget *parent = nullptr);
};
