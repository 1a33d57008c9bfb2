#pragma once

#include "guiutil/CommonDialogPage.h"

class QLabel;

// A dead end of the database tagger: tells why the search gave nothing to choose from and what
// to try instead.
class DbTaggerNoResultPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit DbTaggerNoResultPage(QWidget *parent = nullptr);

    QLabel *hintLabel() const { return _hintLabel; }

    // The online music database, linked from the hint.
    static const QString databaseWebsite;

private:
    QLabel *_hintLabel;
};
