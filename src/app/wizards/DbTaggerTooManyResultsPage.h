#pragma once

#include "guiutil/CommonDialogPage.h"

class QLabel;

// A dead end of the database tagger: tells why the search gave nothing to choose from and what
// to try instead.
class DbTaggerTooManyResultsPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit DbTaggerTooManyResultsPage(QWidget *parent = nullptr);

    QLabel *hintLabel() const { return _hintLabel; }

private:
    QLabel *_hintLabel;
};
