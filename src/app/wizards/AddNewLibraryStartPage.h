#pragma once

#include "guiutil/CommonDialogPage.h"

#include <QString>

class QRadioButton;

// The first page of creating a music library: what a destination folder is good for; with the
// skip choice (the start-up wizard) the user may also decline.
class AddNewLibraryStartPage : public CommonDialogPage
{
    Q_OBJECT

public:
    inline static const QString folderImageTemplateFile = QStringLiteral(":/images/folder_%1.png");

    AddNewLibraryStartPage(bool offerSkip, QWidget *parent);

    // Only with the skip choice offered and taken.
    bool skipAddLibrary() const;

    // Null without the skip choice.
    QRadioButton *createButton() const { return _createButton; }
    QRadioButton *skipButton() const { return _skipButton; }

private:
    QRadioButton *_createButton = nullptr;
    QRadioButton *_skipButton = nullptr;
};
