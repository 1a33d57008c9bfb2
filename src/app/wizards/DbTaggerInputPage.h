#pragma once

#include "guiutil/CommonDialogPage.h"

class DbTaggerWizard;
class ExtLineEdit;
class QGridLayout;
enum class TagItemType : int;

// The search texts of the database tagger, prefilled from the tags of the wizard's audio files.
// Next is possible once the texts say enough for the wizard's mode.
class DbTaggerInputPage : public CommonDialogPage
{
    Q_OBJECT

public:
    DbTaggerInputPage(DbTaggerWizard *wizard, QWidget *parent = nullptr);

    // Mode 0 needs one text, mode 1 the artist and an album or title; blanks count as empty.
    InputStatus inputStatus() const override;

    ExtLineEdit *artistEdit() const { return _artistEdit; }
    ExtLineEdit *albumEdit() const { return _albumEdit; }
    ExtLineEdit *titleEdit() const { return _titleEdit; }

private:
    ExtLineEdit *addInputRow(QGridLayout *layout, TagItemType type, int row, const char *iconName);

    DbTaggerWizard *_wizard;
    ExtLineEdit *_artistEdit;
    ExtLineEdit *_albumEdit;
    ExtLineEdit *_titleEdit;
};
