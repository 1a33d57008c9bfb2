#pragma once

#include "guiutil/ValidatedInputComboBox.h"

// A validated combo box of every language Qt knows, by its name in the interface language, with the
// QLocale::Language value as int user data.
class LanguageComboBox : public ValidatedInputComboBox
{
    Q_OBJECT

public:
    explicit LanguageComboBox(QWidget *parent = nullptr);
};
