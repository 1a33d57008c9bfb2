#pragma once

#include "guiutil/CommonDialogPage.h"

#include <QString>

// The last page of creating a music library: what OK does and how files get into the library.
class AddNewLibraryFinishPage : public CommonDialogPage
{
    Q_OBJECT

public:
    inline static const QString checkImageFile = QStringLiteral(":/images/check.png");

    explicit AddNewLibraryFinishPage(QWidget *parent);
};
